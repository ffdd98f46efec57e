// Value types of the geometry kernel: single-precision vectors, row-major 4x4 matrices
// (points are row vectors, translation in elements 12..14, so a matrix goes to OpenGL as it is)
// and quaternions. Plain records, copied by value.
#pragma once

namespace vx {

struct TVector3 {
  float X = 0, Y = 0, Z = 0;
};

struct TVector4 {
  float X = 0, Y = 0, Z = 0, W = 0;
};

// Element i*4+j is row i, column j.
struct TMatrix4 {
  float M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& operator[](int i) { return M[i]; }
  float operator[](int i) const { return M[i]; }
};

struct TMatrix4D {
  double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double& operator[](int i) { return M[i]; }
  double operator[](int i) const { return M[i]; }
};

// Vector part X, Y, Z and scalar part W; the identity is (0, 0, 0, 1).
struct TQuaternion {
  float X = 0, Y = 0, Z = 0, W = 1;
};

// Rotation angles about X, Y and Z in degrees.
struct TEulerAngles {
  float X = 0, Y = 0, Z = 0;
};

inline constexpr TMatrix4 IdentityMatrix{};

}  // namespace vx
