#include "model/curves2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Cox-de Boor recursion; `knots` holds at least i + degree + 2 values. A term whose
// denominator is 0 counts as 0.
double BSplineBasis(int degree, int i, double t, const double* knots) {
  if (degree == 0) return (knots[i] <= t && t < knots[i + 1]) ? 1.0 : 0.0;
  double value = 0;
  const double d1 = knots[i + degree] - knots[i];
  if (d1 != 0) value += (t - knots[i]) / d1 * BSplineBasis(degree - 1, i, t, knots);
  const double d2 = knots[i + degree + 1] - knots[i + 1];
  if (d2 != 0)
    value += (knots[i + degree + 1] - t) / d2 * BSplineBasis(degree - 1, i + 1, t, knots);
  return value;
}

// The cubic point of span `span` at t.
void EvalSplinePoint(const TVector3* controls, const double* knots, int span, double t, double& x,
                     double& y) {
  x = 0;
  y = 0;
  for (int j = span - 3; j <= span; ++j) {
    const double n = BSplineBasis(3, j, t, knots);
    x += n * controls[j].X;
    y += n * controls[j].Y;
  }
}

double AngleAbout(double px, double py, double cx, double cy) {
  // Adding a full turn to negative angles also puts a point left of the centre with a -0
  // offset at pi (atan2 gives -pi there).
  double a = std::atan2(py - cy, px - cx);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0;  // a tiny negative angle rounds up to 2pi
  return a;
}

bool Finite(const TVector3& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

struct TArcFrame {
  double Cx, Cy, Rx, Ry, A0, A1;
};

// Centre, radii and angle range of an arc; false for non-finite input.
bool ArcFrame(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TVector3& p4,
              TArcFrame& f) {
  if (!Finite(p1) || !Finite(p2) || !Finite(p3) || !Finite(p4)) return false;
  f.Cx = (static_cast<double>(p1.X) + p2.X) / 2;
  f.Cy = (static_cast<double>(p1.Y) + p2.Y) / 2;
  f.Rx = (static_cast<double>(p2.X) - p1.X) / 2;
  f.Ry = (static_cast<double>(p1.Y) - p2.Y) / 2;
  f.A0 = AngleAbout(p3.X, p3.Y, f.Cx, f.Cy);
  f.A1 = AngleAbout(p4.X, p4.Y, f.Cx, f.Cy);
  if (f.A1 <= f.A0) f.A1 += kTwoPi;
  return std::isfinite(f.Cx) && std::isfinite(f.Cy) && std::isfinite(f.Rx) && std::isfinite(f.Ry);
}

TVector3 ArcPoint(const TArcFrame& f, double a) {
  return {static_cast<float>(f.Cx + f.Rx * std::cos(a)),
          static_cast<float>(f.Cy + f.Ry * std::sin(a)), 0.0f};
}

void Widen(const TVector3& p, TVector3& min, TVector3& max) {
  min.X = std::min(min.X, p.X);
  min.Y = std::min(min.Y, p.Y);
  min.Z = std::min(min.Z, p.Z);
  max.X = std::max(max.X, p.X);
  max.Y = std::max(max.Y, p.Y);
  max.Z = std::max(max.Z, p.Z);
}

}  // namespace

double SplineStep(float resolution) {
  const double r =
      std::isfinite(resolution) ? std::min(static_cast<double>(resolution), 99.0) : 99.0;
  return 0.15 - 0.00141414 * r;
}

void EvalBSpline2D(int control_count, const TVector3* controls, int knot_count, const float* knots,
                   float resolution, float tolerance, std::vector<TVector3>& points) {
  if (control_count <= 0 || controls == nullptr) return;
  const TVector3 first{controls[0].X, controls[0].Y, 0.0f};
  points.push_back(first);
  TVector3 last = first;

  if (control_count >= 4) {
    // Knots in double, so t moves on even where the float knots are huge.
    std::vector<double> k;
    const int needed = control_count + 4;
    if (knots != nullptr && knot_count >= needed) {
      k.assign(knots, knots + needed);
    } else {
      // Clamped uniform knots: 0 (x4), 1, 2, ..., n - 3 (x4).
      k.resize(needed);
      for (int i = 0; i < needed; ++i) k[i] = std::clamp(i - 3, 0, control_count - 3);
    }
    const int spans = control_count - 3;
    const int per_span_cap = std::clamp(kMaxSplinePoints / spans, 8, kMaxSplinePointsPerSpan);
    const double base_step = SplineStep(resolution);
    int produced = 0;
    for (int span = 3; span < control_count && produced < kMaxSplinePoints; ++span) {
      bool finite = true;
      for (int i = span - 3; i <= span + 4; ++i) finite = finite && std::isfinite(k[i]);
      if (!finite) continue;
      const double t0 = k[span], t1 = k[span + 1];
      if (!(t0 < t1)) continue;
      const double step = std::max(base_step, (t1 - t0) / per_span_cap);
      int in_span = 0;
      for (double t = t0; t < t1 && in_span < per_span_cap && produced < kMaxSplinePoints;
           t += step, ++in_span) {
        double x, y;
        EvalSplinePoint(controls, k.data(), span, t, x, y);
        const TVector3 p{static_cast<float>(x), static_cast<float>(y), 0.0f};
        if (!Finite(p)) continue;
        if (tolerance > 0 && std::fabs(p.X - last.X) < tolerance &&
            std::fabs(p.Y - last.Y) < tolerance) {
          continue;
        }
        points.push_back(p);
        last = p;
        ++produced;
      }
    }
  }
  points.push_back({controls[control_count - 1].X, controls[control_count - 1].Y, 0.0f});
}

double AngleOfPoint(const TVector3& p, const TVector3& centre) {
  return AngleAbout(p.X, p.Y, centre.X, centre.Y);
}

void ArcToPoints(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TVector3& p4,
                 int resolution, std::vector<TVector3>& points) {
  TArcFrame f;
  if (!ArcFrame(p1, p2, p3, p4, f)) return;
  const double sweep = f.A1 - f.A0;
  const double wanted = std::nearbyint(sweep / kPi * resolution);  // halves to even
  const int n = static_cast<int>(std::clamp(wanted, 4.0, static_cast<double>(kMaxArcPoints)));
  points.reserve(points.size() + n);
  for (int i = 0; i < n - 1; ++i) points.push_back(ArcPoint(f, f.A0 + sweep * i / (n - 1)));
  points.push_back(ArcPoint(f, f.A1));
}

void WidenByArcExtent(const TVector3& p1, const TVector3& p2, const TVector3& p3,
                      const TVector3& p4, TVector3& min, TVector3& max) {
  TArcFrame f;
  if (!ArcFrame(p1, p2, p3, p4, f)) return;
  Widen(ArcPoint(f, f.A0), min, max);
  Widen(ArcPoint(f, f.A1), min, max);
  // Axis extremes at multiples of pi/2 within [A0, A1]; at most five of them.
  const double quarter = kPi / 2;
  for (int m = static_cast<int>(std::ceil(f.A0 / quarter)); m * quarter <= f.A1; ++m) {
    static constexpr int kCos[4] = {1, 0, -1, 0};
    static constexpr int kSin[4] = {0, 1, 0, -1};
    const TVector3 p{static_cast<float>(f.Cx + f.Rx * kCos[m % 4]),
                     static_cast<float>(f.Cy + f.Ry * kSin[m % 4]), 0.0f};
    Widen(p, min, max);
  }
}

}  // namespace vx
