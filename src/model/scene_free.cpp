#include "model/scene_free.h"
#include "model/strips.h"

#include "model/annotations.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/scratch.h"
#include "model/services.h"
#include "model/shell_edit.h"

#include <algorithm>

namespace vx {

namespace {

template <class Node, class Pool>
void FreeChain(Node*& head, Pool& pool) {
  for (Node* n = head; n;) {
    Node* next = n->Next;
    pool.Free(n);
    n = next;
  }
  head = nullptr;
}

// Pick slots and the hover readout may hold facets and vertices that are about to go.
void ClearPicks() {
  CallService(Services().ClearPickSlots, 0);
  CallService(Services().ClearHotPickReadout);
}

// Every neighbour of f forgets f.
void ForgetFacet(TFacet* f) {
  for (TFacet*& n : f->Neighbour) {
    if (n && n != f) {
      for (TFacet*& back : n->Neighbour)
        if (back == f) back = nullptr;
    }
    n = nullptr;
  }
}

void RefreshAfterShellChange() {
  Ui().CalcStatusBar();
  CallService(Services().RebuildElementTree);
  CallService(Services().RefreshElementList);
  CompactMaterials();
  CallService(Services().ZoomToFit);
  Ui().RedrawView();
}

}  // namespace

// ---- Per-list freeing --------------------------------------------------------------------------

void FreeShellSectionData(int file_index, int shell_index) {
  CallService(Services().ResetHoverPickKind);
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    FreeChain(shell.SectionSegments, gPools.SectionSegments);
    shell.SectionSegmentsTail = nullptr;
    FreeChain(shell.SectionContours, gPools.SectionContours);
    std::vector<TVector3>().swap(shell.SectionCap);
    shell.SectionCapCount = 0;
  });
}

void FreeShellStrips(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index,
                       [](int f, int s) { FreeShellStream(g.Scene.Files[f].Shells[s]); });
}

void FreeShellData(int file_index, int shell_index) {
  bool freed_facets = false;
  ForEachSelectedShell(file_index, shell_index, [&freed_facets](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    FreeShellStream(shell);
    freed_facets |= shell.Facets != nullptr;
    FreeChain(shell.Facets, gPools.Facets);
    shell.FacetsTail = nullptr;
    FreeChain(shell.Vertices, gPools.Vertices);
    shell.VerticesTail = nullptr;
    shell.FacetCount = 0;
    shell.VertexCount = 0;
  });
  // The open-edge table holds facet pointers.
  if (freed_facets) FreeOpenEdgeTable();
  FreeShellBadEdges(file_index, shell_index);
  FreeShellEdgeLists(file_index, shell_index);
  FreeShellSectionData(file_index, shell_index);
}

void FreeFileSetData(int file_index) {
  FreeShellBadEdges(file_index, 0);
  FreeShellEdgeLists(file_index, 0);
  FreeShellSectionData(file_index, 0);
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? g.Scene.FileCount : file_index;
  bool freed_facets = false;
  for (int f = std::max(first, 1); f <= last; ++f) {
    if (!ValidFileIndex(f)) continue;
    TFileSet& file = FileAt(f);
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      TShell& shell = file.Shells[s];
      FreeShellStream(shell);
      freed_facets |= shell.Facets != nullptr;
      FreeChain(shell.Facets, gPools.Facets);
      FreeChain(shell.Vertices, gPools.Vertices);
    }
    // A read that is being thrown away still owns its raw lists.
    freed_facets |= file.RawFacets != nullptr;
    FreeChain(file.RawFacets, gPools.Facets);
    file.RawFacetsTail = nullptr;
    FreeChain(file.RawVertices, gPools.Vertices);
    // Slot 0 stays (it is never used); nothing may index a shell that is gone.
    file.Shells.assign(1, TShell());
    file.ShellCount = 0;
    file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
  }
  if (freed_facets) FreeOpenEdgeTable();
}

// ---- Facet deletion ----------------------------------------------------------------------------

