#include "model/distances.h"

#include "model/extended_vector.h"
#include "model/geometry.h"

#include <cmath>

namespace vx {

void VectorFromTo(const TVector3& a, const TVector3& b, TVector3& v) { v = b - a; }

float PointDistance(const TVector3& a, const TVector3& b) {
  return static_cast<float>(Length(Widen(b) - Widen(a)));
}

void VectorAlongDirection(const TVector3& a, const TVector3& dir, const TVector3& p, TVector3& v) {
  TVector3 d;
  VectorNormalize(dir, d);
  const TVectorL dl = Widen(d);
  v = Narrow(Dot(Widen(a) - Widen(p), dl) * dl);
}

float DistanceAlongDirection(const TVector3& a, const TVector3& dir, const TVector3& p) {
  TVector3 d;
  VectorNormalize(dir, d);
  return static_cast<float>(std::fabs(Dot(Widen(a) - Widen(p), Widen(d))));
}

namespace {

TVectorL LineVector(const TVector3& a, const TVector3& b, const TVector3& p) {
  const TVectorL w = Widen(p) - Widen(b);
  const TVectorL v = Widen(b) - Widen(a);
  const long double vv = Dot(v, v);
  if (vv < 1e-6L) return {};
  return w - (Dot(v, w) / vv) * v;
}

TVectorL SegmentVector(const TVector3& a, const TVector3& b, const TVector3& p) {
  const TVectorL w = Widen(p) - Widen(a);
  const TVectorL v = Widen(b) - Widen(a);
  const long double c1 = Dot(v, w);
  if (c1 <= 0) return w;
  const long double c2 = Dot(v, v);
  if (c1 >= c2) return w - v;
  return w - (c1 / c2) * v;
}

}  // namespace

void PointToLineVector(const TVector3& a, const TVector3& b, const TVector3& p, TVector3& v) {
  v = Narrow(LineVector(a, b, p));
}

float PointLineDistance(const TVector3& a, const TVector3& b, const TVector3& p) {
  return static_cast<float>(Length(LineVector(a, b, p)));
}

void PointToSegmentVector(const TVector3& a, const TVector3& b, const TVector3& p, TVector3& v) {
  v = Narrow(SegmentVector(a, b, p));
}

float PointSegmentDistance(const TVector3& a, const TVector3& b, const TVector3& p) {
  return static_cast<float>(Length(SegmentVector(a, b, p)));
}

// Minimises Q(s, t) = a s^2 + 2 b s t + c t^2 + 2 e s + 2 f t + g over the triangle's parameter
// domain s, t >= 0, s + t <= 1, by the region of the (s, t) plane the free minimum falls in.
float PointTriangleDistance(const TVector3& p, const TVector3& v0, const TVector3& v1,
                            const TVector3& v2, float& s_out, float& t_out) {
  const TVectorL base = Widen(v0);
  const TVectorL e0 = Widen(v1) - base;
  const TVectorL e1 = Widen(v2) - base;
  const TVectorL d = base - Widen(p);
  const long double a = Dot(e0, e0), b = Dot(e0, e1), c = Dot(e1, e1);
  const long double e = Dot(d, e0), f = Dot(d, e1), g = Dot(d, d);
  const long double det = std::fabs(a * c - b * b);
  long double s = b * f - c * e;
  long double t = b * e - a * f;
  long double sqr;
  auto quadratic = [&] { return s * (a * s + b * t + 2 * e) + t * (b * s + c * t + 2 * f) + g; };
  // Minimum on the edge s = 0 (from v0 to v2).
  auto on_edge_s0 = [&] {
    s = 0;
    if (f >= 0) {
      t = 0;
      sqr = g;
    } else if (-f >= c) {
      t = 1;
      sqr = c + 2 * f + g;
    } else {
      t = -f / c;
      sqr = f * t + g;
    }
  };
  // Minimum on the edge t = 0 (from v0 to v1).
  auto on_edge_t0 = [&] {
    t = 0;
    if (e >= 0) {
      s = 0;
      sqr = g;
    } else if (-e >= a) {
      s = 1;
      sqr = a + 2 * e + g;
    } else {
      s = -e / a;
      sqr = e * s + g;
    }
  };
  // Minimum on the edge s + t = 1 (from v1 to v2), with numer the numerator of s.
  const long double edge12 = a - 2 * b + c;
  auto on_edge_12 = [&](long double numer) {
    if (numer <= 0) {
      s = 0;
      t = 1;
      sqr = c + 2 * f + g;
    } else if (numer >= edge12) {
      s = 1;
      t = 0;
      sqr = a + 2 * e + g;
    } else {
      s = numer / edge12;
      t = 1 - s;
      sqr = quadratic();
    }
  };

  if (s + t <= det) {
    if (s < 0) {
      if (t < 0) {  // region 4: the corner v0 or one of its two edges
        if (e < 0) {
          on_edge_t0();
        } else {
          on_edge_s0();
        }
      } else {  // region 3
        on_edge_s0();
      }
    } else if (t < 0) {  // region 5
      on_edge_t0();
    } else {  // region 0: inside
      if (det == 0) return kNoDistance;
      s /= det;
      t /= det;
      sqr = quadratic();
    }
  } else {
    if (edge12 == 0) return kNoDistance;
    if (s < 0) {  // region 2: edge v1-v2 or edge s = 0
      const long double tmp0 = b + e, tmp1 = c + f;
      if (tmp1 > tmp0) {
        on_edge_12(tmp1 - tmp0);
      } else {
        on_edge_s0();
      }
    } else if (t < 0) {  // region 6: edge v1-v2 or edge t = 0
      const long double tmp0 = b + f, tmp1 = a + e;
      if (tmp1 > tmp0) {
        on_edge_12(edge12 - (tmp1 - tmp0));
      } else {
        on_edge_t0();
      }
    } else {  // region 1
      on_edge_12(c + f - b - e);
    }
  }
  s_out = static_cast<float>(s);
  t_out = static_cast<float>(t);
  return static_cast<float>(std::sqrt(std::fabs(sqr)));
}

}  // namespace vx
