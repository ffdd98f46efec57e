#include "model/dashes2d.h"

#include <cmath>

namespace vx {

namespace {

TVector3 Lerp(const TVector3& a, const TVector3& b, double t) {
  return TVector3{static_cast<float>(a.X + (b.X - a.X) * t),
                  static_cast<float>(a.Y + (b.Y - a.Y) * t), 0.0f};
}

double Length(const TVector3& a, const TVector3& b) {
  return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

void SolidPieces(const TVector3* pts, size_t count, std::vector<TVector3>& pieces) {
  for (size_t i = 0; i + 1 < count; ++i) {
    pieces.push_back(TVector3{pts[i].X, pts[i].Y, 0});
    pieces.push_back(TVector3{pts[i + 1].X, pts[i + 1].Y, 0});
  }
}

}  // namespace

void TDashGenerator::SetScale(double scale) {
  scale = std::fabs(scale);
  scale_ = (std::isfinite(scale) && scale >= kMinDashScale) ? scale : 1.0;
}

void TDashGenerator::Line(const TVector3& a, const TVector3& b,
                          std::vector<TVector3>& pieces) const {
  const TVector3 pts[2] = {a, b};
  Cut(pts, 2, true, pieces);
}

void TDashGenerator::Poly(const TVector3* pts, size_t count, std::vector<TVector3>& pieces) const {
  Cut(pts, count, true, pieces);
}

void TDashGenerator::Curve(const TVector3* pts, size_t count, std::vector<TVector3>& pieces) const {
  Cut(pts, count, false, pieces);
}

void TDashGenerator::Cut(const TVector3* pts, size_t count, bool restart,
                         std::vector<TVector3>& pieces) const {
  if (!pts || count < 2) return;
  double period = 0, total = 0;
  for (float d : pattern_) period += std::fabs(static_cast<double>(d)) * scale_;
  for (size_t i = 0; i + 1 < count; ++i) total += Length(pts[i], pts[i + 1]);
  // Every period gives at most one piece per pattern entry, every vertex at most one more.
  const double expected = (period > 0 ? total / period * pattern_.size() : 0) + 2.0 * count;
  if (Solid() || !(period > 0) || !std::isfinite(period) || !std::isfinite(total) ||
      expected > static_cast<double>(kMaxDashPieces)) {
    SolidPieces(pts, count, pieces);
    return;
  }
  size_t entry = 0;
  double left = std::fabs(static_cast<double>(pattern_[0])) * scale_;  // of the current entry
  for (size_t i = 0; i + 1 < count; ++i) {
    const TVector3& a = pts[i];
    const TVector3& b = pts[i + 1];
    if (restart) {
      entry = 0;
      left = std::fabs(static_cast<double>(pattern_[0])) * scale_;
    }
    const double len = Length(a, b);
    double at = 0;  // distance walked along this segment
    while (true) {
      const float kind = pattern_[entry];
      if (kind == 0) {  // a dot
        if (at <= len) {
          const TVector3 p = len > 0 ? Lerp(a, b, at / len) : TVector3{a.X, a.Y, 0};
          pieces.push_back(p);
          pieces.push_back(p);
        } else {
          break;
        }
      } else if (len - at < left) {  // the entry ends beyond this segment
        if (kind > 0 && len > at) {
          pieces.push_back(len > 0 ? Lerp(a, b, at / len) : a);
          pieces.push_back(TVector3{b.X, b.Y, 0});
        }
        left -= len - at;
        break;
      } else if (kind > 0) {
        const double end = at + left;
        pieces.push_back(len > 0 ? Lerp(a, b, at / len) : a);
        pieces.push_back(len > 0 ? Lerp(a, b, end / len) : a);
        at = end;
      } else {
        at += left;
      }
      entry = (entry + 1) % pattern_.size();
      left = std::fabs(static_cast<double>(pattern_[entry])) * scale_;
    }
  }
}

}  // namespace vx
