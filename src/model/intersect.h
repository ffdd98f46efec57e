// Intersection and overlap tests: rectangles in the drawing plane, rays and lines against
// boxes, planes and triangles, triangle/box overlap, plane/plane intersection and the backwards
// probe of the wall-thickness analysis.
//
// Single-precision storage, extended-precision arithmetic, no state. Every routine reads all its
// inputs before writing an output (outputs may alias inputs) and answers with a bool; degenerate
// input (parallel lines or planes, zero directions) gives false, never a fault. A NaN or
// infinite value makes the comparisons it reaches fail, so the candidate is skipped.
//
// Plane conventions differ and belong to each interface: LinePlaneIntersection,
// LineBoxChordCentre and PlanePlaneIntersection take N . X = D; PlaneBoxOverlap N . X + D = 0.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

namespace vx {

// min.X <= p.X <= max.X and min.Y <= p.Y <= max.Y; Z ignored.
bool PointInRect2D(const TVector3& p, const TVector3& min, const TVector3& max);
// The segment ab meets the rectangle min-max in the X-Y plane (borders count; Z ignored).
bool SegmentTouchesRect2D(const TVector3& a, const TVector3& b, const TVector3& min,
                          const TVector3& max);
// Closest approach of the infinite lines p1q1 and p2q2. True when they meet (within 0.0001 for
// crossing lines, 1e-6 for parallel ones): x is the meeting point on the first line. False
// otherwise, with all three components of x set to the distance between the lines (NaN when a
// line has no direction).
bool LineLineIntersection(const TVector3& p1, const TVector3& q1, const TVector3& p2,
                          const TVector3& q2, TVector3& x);
// The ray from origin along dir meets the closed axis-aligned box (an origin inside always does).
bool RayHitsBox(const TVector3& box_min, const TVector3& box_max, const TVector3& origin,
                const TVector3& dir);
// The line through p along d crosses a face of the box (0.001 slack); mid = the middle of the
// chord between the first and last face crossed. False leaves mid unwritten.
bool LineBoxChordCentre(const TVector3& box_min, const TVector3& box_max, const TVector3& p,
                        const TVector3& d, TVector3& mid);
// Moeller-Trumbore: hit = orig + t dir, dist = |t dir|, in_front = t >= 0 (hits behind the
// origin are reported too). With cull only triangles facing the ray (counter-clockwise seen
// from orig) count. Outputs are written only on a hit.
bool RayTriangleIntersection(bool cull, const TVector3& v0, const TVector3& v1, const TVector3& v2,
                             const TVector3& orig, const TVector3& dir, TVector3& hit, float& dist,
                             bool& in_front);
// The infinite line through p1 and p2 crosses the plane n . x = d; x is set to (0, 0, 0) first
// and stays so when the line is parallel. Components of n below 1e-6 count as 0.
bool LinePlaneIntersection(const TVector3& n, const TVector3& p1, const TVector3& p2, float d,
                           TVector3& x);
// The planes n1 . x = d1 and n2 . x = d2 meet in the line through line_point along the unit
// line_dir = normalised n1 x n2. False, with nothing written, for parallel planes.
bool PlanePlaneIntersection(const TVector3& n1, const TVector3& n2, TVector3& line_point, float d1,
                            float d2, TVector3& line_dir);
// The plane normal . x + d = 0 meets the box centred at the origin with half sizes max_box.
bool PlaneBoxOverlap(const TVector3& normal, const TVector3& max_box, float d);
// Separating-axis test of a triangle against an axis-aligned box; touching counts.
bool TriangleBoxOverlap(const TVector3& box_centre, const TVector3& box_half_size,
                        const TVector3& v0, const TVector3& v1, const TVector3& v2);
// The vertices are transformed by m (VectorTransform) first.
bool TransformedTriangleBoxOverlap(const TVector3& box_centre, const TVector3& box_half_size,
                                   const TMatrix4& m, const TVector3& v0, const TVector3& v1,
                                   const TVector3& v2);
// The line from p against d hits the facet (by its stored normal) more than 0.001 behind p and
// nearer than g.Mesh.WallSearchLimit. dist is written once the hit lies behind p. Hits exactly on
// the two edges at the facet's first vertex do not count. A facet lacking a vertex gives false.
bool RayHitsFacetBackwards(const TFacet& facet, const TVector3& p, const TVector3& d, float& dist);
// The same against `limit` in place of g.Mesh.WallSearchLimit (for searches on worker threads).
bool RayHitsFacetBackwards(const TFacet& facet, const TVector3& p, const TVector3& d, float limit,
                           float& dist);
void MinMaxOf3(float& min, float& max, float a, float b, float c);

}  // namespace vx
