// Block references of DXF files, shared by the 3D and the 2D DXF readers: the placement of one
// cell of an INSERT (insertion point, scales, rotation, extrusion, column and row arrays) and
// the limits both readers keep on nesting and on what block references may place.
#pragma once

#include "model/vector_types.h"

#include <cmath>
#include <cstdint>

namespace vx {

// Inserts nested deeper than this are not placed.
constexpr int kMaxDxfInsertDepth = 16;
// At most this many faces (3D) or entities (2D) are placed through block references in a file.
constexpr int64_t kMaxInsertedDxfFaces = 20'000'000;
constexpr int64_t kMaxInsertedDxfEntities = 2'000'000;

struct TDxfPlacement {
  double Point[3] = {0, 0, 0};
  double Scale[3] = {1, 1, 1};
  double Angle = 0;  // degrees
  double Extrusion[3] = {0, 0, 1};
  int32_t Columns = 1, Rows = 1;
  double ColumnSpacing = 0, RowSpacing = 0;
};

// p' = M p + T, in double precision.
struct TAffine {
  double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double T[3] = {0, 0, 0};
  TVector3 Apply(const TVector3& p) const {
    const double v[3] = {p.X, p.Y, p.Z};
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2] + T[i];
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
  }
  // this after inner: p -> this(inner(p)).
  TAffine After(const TAffine& inner) const {
    TAffine r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        r.M[i][j] = M[i][0] * inner.M[0][j] + M[i][1] * inner.M[1][j] + M[i][2] * inner.M[2][j];
      r.T[i] = M[i][0] * inner.T[0] + M[i][1] * inner.T[1] + M[i][2] * inner.T[2] + T[i];
    }
    return r;
  }
  bool IsIdentity() const {
    for (int i = 0; i < 3; ++i) {
      if (T[i] != 0) return false;
      for (int j = 0; j < 3; ++j)
        if (M[i][j] != (i == j ? 1.0 : 0.0)) return false;
    }
    return true;
  }
};

// The object coordinate system of an extrusion direction (the arbitrary axis rule).
inline void OcsAxes(const double n_in[3], double ax[3], double ay[3], double n[3]) {
  double len = std::sqrt(n_in[0] * n_in[0] + n_in[1] * n_in[1] + n_in[2] * n_in[2]);
  if (!(len > 1e-12) || !std::isfinite(len)) {
    n[0] = 0, n[1] = 0, n[2] = 1;
  } else {
    for (int i = 0; i < 3; ++i) n[i] = n_in[i] / len;
  }
  auto cross = [](const double a[3], const double b[3], double r[3]) {
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
  };
  const double wy[3] = {0, 1, 0}, wz[3] = {0, 0, 1};
  if (std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64)
    cross(wy, n, ax);
  else
    cross(wz, n, ax);
  len = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
  for (int i = 0; i < 3; ++i) ax[i] /= len;
  cross(n, ax, ay);
  len = std::sqrt(ay[0] * ay[0] + ay[1] * ay[1] + ay[2] * ay[2]);
  for (int i = 0; i < 3; ++i) ay[i] /= len;
}

// Block coordinates (block base point `base`) to the inserting space for one cell of the
// insert's array.
inline TAffine InsertTransform(const TDxfPlacement& ins, const double base[3], int column,
                               int row) {
  const double a = ins.Angle * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  double ax[3], ay[3], n[3];
  OcsAxes(ins.Extrusion, ax, ay, n);
  // In the object system: q = R (S (p - base) + cell offset) + point.
  const double off[2] = {column * ins.ColumnSpacing, row * ins.RowSpacing};
  double local[3][3] = {{c * ins.Scale[0], -s * ins.Scale[1], 0},
                        {s * ins.Scale[0], c * ins.Scale[1], 0},
                        {0, 0, ins.Scale[2]}};
  double lt[3];
  for (int i = 0; i < 3; ++i)
    lt[i] = -(local[i][0] * base[0] + local[i][1] * base[1] + local[i][2] * base[2]);
  lt[0] += c * off[0] - s * off[1] + ins.Point[0];
  lt[1] += s * off[0] + c * off[1] + ins.Point[1];
  lt[2] += ins.Point[2];
  TAffine r;
  const double* axes[3] = {ax, ay, n};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      r.M[i][j] = axes[0][i] * local[0][j] + axes[1][i] * local[1][j] + axes[2][i] * local[2][j];
    r.T[i] = axes[0][i] * lt[0] + axes[1][i] * lt[1] + axes[2][i] * lt[2];
  }
  return r;
}

}  // namespace vx