void DeleteMarkedFacets(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = g.Scene.Files[file_index];
  bool deleted = false;
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    bool shell_changed = false;
    TFacet* prev = nullptr;
    for (TFacet* f = shell.Facets; f;) {
      TFacet* next = f->Next;
      if (!(f->Flags & kFacetDeleteMark)) {
        prev = f;
        f = next;
        continue;
      }
      g.Mesh.RepairMeshChanged = true;
      deleted = shell_changed = true;
      ForgetFacet(f);
      if (shell.Facets == f && !next) {
        // The only facet left: the shell's data go with it.
        FreeShellData(file_index, s);
        break;
      }
      if (prev)
        prev->Next = next;
      else
        shell.Facets = next;
      --shell.FacetCount;
      gPools.Facets.Free(f);
      f = next;
    }
    // The strip stream points into the freed facets.
    if (shell_changed) FreeShellStrips(file_index, s);
  }
  if (deleted) FreeOpenEdgeTable();
  ClearPicks();

  bool shells_deleted = false;
  for (int s = 1; s <= file.ShellCount;) {
    TShell& shell = file.Shells[s];
    if (shell.Facets) {
      TFacet* last = shell.Facets;
      while (last->Next) last = last->Next;
      shell.FacetsTail = last;
      for (TVertex* v = shell.Vertices; v; v = v->Next) v->Owner = 0;
      ++s;
    } else {
      // One refresh after the loop instead of one per empty shell.
      DeleteShell(file_index, s, false);
      shells_deleted = true;
    }
  }
  if (shells_deleted) RefreshAfterShellChange();

  if (g.Scene.Files[file_index].ShellCount == 0) {
    if (!g.UiState.RepairToolActive) return;
    g.Mesh.ShellsRebuilt = true;
    DeleteFileSet(file_index, true);
    const int shown = std::min(file_index, g.Scene.FileCount);
    if (g.Scene.Data3DLoaded && shown >= 1) CallService(Services().ShowShellInList, shown, 0, true);
    CallService(Services().RefreshElementList);
    CallService(Services().CloseRepairTool);
    return;
  }

  // Boxes, volume and area of the shells that lost facets (BuildMesh keeps existing shells'
  // bounds as they are).
  RecalcShellBounds(file_index, 0);
  BuildMesh(file_index);
  TFileSet& rebuilt = g.Scene.Files[file_index];
  rebuilt.FacetTotal = rebuilt.BadEdgeTotal = 0;
  for (int s = 1; s <= rebuilt.ShellCount; ++s) {
    rebuilt.FacetTotal += rebuilt.Shells[s].FacetCount;
    rebuilt.BadEdgeTotal += rebuilt.Shells[s].BadEdgeCount;
  }
  Ui().CalcStatusBar();
  BuildTriangleStrips();
  CallService(Services().ClearFacetPickMarks, file_index);
  Ui().RedrawView();
}

void RemoveDegenerateFacets(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = g.Scene.Files[file_index];
  bool any = false;
  for (int s = 1; s <= file.ShellCount; ++s) {
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      TVector3 n;
      FacetNormal(*f, n);
      if (n.X == 0 && n.Y == 0 && n.Z == 0) {
        f->Flags |= kFacetDeleteMark;
        any = true;
      } else {
        f->Flags &= static_cast<uint8_t>(~kFacetDeleteMark);
      }
    }
  }
  if (any) DeleteMarkedFacets(file_index);
}

// ---- Shell and file deletion -------------------------------------------------------------------

void DeleteShell(int file_index, int s, bool refresh) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = g.Scene.Files[file_index];
  if (s < 1 || s > file.ShellCount) return;
  ++g.Scene.StructureStamp;
  CallService(Services().DisableUndoButtons);
  Ui().DisableShellNumberButtons();
  ClearPicks();

  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D || static_cast<int>(view.FileStates.size()) <= file_index)
      continue;
    auto& states = view.FileStates[file_index];
    if (static_cast<int>(states.size()) > s) states.erase(states.begin() + s);
  }

  DropShellFromAnnotations(file_index, s);

  TShell& shell = file.Shells[s];
  file.FacetTotal -= shell.FacetCount;
  file.VertexTotal -= shell.VertexCount;
  file.BadEdgeTotal -= shell.BadEdgeCount;
  file.Modified = 1;

  FreeShellData(file_index, s);
  // Records move down; the vacated last slot gets a fresh record, so no two slots own one list.
  for (int k = s; k < file.ShellCount; ++k) file.Shells[k] = std::move(file.Shells[k + 1]);
  file.Shells[file.ShellCount] = TShell();
  --file.ShellCount;
  if (file.Shells.size() - static_cast<size_t>(file.ShellCount) > 1000) {
    file.Shells.resize(file.ShellCount + 1);
    file.Shells.shrink_to_fit();
  }

  RecalcFileBounds(file_index);
  if (refresh) RefreshAfterShellChange();
}

