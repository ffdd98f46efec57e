#include "model/geometry.h"

#include "model/distances.h"
#include "model/extended_vector.h"
#include "model/globals.h"

#include <cmath>
#include <numbers>

namespace vx {

float VectorLength(const TVector3& v) {
  const long double x = v.X, y = v.Y, z = v.Z;
  return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

void VectorNormalize(const TVector3& v, TVector3& r) {
  const long double x = v.X, y = v.Y, z = v.Z;
  const long double len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 1e-16L)) {
    r = v;
    return;
  }
  r = {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}

void VectorMin(const TVector3& a, const TVector3& b, TVector3& r) {
  r = {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y, a.Z < b.Z ? a.Z : b.Z};
}

void VectorMax(const TVector3& a, const TVector3& b, TVector3& r) {
  r = {a.X > b.X ? a.X : b.X, a.Y > b.Y ? a.Y : b.Y, a.Z > b.Z ? a.Z : b.Z};
}

void VectorMidpoint(const TVector3& a, const TVector3& b, TVector3& m) {
  const long double ax = a.X, ay = a.Y, az = a.Z;
  m = {static_cast<float>((b.X - ax) / 2 + ax), static_cast<float>((b.Y - ay) / 2 + ay),
       static_cast<float>((b.Z - az) / 2 + az)};
}

bool CalcMidPoint(const TVector3& a, const TVector3& b, TVector3& m) {
  const long double bx = b.X, by = b.Y, bz = b.Z;
  m = {static_cast<float>((a.X - bx) / 2 + bx), static_cast<float>((a.Y - by) / 2 + by),
       static_cast<float>((a.Z - bz) / 2 + bz)};
  return true;
}

// ---- Angles ----------------------------------------------------------------------------------

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

float AngleFromCosine(long double c) {
  if (c > 1) c = 1;
  if (c >= 0) return static_cast<float>(ArcCosine(c) * kRadToDegTruncated);
  if (c < -1) c = -1;
  return static_cast<float>((kPi - ArcCosine(std::fabs(c))) * kRadToDegTruncated);
}

// The cosine is kept in double precision, as the angle routines promise.
double DotDouble(const TVector3& a, const TVector3& b) {
  return static_cast<double>(Dot(Widen(a), Widen(b)));
}

}  // namespace

long double ArcCosine(long double x) { return std::atan2(std::sqrt(1 - x * x), x); }

float AngleBetweenVectors(const TVector3& a, const TVector3& b) {
  return AngleFromCosine(DotDouble(a, b));
}

float AngleBetweenNormals(const TVector3& a, const TVector3& b) {
  double c = DotDouble(a, b);
  if (PointsEqual(a, b)) {
    c = 1;
  } else if (a.X == -b.X && a.Y == -b.Y && a.Z == -b.Z) {
    c = -1;
  }
  return AngleFromCosine(c);
}

float AngleAtVertex(const TVector3& apex, const TVector3& p1, const TVector3& p2) {
  TVector3 u, v;
  VectorNormalize(p1 - apex, u);
  VectorNormalize(p2 - apex, v);
  return AngleFromCosine(DotDouble(u, v));
}

// ---- Matrices --------------------------------------------------------------------------------

void VectorTransform(const TVector3& v, const TMatrix4& m, TVector3& r) {
  const long double x = v.X, y = v.Y, z = v.Z;
  float out[3];
  for (int j = 0; j < 3; ++j) {
    out[j] = static_cast<float>(x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j]);
  }
  r = {out[0], out[1], out[2]};
}

void Vector4Transform(const TVector4& v, const TMatrix4& m, TVector4& r) {
  const long double in[4] = {v.X, v.Y, v.Z, v.W};
  float out[4];
  for (int j = 0; j < 4; ++j) {
    long double sum = 0;
    for (int i = 0; i < 4; ++i) sum += in[i] * m[i * 4 + j];
    out[j] = static_cast<float>(sum);
  }
  r = {out[0], out[1], out[2], out[3]};
}

