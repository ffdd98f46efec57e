// Ear clipping: repeatedly cut off a convex corner whose triangle holds no other corner of the
// remaining boundary (corners at the same place as the triangle's own are ignored, so bridge
// edges that visit a point twice do not block every ear).
#include "import/common/polygon_split.h"

#include "import/common/intake.h"

#include <cmath>

namespace vx {

namespace {

struct TPoint2 {
  double U = 0, V = 0;
};

// Newell normal of the face in double precision.
void NewellNormal(std::span<const TVector3> p, double n[3]) {
  n[0] = n[1] = n[2] = 0;
  const size_t count = p.size();
  for (size_t i = 0; i < count; ++i) {
    const TVector3& a = p[i];
    const TVector3& b = p[(i + 1) % count];
    n[0] += (static_cast<double>(a.Y) - b.Y) * (static_cast<double>(a.Z) + b.Z);
    n[1] += (static_cast<double>(a.Z) - b.Z) * (static_cast<double>(a.X) + b.X);
    n[2] += (static_cast<double>(a.X) - b.X) * (static_cast<double>(a.Y) + b.Y);
  }
}

// Projection onto the plane of the two axes other than the normal's largest one, oriented so the
// face runs counter-clockwise.
std::vector<TPoint2> Project(std::span<const TVector3> p) {
  double n[3];
  NewellNormal(p, n);
  int axis = 2;
  if (std::fabs(n[0]) >= std::fabs(n[1]) && std::fabs(n[0]) >= std::fabs(n[2]))
    axis = 0;
  else if (std::fabs(n[1]) >= std::fabs(n[2]))
    axis = 1;
  const bool flip = n[axis] < 0;
  std::vector<TPoint2> out(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    const double c[3] = {p[i].X, p[i].Y, p[i].Z};
    double u = c[(axis + 1) % 3], v = c[(axis + 2) % 3];
    if (flip) std::swap(u, v);
    out[i] = {u, v};
  }
  return out;
}

inline double Cross(const TPoint2& a, const TPoint2& b, const TPoint2& c) {
  return (b.U - a.U) * (c.V - a.V) - (b.V - a.V) * (c.U - a.U);
}

inline bool Same(const TPoint2& a, const TPoint2& b) { return a.U == b.U && a.V == b.V; }

// Inside or on the counter-clockwise triangle (a, b, c).
inline bool InTriangle(const TPoint2& a, const TPoint2& b, const TPoint2& c, const TPoint2& p) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

bool IsConvexPolygon(std::span<const TVector3> points) {
  const size_t n = points.size();
  if (n <= 3) return true;
  const std::vector<TPoint2> q = Project(points);
  for (size_t i = 0; i < n; ++i) {
    // Skip repeated points so a zero-length edge does not hide a turn.
    size_t a = (i + n - 1) % n, c = (i + 1) % n;
    while (a != i && Same(q[a], q[i])) a = (a + n - 1) % n;
    while (c != i && Same(q[c], q[i])) c = (c + 1) % n;
    if (a == i || c == i) continue;
    if (Cross(q[a], q[i], q[c]) < 0) return false;
  }
  return true;
}

void SplitPolygon(std::span<const TVector3> points, std::vector<std::array<int, 3>>& triangles) {
  triangles.clear();
  const size_t n = points.size();
  if (n < 3) return;
  if (n > kMaxEarClipCorners || IsConvexPolygon(points)) {
    for (size_t i = 1; i + 1 < n; ++i)
      triangles.push_back({0, static_cast<int>(i), static_cast<int>(i + 1)});
    return;
  }
  const std::vector<TPoint2> q = Project(points);
  // Ring of corner indices without consecutive repeats.
  std::vector<int> prev(n), next(n);
  std::vector<int> ring;
  ring.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (ring.empty() || !Same(q[ring.back()], q[i])) ring.push_back(static_cast<int>(i));
  while (ring.size() > 1 && Same(q[ring.front()], q[ring.back()])) ring.pop_back();
  size_t count = ring.size();
  if (count < 3) return;
  for (size_t k = 0; k < count; ++k) {
    next[ring[k]] = ring[(k + 1) % count];
    prev[ring[k]] = ring[(k + count - 1) % count];
  }
  auto unlink = [&](int i) {
    next[prev[i]] = next[i];
    prev[next[i]] = prev[i];
    --count;
  };
  int cursor = ring[0];
  size_t failed = 0;  // corners tried since the last cut
  while (count > 3) {
    const int a = prev[cursor], b = cursor, c = next[cursor];
    const double turn = Cross(q[a], q[b], q[c]);
    const bool spike =
        turn == 0 &&
        (q[b].U - q[a].U) * (q[c].U - q[b].U) + (q[b].V - q[a].V) * (q[c].V - q[b].V) < 0;
    if (spike) {
      // A spike back along the same edge encloses nothing.
      unlink(b);
      if (Same(q[a], q[c]) && count > 3) unlink(c);
      cursor = a;
      failed = 0;
      continue;
    }
    // A straight corner stays: cutting it off would leave its vertex inside a triangle's edge.
    bool ear = turn > 0;
    for (int p = next[c]; ear && p != a; p = next[p]) {
      if (Same(q[p], q[a]) || Same(q[p], q[b]) || Same(q[p], q[c])) continue;
      if (InTriangle(q[a], q[b], q[c], q[p])) ear = false;
    }
    if (ear) {
      triangles.push_back({a, b, c});
      unlink(b);
      cursor = a;
      failed = 0;
      continue;
    }
    cursor = c;
    if (++failed > count) {
      // No clean ear (crossing edges): close the rest as a fan so the face is not lost.
      for (int p = next[cursor]; next[p] != cursor; p = next[p])
        triangles.push_back({cursor, p, next[p]});
      return;
    }
  }
  const int a = prev[cursor], b = cursor, c = next[cursor];
  if (Cross(q[a], q[b], q[c]) != 0) triangles.push_back({a, b, c});
}

bool AddFacePolygon(uint8_t kind, std::span<const TVector3> points,
                    std::span<const TVector3> normals, int color_index, int& added) {
  if (points.size() <= 3 || points.size() > kMaxEarClipCorners || IsConvexPolygon(points))
    return AddPolygon(kind, points, normals, color_index, added);
  added = 0;
  std::vector<std::array<int, 3>> triangles;
  SplitPolygon(points, triangles);
  const bool own = normals.size() == points.size();
  const TVector3 up{0, 0, 1};
  for (const auto& t : triangles) {
    TImportFacet facet;
    facet.Vertex1 = points[t[0]];
    facet.Vertex2 = points[t[1]];
    facet.Vertex3 = points[t[2]];
    if (AddTriangle(kind, facet, own ? normals[t[0]] : up, own ? normals[t[1]] : up,
                    own ? normals[t[2]] : up, color_index))
      ++added;
  }
  return added > 0;
}

}  // namespace vx