void DropShellFromAnnotations(int file_index, int s) {
  for (size_t i = 0; i < g.Scene.Annotations.size();) {
    TAnnotation* a = g.Scene.Annotations[i].get();
    if (a && ((a->File1 == file_index && a->Shell1 == s) ||
              (a->File2 == file_index && a->Shell2 == s))) {
      RemoveAnnotation(static_cast<int>(i));
      continue;
    }
    if (a) {
      if (a->File1 == file_index && a->Shell1 > s) --a->Shell1;
      if (a->File2 == file_index && a->Shell2 > s) --a->Shell2;
    }
    ++i;
  }
}

void DeleteFileSet(int file_index, bool adjust_views) {
  if (file_index != 0 && !ValidFileIndex(file_index)) return;
  ++g.Scene.StructureStamp;
  CallService(Services().DisableUndoButtons);
  if (g.Scene.FileCount == 1 || file_index == 0) {
    ClearScene();
    Ui().RedrawView();
    return;
  }
  Ui().DisableShellNumberButtons();
  ClearPicks();

  if (adjust_views) {
    for (TcView& view : g.Scene.CustomViews) {
      if (view.Kind == kViewKind2D || static_cast<int>(view.FileStates.size()) <= file_index)
        continue;
      view.FileStates.erase(view.FileStates.begin() + file_index);
    }
  }

  for (size_t i = 0; i < g.Scene.Annotations.size();) {
    TAnnotation* a = g.Scene.Annotations[i].get();
    if (a && (a->File1 == file_index || a->File2 == file_index)) {
      RemoveAnnotation(static_cast<int>(i));
      continue;
    }
    if (a) {
      if (a->File1 > file_index) --a->File1;
      if (a->File2 > file_index) --a->File2;
    }
    ++i;
  }

  const bool had_shells = g.Scene.Files[file_index].ShellCount > 0;
  FreeFileSetData(file_index);
  g.Scene.Files.erase(g.Scene.Files.begin() + file_index);
  --g.Scene.FileCount;
  g.Scene.Files.resize(g.Scene.FileCount + 1);
  // The active file keeps its record: later files moved down by one.
  if (g.Scene.CurrentFileIndex > file_index) --g.Scene.CurrentFileIndex;
  if (g.Scene.CurrentFileIndex > g.Scene.FileCount) g.Scene.CurrentFileIndex = g.Scene.FileCount;

  Ui().CalcStatusBar();
  CallService(Services().RebuildElementTree);
  CallService(Services().RefreshElementList);
  if (had_shells) CompactMaterials();
  CallService(Services().ZoomToFit);
  Ui().RedrawView();

  if (g.UiState.RPLayoutToolActive) {
    CallService(Services().LayoutToolFileChanged);
    ClearPicks();
  }
}

void ClearScene() {
  ++g.Scene.StructureStamp;
  Ui().StatusBarText("Clearing Memory");
  Services().CancelZoomInMode();
  Services().ClearElementList();
  CallService(Services().ClearCustomViews, 0);
  g.Scene.CustomViews.clear();
  g.Scene.Animations.clear();

  for (int i = static_cast<int>(g.Scene.Annotations.size()) - 1; i >= 0; --i) {
    FreeAnnotation(i);
    g.Scene.Annotations.erase(g.Scene.Annotations.begin() + i);
  }
  g.Scene.ActiveAnnotationIndex = -1;

  CallService(Services().ClearHotPickReadout);
  CallService(Services().ClearPickSlots, 0);

  FreeFileSetData(0);
  FreeOpenEdgeTable();
  TrimScratch();
  // Scratch that may still name freed vertices or facets.
  g.Mesh.ReplacedVertexQueue.clear();
  g.Mesh.WeldListHead = g.Mesh.WeldListTail = nullptr;
  g.Scene.OldShells.clear();
  g.Scene.Files.assign(1, TFileSet());
  g.Scene.FileCount = 0;
  g.Scene.Materials.assign(1, TSceneMaterial());
  g.Scene.MaterialCount = 0;
  g.Scene.RandomColorIndex = 1;
  g.Scene.CurrentFileIndex = 0;
  g.Scene.Data3DLoaded = false;

  CallService(Services().RebuildElementTree);
  CallService(Services().AfterSceneClear);
  Ui().StatusBarText("");
}

}  // namespace vx