void MatrixMultiply(const TMatrix4& a, const TMatrix4& b, TMatrix4& c) {
  TMatrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      long double sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<long double>(a[i * 4 + k]) * b[k * 4 + j];
      r[i * 4 + j] = static_cast<float>(sum);
    }
  }
  c = r;
}

void MatrixTranspose(const TMatrix4& m, TMatrix4& r) {
  TMatrix4 t;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) t[i * 4 + j] = m[j * 4 + i];
  }
  r = t;
}

namespace {

long double Det3(long double a1, long double a2, long double a3, long double b1, long double b2,
                 long double b3, long double c1, long double c2, long double c3) {
  return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

// Minor of m without row `row` and column `col`.
long double Minor(const TMatrix4& m, int row, int col) {
  long double e[9];
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == row) continue;
    for (int j = 0; j < 4; ++j) {
      if (j != col) e[n++] = m[i * 4 + j];
    }
  }
  return Det3(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

// Adjoint element (i, j) is the cofactor of (j, i).
void AdjointExtended(const TMatrix4& m, long double adj[16]) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const long double minor = Minor(m, j, i);
      adj[i * 4 + j] = ((i + j) % 2 == 0) ? minor : -minor;
    }
  }
}

long double DeterminantExtended(const TMatrix4& m) {
  long double det = 0;
  for (int j = 0; j < 4; ++j) {
    const long double term = m[j] * Minor(m, 0, j);
    det += (j % 2 == 0) ? term : -term;
  }
  return det;
}

// Hadamard's bound |det| <= product of the row lengths; for an affine matrix only its 3x3 part.
long double RowLengthProduct(const TMatrix4& m) {
  const bool affine = m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1;
  const int rows = affine ? 3 : 4;
  long double product = 1;
  for (int i = 0; i < rows; ++i) {
    long double sum = 0;
    for (int j = 0; j < rows; ++j) sum += static_cast<long double>(m[i * 4 + j]) * m[i * 4 + j];
    product *= std::sqrt(sum);
  }
  return product;
}

}  // namespace

long double Det3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2,
                   float c3) {
  return Det3(a1, a2, a3, b1, b2, b3, c1, c2, c3);
}

void MatrixAdjoint(const TMatrix4& m, TMatrix4& r) {
  long double adj[16];
  AdjointExtended(m, adj);
  for (int i = 0; i < 16; ++i) r[i] = static_cast<float>(adj[i]);
}

float MatrixDeterminant(const TMatrix4& m) { return static_cast<float>(DeterminantExtended(m)); }

void MatrixInvert(const TMatrix4& m, TMatrix4& r) {
  const long double det = DeterminantExtended(m);
  const long double magnitude = std::fabs(det);
  if (!std::isfinite(det) || !(magnitude > 0) || !(magnitude >= 1e-6L * RowLengthProduct(m))) {
    r = IdentityMatrix;
    return;
  }
  long double adj[16];
  AdjointExtended(m, adj);
  const long double inv = 1 / det;
  for (int i = 0; i < 16; ++i) r[i] = static_cast<float>(adj[i] * inv);
}

bool MatrixIsIdentity(const TMatrix4& m, bool exact) {
  const long double eps = exact ? 0 : 1e-6L;
  for (int i = 0; i < 16; ++i) {
    const long double want = (i % 5 == 0) ? 1 : 0;
    if (!(std::fabs(m[i] - want) <= eps)) return false;
  }
  return true;
}

void CreateTranslationMatrix(const TVector3& v, TMatrix4& m) {
  m = IdentityMatrix;
  m[12] = v.X;
  m[13] = v.Y;
  m[14] = v.Z;
}

TMatrix4 MatrixWithTranslation(const TMatrix4& m, float x, float y, float z) {
  TMatrix4 r = m;
  r[12] = x;
  r[13] = y;
  r[14] = z;
  return r;
}

