#include "import/common/shell_removal.h"

#include "model/globals.h"
#include "model/mesh_build.h"
#include "model/scene_free.h"

#include <cstring>
#include <unordered_map>

namespace vx {

namespace {

struct TPositionKey {
  uint32_t X, Y, Z;
  bool operator==(const TPositionKey&) const = default;
};

struct TPositionHash {
  size_t operator()(const TPositionKey& k) const {
    return (static_cast<size_t>(k.X) * 73856093u) ^ (static_cast<size_t>(k.Y) * 19349663u) ^
           (static_cast<size_t>(k.Z) * 83492791u);
  }
};

uint32_t Bits(float f) {
  if (f == 0) f = 0;  // -0 and +0 are one position
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

void WeldPlacedShell(int file_index, int s) {
  TShell& shell = g.Scene.Files[file_index].Shells[s];
  std::unordered_map<TPositionKey, TVertex*, TPositionHash> first;
  std::unordered_map<const TVertex*, TVertex*> replaced;
  for (TVertex* v = shell.Vertices; v; v = v->Next) {
    if (v->X != v->X || v->Y != v->Y || v->Z != v->Z) continue;
    const auto [it, fresh] = first.try_emplace(TPositionKey{Bits(v->X), Bits(v->Y), Bits(v->Z)}, v);
    if (!fresh) replaced.emplace(v, it->second);
  }
  if (replaced.empty()) return;
  for (TFacet* f = shell.Facets; f; f = f->Next)
    for (TVertex*& corner : f->Vertex)
      if (const auto it = replaced.find(corner); it != replaced.end()) corner = it->second;
  TVertex* kept_tail = nullptr;
  for (TVertex* v = shell.Vertices; v;) {
    TVertex* next = v->Next;
    if (replaced.count(v)) {
      gPools.Vertices.Free(v);
      --shell.VertexCount;
    } else {
      if (kept_tail)
        kept_tail->Next = v;
      else
        shell.Vertices = v;
      kept_tail = v;
    }
    v = next;
  }
  kept_tail->Next = nullptr;
  shell.VerticesTail = kept_tail;
}

void DistributeRawFacetsByCount(int file_index) {
  TFileSet& file = g.Scene.Files[file_index];
  TFacet* next = file.RawFacets;
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    shell.Facets = shell.FacetsTail = nullptr;
    if (shell.FacetCount <= 0) continue;
    shell.Facets = next;
    TFacet* last = next;
    for (int k = 1; k < shell.FacetCount && last; ++k) last = last->Next;
    shell.FacetsTail = last;
    next = last ? last->Next : nullptr;
    if (last) last->Next = nullptr;
  }
  BuildShellVertexLists(file_index);
  file.RawFacets = file.RawFacetsTail = nullptr;
  file.RawVertices = nullptr;
}

void RemoveHiddenAndEmptyShells(int file_index) {
  TFileSet& file = g.Scene.Files[file_index];
  int s = 1;
  while (s <= file.ShellCount) {
    if (file.Shells[s].Facets && file.Shells[s].Visible) {
      ++s;
      continue;
    }
    FreeShellData(file_index, s);
    file.Shells.erase(file.Shells.begin() + s);
    --file.ShellCount;
    for (TcView& view : g.Scene.CustomViews) {
      if (view.Kind == kViewKind2D || static_cast<int>(view.FileStates.size()) <= file_index)
        continue;
      auto& states = view.FileStates[file_index];
      if (s < static_cast<int>(states.size())) states.erase(states.begin() + s);
    }
    for (int k = s; k <= file.ShellCount; ++k)
      for (TVertex* v = file.Shells[k].Vertices; v; v = v->Next) v->Owner = k;
  }
  file.Shells.resize(file.ShellCount + 1);
}

void DiscardReadData(int file_index, int material_count) {
  FreeFileSetData(file_index);
  if (material_count >= 0 && material_count < g.Scene.MaterialCount) {
    g.Scene.MaterialCount = material_count;
    g.Scene.Materials.resize(material_count + 1);
  }
}

}  // namespace vx
