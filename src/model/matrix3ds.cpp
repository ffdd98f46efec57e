#include "model/matrix3ds.h"

#include "model/geometry.h"

#include <cmath>

namespace vx {

void SinCosPair(long double angle, long double& s, long double& c) {
  s = std::sin(angle);
  c = std::cos(angle);
}

TVector3 Vector3FromArray(std::span<const float> values) {
  TVector3 r;
  if (values.size() > 0) r.X = values[0];
  if (values.size() > 1) r.Y = values[1];
  if (values.size() > 2) r.Z = values[2];
  return r;
}

long double OpenVectorLength(std::span<const float> v) {
  long double sum = 0;
  for (float x : v) sum += static_cast<long double>(x) * x;
  return std::sqrt(sum);
}

long double NormalizeOpenVector(std::span<float> v) {
  const long double len = OpenVectorLength(v);
  if (len != 0)
    for (float& x : v) x = static_cast<float>(x / len);
  return len;
}

TVector3 Vector3Subtract(const TVector3& a, const TVector3& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

TVector3 Vector3Add(const TVector3& a, const TVector3& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}

TVector3 Vector3Cross(const TVector3& a, const TVector3& b) {
  const long double ax = a.X, ay = a.Y, az = a.Z, bx = b.X, by = b.Y, bz = b.Z;
  return {static_cast<float>(ay * bz - az * by), static_cast<float>(az * bx - ax * bz),
          static_cast<float>(ax * by - ay * bx)};
}

TVector3 Vector3Transform(const TVector3& v, const TMatrix4& m) {
  const long double x = v.X, y = v.Y, z = v.Z;
  return {static_cast<float>(x * m[0] + y * m[4] + z * m[8] + m[12]),
          static_cast<float>(x * m[1] + y * m[5] + z * m[9] + m[13]),
          static_cast<float>(x * m[2] + y * m[6] + z * m[10] + m[14])};
}

long double Determinant3(long double a1, long double a2, long double a3, long double b1,
                         long double b2, long double b3, long double c1, long double c2,
                         long double c3) {
  return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

namespace {

// Cofactor of element (row, col): the signed determinant of the 3x3 minor.
long double Cofactor(const TMatrix4& m, int row, int col) {
  long double e[9];
  int k = 0;
  for (int r = 0; r < 4; ++r) {
    if (r == row) continue;
    for (int c = 0; c < 4; ++c) {
      if (c == col) continue;
      e[k++] = m[r * 4 + c];
    }
  }
  const long double d = e[0] * (e[4] * e[8] - e[5] * e[7]) - e[1] * (e[3] * e[8] - e[5] * e[6]) +
                        e[2] * (e[3] * e[7] - e[4] * e[6]);
  return ((row + col) & 1) ? -d : d;
}

}  // namespace

void AdjointMatrixInPlace(TMatrix4& m) {
  TMatrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r[col * 4 + row] = static_cast<float>(Cofactor(m, row, col));
  m = r;
}

long double Determinant4(const TMatrix4& m) {
  long double d = 0;
  for (int col = 0; col < 4; ++col) d += m[col] * Cofactor(m, 0, col);
  return d;
}

void ScaleMatrixInPlace(TMatrix4& m, long double factor) {
  for (float& x : m.M) x = static_cast<float>(x * factor);
}

void InvertMatrixInPlace(TMatrix4& m) {
  const long double d = Determinant4(m);
  if (std::fabs(d) < 1e-100L) {
    m = IdentityMatrix3DS;
    return;
  }
  // The adjoint is formed in long double and scaled before it is stored, so a tiny determinant
  // does not flush the cofactors to zero on the way.
  TMatrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      r[col * 4 + row] = static_cast<float>(Cofactor(m, row, col) / d);
  m = r;
}

void TransposeMatrixInPlace(TMatrix4& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) {
      const float t = m[r * 4 + c];
      m[r * 4 + c] = m[c * 4 + r];
      m[c * 4 + r] = t;
    }
}

TMatrix4 MultiplyMatrices(const TMatrix4& a, const TMatrix4& b) {
  TMatrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      long double s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<long double>(a[i * 4 + k]) * b[k * 4 + j];
      r[i * 4 + j] = static_cast<float>(s);
    }
  return r;
}

TMatrix4 CreateRotationMatrixRad(const TVector3& axis, long double angle) {
  long double s, c;
  SinCosPair(angle, s, c);
  float a[3] = {axis.X, axis.Y, axis.Z};
  if (NormalizeOpenVector(a) == 0) return IdentityMatrix3DS;
  return RotationFromSinCos(a[0], a[1], a[2], s, c);
}

TMatrix4 MakeScaleMatrix(const TVector3& v) {
  TMatrix4 m;
  m[0] = v.X;
  m[5] = v.Y;
  m[10] = v.Z;
  return m;
}

}  // namespace vx
