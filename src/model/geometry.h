// The geometry kernel: vector arithmetic, angles, 4x4 matrices, Euler angles and quaternions,
// and the helpers that apply them to scene records.
//
// Conventions: points are row vectors (p' = p * M), MatrixMultiply(A, B) applies A first; angles
// are in degrees unless a routine says radians; storage is single precision, intermediates are
// computed in long double and rounded where a result is stored. Outputs may alias inputs.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

namespace vx {

constexpr long double kDegToRad = 0.017453292519943295L;
constexpr long double kRadToDegTruncated = 57.295779513L;

// ---- Vectors ---------------------------------------------------------------------------------

inline TVector3 MakeVector(float x, float y, float z) { return {x, y, z}; }
inline void VectorAdd(const TVector3& a, const TVector3& b, TVector3& r) {
  r = {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline void VectorSubtract(const TVector3& a, const TVector3& b, TVector3& r) {
  r = {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVector3 operator-(const TVector3& a, const TVector3& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVector3 operator+(const TVector3& a, const TVector3& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline void VectorNegate(const TVector3& v, TVector3& r) { r = {-v.X, -v.Y, -v.Z}; }
inline TVector3 VectorScale(const TVector3& v, float s) {
  return {static_cast<float>(static_cast<long double>(s) * v.X),
          static_cast<float>(static_cast<long double>(s) * v.Y),
          static_cast<float>(static_cast<long double>(s) * v.Z)};
}
inline float VectorDot(const TVector3& a, const TVector3& b) {
  return static_cast<float>(static_cast<long double>(a.X) * b.X +
                            static_cast<long double>(a.Y) * b.Y +
                            static_cast<long double>(a.Z) * b.Z);
}
inline void VectorCross(const TVector3& a, const TVector3& b, TVector3& r) {
  const long double ax = a.X, ay = a.Y, az = a.Z, bx = b.X, by = b.Y, bz = b.Z;
  r = {static_cast<float>(ay * bz - az * by), static_cast<float>(az * bx - ax * bz),
       static_cast<float>(ax * by - ay * bx)};
}
float VectorLength(const TVector3& v);
// R = V / |V|; a vector of length at most 1e-16 is returned unchanged.
void VectorNormalize(const TVector3& v, TVector3& r);
void VectorMin(const TVector3& a, const TVector3& b, TVector3& r);
void VectorMax(const TVector3& a, const TVector3& b, TVector3& r);
void VectorMidpoint(const TVector3& a, const TVector3& b, TVector3& m);
bool CalcMidPoint(const TVector3& a, const TVector3& b, TVector3& m);
// Exact comparison of all three components, no tolerance (-0 equals +0, NaN equals nothing).
inline bool PointsEqual(const TVector3& a, const TVector3& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}
inline bool VectorsEqual(const TVector3& a, const TVector3& b) { return PointsEqual(a, b); }

inline TVector3 VertexPosition(const TVertex& v) { return {v.X, v.Y, v.Z}; }
inline bool VertexAt(const TVertex& v, const TVector3& p) {
  return v.X == p.X && v.Y == p.Y && v.Z == p.Z;
}

// ---- Angles (degrees) -------------------------------------------------------------------------
//
// The cosine is the dot product (no normalisation), clamped into [-1, 1]; results lie in
// [0, 180]. A NaN component gives NaN.

// arccos x as atan2(sqrt(1 - x^2), x); the caller keeps x within [-1, 1].
long double ArcCosine(long double x);
// Angle between two unit vectors.
float AngleBetweenVectors(const TVector3& a, const TVector3& b);
// As AngleBetweenVectors, but a == b exactly gives 0 and a == -b exactly gives 180.
float AngleBetweenNormals(const TVector3& a, const TVector3& b);
// Angle at apex between p1 - apex and p2 - apex (both normalised first; a zero leg counts as a
// zero vector, which gives 90).
float AngleAtVertex(const TVector3& apex, const TVector3& p1, const TVector3& p2);

// The test "acos(cosine) x 57.295779513 < limit" (degrees, in double precision) for a cosine in
// [-1, 1]. The arc cosine falls as the cosine grows, so a cosine farther than 1e-9 from the
// limit's own cosine decides the test alone: the arc cosine's error (an ulp) and the rounding of
// the product are millions of times smaller than the angle that distance makes. Only cosines in
// that narrow band go through the arc cosine, and the answer is the one it gives for every cosine.
class TAngleBelow {
 public:
  explicit TAngleBelow(double limit_degrees);
  bool operator()(double cosine) const {
    if (cosine >= surely_below_) return true;
    if (cosine <= surely_not_) return false;
    return Slow(cosine);
  }

 private:
  bool Slow(double cosine) const;
  double limit_;
  double surely_below_ = 2;  // beyond every cosine: the arc cosine decides
  double surely_not_ = -2;
};

// ---- Matrices --------------------------------------------------------------------------------

// Point times matrix with translation, no division by w.
void VectorTransform(const TVector3& v, const TMatrix4& m, TVector3& r);
void Vector4Transform(const TVector4& v, const TMatrix4& m, TVector4& r);
// c = a * b: applied to a row vector, a acts first.
void MatrixMultiply(const TMatrix4& a, const TMatrix4& b, TMatrix4& c);
void MatrixTranspose(const TMatrix4& m, TMatrix4& r);
// Determinant of the rows (a1 a2 a3), (b1 b2 b3), (c1 c2 c3).
long double Det3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2,
                   float c3);
// Classical adjoint (transposed cofactor matrix).
void MatrixAdjoint(const TMatrix4& m, TMatrix4& r);
// Cofactor expansion along the first row.
float MatrixDeterminant(const TMatrix4& m);
// r = adjoint(m) / det(m). A singular matrix gives the identity: one whose determinant is zero,
// not finite, or below 1e-6 times the product of its row lengths (Hadamard's bound, so the test
// does not depend on the matrix's scale; for an affine matrix the rows of its 3x3 part are
// taken, so the translation does not count either).
void MatrixInvert(const TMatrix4& m, TMatrix4& r);
// Every element within 0 (exact) or 1e-6 of the identity's; NaN elements never are.
bool MatrixIsIdentity(const TMatrix4& m, bool exact);
void CreateTranslationMatrix(const TVector3& v, TMatrix4& m);
TMatrix4 MatrixWithTranslation(const TMatrix4& m, float x, float y, float z);
TMatrix4 CreateScaleMatrix(const TVector3& v);
// Elements 0-2 times x, 4-6 times y, 8-10 times z; the rest copied.
TMatrix4 MatrixScaleRows(const TMatrix4& m, float x, float y, float z);
// Turns a row vector counter-clockwise by angle_deg about axis, seen from the axis tip. The axis
// is not normalised (a longer one scales the matrix); an axis of length 0 gives the identity.
// The rotation by the angle of sine s and cosine c about the axis (x, y, z) as given (not
// normalised), in the row-vector layout.
TMatrix4 RotationFromSinCos(long double x, long double y, long double z, long double s,
                            long double c);
TMatrix4 CreateRotationMatrixDeg(const TVector3& axis, float angle_deg);
void MatrixToDouble(const TMatrix4& m, TMatrix4D& d);
void MatrixFromDouble(const TMatrix4D& d, TMatrix4& m);

// ---- Euler angles (degrees) ------------------------------------------------------------------

// Angles in [0, 360). Near gimbal lock (|cos Y| <= 0.005) Z is 0 and X takes the whole turn.
void MatrixToEulerAngles(const TMatrix4& m, TEulerAngles& a);
// The inverse of MatrixToEulerAngles outside gimbal lock.
void EulerAnglesToMatrix(const TEulerAngles& a, TMatrix4& m);

// ---- Quaternions (radians) -------------------------------------------------------------------

void QuaternionIdentity(TQuaternion& q);
// r = q / |q| over all four components; a quaternion of length at most 1e-16 is kept unchanged.
void QuaternionNormalize(const TQuaternion& q, TQuaternion& r);
// Rotation of any non-zero quaternion (its length does not matter); zero or NaN gives identity.
void QuaternionToMatrix(const TQuaternion& q, TMatrix4& m);
// The inverse of QuaternionToMatrix for rotation matrices.
void MatrixToQuaternion(const TMatrix4& m, TQuaternion& q);
void QuaternionToEulerAngles(const TQuaternion& q, TEulerAngles& a);
// Spherical interpolation from q_start (t = 0) to q_end (t = 1, or -q_end when the two lie more
// than a quarter turn apart) with spin extra half turns. Not normalised.
TQuaternion QuaternionSlerp(const TQuaternion& q_start, const TQuaternion& q_end, int spin,
                            float t);
// Angle in radians and the rotation axis; near a zero angle the axis is the unnormalised vector
// part. Always true.
bool QuaternionToAxisAngle(const TQuaternion& q, TVector3& axis, float& angle);

// ---- Points, circles, camera axes ------------------------------------------------------------

// Foot of p on the infinite line ab; p itself when |b - a|^2 <= 1e-6.
void ProjectPointOnLine(const TVector3& a, const TVector3& b, const TVector3& p, TVector3& foot);
// The circle through three points: centre, radius and two unit axes of its plane (axis_u from c
// towards the centre). False, with nothing written, for collinear or coincident points (the
// test is relative to the points' spread, so it holds at every model scale).
bool CircleFrom3Points(const TVector3& a, const TVector3& b, const TVector3& c, TVector3& centre,
                       float& radius, TVector3& axis_u, TVector3& axis_v);
// Normalised columns 0, 1, 2 of the camera's rotation matrix: screen right, screen up and
// towards the viewer, in world coordinates.
void CameraAxisX(const TMatrix4& rotation, TVector3& v);
void CameraAxisY(const TMatrix4& rotation, TVector3& v);
void CameraAxisZ(const TMatrix4& rotation, TVector3& v);

// ---- Scene helpers ---------------------------------------------------------------------------

// The normal of the facet's vertices (TriangleNormal); the stored normal is not read.
void FacetNormal(const TFacet& facet, TVector3& n);
// The unit normal of the triangle (a, b, c) by the right-hand rule, zero for one without area.
// The cross product is taken from the corner with the smallest position (X, then Y, then Z)
// on, so that every turn of the corners (a, b, c), (b, c, a), (c, a, b) gives the same bits: a
// facet read back with its corners turned (as triangle strips give them) gets the normal it had.
void TriangleNormal(const TVector3& a, const TVector3& b, const TVector3& c, TVector3& n);
bool FacetCentroid(const TFacet& facet, TVector3& c);
// Signed volume and area of the facet relative to the centre of its shell's bounding box,
// using the facet's stored normal. A file or shell index out of range gives 0 and 0.
void FacetAreaVolume(const TFacet& facet, int file_index, int shell_index, float& volume,
                     float& area);
// Same, with the centre given (the shell-box midpoint).
void FacetAreaVolumeAbout(const TFacet& facet, const TVector3& centre, long double& volume,
                          long double& area);

}  // namespace vx
