// Extended-precision working vectors for the geometry kernel's intermediates. Inputs are widened
// from TVector3 on entry and rounded back to single precision only where a result is stored.
#pragma once

#include "model/vector_types.h"

#include <cmath>

namespace vx {

struct TVectorL {
  long double X = 0, Y = 0, Z = 0;
};

inline TVectorL Widen(const TVector3& v) { return {v.X, v.Y, v.Z}; }
inline TVector3 Narrow(const TVectorL& v) {
  return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}
inline TVectorL operator+(const TVectorL& a, const TVectorL& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline TVectorL operator-(const TVectorL& a, const TVectorL& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVectorL operator*(long double s, const TVectorL& v) { return {s * v.X, s * v.Y, s * v.Z}; }
inline long double Dot(const TVectorL& a, const TVectorL& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
inline TVectorL Cross(const TVectorL& a, const TVectorL& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline long double Length(const TVectorL& v) { return std::sqrt(Dot(v, v)); }
inline long double Component(const TVectorL& v, int axis) {
  return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z;
}
inline float Component(const TVector3& v, int axis) {
  return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z;
}

}  // namespace vx
