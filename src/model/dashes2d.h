// The line-type generator of 2D drawings: a dash pattern (lengths in drawing units: above 0 a
// dash, below 0 a gap of that length, 0 a dot), scaled, cuts a segment, an open polyline or a
// curve into the pieces that are drawn. Pieces come as point pairs; a dot is a pair of equal
// points. Used by the 2D view and by the canvas drawing, so both cut lines alike.
//
// Input comes from 2D files: no length is trusted. A pattern whose period is not a positive
// finite length, or that would cut one call into more than kMaxDashPieces pieces, draws the
// line solid (each segment one pair) instead.
#pragma once

#include "model/vector_types.h"

#include <cstddef>
#include <vector>

namespace vx {

constexpr double kMinDashScale = 1e-6;
constexpr size_t kMaxDashPieces = size_t{1} << 18;

class TDashGenerator {
 public:
  // The absolute value; a scale below kMinDashScale (or not finite) becomes 1.
  void SetScale(double scale);
  double Scale() const { return scale_; }
  void ClearPattern() { pattern_.clear(); }
  void AddDash(float length) { pattern_.push_back(length); }
  // Fewer than two entries: the line is drawn solid and the cutting operations must not be used.
  bool Solid() const { return pattern_.size() < 2; }

  // One segment, the pattern starting at a.
  void Line(const TVector3& a, const TVector3& b, std::vector<TVector3>& pieces) const;
  // An open polyline; the pattern starts again at every vertex.
  void Poly(const TVector3* pts, size_t count, std::vector<TVector3>& pieces) const;
  // An open point list (a curve's samples); the pattern runs on across the vertices.
  void Curve(const TVector3* pts, size_t count, std::vector<TVector3>& pieces) const;

 private:
  void Cut(const TVector3* pts, size_t count, bool restart, std::vector<TVector3>& pieces) const;
  double scale_ = 1.0;
  std::vector<float> pattern_;
};

}  // namespace vx
