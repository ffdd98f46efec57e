// What two picks measure: the table of pick classes, and directions that count as parallel.
#include "display/pick_measure.h"

#include "model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

// Each row gives two picks as class, point and direction, and the code expected for the pair. The
// distance vector runs from the first pick to the second, so swapping plane and point turns (0, 0,
// 4) into (0, 0, -4).
TEST(PickMeasure, ByThePairOfClasses) {
  // At 30 degrees c is about 0.866 and s is 0.5, so the direction (c, 0, s) has unit length and
  // rises 30 degrees from the x axis.
  const float c = std::cos(3.14159265f / 6), s = std::sin(3.14159265f / 6);
  struct Row {
    const char* name;
    int class_a;
    TVector3 a, da;
    int class_b;
    TVector3 b, db;
    int code;
    TVector3 vector;
    float angle;
  };
  // For parallel planes only the part along the normal counts: from (0, 0, 2) to (5, 1, 0) is (5,
  // 1, -2), which leaves (0, 0, -2). For an edge and a point the part along the edge is removed,
  // so (5, 3, 0) leaves (0, 3, 0). A plane and an edge give the angle to the plane itself, 30, and
  // not the 60 to its normal. Edge directions such as (2, 0, 0) and (-3, 0, 0) show that they need
  // not have unit length.
  const Row rows[] = {
      {"parallel planes",
       kMeasurePlane,
       {0, 0, 2},
       {0, 0, 1},
       kMeasurePlane,
       {5, 1, 0},
       {0, 0, -1},
       kMeasureDistance,
       {0, 0, -2},
       0},
      {"planes at 90",
       kMeasurePlane,
       {0, 0, 0},
       {0, 0, 1},
       kMeasurePlane,
       {1, 0, 0},
       {1, 0, 0},
       kMeasureAngle,
       {},
       90},
      {"points",
       kMeasurePoint,
       {1, 2, 3},
       {},
       kMeasurePoint,
       {4, 0, 7},
       {},
       kMeasureDistance,
       {3, -2, 4},
       0},
      {"plane and point",
       kMeasurePlane,
       {0, 0, 1},
       {0, 0, 1},
       kMeasurePoint,
       {3, 3, 5},
       {},
       kMeasureDistance,
       {0, 0, 4},
       0},
      {"point and plane",
       kMeasurePoint,
       {3, 3, 5},
       {},
       kMeasurePlane,
       {0, 0, 1},
       {0, 0, 1},
       kMeasureDistance,
       {0, 0, -4},
       0},
      {"plane and edge at 30",
       kMeasurePlane,
       {0, 0, 0},
       {0, 0, 1},
       kMeasureEdge,
       {1, 0, 0},
       {c, 0, s},
       kMeasureAngle,
       {},
       30},
      {"plane and parallel edge",
       kMeasurePlane,
       {0, 0, 0},
       {0, 0, 1},
       kMeasureEdge,
       {1, 0, 3},
       {1, 0, 0},
       kMeasureDistance,
       {0, 0, 3},
       0},
      {"edge and point",
       kMeasureEdge,
       {0, 0, 0},
       {2, 0, 0},
       kMeasurePoint,
       {5, 3, 0},
       {},
       kMeasureDistance,
       {0, 3, 0},
       0},
      {"edges meeting",
       kMeasureEdge,
       {0, 0, 0},
       {1, 0, 0},
       kMeasureEdge,
       {0, 0, 0},
       {c, s, 0},
       kMeasureAngle,
       {},
       30},
      {"skew edges",
       kMeasureEdge,
       {0, 0, 0},
       {1, 0, 0},
       kMeasureEdge,
       {0, 1, 1},
       {0, 0, 1},
       kMeasureSkewEdges,
       {},
       90},
      {"parallel edges",
       kMeasureEdge,
       {0, 0, 0},
       {1, 0, 0},
       kMeasureEdge,
       {0, 2, 0},
       {-3, 0, 0},
       kMeasureDistance,
       {0, 2, 0},
       0},
      {"nothing", 32, {0, 0, 0}, {1, 0, 0}, kMeasurePoint, {0, 2, 0}, {}, kMeasureNothing, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const TPickMeasurement m = CalcPickMeasurement(r.class_a, r.a, r.da, r.class_b, r.b, r.db);
    // The code decides which result field is compared below, so a wrong one ends the test.
    ASSERT_EQ(m.Code, r.code);
    if (m.Code == kMeasureDistance) {
      EXPECT_NEAR(m.Vector.X, r.vector.X, 1e-5f);
      EXPECT_NEAR(m.Vector.Y, r.vector.Y, 1e-5f);
      EXPECT_NEAR(m.Vector.Z, r.vector.Z, 1e-5f);
    } else if (m.Code != kMeasureNothing) {
      // Both the plain angle and the skew edges arrive here; a pair that measures nothing has
      // neither field checked.
      EXPECT_NEAR(m.Angle, r.angle, 1e-3f);
    }
  }
}

TEST(PickMeasure, NearlyParallelNormalsOfRealFacetsCountAsParallel) {
  // Two normals of one plane computed from different triangles differ in their last bits; an
  // angle taken from their cosine would read 0.02 degrees.
  TVector3 a{0.267261f, 0.534522f, 0.801784f}, b;
  // The axis has unit length, as 0.36 + 0.64 = 1. Turning by 37 degrees and back gives the same
  // direction on paper, but with the rounding of two float transforms in it.
  const TMatrix4 r = CreateRotationMatrixDeg({0.6f, 0, 0.8f}, 37);
  VectorTransform(a, r, b);
  TVector3 back;
  VectorTransform(b, CreateRotationMatrixDeg({0.6f, 0, 0.8f}, -37), back);
  EXPECT_TRUE(DirectionsParallel(a, back));
  // The sign does not matter: opposite normals count as parallel too.
  EXPECT_TRUE(DirectionsParallel(a, VectorScale(back, -1)));
  EXPECT_FALSE(DirectionsParallel(a, {0, 0, 1}));
  // A zero vector has no direction and is parallel to nothing.
  EXPECT_FALSE(DirectionsParallel(a, {0, 0, 0}));
  // 0.005 degrees apart is parallel, 0.05 is not.
  const TMatrix4 small = CreateRotationMatrixDeg({1, 0, 0}, 0.005f);
  const TMatrix4 big = CreateRotationMatrixDeg({1, 0, 0}, 0.05f);
  TVector3 y{0, 1, 0}, ys, yb;
  VectorTransform(y, small, ys);
  VectorTransform(y, big, yb);
  EXPECT_TRUE(DirectionsParallel(y, ys));
  EXPECT_FALSE(DirectionsParallel(y, yb));
  // A turn about x keeps the vector in the yz plane, so it stays perpendicular to x; the 0.05
  // degree turn on the next line tilts it towards z by more than the tolerance.
  EXPECT_TRUE(DirectionsPerpendicular({1, 0, 0}, ys));
  EXPECT_FALSE(DirectionsPerpendicular({0, 0, 1}, yb));
}

TEST(PickMeasure, TheHelperTurnsThePlanePointOntoTheAxisShadow) {
  const float c = std::cos(3.14159265f / 6), s = std::sin(3.14159265f / 6);
  TVector3 a{3, 3, 0};
  // The axis meets the plane z = 0 at (1 + c, 0, s) - (c, 0, s) = (1, 0, 0) and its shadow runs
  // along x from there. The point is changed in place and must end on that line, on the side with
  // x above 1.
  ASSERT_TRUE(MeasureGeometryHelper(a, {0, 0, 1}, {1 + c, 0, s}, {c, 0, s}));
  EXPECT_NEAR(a.Y, 0, 1e-5f);
  EXPECT_NEAR(a.Z, 0, 1e-5f);
  EXPECT_GT(a.X, 1);
  // An axis standing upright on the plane leaves the point where it was.
  TVector3 b{3, 3, 0};
  // A direction along the normal casts no shadow to turn onto, so the answer is false.
  EXPECT_FALSE(MeasureGeometryHelper(b, {0, 0, 1}, {1, 1, 1}, {0, 0, 2}));
  EXPECT_FLOAT_EQ(b.X, 3);
}

}  // namespace
}  // namespace vx
