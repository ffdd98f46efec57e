#include "model/intersect.h"

#include "model/extended_vector.h"
#include "model/geometry.h"
#include "model/globals.h"

#include <cmath>

namespace vx {

bool PointInRect2D(const TVector3& p, const TVector3& min, const TVector3& max) {
  return min.X <= p.X && p.X <= max.X && min.Y <= p.Y && p.Y <= max.Y;
}

namespace {

int Outcode(const TVector3& p, const TVector3& min, const TVector3& max) {
  int code = 0;
  if (p.X < min.X) code |= 1;
  if (p.X > max.X) code |= 2;
  if (p.Y < min.Y) code |= 4;
  if (p.Y > max.Y) code |= 8;
  return code;
}

}  // namespace

bool SegmentTouchesRect2D(const TVector3& a, const TVector3& b, const TVector3& min,
                          const TVector3& max) {
  const int code_a = Outcode(a, min, max);
  const int code_b = Outcode(b, min, max);
  if (code_a == 0 || code_b == 0) return true;
  if ((code_a & code_b) != 0) return false;
  const long double ax = a.X, ay = a.Y;
  const long double dx = static_cast<long double>(b.X) - ax;
  const long double dy = static_cast<long double>(b.Y) - ay;
  // Horizontal borders: the crossing's x must lie within the rectangle.
  if (dy != 0) {
    for (const float border : {min.Y, max.Y}) {
      const long double x = ax + (border - ay) * dx / dy;
      if (min.X <= x && x <= max.X) return true;
    }
  }
  if (dx != 0) {
    for (const float border : {min.X, max.X}) {
      const long double y = ay + (border - ax) * dy / dx;
      if (min.Y <= y && y <= max.Y) return true;
    }
  }
  return false;
}

bool LineLineIntersection(const TVector3& p1, const TVector3& q1, const TVector3& p2,
                          const TVector3& q2, TVector3& x) {
  TVector3 d1s, d2s;
  VectorNormalize(q1 - p1, d1s);
  VectorNormalize(q2 - p2, d2s);
  const TVectorL d1 = Widen(d1s), d2 = Widen(d2s);
  const TVectorL o1 = Widen(p1), o2 = Widen(p2);
  const TVectorL w = o1 - o2;
  const long double a = Dot(d1, d1), b = -Dot(d1, d2), c = Dot(d2, d2);
  const long double d = Dot(d1, w), f = Dot(w, w);
  const long double det = std::fabs(a * c - b * b);
  if (det >= 1e-6L) {
    const long double e = -Dot(d2, w);
    const long double s = (b * e - c * d) / det;
    const long double t = (b * d - a * e) / det;
    const TVectorL on1 = o1 + s * d1;
    const TVectorL on2 = o2 + t * d2;
    const long double dist = Length(on1 - on2);
    if (dist <= 0.0001L) {
      x = Narrow(on1);
      return true;
    }
    const float stored = static_cast<float>(dist);
    x = {stored, stored, stored};
    return false;
  }
  // Parallel lines (or a line without direction, which gives NaN and false).
  const long double s = -d / a;
  const long double dist = std::sqrt(std::fabs(d * s + f));
  if (dist <= 1e-6L) {
    x = Narrow(o1 + s * d1);
    return true;
  }
  const float stored = static_cast<float>(dist);
  x = {stored, stored, stored};
  return false;
}

bool RayHitsBox(const TVector3& box_min, const TVector3& box_max, const TVector3& origin,
                const TVector3& dir) {
  long double candidate[3] = {0, 0, 0};
  bool outside[3] = {false, false, false};
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const float o = Component(origin, i);
    if (o < Component(box_min, i)) {
      candidate[i] = Component(box_min, i);
      outside[i] = true;
      inside = false;
    } else if (o > Component(box_max, i)) {
      candidate[i] = Component(box_max, i);
      outside[i] = true;
      inside = false;
    }
  }
  if (inside) return true;
  long double dist[3];
  for (int i = 0; i < 3; ++i) {
    const float di = Component(dir, i);
    dist[i] = (outside[i] && di != 0) ? (candidate[i] - Component(origin, i)) / di : -1;
  }
  int plane = 0;
  for (int i = 1; i < 3; ++i) {
    if (dist[i] > dist[plane]) plane = i;
  }
  if (!(dist[plane] >= 0)) return false;
  for (int i = 0; i < 3; ++i) {
    if (i == plane) continue;
    const long double coord = Component(origin, i) + dist[plane] * Component(dir, i);
    if (!(Component(box_min, i) <= coord && coord <= Component(box_max, i))) return false;
  }
  return true;
}

