#include "import/vrml/vrml_numbers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace vx {

bool ConvertVrmlRun(const char* s, size_t n, double& value) {
  value = 0;
  if (n == 0) return false;
  const char* e = s + n;
  const char* digits = *s == '-' ? s + 1 : s;
  if (digits == e || *digits == 'e' || *digits == 'E') return false;
  double d = 0;
  const auto [ptr, ec] = std::from_chars(s, e, d, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the double range: tiny values become 0, huge ones infinite.
    const char* x = s;
    while (x != e && *x != 'e' && *x != 'E') ++x;
    const bool tiny = x != e && x + 1 != e && x[1] == '-';
    value = tiny ? 0.0 : (*s == '-' ? -HUGE_VAL : HUGE_VAL);
    return false;
  }
  if (ec != std::errc()) return false;
  value = d;
  return ptr == e;
}

float ToVrmlFloat(double v) {
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(v);
}

int32_t ToVrmlInt(double v) {
  if (std::isnan(v)) return -1;
  const double r = std::nearbyint(v);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

double TVrmlNumberCursor::Float() {
  const std::string& t = *t_;
  while (p_ < end_ && !IsVrmlNumberChar(t[p_])) ++p_;
  const size_t start = p_;
  while (p_ < end_ && IsVrmlNumberChar(t[p_])) ++p_;
  const size_t stop = p_;
  while (p_ < end_ && !IsVrmlNumberChar(t[p_])) ++p_;
  double v = 0;
  ConvertVrmlRun(t.data() + start, stop - start, v);
  return v;
}

bool TVrmlNumberCursor::Value(double& v) {
  const std::string& t = *t_;
  while (p_ < end_ && !IsVrmlNumberChar(t[p_]) && t[p_] != ']') ++p_;
  const size_t start = p_;
  while (p_ < end_ && IsVrmlNumberChar(t[p_])) ++p_;
  const size_t stop = p_;
  while (p_ < end_ && !IsVrmlNumberChar(t[p_]) && t[p_] != ']') ++p_;
  return ConvertVrmlRun(t.data() + start, stop - start, v);
}

TMatrix4 VrmlMatrixMultiply(const TMatrix4& a, const TMatrix4& b) {
  TMatrix4 c;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      long double s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<long double>(a.M[i * 4 + k]) * b.M[k * 4 + j];
      c.M[i * 4 + j] = ToVrmlFloat(static_cast<double>(s));
    }
  return c;
}

TMatrix4 VrmlRotationMatrix(double x, double y, double z, double radians) {
  const long double len =
      std::sqrt(static_cast<long double>(x) * x + static_cast<long double>(y) * y +
                static_cast<long double>(z) * z);
  TMatrix4 m;
  if (!(len > 0) || !std::isfinite(static_cast<double>(len)) || !std::isfinite(radians)) return m;
  const long double ux = x / len, uy = y / len, uz = z / len;
  // The angle is negated so that a row vector turns counter-clockwise seen from the axis tip.
  const long double a = -static_cast<long double>(radians);
  const long double s = std::sin(a), c = std::cos(a), t = 1 - c;
  m.M[0] = static_cast<float>(t * ux * ux + c);
  m.M[1] = static_cast<float>(t * ux * uy - s * uz);
  m.M[2] = static_cast<float>(t * ux * uz + s * uy);
  m.M[4] = static_cast<float>(t * ux * uy + s * uz);
  m.M[5] = static_cast<float>(t * uy * uy + c);
  m.M[6] = static_cast<float>(t * uy * uz - s * ux);
  m.M[8] = static_cast<float>(t * ux * uz - s * uy);
  m.M[9] = static_cast<float>(t * uy * uz + s * ux);
  m.M[10] = static_cast<float>(t * uz * uz + c);
  return m;
}

TVector3 VrmlTransformPoint(const TVector3& p, const TMatrix4& m) {
  const long double x = p.X, y = p.Y, z = p.Z;
  return {ToVrmlFloat(static_cast<double>(x * m.M[0] + y * m.M[4] + z * m.M[8] + m.M[12])),
          ToVrmlFloat(static_cast<double>(x * m.M[1] + y * m.M[5] + z * m.M[9] + m.M[13])),
          ToVrmlFloat(static_cast<double>(x * m.M[2] + y * m.M[6] + z * m.M[10] + m.M[14]))};
}

}  // namespace vx