TMatrix4 CreateScaleMatrix(const TVector3& v) {
  TMatrix4 m = IdentityMatrix;
  m[0] = v.X;
  m[5] = v.Y;
  m[10] = v.Z;
  return m;
}

TMatrix4 MatrixScaleRows(const TMatrix4& m, float x, float y, float z) {
  TMatrix4 r = m;
  const long double s[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i * 4 + j] = static_cast<float>(s[i] * m[i * 4 + j]);
  }
  return r;
}

TMatrix4 CreateRotationMatrixDeg(const TVector3& axis, float angle_deg) {
  const float a = static_cast<float>(-static_cast<long double>(angle_deg) * kDegToRad);
  const long double s = std::sin(static_cast<long double>(a));
  const long double c = std::cos(static_cast<long double>(a));
  const long double x = axis.X, y = axis.Y, z = axis.Z;
  if (x * x + y * y + z * z == 0) return IdentityMatrix;
  return RotationFromSinCos(x, y, z, s, c);
}

TMatrix4 RotationFromSinCos(long double x, long double y, long double z, long double s,
                            long double c) {
  const long double t = 1 - c;
  TMatrix4 m = IdentityMatrix;
  m[0] = static_cast<float>(t * x * x + c);
  m[1] = static_cast<float>(t * x * y - s * z);
  m[2] = static_cast<float>(t * x * z + s * y);
  m[4] = static_cast<float>(t * x * y + s * z);
  m[5] = static_cast<float>(t * y * y + c);
  m[6] = static_cast<float>(t * y * z - s * x);
  m[8] = static_cast<float>(t * x * z - s * y);
  m[9] = static_cast<float>(t * y * z + s * x);
  m[10] = static_cast<float>(t * z * z + c);
  return m;
}

void MatrixToDouble(const TMatrix4& m, TMatrix4D& d) {
  for (int i = 0; i < 16; ++i) d[i] = m[i];
}

void MatrixFromDouble(const TMatrix4D& d, TMatrix4& m) {
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(d[i]);
}

// ---- Euler angles ----------------------------------------------------------------------------

namespace {

// Radians to degrees in [0, 360). An angle a hair below 0 would round to 360 in single
// precision; it is the same direction as 0, so it is stored as 0.
float DegreesInTurn(long double radians) {
  long double deg = radians * (180 / kPi);
  if (deg < 0) deg += 360;
  const float stored = static_cast<float>(deg);
  return stored >= 360 ? 0.0f : stored;
}

}  // namespace

void MatrixToEulerAngles(const TMatrix4& m, TEulerAngles& a) {
  long double m8 = m[8];
  if (m8 > 1) m8 = 1;
  if (m8 < -1) m8 = -1;
  const long double y = std::asin(m8);
  const long double c = std::cos(y);
  long double x, z;
  if (std::fabs(c) > 0.005L) {
    x = std::atan2(-m[9] / c, m[10] / c);
    z = std::atan2(-m[4] / c, m[0] / c);
  } else {
    x = std::atan2(static_cast<long double>(m[1]), static_cast<long double>(m[5]));
    z = 0;
  }
  a = {DegreesInTurn(x), DegreesInTurn(y), DegreesInTurn(z)};
}

void EulerAnglesToMatrix(const TEulerAngles& a, TMatrix4& m) {
  auto radians = [](float deg) {
    return static_cast<long double>(static_cast<float>(kPi * deg / 180));
  };
  const long double rx = radians(a.X), ry = radians(a.Y), rz = radians(a.Z);
  const long double sx = std::sin(rx), cx = std::cos(rx);
  const long double sy = std::sin(ry), cy = std::cos(ry);
  const long double sz = std::sin(rz), cz = std::cos(rz);
  TMatrix4 r = IdentityMatrix;
  r[0] = static_cast<float>(cy * cz);
  r[1] = static_cast<float>(sx * sy * cz + cx * sz);
  r[2] = static_cast<float>(-cx * sy * cz + sx * sz);
  r[4] = static_cast<float>(-cy * sz);
  r[5] = static_cast<float>(-sx * sy * sz + cx * cz);
  r[6] = static_cast<float>(cx * sy * sz + sx * cz);
  r[8] = static_cast<float>(sy);
  r[9] = static_cast<float>(-sx * cy);
  r[10] = static_cast<float>(cx * cy);
  m = r;
}

