#include "import/shell_removal.h"

#include "model/globals.h"

namespace vx {

namespace {

template <class Node, class Pool>
void FreeList(Node*& head, Pool& pool) {
  while (head) {
    Node* next = head->Next;
    pool.Free(head);
    head = next;
  }
}

}  // namespace

void ReleaseShellNodes(int file_index, int shell_index) {
  TShell& s = g.Files[file_index].Shells[shell_index];
  FreeList(s.Facets, gPools.Facets);
  FreeList(s.Vertices, gPools.Vertices);
  FreeList(s.BadEdges, gPools.BadEdges);
  FreeList(s.FeatureEdges, gPools.MeshEdges);
  FreeList(s.CreaseEdges, gPools.MeshEdges);
  FreeList(s.SectionSegments, gPools.SectionSegments);
  FreeList(s.SectionContours, gPools.SectionContours);
  s.FacetsTail = nullptr;
  s.VerticesTail = nullptr;
  s.BadEdgesTail = nullptr;
  s.FeatureEdgesTail = s.CreaseEdgesTail = nullptr;
  s.SectionSegmentsTail = nullptr;
  s.SectionCap.clear();
  s.SectionCapCount = 0;
  s.Strips.clear();
  s.StripSize = 0;
  s.FacetCount = s.VertexCount = s.BadEdgeCount = 0;
}

void RemoveHiddenAndEmptyShells(int file_index) {
  TFileSet& file = g.Files[file_index];
  int s = 1;
  while (s <= file.ShellCount) {
    if (file.Shells[s].Facets && file.Shells[s].Visible) {
      ++s;
      continue;
    }
    ReleaseShellNodes(file_index, s);
    file.Shells.erase(file.Shells.begin() + s);
    --file.ShellCount;
    for (TcView& view : g.CustomViews) {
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
  TFileSet& file = g.Files[file_index];
  for (int s = 1; s < static_cast<int>(file.Shells.size()); ++s) ReleaseShellNodes(file_index, s);
  file.Shells.assign(1, TShell());
  file.ShellCount = 0;
  FreeList(file.RawFacets, gPools.Facets);
  file.RawFacetsTail = nullptr;
  FreeList(file.RawVertices, gPools.Vertices);
  file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
  if (material_count >= 0 && material_count < g.MaterialCount) {
    g.MaterialCount = material_count;
    g.Materials.resize(material_count + 1);
  }
}

}  // namespace vx
