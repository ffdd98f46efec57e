#include "import/common/shell_removal.h"

#include "model/globals.h"
#include "model/mesh_build.h"
#include "model/scene_free.h"

namespace vx {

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
