#include "import/common/shell_removal.h"

#include "model/exact_hash.h"
#include "model/globals.h"
#include "model/mesh_build.h"
#include "model/scene_free.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

bool Finite(const TVertex& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// Keeps the nodes of a list for which keep(node) holds, in order, and gives the others to the
// pool; returns the new tail.
template <class T, class Keep>
T* KeepNodes(T*& head, TNodePool<T>& pool, int32_t& count, Keep&& keep) {
  T* tail = nullptr;
  for (T* n = head; n;) {
    T* next = n->Next;
    if (keep(n)) {
      if (tail)
        tail->Next = n;
      else
        head = n;
      tail = n;
    } else {
      pool.Free(n);
      --count;
    }
    n = next;
  }
  if (tail)
    tail->Next = nullptr;
  else
    head = nullptr;
  return tail;
}

}  // namespace

void CleanShellVertices(TShell& shell) {
  shell.FacetsTail = KeepNodes(shell.Facets, gPools.Facets, shell.FacetCount, [](TFacet* f) {
    return Finite(*f->Vertex[0]) && Finite(*f->Vertex[1]) && Finite(*f->Vertex[2]);
  });
  // Position -> the first vertex there.
  TExactHashTable<TPointKey, TVertex*> first(static_cast<size_t>(std::max(shell.VertexCount, 0)) +
                                             16);
  for (TVertex* v = shell.Vertices; v; v = v->Next)
    if (Finite(*v)) first.FindOrInsert(TPointKey{v->X, v->Y, v->Z}, v);
  auto kept = [&first](TVertex* v) {
    TVertex** at = first.Find(TPointKey{v->X, v->Y, v->Z});
    return at ? *at : nullptr;
  };
  for (TFacet* f = shell.Facets; f; f = f->Next)
    for (TVertex*& corner : f->Vertex) corner = kept(corner);
  shell.VerticesTail = KeepNodes(shell.Vertices, gPools.Vertices, shell.VertexCount,
                                 [&kept](TVertex* v) { return kept(v) == v; });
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
