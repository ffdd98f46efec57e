#include "import/cad/mesh_refine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace vx {

namespace {

// Passes that could still find edges to split after this many halvings have met a limit far
// below the mesh's scale; MinEdgeLength normally ends the refinement much earlier.
constexpr int kMaxPasses = 60;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

double Distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint64_t EdgeKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

struct TSplitter {
  TRefineMesh& mesh;
  std::vector<uint32_t> triangles;
  std::vector<int32_t> tags;
  std::vector<double> limits;

  const double* P(uint32_t i) const { return &mesh.Points[3 * static_cast<size_t>(i)]; }

  void Emit(uint32_t a, uint32_t b, uint32_t c, int32_t tag, double lim) {
    triangles.insert(triangles.end(), {a, b, c});
    tags.push_back(tag);
    limits.push_back(lim);
  }

  // Triangle v0 v1 v2 with the midpoints m[k] of edge (v[k], v[k+1]) or kNone.
  void Split(const uint32_t* v, const uint32_t* m, int32_t tag, double lim) {
    const int splits = (m[0] != kNone) + (m[1] != kNone) + (m[2] != kNone);
    if (splits == 0) {
      Emit(v[0], v[1], v[2], tag, lim);
      return;
    }
    if (splits == 3) {
      Emit(v[0], m[0], m[2], tag, lim);
      Emit(m[0], v[1], m[1], tag, lim);
      Emit(m[2], m[1], v[2], tag, lim);
      Emit(m[0], m[1], m[2], tag, lim);
      return;
    }
    // Rotate so that edge 0 is split and, with two splits, edge 2 is the whole one.
    int r = 0;
    if (splits == 1) {
      while (m[r] == kNone) ++r;
    } else {
      while (m[(r + 2) % 3] != kNone) ++r;
    }
    const uint32_t a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
    const uint32_t m0 = m[r], m1 = m[(r + 1) % 3];
    if (splits == 1) {
      Emit(a, m0, c, tag, lim);
      Emit(m0, b, c, tag, lim);
      return;
    }
    Emit(m0, b, m1, tag, lim);
    // The quadrilateral a m0 m1 c, cut along its shorter diagonal.
    if (Distance(P(a), P(m1)) <= Distance(P(m0), P(c))) {
      Emit(a, m0, m1, tag, lim);
      Emit(a, m1, c, tag, lim);
    } else {
      Emit(a, m0, c, tag, lim);
      Emit(m0, m1, c, tag, lim);
    }
  }
};

}  // namespace

double TriangleAspectRatio(const double* a, const double* b, const double* c) {
  const double longest = std::max({Distance(a, b), Distance(b, c), Distance(c, a)});
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2],
               z = u[0] * w[1] - u[1] * w[0];
  const double twice_area = std::sqrt(x * x + y * y + z * z);
  if (!(twice_area > 0)) return 0;
  // The shortest height stands on the longest edge: twice_area / longest.
  return longest * longest / twice_area;
}

TRefineStatus RefineMesh(TRefineMesh& mesh, const TRefineLimits& limits,
                         const std::function<bool()>& stop) {
  assert(mesh.Triangles.size() % 3 == 0 && mesh.Tags.size() == mesh.Triangles.size() / 3);
  if (limits.MaxEdgeLength <= 0 && limits.MaxAspectRatio <= 0) return TRefineStatus::Done;
  auto point = [&](uint32_t i) { return &mesh.Points[3 * static_cast<size_t>(i)]; };
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> limit(mesh.Triangles.size() / 3);
  for (size_t t = 0; t < limit.size(); ++t) {
    const uint32_t* v = &mesh.Triangles[3 * t];
    double lim = limits.MaxEdgeLength > 0 ? limits.MaxEdgeLength : inf;
    const double ratio = TriangleAspectRatio(point(v[0]), point(v[1]), point(v[2]));
    if (limits.MaxAspectRatio > 0 && ratio > limits.MaxAspectRatio) {
      const double longest =
          std::max({Distance(point(v[0]), point(v[1])), Distance(point(v[1]), point(v[2])),
                    Distance(point(v[2]), point(v[0]))});
      lim = std::min(lim, limits.MaxAspectRatio * longest / ratio);
    }
    limit[t] = lim;
  }
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    if (stop && stop()) return TRefineStatus::Stopped;
    const size_t n = mesh.Triangles.size() / 3;
    // Edges to split, each once, numbered in the order the triangles meet them so that the
    // result does not depend on the hash table.
    std::unordered_map<uint64_t, uint32_t> mid;
    std::vector<std::pair<uint32_t, uint32_t>> order;
    auto mark = [&](uint32_t a, uint32_t b) {
      if (mid.emplace(EdgeKey(a, b), kNone).second) order.emplace_back(a, b);
    };
    for (size_t t = 0; t < n; ++t) {
      const uint32_t* v = &mesh.Triangles[3 * t];
      double len[3];
      for (int k = 0; k < 3; ++k) len[k] = Distance(point(v[k]), point(v[(k + 1) % 3]));
      for (int k = 0; k < 3; ++k)
        if (len[k] > limits.MinEdgeLength && len[k] > limit[t]) mark(v[k], v[(k + 1) % 3]);
    }
    if (order.empty()) return TRefineStatus::Done;
    size_t added = 0;
    for (size_t t = 0; t < n; ++t) {
      const uint32_t* v = &mesh.Triangles[3 * t];
      for (int k = 0; k < 3; ++k) added += mid.count(EdgeKey(v[k], v[(k + 1) % 3]));
    }
    if (limits.MaxTriangles > 0 && n + added > limits.MaxTriangles)
      return TRefineStatus::LimitReached;
    if (mesh.Points.size() / 3 + order.size() >= kNone) return TRefineStatus::LimitReached;
    for (const auto& [a, b] : order) {
      const double* pa = point(a);
      const double* pb = point(b);
      const double m[3] = {(pa[0] + pb[0]) * 0.5, (pa[1] + pb[1]) * 0.5, (pa[2] + pb[2]) * 0.5};
      mid[EdgeKey(a, b)] = static_cast<uint32_t>(mesh.Points.size() / 3);
      mesh.Points.insert(mesh.Points.end(), m, m + 3);
    }
    TSplitter s{mesh, {}, {}, {}};
    s.triangles.reserve(3 * (n + added));
    s.tags.reserve(n + added);
    for (size_t t = 0; t < n; ++t) {
      const uint32_t* v = &mesh.Triangles[3 * t];
      uint32_t m[3];
      for (int k = 0; k < 3; ++k) {
        const auto it = mid.find(EdgeKey(v[k], v[(k + 1) % 3]));
        m[k] = it == mid.end() ? kNone : it->second;
      }
      s.Split(v, m, mesh.Tags[t], limit[t]);
    }
    mesh.Triangles = std::move(s.triangles);
    mesh.Tags = std::move(s.tags);
    limit = std::move(s.limits);
  }
  return TRefineStatus::LimitReached;
}

}  // namespace vx