bool LineBoxChordCentre(const TVector3& box_min, const TVector3& box_max, const TVector3& p,
                        const TVector3& d, TVector3& mid) {
  const TVector3 p2 = p + d;
  int axis = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(Component(d, i)) > std::fabs(Component(d, axis))) axis = i;
  }
  const long double d_axis = Component(d, axis);
  bool any = false;
  long double t_min = 0, t_max = 0;
  for (int face = 0; face < 6; ++face) {
    const int i = face % 3;
    TVector3 n;
    (i == 0 ? n.X : i == 1 ? n.Y : n.Z) = 1;
    const float plane = Component(face < 3 ? box_min : box_max, i);
    TVector3 x;
    if (!LinePlaneIntersection(n, p, p2, plane, x)) continue;
    bool within = true;
    for (int k = 0; k < 3; ++k) {
      const long double c = Component(x, k);
      if (!(Component(box_min, k) - 0.001L < c && c < Component(box_max, k) + 0.001L)) {
        within = false;
      }
    }
    if (!within) continue;
    const long double t =
        std::fabs(d_axis) > 1e-6L ? (Component(x, axis) - Component(p, axis)) / d_axis : 0;
    if (!any) {
      t_min = t_max = t;
      any = true;
    } else {
      if (t < t_min) t_min = t;
      if (t > t_max) t_max = t;
    }
  }
  if (!any) return false;
  mid = Narrow(Widen(p) + ((t_min + t_max) / 2) * Widen(d));
  return true;
}

bool RayTriangleIntersection(bool cull, const TVector3& v0, const TVector3& v1, const TVector3& v2,
                             const TVector3& orig, const TVector3& dir, TVector3& hit, float& dist,
                             bool& in_front) {
  const TVectorL base = Widen(v0), ray = Widen(dir);
  const TVectorL e1 = Widen(v1) - base;
  const TVectorL e2 = Widen(v2) - base;
  const TVectorL pv = Cross(ray, e2);
  const long double det = Dot(e1, pv);
  const TVectorL sv = Widen(orig) - base;
  const TVectorL qv = Cross(sv, e1);
  long double t;
  if (cull) {
    if (!(det >= 1e-12L)) return false;
    const long double u = Dot(sv, pv);
    if (!(u >= 0 && u <= det)) return false;
    const long double v = Dot(ray, qv);
    if (!(v >= 0 && u + v <= det)) return false;
    t = Dot(e2, qv) / det;
  } else {
    if (!(det <= -1e-12L || det >= 1e-12L)) return false;
    const long double u = Dot(sv, pv) / det;
    if (!(u >= 0 && u <= 1)) return false;
    const long double v = Dot(ray, qv) / det;
    if (!(v >= 0 && u + v <= 1)) return false;
    t = Dot(e2, qv) / det;
  }
  in_front = t >= 0;
  dist = static_cast<float>(Length(t * ray));
  hit = Narrow(Widen(orig) + t * ray);
  return true;
}

bool LinePlaneIntersection(const TVector3& n, const TVector3& p1, const TVector3& p2, float d,
                           TVector3& x) {
  TVectorL normal = Widen(n);
  const TVectorL a1 = Widen(p1), a2 = Widen(p2);
  x = {0, 0, 0};
  if (std::fabs(normal.X) < 1e-6L) normal.X = 0;
  if (std::fabs(normal.Y) < 1e-6L) normal.Y = 0;
  if (std::fabs(normal.Z) < 1e-6L) normal.Z = 0;
  const TVectorL dir = a1 - a2;
  const long double a = Dot(normal, a1);
  const long double den = Dot(normal, dir);
  if (!(std::fabs(den) > 1e-12L)) return false;
  const long double t = (d - a) / den;
  x = Narrow(a1 + t * dir);
  return true;
}

bool PlanePlaneIntersection(const TVector3& n1, const TVector3& n2, TVector3& line_point, float d1,
                            float d2, TVector3& line_dir) {
  const TVectorL a1 = Widen(n1), a2 = Widen(n2);
  const long double a = Dot(a1, a1), b = Dot(a2, a2), c = Dot(a1, a2);
  const long double det = a * b - c * c;
  if (!(std::fabs(det) >= 1e-6L)) return false;
  const long double s = (b * d1 - c * d2) / det;
  const long double t = (a * d2 - c * d1) / det;
  const TVector3 point = Narrow(s * a1 + t * a2);
  TVector3 dir;
  VectorNormalize(Narrow(Cross(a1, a2)), dir);
  line_point = point;
  line_dir = dir;
  return true;
}

namespace {

bool PlaneBoxOverlapL(const TVectorL& normal, const TVectorL& max_box, long double d) {
  TVectorL vmin, vmax;
  for (int i = 0; i < 3; ++i) {
    const long double n = Component(normal, i), h = Component(max_box, i);
    long double& lo = i == 0 ? vmin.X : i == 1 ? vmin.Y : vmin.Z;
    long double& hi = i == 0 ? vmax.X : i == 1 ? vmax.Y : vmax.Z;
    if (n > 0) {
      lo = -h;
      hi = h;
    } else {
      lo = h;
      hi = -h;
    }
  }
  if (Dot(normal, vmin) + d > 0) return false;
  return Dot(normal, vmax) + d >= 0;
}

void MinMax3(long double a, long double b, long double c, long double& lo, long double& hi) {
  lo = hi = a;
  if (b < lo) lo = b;
  if (b > hi) hi = b;
  if (c < lo) lo = c;
  if (c > hi) hi = c;
}

}  // namespace

