/*
 * Pins the conventions of the 4x4 float matrix helpers by known results. Vectors multiply as rows:
 * translation sits in elements 12 to 14, the left factor of a product acts first, and a
 * default-built matrix is the identity, which several tests rely on by setting just the entries
 * they need.
 */
#include "model/matrix3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vx {
namespace {

TEST(Matrix3DS, InvertKeepsTinyDeterminantsAndRefusesSingularOnes) {
  // det 1e-50: still inverted (the kernel's threshold would give the identity).
  TMatrix4 m;
  // With the other two diagonal entries left at 1, the determinant is 1e-25 * 1e-25 = 1e-50. That
  // is below the smallest positive float (about 1.4e-45), so a determinant held in a float would
  // read as zero and the matrix as singular.
  m[0] = 1e-25f;
  m[5] = 1e-25f;
  TMatrix4 inv = m;
  InvertMatrixInPlace(inv);
  EXPECT_NEAR(inv[0], 1e25f, 1e19f);
  EXPECT_NEAR(inv[5], 1e25f, 1e19f);
  EXPECT_FLOAT_EQ(inv[10], 1);
  TMatrix4 zero;
  for (float& x : zero.M) x = 0;
  InvertMatrixInPlace(zero);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(zero[i], IdentityMatrix3DS[i]);
  // A general affine matrix times its inverse is the identity.
  TMatrix4 a =
      MultiplyMatrices(CreateRotationMatrixRad({1, 2, 3}, 0.7L), MakeScaleMatrix({2, 3, 4}));
  a[12] = 5;
  a[13] = -6;
  a[14] = 7;
  TMatrix4 b = a;
  InvertMatrixInPlace(b);
  const TMatrix4 p = MultiplyMatrices(a, b);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], IdentityMatrix3DS[i], 1e-5) << i;
}

TEST(Matrix3DS, RotationUsesRadiansAndANormalisedAxis) {
  const long double quarter = std::numbers::pi_v<long double> / 2;
  const TMatrix4 a = CreateRotationMatrixRad({0, 0, 2}, quarter);
  const TMatrix4 b = CreateRotationMatrixRad({0, 0, 1}, quarter);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a[i], b[i]);
  const TVector3 r = Vector3Transform({1, 0, 0}, a);
  EXPECT_NEAR(r.X, 0, 1e-7);
  EXPECT_NEAR(r.Y, -1, 1e-7);
  EXPECT_NEAR(r.Z, 0, 1e-7);
  // An axis of length zero cannot be normalised; the rule is an identity result, not NaN entries.
  const TMatrix4 none = CreateRotationMatrixRad({0, 0, 0}, quarter);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(none[i], IdentityMatrix3DS[i]);
}

TEST(Matrix3DS, OpenVectors) {
  const float one[] = {5};
  const TVector3 v1 = Vector3FromArray(one);
  EXPECT_EQ(v1.X, 5);
  EXPECT_EQ(v1.Y, 0);
  const float four[] = {1, 2, 3, 4};
  EXPECT_EQ(Vector3FromArray(four).Z, 3);
  float v[] = {3, 4};
  EXPECT_DOUBLE_EQ(static_cast<double>(NormalizeOpenVector(v)), 5.0);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[1], 0.8f);
  float z[] = {0, 0, 0};
  EXPECT_EQ(NormalizeOpenVector(z), 0);
  EXPECT_EQ(z[0], 0);
}

TEST(Matrix3DS, MultiplyAppliesTheFirstMatrixFirst) {
  TMatrix4 move;  // translate by (1, 0, 0), then scale by 2
  move[12] = 1;
  const TMatrix4 m = MultiplyMatrices(move, MakeScaleMatrix({2, 2, 2}));
  const TVector3 p = Vector3Transform({1, 1, 1}, m);
  EXPECT_FLOAT_EQ(p.X, 4);
  EXPECT_FLOAT_EQ(p.Y, 2);
  TMatrix4 t = m;
  TransposeMatrixInPlace(t);
  // The translation of 1, scaled to 2, moves from element 12 to its mirror place 3.
  EXPECT_FLOAT_EQ(t[3], 2);
  EXPECT_FLOAT_EQ(t[12], 0);
}

}  // namespace
}  // namespace vx
