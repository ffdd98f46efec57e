// Small meshes for the model tests: files built from triangles, either through the loader's path
// (weld into the raw lists, then BuildMesh splits by connectivity) or with given shell groups.
#pragma once

#include "model/geometry.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/mesh_build.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace vx::test {

struct TTri {
  TVector3 A, B, C;
};

// Closed tetrahedron with its base corner at (x, 0, 0), outward facing.
inline std::vector<TTri> Tetra(float x) {
  const TVector3 a{x, 0, 0}, b{x + 1, 0, 0}, c{x, 1, 0}, d{x, 0, 1};
  return {{a, c, b}, {a, b, d}, {a, d, c}, {b, c, d}};
}

inline TFacet* NewFacet(TVertex* a, TVertex* b, TVertex* c) {
  TFacet* f = gPools.Facets.Alloc();
  f->Vertex[0] = a;
  f->Vertex[1] = b;
  f->Vertex[2] = c;
  f->NormalKind = kFacetFlat;
  f->Material = 1;
  FacetNormal(*f, f->Normal);
  for (TVector3& n : f->CornerNormal) n = f->Normal;
  return f;
}

inline int NewFileRecord(const std::string& name) {
  if (g.Scene.MaterialCount == 0) AddMaterial(0.5f, 0.5f, 0.5f);
  g.Scene.Files.emplace_back();
  const int f = ++g.Scene.FileCount;
  g.Scene.Files[f].Name = name;
  return f;
}

// The loader's path: triangles welded into the raw lists, then BuildMesh.
inline int AddLoadedFile(const std::string& name, const std::vector<TTri>& tris) {
  const int f = NewFileRecord(name);
  TFileSet& file = g.Scene.Files[f];
  InitVertexHash();
  for (const TTri& t : tris) {
    TFacet* facet = NewFacet(WeldVertex(f, t.A), WeldVertex(f, t.B), WeldVertex(f, t.C));
    if (file.RawFacetsTail)
      file.RawFacetsTail->Next = facet;
    else
      file.RawFacets = facet;
    file.RawFacetsTail = facet;
  }
  FreeVertexHash();
  BuildMesh(f);
  return f;
}

// One shell per group, whatever the connectivity; vertices welded within each shell.
inline int AddFileWithShells(const std::string& name, const std::vector<std::vector<TTri>>& groups,
                             const std::vector<std::string>& shell_names = {}) {
  const int f = NewFileRecord(name);
  TFileSet& file = g.Scene.Files[f];
  file.Shells.resize(groups.size() + 1);
  for (size_t k = 0; k < groups.size(); ++k) {
    const int s = static_cast<int>(k) + 1;
    InitShell(f, s);
    TShell& shell = file.Shells[s];
    shell.Name = k < shell_names.size() ? shell_names[k] : "S" + std::to_string(s);
    std::map<std::tuple<float, float, float>, TVertex*> weld;
    auto vertex = [&](const TVector3& p) {
      TVertex*& v = weld[{p.X, p.Y, p.Z}];
      if (!v) {
        v = gPools.Vertices.Alloc();
        v->Owner = s;
        v->X = p.X;
        v->Y = p.Y;
        v->Z = p.Z;
        if (shell.VerticesTail)
          shell.VerticesTail->Next = v;
        else
          shell.Vertices = v;
        shell.VerticesTail = v;
      }
      return v;
    };
    for (const TTri& t : groups[k]) {
      TFacet* facet = NewFacet(vertex(t.A), vertex(t.B), vertex(t.C));
      if (shell.FacetsTail)
        shell.FacetsTail->Next = facet;
      else
        shell.Facets = facet;
      shell.FacetsTail = facet;
      ++shell.FacetCount;
    }
  }
  file.ShellCount = static_cast<int>(groups.size());
  BuildMesh(f);
  CountShellVertices(f, 0);
  RecalcShellBounds(f, 0);
  RecalcFileBounds(f);
  return f;
}

// The vertex of a shell at exactly p, or null.
inline TVertex* ShellVertexAt(int f, int s, const TVector3& p) {
  for (TVertex* v = g.Scene.Files[f].Shells[s].Vertices; v; v = v->Next)
    if (VertexAt(*v, p)) return v;
  return nullptr;
}

}  // namespace vx::test
