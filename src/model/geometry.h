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

// ---- Scene helpers ---------------------------------------------------------------------------

// Normalised (V2 - V1) x (V3 - V1) of the facet's vertices; the stored normal is not read.
void FacetNormal(const TFacet& facet, TVector3& n);
bool FacetCentroid(const TFacet& facet, TVector3& c);
// Signed volume and area of the facet relative to the centre of its shell's bounding box.
void FacetAreaVolume(const TFacet& facet, int file_index, int shell_index, float& volume, float& area);
// Same, with the centre given (the shell-box midpoint).
void FacetAreaVolumeAbout(const TFacet& facet, const TVector3& centre, long double& volume,
                          long double& area);

}  // namespace vx
