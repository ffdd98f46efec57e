#include "model/intersect.h"

#include "model/geometry.h"
#include "model/globals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectVectorNear(const TVector3& got, const TVector3& want, float tol) {
  EXPECT_NEAR(got.X, want.X, tol);
  EXPECT_NEAR(got.Y, want.Y, tol);
  EXPECT_NEAR(got.Z, want.Z, tol);
}

class IntersectTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

// ---- Rectangles ------------------------------------------------------------------------------

TEST_F(IntersectTest, PointInRectIncludesBorders) {
  const TVector3 min{0, 0, 0}, max{2, 1, 0};
  struct Case {
    const char* name;
    TVector3 p;
    bool want;
  } cases[] = {
      {"inside", {1, 0.5f, 0}, true},
      {"on the left border", {0, 0.5f, 0}, true},
      {"on a corner", {2, 1, 0}, true},
      {"Z is ignored", {1, 0.5f, -100}, true},
      {"left of it", {-0.001f, 0.5f, 0}, false},
      {"above it", {1, 1.001f, 0}, false},
      {"NaN", {kNaN, 0.5f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointInRect2D(c.p, min, max), c.want);
  }
}

TEST_F(IntersectTest, SegmentTouchesRect) {
  const TVector3 min{0, 0, 0}, max{2, 1, 0};
  struct Case {
    const char* name;
    TVector3 a, b;
    bool want;
  } cases[] = {
      {"one end inside", {1, 0.5f, 0}, {10, 10, 0}, true},
      {"both ends left", {-1, -5, 0}, {-0.5f, 5, 0}, false},
      {"across, left to right", {-1, 0.5f, 0}, {3, 0.5f, 0}, true},
      {"across, bottom to top", {1, -1, 0}, {1, 2, 0}, true},
      {"diagonal through a corner region, missing", {1.5f, -1, 0}, {3, 0.5f, 0}, false},
      {"diagonal cutting a corner", {1.5f, -0.25f, 0}, {2.25f, 0.5f, 0}, true},
      {"touching a corner", {1, 2, 0}, {3, 0, 0}, true},
      {"ends in opposite outer regions, missing", {-1, 0.9f, 0}, {0.5f, 3, 0}, false},
      {"degenerate point outside", {5, 5, 0}, {5, 5, 0}, false},
      {"Z ignored", {-1, 0.5f, 7}, {3, 0.5f, -7}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SegmentTouchesRect2D(c.a, c.b, min, max), c.want);
    EXPECT_EQ(SegmentTouchesRect2D(c.b, c.a, min, max), c.want);
  }
}

// Liang-Barsky clipping of the segment against the rectangle, with a margin (+ grows, - shrinks).
bool ClipsRect(const TVector3& a, const TVector3& b, const TVector3& min, const TVector3& max,
               double margin) {
  double t0 = 0, t1 = 1;
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X - (min.X - margin), (max.X + margin) - a.X, a.Y - (min.Y - margin),
                       (max.Y + margin) - a.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
  }
  return t0 <= t1;
}

TEST_F(IntersectTest, SegmentTouchesRectMatchesClipping) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coord(-3, 4);
  const TVector3 min{0, 0, 0}, max{2, 1, 0};
  int hits = 0, checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const TVector3 a{coord(rng), coord(rng), 0}, b{coord(rng), coord(rng), 0};
    const bool surely_in = ClipsRect(a, b, min, max, -1e-4);
    const bool maybe_in = ClipsRect(a, b, min, max, 1e-4);
    if (surely_in != maybe_in) continue;  // grazing: either answer is fair
    ++checked;
    hits += surely_in;
    ASSERT_EQ(SegmentTouchesRect2D(a, b, min, max), surely_in) << "sample " << i;
  }
  EXPECT_GT(checked, 19000);
  EXPECT_GT(hits, 3000);
}

// ---- Lines -----------------------------------------------------------------------------------

