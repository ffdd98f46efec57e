#include "model/distances.h"

#include "model/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

namespace vx {
namespace {

void ExpectVectorNear(const TVector3& got, const TVector3& want, float tol) {
  EXPECT_NEAR(got.X, want.X, tol);
  EXPECT_NEAR(got.Y, want.Y, tol);
  EXPECT_NEAR(got.Z, want.Z, tol);
}

TEST(Distances, PointsAndDirections) {
  TVector3 v;
  VectorFromTo({1, 2, 3}, {4, 6, 3}, v);
  ExpectVectorNear(v, {3, 4, 0}, 0);
  EXPECT_EQ(PointDistance({1, 2, 3}, {4, 6, 3}), 5);

  struct Case {
    const char* name;
    TVector3 a, dir, p;
    TVector3 along;
    float dist;
  } cases[] = {
      {"unit direction", {3, 4, 5}, {0, 0, 1}, {0, 0, 1}, {0, 0, 4}, 4},
      {"long direction: same result", {3, 4, 5}, {0, 0, 10}, {0, 0, 1}, {0, 0, 4}, 4},
      {"below the plane", {3, 4, -5}, {0, 0, 1}, {0, 0, 1}, {0, 0, -6}, 6},
      {"slanted direction", {2, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, std::sqrt(2.0f)},
      {"zero direction gives 0", {3, 4, 5}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorAlongDirection(c.a, c.dir, c.p, v);
    ExpectVectorNear(v, c.along, 1e-6f);
    EXPECT_NEAR(DistanceAlongDirection(c.a, c.dir, c.p), c.dist, 1e-6f);
  }
}

TEST(Distances, PointToLineAndSegment) {
  struct Case {
    const char* name;
    TVector3 a, b, p;
    TVector3 line_vector;
    float line, segment;
  } cases[] = {
      {"above the middle", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 1, 0}, 1, 1},
      {"beyond b", {0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {0, 1, 0}, 1, std::sqrt(2.0f)},
      {"before a", {0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 0, 1},
      {"on the segment", {0, 0, 0}, {2, 0, 0}, {1.5f, 0, 0}, {0, 0, 0}, 0, 0},
      {"slanted", {1, 1, 1}, {2, 2, 2}, {1, 1, 4}, {-1, -1, 2}, std::sqrt(6.0f), std::sqrt(6.0f)},
      // A line of practically no length counts as no line; the segment is its end point.
      {"a = b", {1, 1, 1}, {1, 1, 1}, {4, 5, 1}, {0, 0, 0}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 v;
    PointToLineVector(c.a, c.b, c.p, v);
    ExpectVectorNear(v, c.line_vector, 1e-6f);
    EXPECT_NEAR(PointLineDistance(c.a, c.b, c.p), c.line, 1e-6f);
    EXPECT_NEAR(PointSegmentDistance(c.a, c.b, c.p), c.segment, 1e-6f);
  }
  TVector3 v;
  PointToSegmentVector({0, 0, 0}, {2, 0, 0}, {3, 1, 0}, v);
  ExpectVectorNear(v, {1, 1, 0}, 0);  // from b to p
  PointToSegmentVector({0, 0, 0}, {2, 0, 0}, {-1, 2, 0}, v);
  ExpectVectorNear(v, {-1, 2, 0}, 0);  // from a to p
}

// Reference distance from p to a triangle: the plane distance when the projection falls inside,
// else the nearest of the three edges, each minimised directly.
double ReferenceDistance(const TVector3& p, const TVector3& v0, const TVector3& v1,
                         const TVector3& v2) {
  auto sub = [](const TVector3& a, const TVector3& b) {
    return std::array<double, 3>{double(a.X) - b.X, double(a.Y) - b.Y, double(a.Z) - b.Z};
  };
  auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  auto segment = [&](const TVector3& a, const TVector3& b) {
    const auto ab = sub(b, a), ap = sub(p, a);
    const double len2 = dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(dot(ap, ab) / len2, 0.0, 1.0) : 0.0;
    const std::array<double, 3> d{ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
    return std::sqrt(dot(d, d));
  };
  double best = std::min({segment(v0, v1), segment(v1, v2), segment(v2, v0)});
  const auto e0 = sub(v1, v0), e1 = sub(v2, v0), d = sub(p, v0);
  const std::array<double, 3> n{e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2],
                                e0[0] * e1[1] - e0[1] * e1[0]};
  const double nn = dot(n, n);
  if (nn > 0) {
    const double h = dot(d, n) / std::sqrt(nn);
    // Barycentric coordinates of the projection.
    const double a = dot(e0, e0), b = dot(e0, e1), c = dot(e1, e1);
    const double de0 = dot(d, e0), de1 = dot(d, e1);
    const double det = a * c - b * b;
    const double s = (c * de0 - b * de1) / det, t = (a * de1 - b * de0) / det;
    if (s >= 0 && t >= 0 && s + t <= 1) best = std::min(best, std::fabs(h));
  }
  return best;
}

// Region of the parameter plane holding the free minimum (0 inside; 1 beyond edge v1-v2; 3 and 5
// beyond the edges at v0; 2, 4, 6 beyond the corners v2, v0, v1).
int RegionOf(const TVector3& p, const TVector3& v0, const TVector3& v1, const TVector3& v2) {
  const double e0[3] = {double(v1.X) - v0.X, double(v1.Y) - v0.Y, double(v1.Z) - v0.Z};
  const double e1[3] = {double(v2.X) - v0.X, double(v2.Y) - v0.Y, double(v2.Z) - v0.Z};
  const double d[3] = {double(p.X) - v0.X, double(p.Y) - v0.Y, double(p.Z) - v0.Z};
  auto dot = [](const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const double a = dot(e0, e0), b = dot(e0, e1), c = dot(e1, e1);
  const double det = a * c - b * b;
  const double s = (c * dot(d, e0) - b * dot(d, e1)) / det;
  const double t = (a * dot(d, e1) - b * dot(d, e0)) / det;
  if (s + t <= 1) {
    if (s >= 0 && t >= 0) return 0;
    if (s < 0 && t < 0) return 4;
    return s < 0 ? 3 : 5;
  }
  if (s < 0) return 2;
  if (t < 0) return 6;
  return 1;
}

TEST(Distances, PointTriangleMatchesReferenceInEveryRegion) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> coord(-3, 3);
  int regions[7] = {};
  for (int i = 0; i < 5000; ++i) {
    const TVector3 v0{coord(rng), coord(rng), coord(rng)};
    const TVector3 v1{coord(rng), coord(rng), coord(rng)};
    const TVector3 v2{coord(rng), coord(rng), coord(rng)};
    const TVector3 p{coord(rng), coord(rng), coord(rng)};
    float s = -9, t = -9;
    const float got = PointTriangleDistance(p, v0, v1, v2, s, t);
    ++regions[RegionOf(p, v0, v1, v2)];
    SCOPED_TRACE("sample " + std::to_string(i));
    const double want = ReferenceDistance(p, v0, v1, v2);
    ASSERT_NEAR(got, want, 1e-4 * (1 + want));
    // (s, t) lies in the triangle and names a point at that distance.
    ASSERT_GE(s, -1e-6f);
    ASSERT_GE(t, -1e-6f);
    ASSERT_LE(s + t, 1 + 1e-5f);
    const TVector3 q{v0.X + s * (v1.X - v0.X) + t * (v2.X - v0.X),
                     v0.Y + s * (v1.Y - v0.Y) + t * (v2.Y - v0.Y),
                     v0.Z + s * (v1.Z - v0.Z) + t * (v2.Z - v0.Z)};
    ASSERT_NEAR(PointDistance(p, q), got, 1e-3 * (1 + want));
  }
  for (int r = 0; r < 7; ++r) EXPECT_GT(regions[r], 20) << "region " << r;
}

TEST(Distances, PointTriangleCases) {
  const TVector3 v0{0, 0, 0}, v1{1, 0, 0}, v2{0, 1, 0};
  struct Case {
    const char* name;
    TVector3 p;
    float dist, s, t;
  } cases[] = {
      {"above the interior", {0.25f, 0.25f, 2}, 2, 0.25f, 0.25f},
      {"in the plane, inside", {0.1f, 0.2f, 0}, 0, 0.1f, 0.2f},
      {"beyond v0", {-1, -1, 0}, std::sqrt(2.0f), 0, 0},
      {"beyond v1", {3, -1, 1}, std::sqrt(6.0f), 1, 0},
      {"beyond v2", {-0.5f, 2, 0}, std::sqrt(1.25f), 0, 1},
      {"beyond the long edge", {1, 1, 0}, std::sqrt(0.5f), 0.5f, 0.5f},
      {"beside edge v0-v1", {0.5f, -2, 0}, 2, 0.5f, 0},
      {"beside edge v0-v2", {-3, 0.5f, 4}, 5, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float s = -1, t = -1;
    EXPECT_NEAR(PointTriangleDistance(c.p, v0, v1, v2, s, t), c.dist, 1e-6f);
    EXPECT_NEAR(s, c.s, 1e-6f);
    EXPECT_NEAR(t, c.t, 1e-6f);
  }
}

TEST(Distances, DegenerateTrianglesGiveNoDistance) {
  struct Case {
    const char* name;
    TVector3 p, v0, v1, v2;
  } cases[] = {
      {"three equal corners", {1, 2, 3}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
      {"three equal corners, point on them", {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
      {"collinear, point beside the line", {0.5f, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
      {"collinear, point beyond an end", {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
      {"v1 = v2, point beyond them", {3, 3, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float s = 7, t = 7;
    EXPECT_EQ(PointTriangleDistance(c.p, c.v0, c.v1, c.v2, s, t), kNoDistance);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(t, 7);
  }
}

}  // namespace
}  // namespace vx
