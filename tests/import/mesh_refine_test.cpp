// Edge-bisection refinement of faceted surfaces.
#include "import/cad/mesh_refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vx {
namespace {

double Length(const TRefineMesh& m, uint32_t a, uint32_t b) {
  const double* p = &m.Points[3 * a];
  const double* q = &m.Points[3 * b];
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

// Signed area of the triangles projected on z = 0 (all fixtures lie in that plane or above it).
double Area(const TRefineMesh& m) {
  double a = 0;
  for (size_t t = 0; t < m.Triangles.size(); t += 3) {
    const double* p = &m.Points[3 * m.Triangles[t]];
    const double* q = &m.Points[3 * m.Triangles[t + 1]];
    const double* r = &m.Points[3 * m.Triangles[t + 2]];
    a += 0.5 * ((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1]));
  }
  return a;
}

double LongestEdge(const TRefineMesh& m) {
  double longest = 0;
  for (size_t t = 0; t < m.Triangles.size(); t += 3)
    for (int k = 0; k < 3; ++k)
      longest = std::max(longest, Length(m, m.Triangles[t + k], m.Triangles[t + (k + 1) % 3]));
  return longest;
}

// Conforming: every directed edge is used once, and every edge with one triangle lies on the
// outline of the input (no hanging point inside).
void ExpectConforming(const TRefineMesh& m, size_t outline_edges_at_most) {
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  for (size_t t = 0; t < m.Triangles.size(); t += 3)
    for (int k = 0; k < 3; ++k) ++directed[{m.Triangles[t + k], m.Triangles[t + (k + 1) % 3]}];
  size_t open = 0;
  for (const auto& [e, n] : directed) {
    EXPECT_EQ(n, 1);
    if (!directed.count({e.second, e.first})) ++open;
  }
  EXPECT_LE(open, outline_edges_at_most);
}

// A 10 x 1 rectangle of two long triangles with tag 7 and 8.
TRefineMesh Strip() { return {{0, 0, 0, 10, 0, 0, 10, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}, {7, 8}}; }

TEST(MeshRefine, EdgeLengthLimitIsMetAndTheMeshStaysWhole) {
  for (double limit : {6.0, 2.0, 0.5}) {
    SCOPED_TRACE(limit);
    TRefineMesh m = Strip();
    TRefineLimits l;
    l.MaxEdgeLength = limit;
    EXPECT_EQ(RefineMesh(m, l), TRefineStatus::Done);
    EXPECT_LE(LongestEdge(m), limit);
    EXPECT_NEAR(Area(m), 10.0, 1e-9);  // same surface, same orientation
    // The outline is split into pieces no longer than the limit: 2 * (10 + 1) / limit at most
    // rounded up per side.
    ExpectConforming(m, 2 * (static_cast<size_t>(std::ceil(10 / limit)) * 2 + 2) + 4);
    // Tags follow the triangles they were split from.
    EXPECT_EQ(m.Tags.size(), m.Triangles.size() / 3);
    EXPECT_TRUE(std::all_of(m.Tags.begin(), m.Tags.end(), [](int t) { return t == 7 || t == 8; }));
  }
}

TEST(MeshRefine, AspectRatioLimitCutsLongThinTrianglesAlongTheirLength) {
  TRefineMesh m = Strip();
  const double ratio = TriangleAspectRatio(&m.Points[0], &m.Points[3], &m.Points[6]);
  EXPECT_NEAR(ratio, 10.1, 1e-9);
  const double height = std::hypot(10.0, 1.0) / ratio;
  TRefineLimits l;
  l.MaxAspectRatio = 3;
  EXPECT_EQ(RefineMesh(m, l), TRefineStatus::Done);
  EXPECT_LE(LongestEdge(m), 3 * height);
  EXPECT_GT(m.Triangles.size() / 3, 2u);
  EXPECT_NEAR(Area(m), 10.0, 1e-9);
  ExpectConforming(m, 64);
  // A triangle within the ratio is left alone.
  TRefineMesh fat{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0}};
  EXPECT_EQ(RefineMesh(fat, l), TRefineStatus::Done);
  EXPECT_EQ(fat.Triangles.size(), 3u);
}

TEST(MeshRefine, NothingAskedOrNothingTooLongChangesNothing) {
  for (double limit : {0.0, 20.0}) {
    TRefineMesh m = Strip();
    TRefineLimits l;
    l.MaxEdgeLength = limit;
    EXPECT_EQ(RefineMesh(m, l), TRefineStatus::Done);
    EXPECT_EQ(m.Triangles.size(), 6u);
    EXPECT_EQ(m.Points.size(), 12u);
  }
}

TEST(MeshRefine, LimitsEndTheRefinement) {
  struct Row {
    const char* name;
    TRefineLimits limits;
    TRefineStatus status;
  };
  TRefineLimits few;
  few.MaxEdgeLength = 0.01;
  few.MaxTriangles = 100;
  TRefineLimits floor;
  floor.MaxEdgeLength = 1e-9;
  floor.MinEdgeLength = 0.5;
  const Row rows[] = {{"triangle budget", few, TRefineStatus::LimitReached},
                      {"shortest edge", floor, TRefineStatus::Done}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TRefineMesh m = Strip();
    EXPECT_EQ(RefineMesh(m, row.limits), row.status);
    if (row.limits.MaxTriangles) {
      EXPECT_LE(m.Triangles.size() / 3, row.limits.MaxTriangles);
    }
    EXPECT_NEAR(Area(m), 10.0, 1e-9);
  }
  TRefineMesh m = Strip();
  TRefineLimits l;
  l.MaxEdgeLength = 0.1;
  EXPECT_EQ(RefineMesh(m, l, [] { return true; }), TRefineStatus::Stopped);
}

TEST(MeshRefine, AnEdgeSharedByTwoSurfacesIsSplitForBoth) {
  // Two triangles folded along the edge 0-1 (a closed crease).
  TRefineMesh m{{0, 0, 0, 8, 0, 0, 4, 3, 0, 4, 0, 3}, {0, 1, 2, 1, 0, 3}, {0, 1}};
  TRefineLimits l;
  l.MaxEdgeLength = 1.5;
  EXPECT_EQ(RefineMesh(m, l), TRefineStatus::Done);
  EXPECT_LE(LongestEdge(m), 1.5);
  ExpectConforming(m, 64);
  // No point of one side lies inside an edge of the other: the crease points are shared.
  size_t on_crease = 0;
  for (size_t i = 0; i < m.Points.size(); i += 3)
    if (m.Points[i + 1] == 0 && m.Points[i + 2] == 0) ++on_crease;
  EXPECT_EQ(on_crease, 9u);  // 8 / 1.5 -> eight pieces of 1
}

}  // namespace
}  // namespace vx
