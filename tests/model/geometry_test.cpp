#include "model/geometry.h"

#include "model/globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

void ExpectMatrixNear(const TMatrix4& got, const TMatrix4& want, float tol) {
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    EXPECT_NEAR(got[i], want[i], tol);
  }
}

TMatrix4 MatrixOf(std::initializer_list<float> e) {
  TMatrix4 m;
  int i = 0;
  for (float v : e) m[i++] = v;
  return m;
}

// Rotation by angle_deg about a unit axis, affine with translation t.
TMatrix4 Pose(TVector3 axis, float angle_deg, TVector3 t) {
  TVector3 unit;
  VectorNormalize(axis, unit);
  return MatrixWithTranslation(CreateRotationMatrixDeg(unit, angle_deg), t.X, t.Y, t.Z);
}

class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

// ---- Vectors and angles ----------------------------------------------------------------------

TEST_F(GeometryTest, NormalizeKeepsTinyAndZeroVectors) {
  struct Case {
    const char* name;
    TVector3 in, want;
  } cases[] = {
      {"zero", {0, 0, 0}, {0, 0, 0}},
      {"tiny (length below 1e-16)", {1e-17f, 0, 0}, {1e-17f, 0, 0}},
      {"small but above the limit", {1e-15f, 0, 0}, {1, 0, 0}},
      {"ordinary", {3, 0, 4}, {0.6f, 0, 0.8f}},
      // Squares of float extremes must not overflow to infinity.
      {"huge", {3e38f, 0, 3e38f}, {0.70710678f, 0, 0.70710678f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 r;
    VectorNormalize(c.in, r);
    ExpectVectorNear(r, c.want, 1e-7f);
  }
  TVector3 nan_result;
  VectorNormalize({kNaN, 0, 0}, nan_result);  // no fault; NaN stays NaN
  EXPECT_TRUE(std::isnan(nan_result.X));
}

TEST_F(GeometryTest, AnglesFromCosines) {
  const TVector3 x{1, 0, 0}, y{0, 1, 0};
  const TVector3 d{0.6f, 0.8f, 0};
  const TVector3 minus_d{-0.6f, -0.8f, 0};
  const TVector3 diag{0.57735027f, 0.57735027f, 0.57735027f};
  const TVector3 minus_diag{-0.57735027f, -0.57735027f, -0.57735027f};
  struct Case {
    const char* name;
    TVector3 a, b;
    float vectors, normals;
  } cases[] = {
      {"same axis", x, x, 0, 0},
      {"perpendicular", x, y, 90, 90},
      {"opposite", x, {-1, 0, 0}, 180, 180},
      {"60 degrees", x, {0.5f, 0.8660254f, 0}, 60, 60},
      {"120 degrees", x, {-0.5f, 0.8660254f, 0}, 120, 120},
      // The rounded dot product of these is a hair away from 1 or -1; the normal routine counts
      // exact equality as 0 and exact negation as 180 degrees.
      {"equal, dot rounds off 1", diag, diag, 0, 0},
      {"negated, dot rounds off -1", diag, minus_diag, 180, 180},
      {"equal (0.6, 0.8)", d, d, 0, 0},
      {"negated (0.6, 0.8)", d, minus_d, 180, 180},
      // Not unit vectors: the cosine is clamped, not normalised.
      {"cosine above 1 clamps", {2, 0, 0}, x, 0, 0},
      {"cosine below -1 clamps", {-2, 0, 0}, x, 180, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the exact test, a rounded cosine next to +-1 is a visible fraction of a degree off.
    EXPECT_NEAR(AngleBetweenVectors(c.a, c.b), c.vectors, 0.05f);
    EXPECT_NEAR(AngleBetweenNormals(c.a, c.b), c.normals, 2e-5f);
  }
  EXPECT_EQ(AngleBetweenNormals(diag, diag), 0.0f);
  EXPECT_EQ(AngleBetweenNormals(diag, minus_diag), 180.0f);
}

// The cosine-only shortcut of TAngleBelow answers as the arc cosine does, most of all for the
// cosines next to the limit's, where only the arc cosine can tell.
TEST_F(GeometryTest, AngleBelowAnswersAsTheArcCosine) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> any(-1, 1);
  for (double limit : {2.0, 20.0, 25.5, 45.0, 89.99, 90.0, 135.0, 179.5, 0.0, 180.0, -5.0, 200.0}) {
    SCOPED_TRACE(limit);
    const TAngleBelow below(limit);
    auto expect_same = [&](double c) {
      if (c < -1 || c > 1) return;
      EXPECT_EQ(below(c), std::acos(c) * 57.295779513 < limit) << c;
    };
    for (int i = 0; i < 20000; ++i) expect_same(any(rng));
    for (double c : {-1.0, 0.0, 1.0, std::nextafter(1.0, 0.0)}) expect_same(c);
    const double at = std::cos(limit / 57.295779513);
    for (int k = -3000; k <= 3000; ++k) expect_same(at + k * 1e-12);
    double up = at, down = at;
    for (int k = 0; k < 200; ++k) {
      expect_same(up = std::nextafter(up, 2.0));
      expect_same(down = std::nextafter(down, -2.0));
    }
  }
}

TEST_F(GeometryTest, AngleAtVertexNormalisesTheLegs) {
  const TVector3 apex{1, 1, 1};
  struct Case {
    const char* name;
    TVector3 p1, p2;
    float want;
  } cases[] = {
      {"same way, different lengths", {3, 1, 1}, {11, 1, 1}, 0},
      {"opposite", {3, 1, 1}, {-5, 1, 1}, 180},
      {"right angle", {5, 1, 1}, {1, 1.5f, 1}, 90},
      {"45 degrees", {4, 1, 1}, {2, 2, 1}, 45},
      // A leg of length 0 stays the zero vector: cosine 0.
      {"zero leg", {1, 1, 1}, {2, 1, 1}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(AngleAtVertex(apex, c.p1, c.p2), c.want, 2e-5f);
  }
}

TEST_F(GeometryTest, ArcCosineMatchesTheLibrary) {
  for (long double x : {-1.0L, -0.75L, -0.1L, 0.0L, 0.3L, 0.999999L, 1.0L}) {
    SCOPED_TRACE(static_cast<double>(x));
    EXPECT_NEAR(static_cast<double>(ArcCosine(x)), std::acos(static_cast<double>(x)), 1e-13);
  }
}

// ---- Matrices --------------------------------------------------------------------------------

TEST_F(GeometryTest, RotationTurnsRowVectorsCounterClockwise) {
  struct Case {
    const char* name;
    TVector3 axis;
    float angle;
    TVector3 in, want;
  } cases[] = {
      {"90 about Z", {0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},
      {"90 about X", {1, 0, 0}, 90, {0, 1, 0}, {0, 0, 1}},
      {"90 about Y", {0, 1, 0}, 90, {0, 0, 1}, {1, 0, 0}},
      {"-90 about Z", {0, 0, 1}, -90, {1, 0, 0}, {0, -1, 0}},
      {"120 about the diagonal",
       {0.57735027f, 0.57735027f, 0.57735027f},
       120,
       {1, 0, 0},
       {0, 1, 0}},
      {"zero axis is the identity", {0, 0, 0}, 90, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 r;
    VectorTransform(c.in, CreateRotationMatrixDeg(c.axis, c.angle), r);
    ExpectVectorNear(r, c.want, 1e-6f);
  }
  const TMatrix4 z90 = CreateRotationMatrixDeg({0, 0, 1}, 90);
  EXPECT_NEAR(z90[1], 1, 1e-7f);
  EXPECT_NEAR(z90[4], -1, 1e-7f);
  EXPECT_TRUE(MatrixIsIdentity(CreateRotationMatrixDeg({0, 0, 0}, 37), true));
  // The axis is taken as given: a longer one scales the matrix.
  const TMatrix4 scaled = CreateRotationMatrixDeg({0, 0, 2}, 90);
  EXPECT_NEAR(scaled[1], 2, 1e-6f);
  EXPECT_NEAR(scaled[10], 4, 1e-6f);
}

TEST_F(GeometryTest, MultiplyAppliesTheLeftMatrixFirst) {
  TMatrix4 t;
  CreateTranslationMatrix({1, 0, 0}, t);
  const TMatrix4 r = CreateRotationMatrixDeg({0, 0, 1}, 90);
  TMatrix4 tr, rt;
  MatrixMultiply(t, r, tr);
  MatrixMultiply(r, t, rt);
  TVector3 p;
  VectorTransform({1, 0, 0}, tr, p);
  ExpectVectorNear(p, {0, 2, 0}, 1e-6f);  // translated to (2, 0, 0), then turned
  VectorTransform({1, 0, 0}, rt, p);
  ExpectVectorNear(p, {1, 1, 0}, 1e-6f);  // turned to (0, 1, 0), then translated
  // The output may be an input.
  TMatrix4 alias = t;
  MatrixMultiply(alias, r, alias);
  ExpectMatrixNear(alias, tr, 0);
}

TEST_F(GeometryTest, TransformsOfPointsAndHomogeneousVectors) {
  const TMatrix4 m = MatrixOf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0.5f, 10, 20, 30, 1});
  TVector3 p;
  VectorTransform({1, 1, 1}, m, p);  // no division by w
  ExpectVectorNear(p, {12, 23, 34}, 0);
  TVector4 h;
  Vector4Transform({1, 1, 2, 0}, m, h);  // w = 0: a direction, untranslated
  EXPECT_EQ(h.X, 2);
  EXPECT_EQ(h.Y, 3);
  EXPECT_EQ(h.Z, 8);
  EXPECT_EQ(h.W, 1);
}

TEST_F(GeometryTest, DeterminantAdjointAndTranspose) {
  EXPECT_EQ(Det3x3(1, 2, 3, 0, 1, 4, 5, 6, 0), 1.0L);
  struct Case {
    const char* name;
    TMatrix4 m;
    float det;
  } cases[] = {
      {"identity", IdentityMatrix, 1},
      {"diagonal", MatrixOf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5}), 120},
      {"general", MatrixOf({1, 2, 0, 1, 3, 1, 2, 0, 0, 1, 1, 2, 1, 0, 3, 1}), 7},
      {"pose", Pose({1, 2, 3}, 33, {4, 5, 6}), 1},
      {"rank 3", MatrixOf({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(MatrixDeterminant(c.m), c.det, 1e-5f);
    TMatrix4 adj, product;
    MatrixAdjoint(c.m, adj);
    MatrixMultiply(c.m, adj, product);
    TMatrix4 det_identity = CreateScaleMatrix({c.det, c.det, c.det});
    det_identity[15] = c.det;
    ExpectMatrixNear(product, det_identity, 1e-5f);
    TMatrix4 t, tt;
    MatrixTranspose(c.m, t);
    MatrixTranspose(t, tt);
    ExpectMatrixNear(tt, c.m, 0);
    EXPECT_EQ(t[1], c.m[4]);
    EXPECT_EQ(t[14], c.m[11]);
  }
}

TEST_F(GeometryTest, InverseTimesMatrixIsIdentity) {
  struct Case {
    const char* name;
    TMatrix4 m;
  } cases[] = {
      {"pose", Pose({1, 2, 3}, 71, {-40, 5, 900})},
      {"shear and scale", MatrixOf({2, 0.5f, 0, 0, 0, 3, 0.25f, 0, 1, 0, 4, 0, 7, 8, 9, 1})},
      {"projective", MatrixOf({1, 2, 0, 1, 3, 1, 2, 0, 0, 1, 1, 2, 1, 0, 3, 1})},
      // Whole models in centimetres or millimetres turned to metres: determinants 1e-6 and 1e-9
      // are perfectly invertible.
      {"uniform scale 0.01", CreateScaleMatrix({0.01f, 0.01f, 0.01f})},
      {"uniform scale 0.001 with translation",
       MatrixWithTranslation(CreateScaleMatrix({0.001f, 0.001f, 0.001f}), 2, 0, -3)},
      // Exactly invertible however thin: the rows are orthogonal.
      {"one axis squashed to 1e-7", CreateScaleMatrix({1, 1, 1e-7f})},
      {"scaled pose",
       MatrixScaleRows(Pose({0, 1, 1}, 20, {0.1f, 0.2f, 0.3f}), 0.002f, 0.002f, 0.002f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix4 inv, product;
    MatrixInvert(c.m, inv);
    EXPECT_FALSE(MatrixIsIdentity(inv, false));
    MatrixMultiply(c.m, inv, product);
    ExpectMatrixNear(product, IdentityMatrix, 2e-4f);
    MatrixMultiply(inv, c.m, product);
    ExpectMatrixNear(product, IdentityMatrix, 2e-4f);
  }
  TMatrix4 inv;
  MatrixInvert(CreateScaleMatrix({0.01f, 0.01f, 0.01f}), inv);
  EXPECT_NEAR(inv[0], 100, 1e-3f);
  EXPECT_NEAR(inv[10], 100, 1e-3f);
  // In place.
  TMatrix4 m = Pose({0, 0, 1}, 30, {1, 2, 3});
  const TMatrix4 original = m;
  MatrixInvert(m, m);
  TMatrix4 product;
  MatrixMultiply(original, m, product);
  ExpectMatrixNear(product, IdentityMatrix, 1e-6f);
}

TEST_F(GeometryTest, SingularMatricesInvertToIdentity) {
  const float eps = 5e-7f;  // rows at an angle of 5e-7: singular within single precision
  struct Case {
    const char* name;
    TMatrix4 m;
  } cases[] = {
      {"zero", MatrixOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"flattened axis", CreateScaleMatrix({1, 1, 0})},
      {"two equal rows", MatrixOf({1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 5, 5, 5, 1})},
      {"nearly parallel unit rows", MatrixOf({1, 0, 0, 0, 1, eps, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"NaN element", MatrixOf({1, 0, 0, 0, 0, kNaN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"infinite element", MatrixOf({1, 0, 0, 0, 0, std::numeric_limits<float>::infinity(), 0, 0, 0,
                                     0, 1, 0, 0, 0, 0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix4 inv = MatrixOf({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    MatrixInvert(c.m, inv);
    EXPECT_TRUE(MatrixIsIdentity(inv, true));
  }
}

TEST_F(GeometryTest, IdentityTest) {
  struct Case {
    const char* name;
    int element;
    float delta;
    bool exact, loose;
  } cases[] = {
      {"identity", 0, 0, true, true},
      {"diagonal off by 1e-7", 5, 1e-7f, false, true},
      {"off-diagonal off by 1e-7", 6, 1e-7f, false, true},
      {"translation off by 1e-7", 13, -1e-7f, false, true},
      {"off by 2e-6", 13, 2e-6f, false, false},
      {"NaN", 3, kNaN, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix4 m;
    m[c.element] += c.delta;
    EXPECT_EQ(MatrixIsIdentity(m, true), c.exact);
    EXPECT_EQ(MatrixIsIdentity(m, false), c.loose);
  }
}

TEST_F(GeometryTest, ConstructionHelpers) {
  TMatrix4 t;
  CreateTranslationMatrix({1, 2, 3}, t);
  ExpectMatrixNear(t, MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}), 0);
  ExpectMatrixNear(CreateScaleMatrix({2, 3, 4}),
                   MatrixOf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}), 0);
  const TMatrix4 m = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  ExpectMatrixNear(MatrixScaleRows(m, 2, 3, 4),
                   MatrixOf({2, 4, 6, 4, 15, 18, 21, 8, 36, 40, 44, 12, 13, 14, 15, 16}), 0);
  ExpectMatrixNear(MatrixWithTranslation(m, -1, -2, -3),
                   MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -2, -3, 16}), 0);
  TMatrix4D d;
  MatrixToDouble(m, d);
  EXPECT_EQ(d[7], 8.0);
  d[0] = 0.1;  // rounds to the nearest single
  TMatrix4 back;
  MatrixFromDouble(d, back);
  EXPECT_EQ(back[0], 0.1f);
  EXPECT_EQ(back[15], 16.0f);
}

// ---- Euler angles ----------------------------------------------------------------------------

TEST_F(GeometryTest, EulerAnglesFromMatrices) {
  TEulerAngles a;
  MatrixToEulerAngles(IdentityMatrix, a);
  EXPECT_EQ(a.X, 0);
  EXPECT_EQ(a.Y, 0);
  EXPECT_EQ(a.Z, 0);

  TMatrix4 m;
  EulerAnglesToMatrix({-30, 0, 0}, m);
  MatrixToEulerAngles(m, a);
  EXPECT_NEAR(a.X, 330, 1e-4f);
  EXPECT_NEAR(a.Y, 0, 1e-4f);
  EXPECT_NEAR(a.Z, 0, 1e-4f);

  // Gimbal lock: element 8 is 1, Z is dropped and X carries the turn about the shared axis.
  EulerAnglesToMatrix({0, 90, 0}, m);
  EXPECT_EQ(m[8], 1.0f);
  MatrixToEulerAngles(m, a);
  EXPECT_NEAR(a.X, 0, 1e-4f);
  EXPECT_NEAR(a.Y, 90, 1e-4f);
  EXPECT_EQ(a.Z, 0);
  EulerAnglesToMatrix({20, 90, 30}, m);
  MatrixToEulerAngles(m, a);
  EXPECT_NEAR(a.X, 50, 1e-3f);
  EXPECT_EQ(a.Z, 0);
  TMatrix4 again;
  EulerAnglesToMatrix(a, again);
  ExpectMatrixNear(again, m, 1e-5f);

  // Element 8 a hair outside [-1, 1] is clamped, not NaN.
  m = IdentityMatrix;
  m[8] = 1.0000001f;
  m[0] = m[10] = 0;
  MatrixToEulerAngles(m, a);
  EXPECT_NEAR(a.Y, 90, 1e-4f);
}

TEST_F(GeometryTest, EulerAnglesStayBelow360) {
  // A turn a hair below 0 would round to 360.0 in single precision.
  TMatrix4 m;
  m[9] = 1e-9f;
  TEulerAngles a;
  MatrixToEulerAngles(m, a);
  EXPECT_EQ(a.X, 0);
  m = IdentityMatrix;
  m[4] = 1e-9f;
  MatrixToEulerAngles(m, a);
  EXPECT_EQ(a.Z, 0);
  m = IdentityMatrix;
  m[8] = -1e-9f;
  MatrixToEulerAngles(m, a);
  EXPECT_EQ(a.Y, 0);
}

TEST_F(GeometryTest, EulerRoundTrips) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> turn(0, 360), tilt(-85, 85);
  for (int i = 0; i < 200; ++i) {
    const TEulerAngles in{turn(rng), tilt(rng), turn(rng)};
    SCOPED_TRACE(std::to_string(in.X) + " " + std::to_string(in.Y) + " " + std::to_string(in.Z));
    TMatrix4 m, back;
    EulerAnglesToMatrix(in, m);
    TEulerAngles out;
    MatrixToEulerAngles(m, out);
    for (float v : {out.X, out.Y, out.Z}) {
      EXPECT_GE(v, 0);
      EXPECT_LT(v, 360);
    }
    auto same_turn = [](float a, float b) {
      const float d = std::fabs(std::remainder(a - b, 360.0f));
      return d < 2e-3f;
    };
    EXPECT_TRUE(same_turn(out.X, in.X)) << out.X;
    EXPECT_TRUE(same_turn(out.Y, in.Y)) << out.Y;
    EXPECT_TRUE(same_turn(out.Z, in.Z)) << out.Z;
    EulerAnglesToMatrix(out, back);
    ExpectMatrixNear(back, m, 1e-5f);
  }
}

// ---- Quaternions -----------------------------------------------------------------------------

TEST_F(GeometryTest, QuaternionMatrixRoundTrips) {
  struct Case {
    const char* name;
    TVector3 axis;
    float angle;
  } cases[] = {
      {"identity", {0, 0, 1}, 0},
      {"180 about X (first fallback branch)", {1, 0, 0}, 180},
      {"180 about Y (second fallback branch)", {0, 1, 0}, 180},
      {"180 about Z (third fallback branch)", {0, 0, 1}, 180},
      {"180 about a tilted axis", {1, 1, 0}, 180},
      {"179.99 about X", {1, 0, 0}, 179.99f},
      {"90 about Z", {0, 0, 1}, 90},
      {"-45 about the diagonal", {1, 1, 1}, -45},
      {"270 about Y", {0, 1, 0}, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TMatrix4 m = Pose(c.axis, c.angle, {0, 0, 0});
    TQuaternion q;
    MatrixToQuaternion(m, q);
    const float len = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
    EXPECT_NEAR(len, 1, 1e-5f);
    TMatrix4 back;
    QuaternionToMatrix(q, back);
    ExpectMatrixNear(back, m, 2e-5f);
  }
  TQuaternion q;
  MatrixToQuaternion(Pose({1, 0, 0}, 180, {0, 0, 0}), q);
  EXPECT_NEAR(q.X, 1, 1e-6f);
  EXPECT_NEAR(q.Y, 0, 1e-6f);
  EXPECT_NEAR(q.Z, 0, 1e-6f);
  EXPECT_NEAR(q.W, 0, 1e-6f);

  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int i = 0; i < 200; ++i) {
    TQuaternion in{u(rng), u(rng), u(rng), u(rng)};
    TMatrix4 m, back;
    QuaternionToMatrix(in, m);  // any length gives a pure rotation
    EXPECT_NEAR(MatrixDeterminant(m), 1, 1e-5f);
    TQuaternion out;
    MatrixToQuaternion(m, out);
    QuaternionToMatrix(out, back);
    ExpectMatrixNear(back, m, 2e-5f);
  }
}

TEST_F(GeometryTest, QuaternionsWithoutLength) {
  struct Case {
    const char* name;
    TQuaternion q;
  } cases[] = {
      {"zero", {0, 0, 0, 0}},
      {"NaN", {kNaN, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix4 m = MatrixOf({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    QuaternionToMatrix(c.q, m);
    EXPECT_TRUE(MatrixIsIdentity(m, true));
  }
  TQuaternion z{0, 0, 0, 0}, r;
  QuaternionNormalize(z, r);
  EXPECT_EQ(r.W, 0);
  QuaternionNormalize({0, 0, 3, 4}, r);
  EXPECT_NEAR(r.Z, 0.6f, 1e-7f);
  EXPECT_NEAR(r.W, 0.8f, 1e-7f);
  // A scaled quaternion is the same rotation.
  TMatrix4 a, b;
  QuaternionToMatrix({0.1f, 0.2f, 0.3f, 0.9f}, a);
  QuaternionToMatrix({0.3f, 0.6f, 0.9f, 2.7f}, b);
  ExpectMatrixNear(a, b, 1e-6f);
  TQuaternion id;
  QuaternionIdentity(id);
  EXPECT_EQ(id.W, 1);
  EXPECT_EQ(id.X, 0);
}

TEST_F(GeometryTest, QuaternionToEulerAnglesGoesThroughTheMatrix) {
  TQuaternion q;
  MatrixToQuaternion(Pose({0, 0, 1}, 30, {0, 0, 0}), q);
  TEulerAngles a;
  QuaternionToEulerAngles(q, a);
  EXPECT_NEAR(a.X, 0, 1e-4f);
  EXPECT_NEAR(a.Y, 0, 1e-4f);
  EXPECT_NEAR(a.Z, 30, 1e-4f);
}

TEST_F(GeometryTest, Slerp) {
  const TQuaternion start{0, 0, 0, 1};
  const TQuaternion z90{0, 0, 0.70710678f, 0.70710678f};
  const TQuaternion z90_far{0, 0, -0.70710678f, -0.70710678f};  // same rotation, other sign
  const TQuaternion x180{1, 0, 0, 0};
  struct Case {
    const char* name;
    TQuaternion a, b;
    float t;
    TQuaternion want;
  } cases[] = {
      {"t = 0 gives the start", start, z90, 0, start},
      {"t = 1 gives the end", start, z90, 1, z90},
      {"half way", start, z90, 0.5f, {0, 0, 0.38268343f, 0.92387953f}},
      {"flipped end, t = 1 gives its negation", start, z90_far, 1, z90},
      {"flipped end, half way takes the short arc",
       start,
       z90_far,
       0.5f,
       {0, 0, 0.38268343f, 0.92387953f}},
      {"equal ends interpolate linearly", z90, z90, 0.3f, z90},
      // Perpendicular quaternions (a half turn apart).
      {"perpendicular, half way", start, x180, 0.5f, {0.70710678f, 0, 0, 0.70710678f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TQuaternion r = QuaternionSlerp(c.a, c.b, 0, c.t);
    EXPECT_NEAR(r.X, c.want.X, 1e-6f);
    EXPECT_NEAR(r.Y, c.want.Y, 1e-6f);
    EXPECT_NEAR(r.Z, c.want.Z, 1e-6f);
    EXPECT_NEAR(r.W, c.want.W, 1e-6f);
  }
  // Nearly perpendicular ones are interpolated as perpendicular: cosine 0.05 counts as 0.
  const TQuaternion near_perpendicular{0.99875f, 0, 0, 0.05f};
  const TQuaternion r = QuaternionSlerp(start, near_perpendicular, 0, 0.5f);
  EXPECT_NEAR(r.X, 0.70710678f * 0.99875f, 1e-6f);
  EXPECT_NEAR(r.W, 0.70710678f * (1 + 0.05f), 1e-6f);
  // One extra half turn: at t = 1 the end is reached with its sign reversed.
  const TQuaternion spun = QuaternionSlerp(start, z90, 1, 1);
  EXPECT_NEAR(spun.Z, -z90.Z, 1e-6f);
  EXPECT_NEAR(spun.W, -z90.W, 1e-6f);
}

TEST_F(GeometryTest, QuaternionAxisAngle) {
  struct Case {
    const char* name;
    TQuaternion q;
    TVector3 axis;
    float angle;
  } cases[] = {
      {"90 about Z", {0, 0, 0.70710678f, 0.70710678f}, {0, 0, 1}, 1.5707963f},
      {"same, not normalised", {0, 0, 2, 2}, {0, 0, 1}, 1.5707963f},
      {"180 about X", {1, 0, 0, 0}, {1, 0, 0}, 3.1415927f},
      {"identity", {0, 0, 0, 1}, {0, 0, 0}, 0},
      // About zero angle the axis is the raw vector part.
      {"tiny turn", {1e-5f, 0, 0, 1}, {1e-5f, 0, 0}, 0},
      {"zero quaternion", {0, 0, 0, 0}, {0, 0, 0}, 3.1415927f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 axis;
    float angle = -1;
    EXPECT_TRUE(QuaternionToAxisAngle(c.q, axis, angle));
    ExpectVectorNear(axis, c.axis, 1e-6f);
    EXPECT_NEAR(angle, c.angle, 3e-5f);
  }
}

// ---- Points, circles, camera axes ------------------------------------------------------------

TEST_F(GeometryTest, ProjectPointOnLine) {
  struct Case {
    const char* name;
    TVector3 a, b, p, want;
  } cases[] = {
      {"above the middle", {0, 0, 0}, {2, 0, 0}, {1, 5, 0}, {1, 0, 0}},
      {"beyond the end", {0, 0, 0}, {2, 0, 0}, {7, -1, 3}, {7, 0, 0}},
      {"slanted line", {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 1, 0}},
      {"degenerate line gives the point", {1, 1, 1}, {1, 1, 1.0005f}, {4, 5, 6}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 foot;
    ProjectPointOnLine(c.a, c.b, c.p, foot);
    ExpectVectorNear(foot, c.want, 1e-6f);
  }
}

TEST_F(GeometryTest, CircleThroughThreePoints) {
  struct Case {
    const char* name;
    TVector3 centre;
    float radius;
    TVector3 u, v;  // the circle's plane
  } cases[] = {
      {"unit circle", {0, 0, 0}, 1, {1, 0, 0}, {0, 1, 0}},
      {"tilted and shifted", {10, -4, 2}, 3.5f, {0.6f, 0, 0.8f}, {0, 1, 0}},
      // A 1 mm hole in a model drawn in metres, and smaller still.
      {"radius 1e-3", {2, 3, 4}, 1e-3f, {0, 1, 0}, {0, 0, 1}},
      {"radius 1e-5", {0.5f, 0, 0}, 1e-5f, {1, 0, 0}, {0, 0, 1}},
      {"radius 1e4", {0, 0, 0}, 1e4f, {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto on_circle = [&](float deg) {
      const double t = deg * 3.14159265358979 / 180;
      const double cu = c.radius * std::cos(t), sv = c.radius * std::sin(t);
      return TVector3{static_cast<float>(c.centre.X + cu * c.u.X + sv * c.v.X),
                      static_cast<float>(c.centre.Y + cu * c.u.Y + sv * c.v.Y),
                      static_cast<float>(c.centre.Z + cu * c.u.Z + sv * c.v.Z)};
    };
    const TVector3 a = on_circle(0), b = on_circle(100), p = on_circle(230);
    TVector3 centre, axis_u, axis_v;
    float radius = 0;
    ASSERT_TRUE(CircleFrom3Points(a, b, p, centre, radius, axis_u, axis_v));
    const float tol = 1e-4f * c.radius + 4e-7f * (std::fabs(c.centre.X) + std::fabs(c.centre.Y) +
                                                  std::fabs(c.centre.Z));
    ExpectVectorNear(centre, c.centre, tol);
    EXPECT_NEAR(radius, c.radius, tol);
    // axis_u points from the third point towards the centre; axis_v completes the plane.
    TVector3 towards;
    VectorNormalize(centre - p, towards);
    ExpectVectorNear(axis_u, towards, 1e-3f);
    EXPECT_NEAR(VectorLength(axis_v), 1, 1e-5f);
    EXPECT_NEAR(VectorDot(axis_u, axis_v), 0, 1e-5f);
    TVector3 normal;
    VectorCross(c.u, c.v, normal);
    EXPECT_NEAR(std::fabs(VectorDot(axis_v, normal)), 0, 1e-3f);
  }
  // Three points of the unit circle.
  TVector3 centre, axis_u, axis_v;
  float radius;
  ASSERT_TRUE(CircleFrom3Points({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, centre, radius, axis_u, axis_v));
  ExpectVectorNear(centre, {0, 0, 0}, 1e-7f);
  EXPECT_NEAR(radius, 1, 1e-7f);
}

TEST_F(GeometryTest, NoCircleThroughCollinearPoints) {
  struct Case {
    const char* name;
    TVector3 a, b, c;
  } cases[] = {
      {"collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
      {"collinear, tiny", {0, 0, 0}, {1e-4f, 0, 0}, {3e-4f, 0, 0}},
      {"two equal", {1, 2, 3}, {1, 2, 3}, {4, 0, 0}},
      {"all equal", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"NaN", {kNaN, 0, 0}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVector3 centre{7, 7, 7}, axis_u{7, 7, 7}, axis_v{7, 7, 7};
    float radius = 7;
    EXPECT_FALSE(CircleFrom3Points(c.a, c.b, c.c, centre, radius, axis_u, axis_v));
    ExpectVectorNear(centre, {7, 7, 7}, 0);
    ExpectVectorNear(axis_u, {7, 7, 7}, 0);
    ExpectVectorNear(axis_v, {7, 7, 7}, 0);
    EXPECT_EQ(radius, 7);
  }
}

TEST_F(GeometryTest, CameraAxesAreTheNormalisedColumns) {
  const TMatrix4 r = CreateRotationMatrixDeg({0, 0, 1}, 90);
  const TMatrix4 scaled = MatrixScaleRows(r, 2, 2, 2);
  for (const TMatrix4* m : {&r, &scaled}) {
    TVector3 x, y, z;
    CameraAxisX(*m, x);
    CameraAxisY(*m, y);
    CameraAxisZ(*m, z);
    ExpectVectorNear(x, {0, -1, 0}, 1e-6f);  // column 0: (m0, m4, m8)
    ExpectVectorNear(y, {1, 0, 0}, 1e-6f);
    ExpectVectorNear(z, {0, 0, 1}, 1e-6f);
  }
}

// ---- Scene helpers ---------------------------------------------------------------------------

TEST_F(GeometryTest, FacetHelpersOnATetrahedron) {
  // Unit right tetrahedron, outward faces; shell box [0, 1]^3.
  TVertex v[4];
  const TVector3 pos[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i].X = pos[i].X;
    v[i].Y = pos[i].Y;
    v[i].Z = pos[i].Z;
  }
  const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  TFacet f[4];
  g.Scene.Files.resize(2);
  g.Scene.Files[1].Shells.resize(2);
  g.Scene.Files[1].Shells[1].BoxMin = {0, 0, 0};
  g.Scene.Files[1].Shells[1].BoxMax = {1, 1, 1};
  double volume = 0, area = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) f[i].Vertex[j] = &v[faces[i][j]];
    FacetNormal(f[i], f[i].Normal);
    float fv = 0, fa = 0;
    FacetAreaVolume(f[i], 1, 1, fv, fa);
    volume += fv;
    area += fa;
  }
  ExpectVectorNear(f[0].Normal, {0, 0, -1}, 0);
  ExpectVectorNear(f[3].Normal, {0.57735027f, 0.57735027f, 0.57735027f}, 1e-7f);
  EXPECT_NEAR(volume, 1.0 / 6, 1e-7);
  EXPECT_NEAR(area, 1.5 + std::sqrt(3.0) / 2, 1e-6);
  TVector3 c;
  EXPECT_TRUE(FacetCentroid(f[3], c));
  ExpectVectorNear(c, {1.0f / 3, 1.0f / 3, 1.0f / 3}, 1e-7f);

  // A degenerate facet keeps its near-zero cross product.
  TFacet flat;
  TVertex w[3];
  w[1].X = 1;
  w[2].X = 2;
  for (int j = 0; j < 3; ++j) flat.Vertex[j] = &w[j];
  TVector3 n{5, 5, 5};
  FacetNormal(flat, n);
  ExpectVectorNear(n, {0, 0, 0}, 0);

  // Indices outside the file and shell arrays give nothing rather than a read past them.
  struct Case {
    const char* name;
    int file, shell;
  } bad[] = {
      {"file 5", 5, 1}, {"shell 9", 1, 9}, {"negative file", -1, 1}, {"negative shell", 1, -3}};
  for (const Case& b : bad) {
    SCOPED_TRACE(b.name);
    float fv = 1, fa = 1;
    FacetAreaVolume(f[0], b.file, b.shell, fv, fa);
    EXPECT_EQ(fv, 0);
    EXPECT_EQ(fa, 0);
  }
}

// A triangle's normal has the same bits whichever corner comes first (a strip gives the corners
// of a facet turned), and turns round with the winding.
TEST_F(GeometryTest, TriangleNormalsDoNotDependOnTheFirstCorner) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
  auto same_bits = [](const TVector3& a, const TVector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (int i = 0; i < 2000; ++i) {
    TVector3 p[3];
    for (TVector3& v : p) v = {coordinate(random), coordinate(random), coordinate(random) * 1e-3f};
    TVector3 n0, n1, n2, back;
    TriangleNormal(p[0], p[1], p[2], n0);
    TriangleNormal(p[1], p[2], p[0], n1);
    TriangleNormal(p[2], p[0], p[1], n2);
    EXPECT_TRUE(same_bits(n0, n1) && same_bits(n0, n2)) << i;
    TriangleNormal(p[0], p[2], p[1], back);
    EXPECT_NEAR(back.X, -n0.X, 1e-5f);
    EXPECT_NEAR(back.Z, -n0.Z, 1e-5f);
  }
  TVector3 flat;
  TriangleNormal({1, 1, 1}, {2, 2, 2}, {3, 3, 3}, flat);
  EXPECT_EQ(flat.X, 0);
  EXPECT_EQ(flat.Z, 0);
}

}  // namespace
}  // namespace vx
