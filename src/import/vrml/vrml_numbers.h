// Number scanning of the VRML / Inventor reader and the few matrix operations it needs.
//
// A number is a run of the characters "-", ".", "0"-"9", "E", "e"; everything else (commas,
// brackets, words without an e, plus signs) separates numbers. The last character of a text is
// never examined: after a block closes it is always a line end. Conversion is locale-free; a
// run that is no valid number converts to its longest valid prefix (0 when there is none), and
// a value beyond the float range to an infinity, which the facet intake rejects.
#pragma once

#include "model/vector_types.h"

#include <cstdint>
#include <string>

namespace vx {

inline bool IsVrmlNumberChar(char c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e';
}

// Converts a run; false when it is not a valid number (an empty run included).
bool ConvertVrmlRun(const char* s, size_t n, double& value);

// Float with infinities beyond the float range (no undefined conversion).
float ToVrmlFloat(double v);
// Nearest integer (halves to even), clamped to the int32 range.
int32_t ToVrmlInt(double v);

class TVrmlNumberCursor {
 public:
  explicit TVrmlNumberCursor(const std::string& text, size_t pos = 0)
      : t_(&text), p_(pos), end_(text.empty() ? 0 : text.size() - 1) {}
  // True while the position has not reached the end of the text.
  bool More() const { return p_ < end_; }
  size_t Position() const { return p_; }
  // The next number, 0 when the run is empty.
  double Float();
  int32_t Int() { return ToVrmlInt(Float()); }
  // The next number; false when the run is no valid number. Stops at a ']' while skipping.
  bool Value(double& v);

 private:
  const std::string* t_;
  size_t p_;
  size_t end_;
};

// A * B with row vectors (A applies first); sums in extended precision.
TMatrix4 VrmlMatrixMultiply(const TMatrix4& a, const TMatrix4& b);
// Counter-clockwise turn by `radians` about the axis (normalised here; a zero axis gives the
// identity), for row vectors.
TMatrix4 VrmlRotationMatrix(double x, double y, double z, double radians);
// P * M as a point (with translation).
TVector3 VrmlTransformPoint(const TVector3& p, const TMatrix4& m);

}  // namespace vx
