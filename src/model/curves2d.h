// Curve sampling of 2D drawings: cubic B-splines and elliptic arcs turned into point lists.
// Used by the drawing model (evaluation, bounds) and by the 2D view, so both see the same points.
//
// Both routines take input straight from 2D files and are safe on hostile values: no count or
// knot is trusted, they never read past the arrays given, never loop without end and never
// produce more than a fixed number of points. Output points have Z = 0 and are appended to the
// caller's vector.
#pragma once

#include "model/vector_types.h"

#include <vector>

namespace vx {

// Upper bounds of the sampling.
constexpr int kMaxSplinePointsPerSpan = 4096;
constexpr int kMaxSplinePoints = 1 << 20;  // per spline
constexpr int kMaxArcPoints = 1 << 16;     // per arc

// Sampling step of a spline span in knot units: 0.15 - 0.00141414 x resolution, with the
// resolution taken as at most 99 (beyond that the step would vanish or turn negative). A
// non-finite resolution counts as 99.
double SplineStep(float resolution);

// Appends the points of the cubic B-spline with `control_count` control points and `knot_count`
// knots: a copy of the first control point; for each knot span k = 3 .. control_count - 1 the
// points at t = knots[k], knots[k] + step, ... while t < knots[k + 1] (t in double precision),
// each the Cox-de Boor sum over control points k - 3 .. k; a copy of the last control point.
// With tolerance > 0 a point is dropped when it lies closer than `tolerance` to the last kept
// point in both X and Y.
// Safety: knots must number at least control_count + 4 (what AddSpline2D stores); a shorter or
// missing knot vector is replaced by a clamped uniform one. Spans with a non-finite knot are
// skipped, as are evaluated points with a non-finite coordinate; a wide span is sampled with a
// larger step so that it gives at most kMaxSplinePointsPerSpan points (fewer when the spline has
// many spans), and the whole spline at most kMaxSplinePoints. control_count <= 0 or a null
// array appends nothing.
void EvalBSpline2D(int control_count, const TVector3* controls, int knot_count, const float* knots,
                   float resolution, float tolerance, std::vector<TVector3>& points);

// Polar angle of p about centre in [0, 2pi); -0 and +0 offsets give the same angle.
double AngleOfPoint(const TVector3& p, const TVector3& centre);

// Appends the points of the elliptic arc whose full ellipse is bounded by the rectangle with
// opposite corners p1 and p2 (radius in X (p2.X - p1.X) / 2, in Y (p1.Y - p2.Y) / 2), running
// counter-clockwise from the angle of the start point p3 to the angle of the end point p4 about
// the centre (equal angles give the full ellipse): n = max(4, round(sweep / pi x resolution))
// points evenly spaced in angle, the first at the start angle, the last at the end angle. n is
// capped at kMaxArcPoints; non-finite input appends nothing.
void ArcToPoints(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TVector3& p4,
                 int resolution, std::vector<TVector3>& points);

// The axis-aligned box of the true arc (end points plus every axis extreme of the ellipse that
// lies within the sweep) widens min/max. Every point of ArcToPoints at any resolution lies in it.
// Non-finite input changes nothing.
void WidenByArcExtent(const TVector3& p1, const TVector3& p2, const TVector3& p3,
                      const TVector3& p4, TVector3& min, TVector3& max);

}  // namespace vx
