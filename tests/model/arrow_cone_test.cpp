#include "model/arrow_cone.h"

#include "model/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vx {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

void ExpectVectorNear(const TVector3& got, const TVector3& want, float tol) {
  EXPECT_NEAR(got.X, want.X, tol);
  EXPECT_NEAR(got.Y, want.Y, tol);
  EXPECT_NEAR(got.Z, want.Z, tol);
}

// Records the emitted stream; each vertex carries the normal current when it was sent.
struct TRecordingSink : TImmediateSink {
  struct Event {
    char kind;  // 'B' begin, 'N' normal, 'V' vertex, 'E' end
    unsigned mode = 0;
    TVector3 value;
  };
  std::vector<Event> events;
  void Begin(unsigned mode) override { events.push_back({'B', mode, {}}); }
  void Normal(const TVector3& n) override { events.push_back({'N', 0, n}); }
  void Vertex(const TVector3& v) override { events.push_back({'V', 0, v}); }
  void End() override { events.push_back({'E', 0, {}}); }

  struct Corner {
    TVector3 position, normal;
  };
  std::vector<Corner> Corners() const {
    std::vector<Corner> out;
    TVector3 normal{kNaN(), kNaN(), kNaN()};
    for (const Event& e : events) {
      if (e.kind == 'N') normal = e.value;
      if (e.kind == 'V') out.push_back({e.value, normal});
    }
    return out;
  }
  static float kNaN() { return std::nanf(""); }
};

TEST(ArrowCone, TablesFollowTheirFormulas) {
  ExpectVectorNear(ConeShape[0], {0, 0, 0}, 0);
  const double r = std::tan(15 * kDeg);
  for (int k = 1; k <= kConeRimPoints; ++k) {
    SCOPED_TRACE("rim point " + std::to_string(k));
    const double t = (k - 1) * 20 * kDeg;
    ExpectVectorNear(ConeShape[k], {float(r * std::cos(t)), -1, float(r * std::sin(t))}, 1e-7f);
    ExpectVectorNear(ConeNormals[k],
                     {float(std::cos(15 * kDeg) * std::cos(t)), float(std::sin(15 * kDeg)),
                      float(std::cos(15 * kDeg) * std::sin(t))},
                     1e-7f);
    const double m = ((k - 1) * 20 + 10) * kDeg;
    ExpectVectorNear(ConeNormals[ConeApexNormal(k)],
                     {float(0.92447 * std::cos(m)), 0.38125f, float(0.92447 * std::sin(m))}, 1e-7f);
    EXPECT_NEAR(VectorLength(ConeNormals[k]), 1, 1e-6f);
    EXPECT_NEAR(VectorLength(ConeNormals[ConeApexNormal(k)]), 1, 1e-5f);
  }
  ExpectVectorNear(ConeNormals[kConeBaseNormal], {0, -1, 0}, 0);
  // Sample values to five places.
  ExpectVectorNear(ConeShape[1], {0.26795f, -1, 0}, 1e-5f);
  ExpectVectorNear(ConeShape[2], {0.25179f, -1, 0.09165f}, 1e-5f);
  ExpectVectorNear(ConeShape[10], {-0.26795f, -1, 0}, 1e-5f);
  ExpectVectorNear(ConeNormals[ConeApexNormal(1)], {0.91043f, 0.38125f, 0.16053f}, 1e-5f);
}

TEST(ArrowCone, EmitsOneTriangleListFromTheTables) {
  TRecordingSink sink;
  DrawArrowCone(sink);
  ASSERT_GE(sink.events.size(), 2u);
  EXPECT_EQ(sink.events.front().kind, 'B');
  EXPECT_EQ(sink.events.front().mode, kGLTriangles);
  EXPECT_EQ(sink.events.back().kind, 'E');
  int begins = 0, ends = 0, normals = 0;
  for (const auto& e : sink.events) {
    begins += e.kind == 'B';
    ends += e.kind == 'E';
    normals += e.kind == 'N';
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(normals, 18 * 3 + 1);
  // The current normal ends as the base normal.
  const auto last_normal = std::find_if(sink.events.rbegin(), sink.events.rend(),
                                        [](const auto& e) { return e.kind == 'N'; });
  ExpectVectorNear(last_normal->value, {0, -1, 0}, 0);

  const auto corners = sink.Corners();
  ASSERT_EQ(corners.size(), 18u * 3 + 16u * 3);
  for (int k = 1; k <= 18; ++k) {
    SCOPED_TRACE("side " + std::to_string(k));
    const int next = k == 18 ? 1 : k + 1;
    const auto* tri = &corners[(k - 1) * 3];
    ExpectVectorNear(tri[0].position, ConeShape[next], 0);
    ExpectVectorNear(tri[0].normal, ConeNormals[next], 0);
    ExpectVectorNear(tri[1].position, ConeShape[k], 0);
    ExpectVectorNear(tri[1].normal, ConeNormals[k], 0);
    ExpectVectorNear(tri[2].position, ConeShape[0], 0);
    ExpectVectorNear(tri[2].normal, ConeNormals[ConeApexNormal(k)], 0);
  }
  for (int k = 2; k <= 17; ++k) {
    SCOPED_TRACE("base " + std::to_string(k));
    const auto* tri = &corners[54 + (k - 2) * 3];
    ExpectVectorNear(tri[0].position, ConeShape[1], 0);
    ExpectVectorNear(tri[1].position, ConeShape[k], 0);
    ExpectVectorNear(tri[2].position, ConeShape[k + 1], 0);
    for (int i = 0; i < 3; ++i) ExpectVectorNear(tri[i].normal, {0, -1, 0}, 0);
  }
}

TEST(ArrowCone, TrianglesFaceOutwardsAndCloseTheCone) {
  TRecordingSink sink;
  DrawArrowCone(sink);
  const auto corners = sink.Corners();
  double base_area = 0, max_radius = 0;
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    SCOPED_TRACE("triangle " + std::to_string(i / 3));
    TVector3 face;
    VectorCross(corners[i + 1].position - corners[i].position,
                corners[i + 2].position - corners[i].position, face);
    // Counter-clockwise seen from outside: the winding agrees with every corner normal.
    for (int j = 0; j < 3; ++j) EXPECT_GT(VectorDot(face, corners[i + j].normal), 0);
    if (i >= 54) base_area += VectorLength(face) / 2;
    for (int j = 0; j < 3; ++j) {
      const TVector3& p = corners[i + j].position;
      EXPECT_TRUE(p.Y == 0 || p.Y == -1);
      max_radius = std::max(max_radius, std::hypot(double(p.X), double(p.Z)));
    }
  }
  // The base fan covers the regular 18-gon once: tip at the origin, base at Y = -1 of width
  // 0.5359.
  const double r = std::tan(15 * kDeg);
  EXPECT_NEAR(base_area, 18 * 0.5 * r * r * std::sin(20 * kDeg), 1e-6);
  EXPECT_NEAR(2 * max_radius, 0.5359, 1e-4);
}

}  // namespace
}  // namespace vx
