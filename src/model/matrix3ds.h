// The small vector and matrix set of the 3D-Studio import. Same value types as the geometry
// kernel (row vectors, translation in elements 12..14, single-precision storage, long double
// arithmetic), but with the rules the 3DS key-frame data need: angles in radians and not negated,
// the rotation axis normalised, and a singular-matrix threshold of 1e-100.
#pragma once

#include "model/vector_types.h"

#include "model/constants.h"

#include <span>

namespace vx {

void SinCosPair(long double angle, long double& s, long double& c);
// The first min(size, 3) values; missing components are 0.
TVector3 Vector3FromArray(std::span<const float> values);
// Euclidean length of all elements.
long double OpenVectorLength(std::span<const float> v);
// Returns the length; divides every element by it when it is not 0 (a zero vector stays).
long double NormalizeOpenVector(std::span<float> v);
TVector3 Vector3Subtract(const TVector3& a, const TVector3& b);
TVector3 Vector3Add(const TVector3& a, const TVector3& b);
TVector3 Vector3Cross(const TVector3& a, const TVector3& b);
// The point v carried by m (with translation, no division by w).
TVector3 Vector3Transform(const TVector3& v, const TMatrix4& m);
long double Determinant3(long double a1, long double a2, long double a3, long double b1,
                         long double b2, long double b3, long double c1, long double c2,
                         long double c3);
// m := its classical adjoint (transposed cofactors).
void AdjointMatrixInPlace(TMatrix4& m);
long double Determinant4(const TMatrix4& m);
void ScaleMatrixInPlace(TMatrix4& m, long double factor);
// m := its inverse; a matrix with |det| < 1e-100 becomes the identity.
void InvertMatrixInPlace(TMatrix4& m);
void TransposeMatrixInPlace(TMatrix4& m);
// a * b: with row vectors, a is applied first.
TMatrix4 MultiplyMatrices(const TMatrix4& a, const TMatrix4& b);
// Rotation by `angle` radians about the normalised axis; a zero axis gives the identity.
TMatrix4 CreateRotationMatrixRad(const TVector3& axis, long double angle);
TMatrix4 MakeScaleMatrix(const TVector3& v);

}  // namespace vx
