#include "publish/pdf3d_fixtures.h"

#include "model/facet_fields.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace vx::test {

namespace {

void AddShells(int file_index, const std::vector<TFixtureShell>& shells) {
  TFileSet& file = g.Scene.Files[file_index];
  file.Shells.resize(shells.size() + 1);
  file.ShellCount = static_cast<int32_t>(shells.size());
  file.FacetTotal = 0;
  TVTNode* file_node = g.Scene.ElementTree.AddPath(file_index, 0, file.Name, {}, nullptr);
  for (size_t s = 0; s < shells.size(); ++s) {
    const TFixtureShell& in = shells[s];
    TShell& shell = file.Shells[s + 1];
    shell.Name = in.Name;
    shell.Path = in.Path;
    shell.Selected = in.Selected;
    shell.Visible = in.Visible;
    shell.Transparent = in.Transparent;
    shell.BoxMin = {1e20f, 1e20f, 1e20f};
    shell.BoxMax = {-1e20f, -1e20f, -1e20f};
    std::vector<TVertex*> welded;
    std::map<std::tuple<float, float, float>, TVertex*> by_position;
    auto weld = [&](const TVector3& p) {
      auto it = by_position.find({p.X, p.Y, p.Z});
      if (it != by_position.end()) return it->second;
      TVertex* v = gPools.Vertices.Alloc();
      v->X = p.X;
      v->Y = p.Y;
      v->Z = p.Z;
      v->Owner = static_cast<int32_t>(s + 1);
      if (shell.Vertices)
        shell.VerticesTail->Next = v;
      else
        shell.Vertices = v;
      shell.VerticesTail = v;
      welded.push_back(v);
      by_position[{p.X, p.Y, p.Z}] = v;
      shell.BoxMin = {std::min(shell.BoxMin.X, p.X), std::min(shell.BoxMin.Y, p.Y),
                      std::min(shell.BoxMin.Z, p.Z)};
      shell.BoxMax = {std::max(shell.BoxMax.X, p.X), std::max(shell.BoxMax.Y, p.Y),
                      std::max(shell.BoxMax.Z, p.Z)};
      return v;
    };
    for (const TFixtureFacet& ff : in.Facets) {
      TFacet* f = gPools.Facets.Alloc();
      for (int c = 0; c < 3; ++c) f->Vertex[c] = weld(ff.Corners[static_cast<size_t>(c)]);
      f->Material = ff.Material;
      f->Normal = ff.Normal;
      if (ff.CornerNormals.size() == 3) {
        f->NormalKind = kFacetCornerNormals;
        SetCornerNormals(*f, ff.CornerNormals[0], ff.CornerNormals[1], ff.CornerNormals[2]);
      } else {
        f->NormalKind = kFacetFlat;
      }
      if (shell.Facets)
        shell.FacetsTail->Next = f;
      else
        shell.Facets = f;
      shell.FacetsTail = f;
    }
    shell.FacetCount = static_cast<int32_t>(in.Facets.size());
    shell.VertexCount = static_cast<int32_t>(welded.size());
    file.FacetTotal += shell.FacetCount;
    g.Scene.ElementTree.AddPath(file_index, static_cast<int32_t>(s + 1), in.Name, in.Path,
                                file_node);
  }
  g.Scene.Data3DLoaded = true;
}

}  // namespace

int BuildFixtureScene(const std::string& file_name, const std::vector<TFixtureShell>& shells,
                      const std::vector<std::array<float, 3>>& materials) {
  ResetProgramState();
  g.Scene.Materials.resize(materials.size() + 1);
  g.Scene.MaterialCount = static_cast<int32_t>(materials.size());
  for (size_t m = 0; m < materials.size(); ++m) {
    g.Scene.Materials[m + 1].Red = materials[m][0];
    g.Scene.Materials[m + 1].Green = materials[m][1];
    g.Scene.Materials[m + 1].Blue = materials[m][2];
  }
  return AddFixtureFile(file_name, shells);
}

int AddFixtureFile(const std::string& file_name, const std::vector<TFixtureShell>& shells) {
  g.Scene.Files.resize(static_cast<size_t>(g.Scene.FileCount) + 2);
  const int f = ++g.Scene.FileCount;
  g.Scene.Files[f].Name = file_name;
  AddShells(f, shells);
  return f;
}

TFixtureFacet Flat(TVector3 a, TVector3 b, TVector3 c, int material, TVector3 normal) {
  TFixtureFacet f;
  f.Corners = {a, b, c};
  f.Material = material;
  f.Normal = normal;
  return f;
}

}  // namespace vx::test
