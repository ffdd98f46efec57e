#include "import/common/intake.h"

#include "import/common/read_report.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/linked_lists.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/text_utils.h"

#include <cmath>
#include <cstdio>

namespace vx {

namespace {

// Rounds to the 1e-7 grid in extended precision (ties to even). False when the value is not a
// finite number within +-1e9 after rounding.
//
// From 1 up, a float is its own rounding: the grid point lies within 0.5e-7 (plus the extended
// precision's error, below 2e-10 up to 1e9) of it, and every other float lies at least 1.19e-7
// away (5.96e-8 below a power of two, whose product with 1e7 is whole, so that the grid point is
// the float itself). Such values skip the extended-precision arithmetic.
inline bool RoundCoordinate(float c, float& out) {
  const float a = std::fabs(c);
  if (a >= 1.0f && a <= 1e9f) {
    out = c;
    return true;
  }
  if (!(a <= 2e9f)) return false;  // also NaN; nothing beyond can round into range
  const long double q = std::llrint(static_cast<long double>(c) / 1e-7L);
  const float r = static_cast<float>(q * 1e-7L);
  if (r > 1e9f || r < -1e9f) return false;
  out = r;
  return true;
}

inline bool RoundCorner(const TVector3& in, TVector3& out) {
  return RoundCoordinate(in.X, out.X) && RoundCoordinate(in.Y, out.Y) &&
         RoundCoordinate(in.Z, out.Z);
}

}  // namespace

// The window catches up and, when Esc was pressed, asks whether to cancel.
void PumpLoadMessages() {
  TUiHooks& ui = Ui();
  ui.ProcessMessages();
  if (!g.Load.EscCheckEnabled || !ui.EscPressedSinceLastQuery()) return;
  if (AskDuringRead("Cancel loading?", TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes)
    g.Load.LoadCancelled = true;
  ui.EscPressedSinceLastQuery();  // clears the pressed-since-last-query state
}

namespace {

inline TVector3 UnitOrSelf(const TVector3& v) {
  TVector3 r;
  VectorNormalize(v, r);
  return r;
}

TFacet* NewFacet(uint8_t kind, const TVector3& n, const TVector3& n1, const TVector3& n2,
                 const TVector3& n3, int color_index) {
  TFacet* f = gPools.Facets.Alloc();
  f->NormalKind = kind == kFacetImportNormals ? uint8_t{kFacetCornerNormals} : kind;
  f->Material = color_index;
  f->Normal = n;
  // A flat facet keeps no corner normals: it sends Normal at every corner.
  if (kind == kFacetImportNormals)
    SetCornerNormals(*f, n, n, n);
  else if (kind != kFacetFlat)
    SetCornerNormals(*f, UnitOrSelf(n1), UnitOrSelf(n2), UnitOrSelf(n3));
  return f;
}

inline TVector3 CrossNormal(const TVector3& c1, const TVector3& c2, const TVector3& c3) {
  TVector3 n;
  TriangleNormal(c1, c2, c3, n);
  return n;
}

inline bool IsZero(const TVector3& v) { return v.X == 0 && v.Y == 0 && v.Z == 0; }

}  // namespace

void PrepareTriangle(const TImportFacet& facet, TPreparedTriangle& out) {
  out.Accepted = false;
  TVector3* c = out.Corner;
  if (!RoundCorner(facet.Vertex1, c[0]) || !RoundCorner(facet.Vertex2, c[1]) ||
      !RoundCorner(facet.Vertex3, c[2]))
    return;
  out.Normal = CrossNormal(c[0], c[1], c[2]);
  if (IsZero(out.Normal)) return;
  for (int i = 0; i < 3; ++i) out.Hash[i] = WeldHash(c[i]);
  out.Accepted = true;
}

bool AddTriangle(uint8_t kind, const TImportFacet& facet, const TVector3& n1, const TVector3& n2,
                 const TVector3& n3, int color_index) {
  PumpLoadMessages();
  TPreparedTriangle t;
  PrepareTriangle(facet, t);
  if (!t.Accepted) return false;
  CommitTriangle(t, kind, n1, n2, n3, color_index);
  return true;
}

void AppendRawFacets(TFileSet& file, TFacet* first, TFacet* last) {
  AppendRun(file.RawFacets, file.RawFacetsTail, first, last);
  g.Load.FacetsAdded = true;
  g.Scene.Data3DLoaded = true;
}

namespace {

void AppendFacet(const TPreparedTriangle& t, TVertex* const v[3], uint8_t kind, const TVector3& n1,
                 const TVector3& n2, const TVector3& n3, int color_index) {
  TFacet* f = NewFacet(kind, t.Normal, n1, n2, n3, color_index);
  for (int i = 0; i < 3; ++i) f->Vertex[i] = v[i];
  AppendRawFacets(g.Scene.Files[g.Load.LoadFileIndex], f, f);
}

}  // namespace

void CommitTriangle(const TPreparedTriangle& t, uint8_t kind, const TVector3& n1,
                    const TVector3& n2, const TVector3& n3, int color_index) {
  g.Load.FacetsAdded = true;
  TVertex* v[3];
  for (int i = 0; i < 3; ++i) v[i] = WeldVertexHashed(g.Load.LoadFileIndex, t.Corner[i], t.Hash[i]);
  AppendFacet(t, v, kind, n1, n2, n3, color_index);
}

void CommitTriangleKnown(const TPreparedTriangle& t, TVertex** const known[3], uint8_t kind,
                         const TVector3& n1, const TVector3& n2, const TVector3& n3,
                         int color_index) {
  g.Load.FacetsAdded = true;
  TVertex* v[3];
  for (int i = 0; i < 3; ++i) {
    if (!*known[i]) *known[i] = WeldVertexHashed(g.Load.LoadFileIndex, t.Corner[i], t.Hash[i]);
    v[i] = *known[i];
  }
  AppendFacet(t, v, kind, n1, n2, n3, color_index);
}

bool AddShellFacet(uint8_t kind, int shell_index, TVertex* v1, TVertex* v2, TVertex* v3,
                   const TVector3& n1, const TVector3& n2, const TVector3& n3, int color_index) {
  PumpLoadMessages();
  const TVector3 n = CrossNormal(VertexPosition(*v1), VertexPosition(*v2), VertexPosition(*v3));
  if (IsZero(n)) return false;
  g.Load.FacetsAdded = true;
  TFacet* f = NewFacet(kind, n, n1, n2, n3, color_index);
  f->Vertex[0] = v1;
  f->Vertex[1] = v2;
  f->Vertex[2] = v3;
  TShell& shell = g.Scene.Files[g.Load.LoadFileIndex].Shells[shell_index];
  AppendNode(shell.Facets, shell.FacetsTail, f);
  g.Scene.Data3DLoaded = true;
  return true;
}

bool AddPolygon(uint8_t kind, std::span<const TVector3> points, std::span<const TVector3> normals,
                int color_index, int& added) {
  added = 0;
  const TVector3 up{0, 0, 1};
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    TImportFacet facet;
    facet.Vertex1 = points[0];
    facet.Vertex2 = points[i];
    facet.Vertex3 = points[i + 1];
    const bool own = normals.size() >= 3 && i + 1 < normals.size();
    if (AddTriangle(kind, facet, own ? normals[0] : up, own ? normals[i] : up,
                    own ? normals[i + 1] : up, color_index))
      ++added;
  }
  return added > 0;
}

bool AddColoredTriangle(uint8_t kind, const TImportFacet& facet, const TVector3& n1,
                        const TVector3& n2, const TVector3& n3, const TVector3& color) {
  const int index = GetImportColorIndex(color.X, color.Y, color.Z) + g.Scene.MaterialCount;
  TImportFacet copy;
  copy.Vertex1 = facet.Vertex1;
  copy.Vertex2 = facet.Vertex2;
  copy.Vertex3 = facet.Vertex3;
  if (AddTriangle(kind, copy, n1, n2, n3, index)) {
    ++g.Load.ImportFacetCount;
    char label[48];
    std::snprintf(label, sizeof label, "Triangles: %d", g.Load.ImportFacetCount);
    Ui().SetImportLabel(label);
  }
  return false;
}

void StepByteProgress(int64_t bytes_read, int64_t size, float& threshold) {
  if (size <= 0) return;
  const double percent = static_cast<double>(bytes_read) / static_cast<double>(size) * 100.0;
  if (percent > threshold) {
    Ui().ProgressStep();
    threshold += 5.0f;
  }
}

void StepLoadProgress(int percent) {
  if (percent > g.Load.ProgressThreshold) {
    Ui().ProgressStep();
    g.Load.ProgressThreshold += 5.0f;
  }
}

void EndLoadStatus() {
  Ui().ProgressSet(0);
  Ui().StatusBarText("");
}

bool CheckCancelLoading() {
  const bool was_cancelled = g.Load.LoadCancelled;
  g.Load.LoadCancelled = false;
  PumpLoadMessages();
  const bool yes = g.Load.LoadCancelled;
  g.Load.LoadCancelled = was_cancelled || yes;
  return yes;
}

void MakeSingleShell(int file_index) {
  TFileSet& file = g.Scene.Files[file_index];
  int facets = 0, vertices = 0;
  TFacet* last_facet = nullptr;
  TVertex* last_vertex = nullptr;
  for (TFacet* f = file.RawFacets; f; f = f->Next, ++facets) last_facet = f;
  for (TVertex* v = file.RawVertices; v; v = v->Next, ++vertices) last_vertex = v;
  file.Shells.assign(2, TShell());
  file.ShellCount = 1;
  TShell& shell = file.Shells[1];
  shell.Facets = file.RawFacets;
  shell.FacetsTail = last_facet;
  shell.FacetCount = facets;
  shell.Vertices = file.RawVertices;
  shell.VerticesTail = last_vertex;
  shell.VertexCount = vertices;
  for (TVertex* v = shell.Vertices; v; v = v->Next) v->Owner = 1;
  file.RawFacets = file.RawFacetsTail = nullptr;
  file.RawVertices = nullptr;
  shell.Transparent = 0;
  shell.SectionFlags = 0;
  shell.Name = "All Facets";
  shell.Selected = 1;
  shell.Visible = 1;
  RecalcShellBounds(file_index, 0);
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    for (int s = 1; s <= file.ShellCount; ++s)
      InitViewShellState(view, g.Load.LoadFileIndex, s, g.Settings.CView_LoadShow);
  }
  g.Load.ShellsPrebuilt = true;
}

