// What two picks of the measuring tool measure: a distance vector or an angle, from the classes
// of the picks (1 a plane: a point on it and its normal; 2 a point; 8 an edge or axis: a point
// on it and its direction, for an edge the whole edge vector). A circle counts as a point at its
// centre. Pure computation on the processor.
//
// Two directions count as parallel when the angle between them lies within 0.01 degrees of 0 or
// 180: picks from a real mesh are never exactly parallel, and the dimension code keeps a
// distance between faces with the same tolerance (tools/annotation_editing.h).
#pragma once

#include "model/vector_types.h"

namespace vx {

// Classes of a pick.
enum : int { kMeasurePlane = 1, kMeasurePoint = 2, kMeasureEdge = 8 };
// Codes of a measurement.
enum : int {
  kMeasureNothing = 0,
  kMeasureDistance = 1,
  kMeasureAngle = 2,
  kMeasureSkewEdges = 130,  // two edges at an angle that do not meet
};

constexpr float kParallelToleranceDeg = 0.01f;
// a and b are parallel or opposite within kParallelToleranceDeg: |a x b| <= sin(tolerance)
// |a| |b|, in extended precision (an angle taken from a cosine cannot resolve angles that small
// in single precision). False when either is a zero vector.
bool DirectionsParallel(const TVector3& a, const TVector3& b);
// a and b stand at right angles within the tolerance: |a . b| <= sin(tolerance) |a| |b|.
bool DirectionsPerpendicular(const TVector3& a, const TVector3& b);

struct TPickMeasurement {
  int Code = kMeasureNothing;
  TVector3 Vector;  // a distance: from the first pick to the second (signs follow the picks)
  float Angle = 0;  // an angle, degrees
};

// By the pair of classes (either order where both differ):
// - plane, plane: the angle between the normals; parallel planes give the distance vector of
//   the second point from the first plane;
// - point, point: the vector between the points;
// - plane, point: the vector between the point and the plane;
// - plane, edge: the angle between the edge and the plane where the edge's line meets it; an
//   edge parallel to the plane gives its distance vector from the plane;
// - edge, point: the perpendicular between the edge's line and the point;
// - edge, edge: the angle between the directions (code 130 when the lines do not meet);
//   parallel edges give the distance vector between the lines.
// Any other pair (or a zero direction where one is needed) measures nothing.
TPickMeasurement CalcPickMeasurement(int class_a, const TVector3& point_a, const TVector3& dir_a,
                                     int class_b, const TVector3& point_b, const TVector3& dir_b);

// Before an angle between the plane through point_a with normal dir_a and the axis through
// point_b along dir_b is built: point_a moves to the point of the plane, as far from where the
// axis meets the plane as it was (or one unit of the axis when it lay there), in the direction
// of the axis's shadow on the plane (towards the end of the axis farther from that meeting
// point), so that the angle of the two legs is the angle between the axis and the plane. False,
// with point_a kept, when the axis does not meet the plane or stands upright on it.
bool MeasureGeometryHelper(TVector3& point_a, const TVector3& dir_a, const TVector3& point_b,
                           const TVector3& dir_b);

}  // namespace vx
