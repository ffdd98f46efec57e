#include "support/mesh_fixtures.h"

#include "model/geometry.h"
#include "model/mesh_build.h"

namespace vx::test {

int NewTestFile(const char* name) {
  g.Scene.Files.resize(g.Scene.FileCount + 2);
  ++g.Scene.FileCount;
  g.Scene.Files[g.Scene.FileCount].Name = name;
  g.Load.LoadFileIndex = g.Scene.FileCount;
  return g.Scene.FileCount;
}

TFacet* AddRawTriangle(int file, const TTriangle& t, int material) {
  TVertex* v[3];
  for (int i = 0; i < 3; ++i) v[i] = WeldVertex(file, t[i]);
  TFacet* f = gPools.Facets.Alloc();
  f->NormalKind = kFacetFlat;
  f->Material = material;
  for (int i = 0; i < 3; ++i) f->Vertex[i] = v[i];
  FacetNormal(*f, f->Normal);
  TFileSet& fs = g.Scene.Files[file];
  if (fs.RawFacets)
    fs.RawFacetsTail->Next = f;
  else
    fs.RawFacets = f;
  fs.RawFacetsTail = f;
  return f;
}

int BuildTestMesh(const std::vector<TTriangle>& triangles, const char* name) {
  const int file = NewTestFile(name);
  InitVertexHash();
  for (const auto& t : triangles) AddRawTriangle(file, t);
  FreeVertexHash();
  BuildMesh(file);
  return file;
}

std::vector<TTriangle> Octahedron(const TVector3& c, float r) {
  const TVector3 px{c.X + r, c.Y, c.Z}, nx{c.X - r, c.Y, c.Z}, py{c.X, c.Y + r, c.Z},
      ny{c.X, c.Y - r, c.Z}, pz{c.X, c.Y, c.Z + r}, nz{c.X, c.Y, c.Z - r};
  return {{px, py, pz}, {py, nx, pz}, {nx, ny, pz}, {ny, px, pz},
          {py, px, nz}, {nx, py, nz}, {ny, nx, nz}, {px, ny, nz}};
}

std::vector<TTriangle> Box(const TVector3& lo, const TVector3& hi) {
  auto p = [&](int i) {
    return TVector3{i & 1 ? hi.X : lo.X, i & 2 ? hi.Y : lo.Y, i & 4 ? hi.Z : lo.Z};
  };
  // Quads as corner indices, counter-clockwise seen from outside.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<TTriangle> out;
  for (const auto& q : quads) {
    out.push_back({p(q[0]), p(q[1]), p(q[2])});
    out.push_back({p(q[0]), p(q[2]), p(q[3])});
  }
  return out;
}

}  // namespace vx::test