TEST_F(IntersectTest, LineLineIntersection) {
  struct Case {
    const char* name;
    TVector3 p1, q1, p2, q2;
    bool want;
    TVector3 x;
  } cases[] = {
      {"X and Y axes", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, true, {0, 0, 0}},
      {"crossing off the origin", {-5, 1, 2}, {-4, 1, 2}, {3, -1, 2}, {3, 7, 2}, true, {3, 1, 2}},
      {"parallel at distance 2", {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, false, {2, 2, 2}},
      {"skew, 0.5 apart",
       {0, 0, 0},
       {1, 0, 0},
       {0, 0, 0.5f},
       {0, 1, 0.5f},
       false,
       {0.5f, 0.5f, 0.5f}},
      {"the same line", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, true, {3, 0, 0}},
      {"skew, 3 apart, long directions",
       {0, 0, 0},
       {0, 0, 100},
       {1, 3, 0},
       {51, 3, 0},
       false,
       {3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 x{9, 9, 9};
    EXPECT_EQ(LineLineIntersection(c.p1, c.q1, c.p2, c.q2, x), c.want);
    ExpectVectorNear(x, c.x, 1e-5f);
  }
  // A line without direction gives false, whatever lands in X.
  TVector3 x;
  EXPECT_FALSE(LineLineIntersection({1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, x));
}

TEST_F(IntersectTest, LinePlaneIntersection) {
  struct Case {
    const char* name;
    TVector3 n, p1, p2;
    float d;
    bool want;
    TVector3 x;
  } cases[] = {
      {"crossing the segment", {0, 0, 1}, {1, 2, -1}, {1, 2, 3}, 0, true, {1, 2, 0}},
      {"beyond the segment", {0, 0, 1}, {1, 2, 1}, {1, 2, 3}, -4, true, {1, 2, -4}},
      {"offset plane, slanted line", {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, 5, true, {5, 5, 5}},
      {"parallel", {0, 0, 1}, {0, 0, 1}, {5, 3, 1}, 0, false, {0, 0, 0}},
      // Normal components below 1e-6 are taken as 0, so this line counts as parallel.
      {"tiny normal component", {5e-7f, 0, 1}, {0, 0, 1}, {5, 0, 1}, 0, false, {0, 0, 0}},
      {"NaN point", {0, 0, 1}, {kNaN, 0, 1}, {0, 0, 2}, 0, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 x{9, 9, 9};
    EXPECT_EQ(LinePlaneIntersection(c.n, c.p1, c.p2, c.d, x), c.want);
    if (c.want || !std::isnan(c.p1.X)) ExpectVectorNear(x, c.x, 1e-6f);
  }
}

TEST_F(IntersectTest, PlanePlaneIntersection) {
  TVector3 point{9, 9, 9}, dir{9, 9, 9};
  ASSERT_TRUE(PlanePlaneIntersection({0, 0, 1}, {1, 0, 0}, point, 0, 0, dir));
  ExpectVectorNear(point, {0, 0, 0}, 0);
  ExpectVectorNear(dir, {0, 1, 0}, 0);
  ASSERT_TRUE(PlanePlaneIntersection({1, 0, 0}, {0, 0, 1}, point, 0, 0, dir));
  ExpectVectorNear(dir, {0, -1, 0}, 0);

  // A general pair: the point lies on both planes and the direction in both.
  const TVector3 n1{1, 2, 2}, n2{0, 3, -4};
  ASSERT_TRUE(PlanePlaneIntersection(n1, n2, point, 6, 10, dir));
  EXPECT_NEAR(VectorDot(n1, point), 6, 1e-5f);
  EXPECT_NEAR(VectorDot(n2, point), 10, 1e-5f);
  EXPECT_NEAR(VectorDot(n1, dir), 0, 1e-6f);
  EXPECT_NEAR(VectorDot(n2, dir), 0, 1e-6f);
  EXPECT_NEAR(VectorLength(dir), 1, 1e-6f);

  struct Case {
    const char* name;
    TVector3 n1, n2;
  } parallel[] = {
      {"same normal", {0, 0, 1}, {0, 0, 1}},
      {"opposite normals", {0, 0, 1}, {0, 0, -2}},
      {"zero normal", {0, 0, 0}, {1, 0, 0}},
      {"NaN normal", {kNaN, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : parallel) {
    SCOPED_TRACE(c.name);
    TVector3 p{9, 9, 9}, d{9, 9, 9};
    EXPECT_FALSE(PlanePlaneIntersection(c.n1, c.n2, p, 1, 2, d));
    ExpectVectorNear(p, {9, 9, 9}, 0);
    ExpectVectorNear(d, {9, 9, 9}, 0);
  }
}

// ---- Boxes -----------------------------------------------------------------------------------

TEST_F(IntersectTest, RayHitsBox) {
  const TVector3 min{0, 0, 0}, max{1, 1, 1};
  struct Case {
    const char* name;
    TVector3 origin, dir;
    bool want;
  } cases[] = {
      {"origin inside, any direction", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, true},
      {"origin on a face", {0, 0.5f, 0.5f}, {-1, 0, 0}, true},
      {"towards the box", {-2, 0.5f, 0.5f}, {1, 0, 0}, true},
      {"box behind the origin", {-2, 0.5f, 0.5f}, {-1, 0, 0}, false},
      {"passing beside", {-2, 1.5f, 0.5f}, {1, 0, 0}, false},
      {"diagonal from a corner region", {-1, -1, -1}, {1, 1, 1}, true},
      {"diagonal missing", {-1, -1, -1}, {1, 3, 1}, false},
      {"grazing an edge", {-1, 1, 0.5f}, {1, 0, 0}, true},
      {"zero direction outside", {-1, 0.5f, 0.5f}, {0, 0, 0}, false},
      {"NaN direction", {-1, 0.5f, 0.5f}, {kNaN, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RayHitsBox(min, max, c.origin, c.dir), c.want);
  }
}

TEST_F(IntersectTest, LineBoxChordCentre) {
  const TVector3 min{0, 0, 0}, max{1, 1, 1};
  struct Case {
    const char* name;
    TVector3 p, d;
    bool want;
    TVector3 mid;
  } cases[] = {
      {"through the centre along X", {-3, 0.5f, 0.5f}, {1, 0, 0}, true, {0.5f, 0.5f, 0.5f}},
      {"from inside, backwards direction",
       {0.9f, 0.5f, 0.5f},
       {-2, 0, 0},
       true,
       {0.5f, 0.5f, 0.5f}},
      {"off-centre along Y", {0.2f, 5, 0.7f}, {0, -1, 0}, true, {0.2f, 0.5f, 0.7f}},
      {"space diagonal", {-1, -1, -1}, {1, 1, 1}, true, {0.5f, 0.5f, 0.5f}},
      {"slanted chord", {0, 0.25f, 0.5f}, {1, 0.5f, 0}, true, {0.5f, 0.5f, 0.5f}},
      {"missing", {-3, 2, 0.5f}, {1, 0, 0}, false, {9, 9, 9}},
      {"zero direction", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, false, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 mid{9, 9, 9};
    EXPECT_EQ(LineBoxChordCentre(min, max, c.p, c.d, mid), c.want);
    ExpectVectorNear(mid, c.mid, 1e-5f);
  }
}

TEST_F(IntersectTest, PlaneBoxOverlap) {
  const TVector3 half{1, 2, 3};
  struct Case {
    const char* name;
    TVector3 n;
    float d;
    bool want;
  } cases[] = {
      {"through the centre", {0, 0, 1}, 0, true},
      {"touching the top face", {0, 0, 1}, -3, true},
      {"just above", {0, 0, 1}, -3.001f, false},
      {"just below, negative normal", {0, 0, -1}, -3.001f, false},
      {"touching a corner diagonally", {1, 1, 1}, -6, true},
      {"missing the corner", {1, 1, 1}, -6.01f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaneBoxOverlap(c.n, half, c.d), c.want);
  }
}

TEST_F(IntersectTest, TriangleBoxOverlap) {
  const TVector3 centre{1, 1, 1}, half{1, 1, 1};  // box [0, 2]^3
  struct Case {
    const char* name;
    TVector3 v0, v1, v2;
    bool want;
  } cases[] = {
      {"inside", {0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}, true},
      {"lying in a face", {0.5f, 0.5f, 2}, {1.5f, 0.5f, 2}, {0.5f, 1.5f, 2}, true},
      {"touching at a corner", {2, 2, 2}, {3, 2, 2}, {2, 3, 3}, true},
      {"large, cutting through", {-10, -10, 1}, {10, -10, 1}, {0, 10, 1}, true},
      {"beside on X", {2.1f, 0, 0}, {3, 1, 0}, {3, 0, 1}, false},
      // Overlapping the box on every box axis, but cut off beyond a corner or an edge.
      {"beyond a corner", {2.5f, 2.5f, 1.5f}, {2.5f, 1.5f, 2.5f}, {1.5f, 2.5f, 2.5f}, false},
      {"beyond an edge", {2.6f, 1.9f, -1}, {1.9f, 2.6f, -1}, {2.25f, 2.25f, 3}, false},
      {"across an edge", {2.4f, 1.5f, -1}, {1.5f, 2.4f, -1}, {1.95f, 1.95f, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TriangleBoxOverlap(centre, half, c.v0, c.v1, c.v2), c.want);
    EXPECT_EQ(TriangleBoxOverlap(centre, half, c.v2, c.v0, c.v1), c.want);
  }
}

// Clips the triangle against the six half-spaces of the box grown by margin; overlap when
// something is left.
bool ClipsBox(const TVector3& centre, const TVector3& half, const TVector3& v0, const TVector3& v1,
              const TVector3& v2, double margin) {
  std::vector<std::array<double, 3>> poly = {{double(v0.X), double(v0.Y), double(v0.Z)},
                                             {double(v1.X), double(v1.Y), double(v1.Z)},
                                             {double(v2.X), double(v2.Y), double(v2.Z)}};
  const double c[3] = {centre.X, centre.Y, centre.Z}, h[3] = {half.X, half.Y, half.Z};
  for (int axis = 0; axis < 3; ++axis) {
    for (int side : {-1, 1}) {
      const double limit = c[axis] + side * (h[axis] + margin);
      std::vector<std::array<double, 3>> out;
      for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        const double da = side * (limit - a[axis]), db = side * (limit - b[axis]);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
          const double t = da / (da - db);
          out.push_back(
              {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
        }
      }
      poly = out;
      if (poly.empty()) return false;
    }
  }
  return true;
}

TEST_F(IntersectTest, TriangleBoxOverlapMatchesClipping) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-2.5f, 2.5f), size(0.1f, 1.5f);
  int overlaps = 0, checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const TVector3 centre{coord(rng) * 0.2f, coord(rng) * 0.2f, coord(rng) * 0.2f};
    const TVector3 half{size(rng), size(rng), size(rng)};
    const TVector3 v0{coord(rng), coord(rng), coord(rng)};
    const TVector3 v1{coord(rng), coord(rng), coord(rng)};
    const TVector3 v2{coord(rng), coord(rng), coord(rng)};
    const bool surely = ClipsBox(centre, half, v0, v1, v2, -1e-4);
    const bool maybe = ClipsBox(centre, half, v0, v1, v2, 1e-4);
    if (surely != maybe) continue;
    ++checked;
    overlaps += surely;
    ASSERT_EQ(TriangleBoxOverlap(centre, half, v0, v1, v2), surely) << "sample " << i;
  }
  EXPECT_GT(checked, 19000);
  EXPECT_GT(overlaps, 3000);
  EXPECT_LT(overlaps, checked - 3000);
}

TEST_F(IntersectTest, TransformedTriangleBoxOverlap) {
  const TVector3 centre{0, 0, 0}, half{0.5f, 0.5f, 0.5f};
  const TVector3 v0{10, 0, 0}, v1{10.2f, 0, 0}, v2{10, 0.2f, 0};
  EXPECT_FALSE(TriangleBoxOverlap(centre, half, v0, v1, v2));
  TMatrix4 back;
  CreateTranslationMatrix({-10, 0, 0}, back);
  EXPECT_TRUE(TransformedTriangleBoxOverlap(centre, half, back, v0, v1, v2));
  EXPECT_FALSE(TransformedTriangleBoxOverlap(centre, half, IdentityMatrix, v0, v1, v2));
}

// ---- Triangles -------------------------------------------------------------------------------

TEST_F(IntersectTest, RayTriangleIntersection) {
  // Counter-clockwise seen from +Z: its front faces +Z.
  const TVector3 v0{0, 0, 0}, v1{1, 0, 0}, v2{0, 1, 0};
  struct Case {
    const char* name;
    bool cull;
    TVector3 orig, dir;
    bool want, in_front;
    TVector3 hit;
    float dist;
  } cases[] = {
      {"front, culled", true, {0.25f, 0.25f, 5}, {0, 0, -1}, true, true, {0.25f, 0.25f, 0}, 5},
      {"front, unculled", false, {0.25f, 0.25f, 5}, {0, 0, -1}, true, true, {0.25f, 0.25f, 0}, 5},
      {"back, culled", true, {0.25f, 0.25f, -5}, {0, 0, 1}, false, false, {}, 0},
      {"back, unculled", false, {0.25f, 0.25f, -5}, {0, 0, 1}, true, true, {0.25f, 0.25f, 0}, 5},
      // Hits behind the origin are reported with in_front false; the distance is |t dir|.
      {"behind, unculled", false, {0.25f, 0.25f, 5}, {0, 0, 2}, true, false, {0.25f, 0.25f, 0}, 5},
      {"behind, culled (seen from its front)",
       true,
       {0.25f, 0.25f, -5},
       {0, 0, -1},
       true,
       false,
       {0.25f, 0.25f, 0},
       5},
      {"outside the triangle", false, {0.75f, 0.75f, 5}, {0, 0, -1}, false, false, {}, 0},
      {"on the long edge", false, {0.5f, 0.5f, 5}, {0, 0, -1}, true, true, {0.5f, 0.5f, 0}, 5},
      {"parallel", false, {0.25f, 0.25f, 1}, {1, 0, 0}, false, false, {}, 0},
      {"zero direction", false, {0.25f, 0.25f, 1}, {0, 0, 0}, false, false, {}, 0},
      {"NaN direction", false, {0.25f, 0.25f, 1}, {0, kNaN, -1}, false, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 hit{9, 9, 9};
    float dist = 9;
    bool in_front = !c.in_front;
    ASSERT_EQ(RayTriangleIntersection(c.cull, v0, v1, v2, c.orig, c.dir, hit, dist, in_front),
              c.want);
    if (!c.want) continue;
    EXPECT_EQ(in_front, c.in_front);
    ExpectVectorNear(hit, c.hit, 1e-6f);
    EXPECT_NEAR(dist, c.dist, 1e-6f);
  }
}

TEST_F(IntersectTest, RayHitsFacetBackwards) {
  // Facet in the plane z = 0 with the corner at the origin, normal +Z.
  TVertex v[3];
  v[1].X = 4;
  v[2].Y = 4;
  TFacet facet;
  for (int i = 0; i < 3; ++i) facet.Vertex[i] = &v[i];
  facet.Normal = {0, 0, 1};
  struct Case {
    const char* name;
    TVector3 p, d;
    float limit;
    bool want;
    float dist;  // -1: not written
  } cases[] = {
      {"wall behind the probe", {1, 1, 3}, {0, 0, 1}, 1e35f, true, 3},
      {"longer direction, same wall", {1, 1, 3}, {0, 0, 2}, 1e35f, true, 3},
      {"facet in front of the probe", {1, 1, 3}, {0, 0, -1}, 1e35f, false, -1},
      {"nearer than 0.001", {1, 1, 0.0005f}, {0, 0, 1}, 1e35f, false, -1},
      {"beyond the limit", {1, 1, 3}, {0, 0, 1}, 2.5f, false, 3},
      {"at the limit", {1, 1, 3}, {0, 0, 1}, 3, false, 3},
      {"parallel", {1, 1, 3}, {1, 0, 0}, 1e35f, false, -1},
      {"outside the facet", {3, 3, 3}, {0, 0, 1}, 1e35f, false, 3},
      {"on the edge along e1 (at the first corner)", {2, 0, 3}, {0, 0, 1}, 1e35f, false, 3},
      {"on the edge along e2 (at the first corner)", {0, 2, 3}, {0, 0, 1}, 1e35f, false, 3},
      {"on the third edge", {2, 2, 3}, {0, 0, 1}, 1e35f, true, 3},
      {"slanted probe", {0.5f, 0.5f, 3}, {0, -0.6f, 0.8f}, 1e35f, true, 3.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.Mesh.WallSearchLimit = c.limit;
    float dist = -1;
    EXPECT_EQ(RayHitsFacetBackwards(facet, c.p, c.d, dist), c.want);
    EXPECT_NEAR(dist, c.dist, 1e-5f);
  }
  TFacet missing_vertex;
  missing_vertex.Vertex[0] = &v[0];
  missing_vertex.Vertex[1] = &v[1];
  missing_vertex.Normal = facet.Normal;
  float dist = -1;
  EXPECT_FALSE(RayHitsFacetBackwards(missing_vertex, {1, 1, 3}, {0, 0, 1}, dist));
}

TEST_F(IntersectTest, MinMaxOf3) {
  float lo = 0, hi = 0;
  MinMaxOf3(lo, hi, 3, -1, 2);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 3);
  MinMaxOf3(lo, hi, 5, 5, 5);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 5);
}

}  // namespace
}  // namespace vx