void ResetImportGroups() {
  g.Load.ImportGroupNames.assign(1, "All Facets");
  g.Load.ImportGroupFirst.assign(1, 1);
  g.Load.ImportGroupLast.assign(1, 0);
  g.Load.ImportGroupNodes.assign(1, nullptr);
  g.Load.ImportFacetCount = 0;
}

void BeginImportGroup(const std::string& name, void* node) {
  g.Load.ImportGroupNames.push_back(name);
  g.Load.ImportGroupFirst.push_back(g.Load.ImportFacetCount + 1);
  g.Load.ImportGroupLast.push_back(0);
  g.Load.ImportGroupNodes.push_back(node);
}

void EndImportGroup() {
  if (g.Load.ImportGroupLast.size() > 1) g.Load.ImportGroupLast.back() = g.Load.ImportFacetCount;
}

namespace {

constexpr size_t kMaxGroupName = 2000;

void SplitGroupName(std::string name, TShell& shell) {
  while (PosOfTreeSeparator(name) == 0 && name.size() >= kTreeSeparatorLength)
    name = Trim(name.substr(kTreeSeparatorLength));
  size_t last = std::string::npos;
  for (size_t p = PosOfTreeSeparator(name); p != std::string::npos;
       p = PosOfTreeSeparator(name, p + 1))
    last = p;
  if (last == std::string::npos) {
    shell.Name = name.substr(0, kMaxGroupName);
    shell.Path.clear();
  } else {
    shell.Name = name.substr(last + kTreeSeparatorLength, kMaxGroupName);
    shell.Path = name.substr(0, last + kTreeSeparatorLength);
  }
}

void FreeGroupLists() {
  g.Load.ImportGroupNames.clear();
  g.Load.ImportGroupFirst.clear();
  g.Load.ImportGroupLast.clear();
  g.Load.ImportGroupNodes.clear();
}

}  // namespace