// ---- Quaternions -----------------------------------------------------------------------------

void QuaternionIdentity(TQuaternion& q) { q = {0, 0, 0, 1}; }

void QuaternionNormalize(const TQuaternion& q, TQuaternion& r) {
  const long double x = q.X, y = q.Y, z = q.Z, w = q.W;
  const long double len = std::sqrt(x * x + y * y + z * z + w * w);
  if (!(len > 1e-16L)) {
    r = q;
    return;
  }
  r = {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len),
       static_cast<float>(w / len)};
}

void QuaternionToMatrix(const TQuaternion& q, TMatrix4& m) {
  const long double x = q.X, y = q.Y, z = q.Z, w = q.W;
  const long double n = x * x + y * y + z * z + w * w;
  if (!(n > 0) || !std::isfinite(n)) {
    m = IdentityMatrix;
    return;
  }
  const long double s = 2 / n;
  const long double xs = x * s, ys = y * s, zs = z * s;
  TMatrix4 r = IdentityMatrix;
  r[0] = static_cast<float>(1 - (y * ys + z * zs));
  r[1] = static_cast<float>(x * ys - w * zs);
  r[2] = static_cast<float>(x * zs + w * ys);
  r[4] = static_cast<float>(x * ys + w * zs);
  r[5] = static_cast<float>(1 - (x * xs + z * zs));
  r[6] = static_cast<float>(y * zs - w * xs);
  r[8] = static_cast<float>(x * zs - w * ys);
  r[9] = static_cast<float>(y * zs + w * xs);
  r[10] = static_cast<float>(1 - (x * xs + y * ys));
  m = r;
}

