// Distances between points, lines, segments and triangles. Most come in pairs: one routine
// returns the connecting vector (from the nearest point of the line or segment to the point),
// its partner the length. Single-precision storage, extended-precision arithmetic, no state;
// degenerate input gives the defined results below, never a fault. Outputs may alias inputs.
#pragma once

#include "model/vector_types.h"

namespace vx {

// The value the system uses for "no distance".
constexpr float kNoDistance = 1e35f;

// v = b - a.
void VectorFromTo(const TVector3& a, const TVector3& b, TVector3& v);
// |b - a|.
float PointDistance(const TVector3& a, const TVector3& b);
// The component of a - p along dir: ((a - p) . d) d with d = dir normalised. A zero dir gives 0.
void VectorAlongDirection(const TVector3& a, const TVector3& dir, const TVector3& p, TVector3& v);
// |(a - p) . d|: the distance of a from the plane through p normal to dir; independent of the
// length of dir, 0 for a zero dir.
float DistanceAlongDirection(const TVector3& a, const TVector3& dir, const TVector3& p);
// The perpendicular from the infinite line ab to p. When |b - a|^2 < 1e-6 the line counts as
// a point and the result is (0, 0, 0).
void PointToLineVector(const TVector3& a, const TVector3& b, const TVector3& p, TVector3& v);
float PointLineDistance(const TVector3& a, const TVector3& b, const TVector3& p);
// The vector from the nearest point of the segment ab to p (p - a before a, p - b beyond b).
void PointToSegmentVector(const TVector3& a, const TVector3& b, const TVector3& p, TVector3& v);
float PointSegmentDistance(const TVector3& a, const TVector3& b, const TVector3& p);
// Distance from p to the triangle v0 v1 v2; s and t receive the nearest point as
// v0 + s (v1 - v0) + t (v2 - v0) (their input values are not read). Returns kNoDistance, with
// s and t unchanged, for a triangle too degenerate for the region in which p falls (all three
// corners equal, or a flat triangle seen from its line).
float PointTriangleDistance(const TVector3& p, const TVector3& v0, const TVector3& v1,
                            const TVector3& v2, float& s, float& t);

}  // namespace vx
