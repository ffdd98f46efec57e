#include "model/tessellate.h"

#include <cmath>

namespace vx {

namespace {

struct TPoint2 {
  double U = 0, V = 0;
};

inline double Cross(const TPoint2& a, const TPoint2& b, const TPoint2& c) {
  return (b.U - a.U) * (c.V - a.V) - (b.V - a.V) * (c.U - a.U);
}

inline bool SamePoint(const TPoint2& a, const TPoint2& b) { return a.U == b.U && a.V == b.V; }

// P inside or on the border of the counter-clockwise triangle ABC.
inline bool InTriangle(const TPoint2& p, const TPoint2& a, const TPoint2& b, const TPoint2& c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear tests allowed per polygon before the rest is cut without testing.
constexpr int64_t kEarTestBudget = 200'000'000;

}  // namespace

bool TessellatePolygon(std::span<const TVector3> points, std::vector<TTriangleIndices>& triangles) {
  triangles.clear();
  const size_t n = points.size();
  if (n < 3 || n > static_cast<size_t>(INT32_MAX)) return true;
  for (const TVector3& p : points)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) return true;

  // Newell's normal gives the plane and the winding of the polygon.
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < n; ++i) {
    const TVector3& a = points[i];
    const TVector3& b = points[(i + 1) % n];
    nx += (static_cast<double>(a.Y) - b.Y) * (static_cast<double>(a.Z) + b.Z);
    ny += (static_cast<double>(a.Z) - b.Z) * (static_cast<double>(a.X) + b.X);
    nz += (static_cast<double>(a.X) - b.X) * (static_cast<double>(a.Y) + b.Y);
  }
  const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
  if (!(ax > 0 || ay > 0 || az > 0)) return true;
  // Project onto the coordinate plane most nearly parallel to the polygon, oriented so that the
  // projection runs counter-clockwise.
  std::vector<TPoint2> q(n);
  for (size_t i = 0; i < n; ++i) {
    const TVector3& p = points[i];
    if (az >= ax && az >= ay)
      q[i] = nz > 0 ? TPoint2{p.X, p.Y} : TPoint2{p.Y, p.X};
    else if (ax >= ay)
      q[i] = nx > 0 ? TPoint2{p.Y, p.Z} : TPoint2{p.Z, p.Y};
    else
      q[i] = ny > 0 ? TPoint2{p.Z, p.X} : TPoint2{p.X, p.Z};
  }

  std::vector<int32_t> prev(n), next(n);
  for (size_t i = 0; i < n; ++i) {
    prev[i] = static_cast<int32_t>((i + n - 1) % n);
    next[i] = static_cast<int32_t>((i + 1) % n);
  }
  // Only reflex corners can lie inside an ear; a reflex corner may turn convex, never back.
  std::vector<uint8_t> reflex(n, 0);
  std::vector<int32_t> reflex_list;
  auto classify = [&](int32_t i) {
    const bool r = Cross(q[prev[i]], q[i], q[next[i]]) <= 0;
    if (r && !reflex[i]) reflex_list.push_back(i);
    reflex[i] = r;
  };
  for (size_t i = 0; i < n; ++i) classify(static_cast<int32_t>(i));

  std::vector<uint8_t> removed(n, 0);
  int64_t budget = kEarTestBudget;
  bool tested = true;
  auto is_ear = [&](int32_t i) {
    const int32_t a = prev[i], c = next[i];
    if (Cross(q[a], q[i], q[c]) <= 0) return false;
    for (int32_t r : reflex_list) {
      if (--budget < 0) return false;
      if (removed[r] || !reflex[r] || r == a || r == i || r == c) continue;
      const TPoint2& p = q[r];
      // A corner at the same place as a triangle corner (a bridge) does not block the ear.
      if (SamePoint(p, q[a]) || SamePoint(p, q[i]) || SamePoint(p, q[c])) continue;
      if (InTriangle(p, q[a], q[i], q[c])) return false;
    }
    return true;
  };
  auto clip = [&](int32_t i, bool emit) {
    const int32_t a = prev[i], c = next[i];
    if (emit) triangles.push_back({a, i, c});
    removed[i] = 1;
    next[a] = c;
    prev[c] = a;
    if (reflex[a]) classify(a);
    if (reflex[c]) classify(c);
  };

  size_t remaining = n;
  int32_t cur = 0;
  size_t since_clip = 0;
  while (remaining > 3) {
    --budget;  // every step counts, so that no outline can keep the loop busy for long
    const int32_t a = prev[cur], c = next[cur];
    const double area = Cross(q[a], q[cur], q[c]);
    if (area == 0) {
      // A repeated or collinear corner: dropping it loses no area.
      clip(cur, false);
      --remaining;
      cur = a;
      since_clip = 0;
      continue;
    }
    if (budget <= 0) {
      // Out of budget: a fan over what is left ends the work in linear time.
      tested = false;
      for (int32_t b = next[cur]; next[b] != cur; b = next[b])
        triangles.push_back({cur, b, next[b]});
      return tested;
    }
    if (is_ear(cur)) {
      clip(cur, true);
      --remaining;
      cur = a;
      since_clip = 0;
      continue;
    }
    if (++since_clip > remaining) {
      // No ear found in a full round (self-intersecting or numerically flat outline): cut the
      // corner at hand so that the work always ends.
      clip(cur, area > 0);
      --remaining;
      cur = a;
      since_clip = 0;
      continue;
    }
    cur = c;
  }
  const int32_t a = prev[cur], c = next[cur];
  if (Cross(q[a], q[cur], q[c]) != 0) triangles.push_back({a, cur, c});
  return tested;
}

}  // namespace vx
