#include "model/geometry.h"

#include "model/globals.h"

#include <cmath>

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

void FacetNormal(const TFacet& facet, TVector3& n) {
  const TVector3 v1 = VertexPosition(*facet.Vertex[0]);
  const TVector3 e1 = VertexPosition(*facet.Vertex[1]) - v1;
  const TVector3 e2 = VertexPosition(*facet.Vertex[2]) - v1;
  TVector3 c;
  VectorCross(e1, e2, c);
  VectorNormalize(c, n);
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

void FacetAreaVolume(const TFacet& facet, int file_index, int shell_index, float& volume, float& area) {
  const TShell& shell = g.Files[file_index].Shells[shell_index];
  TVector3 centre;
  VectorMidpoint(shell.BoxMin, shell.BoxMax, centre);
  long double v, a;
  FacetAreaVolumeAbout(facet, centre, v, a);
  volume = static_cast<float>(v);
  area = static_cast<float>(a);
}

}  // namespace vx