void MatrixToQuaternion(const TMatrix4& m, TQuaternion& q) {
  long double e[16];
  for (int i = 0; i < 16; ++i) e[i] = m[i];
  const float t = static_cast<float>(1 + e[0] + e[5] + e[10]);
  long double x, y, z, w;
  if (static_cast<long double>(t) > 1e-6L) {
    const long double s = 0.5L / std::sqrt(static_cast<long double>(t));
    w = 0.25L / s;
    x = (e[9] - e[6]) * s;
    y = (e[2] - e[8]) * s;
    z = (e[4] - e[1]) * s;
  } else if (e[0] > e[5] && e[0] > e[10]) {
    const long double s = 2 * std::sqrt(1 + e[0] - e[5] - e[10]);
    x = s / 4;
    y = (e[1] + e[4]) / s;
    z = (e[2] + e[8]) / s;
    w = (e[9] - e[6]) / s;
  } else if (e[5] > e[10]) {
    const long double s = 2 * std::sqrt(1 + e[5] - e[0] - e[10]);
    x = (e[1] + e[4]) / s;
    y = s / 4;
    z = (e[6] + e[9]) / s;
    w = (e[2] - e[8]) / s;
  } else {
    const long double s = 2 * std::sqrt(1 + e[10] - e[0] - e[5]);
    x = (e[2] + e[8]) / s;
    y = (e[6] + e[9]) / s;
    z = s / 4;
    w = (e[4] - e[1]) / s;
  }
  q = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

void QuaternionToEulerAngles(const TQuaternion& q, TEulerAngles& a) {
  TMatrix4 m;
  QuaternionToMatrix(q, m);
  MatrixToEulerAngles(m, a);
}

TQuaternion QuaternionSlerp(const TQuaternion& q_start, const TQuaternion& q_end, int spin,
                            float t) {
  const long double a[4] = {q_start.X, q_start.Y, q_start.Z, q_start.W};
  const long double b[4] = {q_end.X, q_end.Y, q_end.Z, q_end.W};
  long double c = static_cast<float>(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
  if (c > 1) c = 1;
  if (std::fabs(c) < 0.1L) c = 0;
  bool flip = false;
  if (c < -1e-6L) {
    flip = true;
    c = -c;
  }
  long double scale0, scale1;
  if (1 - c < 1e-100L) {
    scale0 = 1 - static_cast<long double>(t);
    scale1 = t;
  } else {
    const long double omega = std::acos(c);
    const long double theta = omega + spin * kPi;
    const long double sin_omega = std::sin(omega);
    scale0 = std::sin(omega - t * theta) / sin_omega;
    scale1 = std::sin(t * theta) / sin_omega;
  }
  if (flip) scale1 = -scale1;
  float r[4];
  for (int i = 0; i < 4; ++i) r[i] = static_cast<float>(scale0 * a[i] + scale1 * b[i]);
  return {r[0], r[1], r[2], r[3]};
}

bool QuaternionToAxisAngle(const TQuaternion& q, TVector3& axis, float& angle) {
  TQuaternion n;
  QuaternionNormalize(q, n);
  long double w = n.W;
  // A quaternion longer than 1 that normalising left alone must not take arccos out of range.
  if (w > 1) w = 1;
  if (w < -1) w = -1;
  angle = static_cast<float>(2 * std::acos(w));
  long double d = std::sqrt(1 - w * w);
  if (std::fabs(d) < 0.0005L) d = 1;
  axis = {static_cast<float>(n.X / d), static_cast<float>(n.Y / d), static_cast<float>(n.Z / d)};
  return true;
}

// ---- Points, circles, camera axes ------------------------------------------------------------

void ProjectPointOnLine(const TVector3& a, const TVector3& b, const TVector3& p, TVector3& foot) {
  const TVectorL v = Widen(b) - Widen(a);
  if (Dot(v, v) <= 1e-6L) {
    foot = p;
    return;
  }
  TVector3 perpendicular;
  PointToLineVector(a, b, p, perpendicular);
  foot = Narrow(Widen(p) - Widen(perpendicular));
}

bool CircleFrom3Points(const TVector3& a, const TVector3& b, const TVector3& c, TVector3& centre,
                       float& radius, TVector3& axis_u, TVector3& axis_v) {
  const TVectorL pc = Widen(c);
  const TVectorL u = Widen(a) - pc;
  const TVectorL v = Widen(b) - pc;
  const long double uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v);
  const long double det = uu * vv - uv * uv;
  // det = |u|^2 |v|^2 sin^2 of the angle at c: compare it with its own scale.
  if (!(std::fabs(det) > 1e-12L * uu * vv)) return false;
  const long double k = 0.5L / det;
  const long double s = k * vv * (uu - uv);
  const long double t = k * uu * (vv - uv);
  const TVectorL w = s * u + t * v;
  const TVector3 w_stored = Narrow(w);
  TVector3 n_raw, n, axis;
  VectorCross(b - a, c - a, n_raw);
  VectorNormalize(n_raw, n);
  VectorNormalize(w_stored, axis);
  centre = Narrow(pc + w);
  radius = static_cast<float>(Length(w));
  axis_u = axis;
  VectorCross(n, axis, axis_v);
  return true;
}

void CameraAxisX(const TMatrix4& rotation, TVector3& v) {
  VectorNormalize({rotation[0], rotation[4], rotation[8]}, v);
}

void CameraAxisY(const TMatrix4& rotation, TVector3& v) {
  VectorNormalize({rotation[1], rotation[5], rotation[9]}, v);
}

void CameraAxisZ(const TMatrix4& rotation, TVector3& v) {
  VectorNormalize({rotation[2], rotation[6], rotation[10]}, v);
}

// ---- Scene helpers ---------------------------------------------------------------------------

namespace {

bool PositionBefore(const TVector3& p, const TVector3& q) {
  if (p.X != q.X) return p.X < q.X;
  if (p.Y != q.Y) return p.Y < q.Y;
  return p.Z < q.Z;
}

}  // namespace

void TriangleNormal(const TVector3& a, const TVector3& b, const TVector3& c, TVector3& n) {
  const TVector3* p[3] = {&a, &b, &c};
  int first = 0;
  for (int k = 1; k < 3; ++k)
    if (PositionBefore(*p[k], *p[first])) first = k;
  const TVector3& v0 = *p[first];
  const TVector3& v1 = *p[(first + 1) % 3];
  const TVector3& v2 = *p[(first + 2) % 3];
  TVector3 cross;
  VectorCross(v1 - v0, v2 - v0, cross);
  VectorNormalize(cross, n);
}

void FacetNormal(const TFacet& facet, TVector3& n) {
  TriangleNormal(VertexPosition(*facet.Vertex[0]), VertexPosition(*facet.Vertex[1]),
                 VertexPosition(*facet.Vertex[2]), n);
}

bool FacetCentroid(const TFacet& facet, TVector3& c) {
  long double x = 0, y = 0, z = 0;
  for (const TVertex* v : facet.Vertex) {
    x += v->X;
    y += v->Y;
    z += v->Z;
  }
  c = {static_cast<float>(x / 3), static_cast<float>(y / 3), static_cast<float>(z / 3)};
  return true;
}

TAngleBelow::TAngleBelow(double limit_degrees) : limit_(limit_degrees) {
  if (limit_degrees > 0 && limit_degrees < 180) {
    const double c = std::cos(limit_degrees / 57.295779513);
    surely_below_ = c + 1e-9;
    surely_not_ = c - 1e-9;
  }
}

bool TAngleBelow::Slow(double cosine) const { return std::acos(cosine) * 57.295779513 < limit_; }

void FacetAreaVolumeAbout(const TFacet& facet, const TVector3& centre, long double& volume,
                          long double& area) {
  long double r[3][3];
  for (int i = 0; i < 3; ++i) {
    r[i][0] = static_cast<long double>(facet.Vertex[i]->X) - centre.X;
    r[i][1] = static_cast<long double>(facet.Vertex[i]->Y) - centre.Y;
    r[i][2] = static_cast<long double>(facet.Vertex[i]->Z) - centre.Z;
  }
  const long double n[3] = {facet.Normal.X, facet.Normal.Y, facet.Normal.Z};
  const long double h = r[0][0] * n[0] + r[0][1] * n[1] + r[0][2] * n[2];
  long double s[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const long double* a = r[i];
    const long double* b = r[NextCorner(i)];
    s[0] += a[1] * b[2] - a[2] * b[1];
    s[1] += a[2] * b[0] - a[0] * b[2];
    s[2] += a[0] * b[1] - a[1] * b[0];
  }
  area = (s[0] * n[0] + s[1] * n[1] + s[2] * n[2]) / 2;
  volume = area * h / 3;
}

void FacetAreaVolume(const TFacet& facet, int file_index, int shell_index, float& volume,
                     float& area) {
  volume = 0;
  area = 0;
  if (file_index < 0 || file_index >= static_cast<int>(g.Scene.Files.size())) return;
  const TFileSet& file = g.Scene.Files[file_index];
  if (shell_index < 0 || shell_index >= static_cast<int>(file.Shells.size())) return;
  const TShell& shell = file.Shells[shell_index];
  TVector3 centre;
  VectorMidpoint(shell.BoxMin, shell.BoxMax, centre);
  long double v, a;
  FacetAreaVolumeAbout(facet, centre, v, a);
  volume = static_cast<float>(v);
  area = static_cast<float>(a);
}

}  // namespace vx
