#include "display/pick_measure.h"

#include "model/distances.h"
#include "model/geometry.h"
#include "model/intersect.h"

#include <cmath>

namespace vx {

namespace {

bool Unit(const TVector3& v, TVector3& u) {
  VectorNormalize(v, u);
  return VectorLength(u) > 0.5f;
}

// The component of b - a along the unit normal n.
TVector3 AlongNormal(const TVector3& a, const TVector3& b, const TVector3& n) {
  return VectorScale(n, VectorDot(b - a, n));
}

TPickMeasurement Distance(const TVector3& v) {
  TPickMeasurement m;
  m.Code = kMeasureDistance;
  m.Vector = v;
  return m;
}

TPickMeasurement Angle(float a, int code = kMeasureAngle) {
  TPickMeasurement m;
  m.Code = code;
  m.Angle = a;
  return m;
}

// Plane (p, n) and edge (e, d); `plane_first` keeps the vector's direction from the first pick.
TPickMeasurement PlaneEdge(const TVector3& p, const TVector3& n, const TVector3& e,
                           const TVector3& d, bool plane_first) {
  TVector3 un, ud;
  if (!Unit(n, un) || !Unit(d, ud)) return {};
  TVector3 meet;
  if (!DirectionsPerpendicular(un, ud) &&
      LinePlaneIntersection(un, e, e + ud, VectorDot(un, p), meet)) {
    return Angle(std::fabs(90.0f - AngleBetweenVectors(un, ud)));
  }
  const TVector3 v = AlongNormal(p, e, un);
  return Distance(plane_first ? v : VectorScale(v, -1));
}

}  // namespace

namespace {

long double SinTolerance() {
  return std::sin(static_cast<long double>(kParallelToleranceDeg) * 3.14159265358979323846L / 180);
}

long double Length(const TVector3& v) {
  return std::sqrt(static_cast<long double>(v.X) * v.X + static_cast<long double>(v.Y) * v.Y +
                   static_cast<long double>(v.Z) * v.Z);
}

}  // namespace

bool DirectionsParallel(const TVector3& a, const TVector3& b) {
  const long double la = Length(a), lb = Length(b);
  if (!(la > 0) || !(lb > 0)) return false;
  const long double ax = a.X, ay = a.Y, az = a.Z, bx = b.X, by = b.Y, bz = b.Z;
  const long double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  return std::sqrt(cx * cx + cy * cy + cz * cz) <= SinTolerance() * la * lb;
}

bool DirectionsPerpendicular(const TVector3& a, const TVector3& b) {
  const long double la = Length(a), lb = Length(b);
  if (!(la > 0) || !(lb > 0)) return false;
  const long double dot = static_cast<long double>(a.X) * b.X +
                          static_cast<long double>(a.Y) * b.Y + static_cast<long double>(a.Z) * b.Z;
  return std::fabs(dot) <= SinTolerance() * la * lb;
}

TPickMeasurement CalcPickMeasurement(int class_a, const TVector3& point_a, const TVector3& dir_a,
                                     int class_b, const TVector3& point_b, const TVector3& dir_b) {
  TVector3 ua, ub;
  if (class_a == kMeasurePlane && class_b == kMeasurePlane) {
    if (!Unit(dir_a, ua) || !Unit(dir_b, ub)) return {};
    if (DirectionsParallel(ua, ub)) return Distance(AlongNormal(point_a, point_b, ua));
    return Angle(AngleBetweenNormals(ua, ub));
  }
  if (class_a == kMeasurePoint && class_b == kMeasurePoint) return Distance(point_b - point_a);
  if (class_a == kMeasurePlane && class_b == kMeasurePoint) {
    if (!Unit(dir_a, ua)) return {};
    return Distance(AlongNormal(point_a, point_b, ua));
  }
  if (class_a == kMeasurePoint && class_b == kMeasurePlane) {
    if (!Unit(dir_b, ub)) return {};
    return Distance(AlongNormal(point_a, point_b, ub));
  }
  if (class_a == kMeasurePlane && class_b == kMeasureEdge)
    return PlaneEdge(point_a, dir_a, point_b, dir_b, true);
  if (class_a == kMeasureEdge && class_b == kMeasurePlane)
    return PlaneEdge(point_b, dir_b, point_a, dir_a, false);
  if (class_a == kMeasureEdge && class_b == kMeasurePoint) {
    TVector3 v;
    PointToLineVector(point_a, point_a + dir_a, point_b, v);
    return Distance(v);
  }
  if (class_a == kMeasurePoint && class_b == kMeasureEdge) {
    TVector3 v;
    PointToLineVector(point_b, point_b + dir_b, point_a, v);
    return Distance(VectorScale(v, -1));
  }
  if (class_a == kMeasureEdge && class_b == kMeasureEdge) {
    if (!Unit(dir_a, ua) || !Unit(dir_b, ub)) return {};
    const float a = AngleBetweenVectors(ua, ub);
    if (DirectionsParallel(ua, ub)) {
      TVector3 v;
      PointToLineVector(point_a, point_a + ua, point_b, v);
      return Distance(v);
    }
    TVector3 x;
    const bool meet = LineLineIntersection(point_a, point_a + dir_a, point_b, point_b + dir_b, x);
    return Angle(a, meet ? kMeasureAngle : kMeasureSkewEdges);
  }
  return {};
}

bool MeasureGeometryHelper(TVector3& point_a, const TVector3& dir_a, const TVector3& point_b,
                           const TVector3& dir_b) {
  TVector3 un, ud;
  if (!Unit(dir_a, un) || !Unit(dir_b, ud)) return false;
  TVector3 meet;
  if (!LinePlaneIntersection(un, point_b, point_b + dir_b, VectorDot(un, point_a), meet))
    return false;
  // The leg of the axis runs towards its end farther from the meeting point.
  const TVector3 end = PointDistance(point_b, meet) >= PointDistance(point_b + dir_b, meet)
                           ? point_b
                           : point_b + dir_b;
  const TVector3 leg = end - meet;
  const TVector3 raw = leg - AlongNormal(TVector3(), leg, un);
  TVector3 shadow;
  if (!(VectorLength(raw) > 1e-5f * VectorLength(leg)) || !Unit(raw, shadow)) return false;
  float reach = PointDistance(point_a, meet);
  if (!(reach > 1e-3f)) reach = VectorLength(dir_b);
  point_a = meet + VectorScale(shadow, reach);
  return true;
}

}  // namespace vx