void BuildShellsFromGroups() {
  auto& names = g.Load.ImportGroupNames;
  auto& first = g.Load.ImportGroupFirst;
  auto& last = g.Load.ImportGroupLast;
  auto& nodes = g.Load.ImportGroupNodes;
  TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
  // Drop empty groups.
  for (size_t i = names.size(); i-- > 1;) {
    if (last[i] < first[i]) {
      names.erase(names.begin() + i);
      first.erase(first.begin() + i);
      last.erase(last.begin() + i);
      nodes.erase(nodes.begin() + i);
    }
  }
  if (g.Load.ImportFacetCount > 0 && !g.Load.LoadCancelled && !names.empty()) {
    // Strip top levels common to every named group.
    if (names.size() > 2) {
      for (;;) {
        const size_t p = PosOfTreeSeparator(names[1]);
        if (p == std::string::npos) break;
        const std::string head = names[1].substr(0, p + kTreeSeparatorLength);
        bool common = true;
        for (size_t i = 1; i < names.size() && common; ++i)
          common = PosOfTreeSeparator(names[i]) == p && names[i].compare(0, head.size(), head) == 0;
        if (!common) break;
        for (size_t i = 1; i < names.size(); ++i)
          names[i] = Trim(names[i].substr(p + kTreeSeparatorLength)).substr(0, kMaxGroupName);
      }
    }
    const size_t groups = names.size();
    file.Shells.assign(groups + 1, TShell());
    file.ShellCount = static_cast<int32_t>(groups);
    for (size_t s = 1; s <= groups; ++s) file.Shells[s].Selected = 1;

    auto append = [](TShell& shell, TFacet* f) {
      f->Next = nullptr;
      AppendNode(shell.Facets, shell.FacetsTail, f);
      ++shell.FacetCount;
    };
    TFacet* f = file.RawFacets;
    int number = 1;
    auto take = [&]() {
      TFacet* t = f;
      f = f->Next;
      ++number;
      return t;
    };
    if (groups > 1) {
      g.Load.KeepShellOrder = true;
      TShell& all = file.Shells[1];
      SplitGroupName(names[0], all);
      while (f && number < first[1]) append(all, take());
      for (size_t i = 1; i < groups; ++i) {
        TShell& shell = file.Shells[i + 1];
        SplitGroupName(names[i], shell);
        while (f && number <= last[i]) append(shell, take());
        const int next_first = i + 1 < groups ? first[i + 1] : g.Load.ImportFacetCount + 1;
        while (f && number < next_first) append(all, take());
      }
      while (f) append(all, take());
      if (!all.Facets) {
        file.Shells.erase(file.Shells.begin() + 1);
        --file.ShellCount;
      }
    } else {
      TShell& shell = file.Shells[1];
      SplitGroupName(names[0], shell);
      while (f) append(shell, take());
    }
    g.Load.ShellsPrebuilt = true;
    RecalcShellBounds(g.Load.LoadFileIndex, 0);
    file.RawFacets = file.RawFacetsTail = nullptr;
  }
  FreeGroupLists();
}

}  // namespace vx