bool PlaneBoxOverlap(const TVector3& normal, const TVector3& max_box, float d) {
  return PlaneBoxOverlapL(Widen(normal), Widen(max_box), d);
}

bool TriangleBoxOverlap(const TVector3& box_centre, const TVector3& box_half_size,
                        const TVector3& v0, const TVector3& v1, const TVector3& v2) {
  const TVectorL centre = Widen(box_centre), h = Widen(box_half_size);
  const TVectorL v[3] = {Widen(v0) - centre, Widen(v1) - centre, Widen(v2) - centre};
  const TVectorL edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  // Per edge, the two vertices with distinct projections on an axis across that edge: the edge's
  // own two ends project alike, so one of them and the opposite vertex.
  const int first[3] = {0, 0, 0};
  const int second[3] = {2, 1, 1};
  // Axes box axis x edge: X x f = (0, -fz, fy), Y x f = (fz, 0, -fx), Z x f = (-fy, fx, 0).
  for (int k = 0; k < 3; ++k) {
    const TVectorL& f = edges[k];
    const TVectorL axes[3] = {{0, -f.Z, f.Y}, {f.Z, 0, -f.X}, {-f.Y, f.X, 0}};
    for (const TVectorL& axis : axes) {
      const long double p = Dot(axis, v[first[k]]);
      const long double q = Dot(axis, v[second[k]]);
      const long double lo = p < q ? p : q;
      const long double hi = p < q ? q : p;
      const long double rad =
          std::fabs(axis.X) * h.X + std::fabs(axis.Y) * h.Y + std::fabs(axis.Z) * h.Z;
      if (lo > rad || hi < -rad) return false;
    }
  }
  for (int i = 0; i < 3; ++i) {
    long double lo, hi;
    MinMax3(Component(v[0], i), Component(v[1], i), Component(v[2], i), lo, hi);
    const long double half = Component(h, i);
    if (lo > half || hi < -half) return false;
  }
  const TVectorL normal = Cross(edges[0], edges[1]);
  return PlaneBoxOverlapL(normal, h, -Dot(normal, v[0]));
}

bool TransformedTriangleBoxOverlap(const TVector3& box_centre, const TVector3& box_half_size,
                                   const TMatrix4& m, const TVector3& v0, const TVector3& v1,
                                   const TVector3& v2) {
  TVector3 w0, w1, w2;
  VectorTransform(v0, m, w0);
  VectorTransform(v1, m, w1);
  VectorTransform(v2, m, w2);
  return TriangleBoxOverlap(box_centre, box_half_size, w0, w1, w2);
}

bool RayHitsFacetBackwards(const TFacet& facet, const TVector3& p, const TVector3& d, float& dist) {
  return RayHitsFacetBackwards(facet, p, d, g.Mesh.WallSearchLimit, dist);
}

bool RayHitsFacetBackwards(const TFacet& facet, const TVector3& p, const TVector3& d, float limit,
                           float& dist) {
  if (!facet.Vertex[0] || !facet.Vertex[1] || !facet.Vertex[2]) return false;
  const TVectorL n = Widen(facet.Normal), dir = Widen(d);
  const long double nd = Dot(n, dir);
  if (!(std::fabs(nd) >= 1e-6L)) return false;
  const TVectorL corner = Widen(VertexPosition(*facet.Vertex[0]));
  const TVectorL w = Widen(p) - corner;
  const long double t = -Dot(n, w) / nd;
  if (!(t < -0.001L)) return false;
  const float found = static_cast<float>(Length(t * dir));
  dist = found;
  if (!(found < limit)) return false;
  const TVectorL q = w + t * dir;
  const TVectorL e1 = Widen(VertexPosition(*facet.Vertex[1])) - corner;
  const TVectorL e2 = Widen(VertexPosition(*facet.Vertex[2])) - corner;
  const long double a = Dot(e1, e1), b = Dot(e1, e2), c = Dot(e2, e2);
  const long double det = std::fabs(a * c - b * b);
  const long double qe1 = Dot(q, e1), qe2 = Dot(q, e2);
  const long double s = c * qe1 - b * qe2;
  const long double u = a * qe2 - b * qe1;
  return s > 0 && u > 0 && s + u <= det;
}

void MinMaxOf3(float& min, float& max, float a, float b, float c) {
  float lo = a, hi = a;
  if (b < lo) lo = b;
  if (b > hi) hi = b;
  if (c < lo) lo = c;
  if (c > hi) hi = c;
  min = lo;
  max = hi;
}

}  // namespace vx
