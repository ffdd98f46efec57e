#include "model/shell_copy.h"

#include "model/facet_fields.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <unordered_map>

namespace vx {

namespace {

template <class Edge>
void CopyEdgeList(const Edge* head, Edge*& out_head, Edge*& out_tail,
                  const std::unordered_map<const TVertex*, TVertex*>& vmap, TNodePool<Edge>& pool) {
  out_head = out_tail = nullptr;
  for (const Edge* e = head; e; e = e->Next) {
    Edge* c = pool.Alloc();
    *c = *e;
    c->Next = nullptr;
    const auto a = vmap.find(e->VertexA), b = vmap.find(e->VertexB);
    c->VertexA = a == vmap.end() ? nullptr : a->second;
    c->VertexB = b == vmap.end() ? nullptr : b->second;
    if (out_tail)
      out_tail->Next = c;
    else
      out_head = c;
    out_tail = c;
  }
}

}  // namespace

int CopyShellOrFile(int file_index, int shell_index, const std::string& new_name, bool flag,
                    int target) {
  if (flag || target != 0 || shell_index <= 0) return 0;
  if (!ValidFileIndex(file_index)) return 0;
  TFileSet& file = FileAt(file_index);
  if (shell_index > file.ShellCount) return 0;

  const int k = file.ShellCount + 1;
  if (static_cast<int>(file.Shells.size()) <= k) file.Shells.resize(k + 1);
  const TShell& src = file.Shells[shell_index];
  TShell copy;
  copy.Name = new_name.empty() ? src.Name : new_name;
  copy.Path = src.Path;
  copy.HasTransform = src.HasTransform;
  copy.SavedHasTransform = src.SavedHasTransform;
  copy.Transform = src.Transform;
  copy.SavedTransform = src.SavedTransform;
  copy.ExplodeTarget = src.ExplodeTarget;
  copy.ExplodeOrigin = src.ExplodeOrigin;
  copy.BoxMin = src.BoxMin;
  copy.BoxMax = src.BoxMax;
  copy.Volume = src.Volume;
  copy.Area = src.Area;
  copy.FacetCount = src.FacetCount;
  copy.VertexCount = src.VertexCount;
  copy.BadEdgeCount = src.BadEdgeCount;
  copy.EditorValue = src.EditorValue;
  copy.EditorFlag = src.EditorFlag;
  copy.Selected = src.Selected;
  copy.Transparent = src.Transparent;
  copy.Highlighted = src.Highlighted;
  copy.Visible = src.Visible;
  copy.RenderMode = src.RenderMode;
  copy.Flags = src.Flags | 1;
  copy.SectionFlags = src.SectionFlags;

  std::unordered_map<const TVertex*, TVertex*> vmap;
  for (const TVertex* v = src.Vertices; v; v = v->Next) {
    TVertex* c = gPools.Vertices.Alloc();
    c->Owner = k;
    c->X = v->X;
    c->Y = v->Y;
    c->Z = v->Z;
    if (copy.VerticesTail)
      copy.VerticesTail->Next = c;
    else
      copy.Vertices = c;
    copy.VerticesTail = c;
    vmap.emplace(v, c);
  }
  std::unordered_map<const TFacet*, TFacet*> fmap;
  for (const TFacet* f = src.Facets; f; f = f->Next) {
    TFacet* c = gPools.Facets.Alloc();
    CopyFacet(*c, *f);
    c->Next = nullptr;
    for (TVertex*& v : c->Vertex) {
      auto it = vmap.find(v);
      if (it == vmap.end()) {
        // A corner outside the vertex list still gets a vertex of its own in the copy.
        TVertex* nv = gPools.Vertices.Alloc();
        nv->Owner = k;
        nv->X = v->X;
        nv->Y = v->Y;
        nv->Z = v->Z;
        if (copy.VerticesTail)
          copy.VerticesTail->Next = nv;
        else
          copy.Vertices = nv;
        copy.VerticesTail = nv;
        ++copy.VertexCount;
        it = vmap.emplace(v, nv).first;
      }
      v = it->second;
    }
    if (copy.FacetsTail)
      copy.FacetsTail->Next = c;
    else
      copy.Facets = c;
    copy.FacetsTail = c;
    fmap.emplace(f, c);
  }
  for (TFacet* c = copy.Facets; c; c = c->Next)
    for (TFacet*& n : c->Neighbour) {
      if (!n) continue;
      const auto it = fmap.find(n);
      n = it == fmap.end() ? nullptr : it->second;
    }
  CopyEdgeList(src.BadEdges, copy.BadEdges, copy.BadEdgesTail, vmap, gPools.BadEdges);
  CopyEdgeList(src.FeatureEdges, copy.FeatureEdges, copy.FeatureEdgesTail, vmap, gPools.MeshEdges);
  CopyEdgeList(src.CreaseEdges, copy.CreaseEdges, copy.CreaseEdgesTail, vmap, gPools.MeshEdges);

  file.Shells[k] = std::move(copy);
  file.ShellCount = k;
  file.FacetTotal += file.Shells[k].FacetCount;
  file.VertexTotal += file.Shells[k].VertexCount;
  file.BadEdgeTotal += file.Shells[k].BadEdgeCount;

  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    if (static_cast<int>(view.FileStates.size()) <= file_index) continue;
    auto& states = view.FileStates[file_index];
    if (states.empty()) continue;
    TShellViewState state;
    if (shell_index < static_cast<int>(states.size())) state = states[shell_index];
    if (static_cast<int>(states.size()) <= k) states.resize(k + 1);
    states[k] = state;
  }
  return k;
}

}  // namespace vx
