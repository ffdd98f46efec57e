#include "model/shell_edit.h"
#include "model/strips.h"

#include "model/annotations.h"
#include "model/exact_hash.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vx {

namespace {

inline TPointKey KeyOf(const TVertex& v) { return {v.X, v.Y, v.Z}; }
inline bool SelfEqual(const TVertex& v) { return v.X == v.X && v.Y == v.Y && v.Z == v.Z; }

TEdgeKey EdgeKeyOf(const TFacet& f, int j, int& first, int& second) {
  NormalisedEdge(f, j, first, second);
  return {KeyOf(*f.Vertex[first]), KeyOf(*f.Vertex[second])};
}

void ClearPicks() {
  CallService(Services().ClearPickSlots, 0);
  CallService(Services().ClearHotPickReadout);
}

void SumFileTotals(TFileSet& file) {
  file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
  for (int s = 1; s <= file.ShellCount; ++s) {
    file.FacetTotal += file.Shells[s].FacetCount;
    file.VertexTotal += file.Shells[s].VertexCount;
    file.BadEdgeTotal += file.Shells[s].BadEdgeCount;
  }
}

// Vertices with a NaN coordinate never match by position; the re-weld recognises them by
// identity so that one such vertex is never appended to the weld list twice.
std::unordered_set<const TVertex*>& UnorderedSeen() {
  static std::unordered_set<const TVertex*> seen;
  return seen;
}

// ---- Open-edge table ---------------------------------------------------------------------------

struct TOpenEdge {
  TFacet* Facet = nullptr;
  uint8_t CornerA = 0, CornerB = 0, Edge = 0;
  int32_t Next = -1;
};

struct TEdgeChain {
  int32_t Head = -1, Tail = -1;
};

struct TOpenEdgeTable {
  TExactHashTable<TEdgeKey, TEdgeChain> Keys{1024};
  std::vector<TOpenEdge> Nodes;
};

TOpenEdgeTable& OpenEdges() {
  static TOpenEdgeTable table;
  return table;
}

void AppendOpenEdge(TFacet* f, int j) {
  int first, second;
  const TEdgeKey key = EdgeKeyOf(*f, j, first, second);
  TOpenEdgeTable& t = OpenEdges();
  const int32_t index = static_cast<int32_t>(t.Nodes.size());
  TOpenEdge node;
  node.Facet = f;
  node.CornerA = static_cast<uint8_t>(first);
  node.CornerB = static_cast<uint8_t>(second);
  node.Edge = static_cast<uint8_t>(j);
  t.Nodes.push_back(node);
  auto [chain, inserted] = t.Keys.FindOrInsert(key, TEdgeChain{index, index});
  if (!inserted) {
    if (chain->Tail >= 0)
      t.Nodes[chain->Tail].Next = index;
    else
      chain->Head = index;
    chain->Tail = index;
  }
  g.Mesh.OperationFailed = true;  // an open edge is a defect of the mesh
}

}  // namespace

void FreeOpenEdgeTable() {
  TOpenEdgeTable& t = OpenEdges();
  t.Keys.Reset(16);
  std::vector<TOpenEdge>().swap(t.Nodes);
  g.Mesh.OpenEdgeTableBuilt = false;
}

void BuildOpenEdgeTable(int file_index) {
  g.Mesh.MeshChecked = true;
  FreeOpenEdgeTable();
  if (!ValidFileIndex(file_index)) return;
  OpenEdges().Keys.Reset(4096);
  g.Mesh.OpenEdgeTableBuilt = true;
  TFileSet& file = g.Scene.Files[file_index];
  for (int s = 1; s <= file.ShellCount; ++s)
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next)
      for (int j = 0; j < 3; ++j)
        if (!f->Neighbour[j]) AppendOpenEdge(f, j);
}

void AddEdgeNode(TFacet* f, int j) {
  if (!g.Mesh.OpenEdgeTableBuilt || !f || j < 0 || j > 2) return;
  AppendOpenEdge(f, j);
}

bool LinkMatchingEdge(TFacet* f, int j) {
  if (!g.Mesh.OpenEdgeTableBuilt || !f || j < 0 || j > 2) return false;
  int first, second;
  const TEdgeKey key = EdgeKeyOf(*f, j, first, second);
  TOpenEdgeTable& t = OpenEdges();
  TEdgeChain* chain = t.Keys.Find(key);
  if (!chain) return false;
  int32_t prev = -1;
  for (int32_t i = chain->Head; i >= 0;) {
    const TOpenEdge node = t.Nodes[i];
    TFacet* other = node.Facet;
    if (other == f && node.Edge == j) {
      prev = i;
      i = node.Next;
      continue;
    }
    // An entry whose edge was linked since it was entered is stale: it is dropped on the way.
    const bool stale = other->Neighbour[node.Edge] != nullptr;
    if (!stale) {
      f->Neighbour[j] = other;
      other->Neighbour[node.Edge] = f;
    }
    if (prev >= 0)
      t.Nodes[prev].Next = node.Next;
    else
      chain->Head = node.Next;
    if (chain->Tail == i) chain->Tail = prev;
    if (!stale) return true;
    i = node.Next;
  }
  return false;
}

// ---- Re-weld -----------------------------------------------------------------------------------

void ResetWeldList() {
  g.Mesh.WeldListHead = g.Mesh.WeldListTail = nullptr;
  g.Mesh.ReplacedVertexQueue.clear();
  UnorderedSeen().clear();
}

TVertex* InsertOrMatchVertex(TVertex* v) {
  if (TVertex* w = FindVertexAt({v->X, v->Y, v->Z})) {
    if (w == v) return v;
    g.Mesh.ReplacedVertexQueue.push_back(v);
    return w;
  }
  if (!SelfEqual(*v) && !UnorderedSeen().insert(v).second) return v;
  v->Next = nullptr;
  if (g.Mesh.WeldListTail)
    g.Mesh.WeldListTail->Next = v;
  else
    g.Mesh.WeldListHead = v;
  g.Mesh.WeldListTail = v;
  AddVertexToHash(v);
  return v;
}

void FreeReplacedVertices() {
  std::vector<TVertex*>& queue = g.Mesh.ReplacedVertexQueue;
  std::sort(queue.begin(), queue.end());
  queue.erase(std::unique(queue.begin(), queue.end()), queue.end());
  for (TVertex* v : queue) gPools.Vertices.Free(v);
  queue.clear();
}

void RemoveUnusedVertices(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = g.Scene.Files[file_index];
  for (int s = 1; s <= file.ShellCount; ++s)
    for (TVertex* v = file.Shells[s].Vertices; v; v = v->Next) v->Owner = 0;
  for (int s = 1; s <= file.ShellCount; ++s)
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next)
      for (TVertex* v : f->Vertex) v->Owner = 1;
  file.VertexTotal = 0;
  bool freed = false;
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    shell.VertexCount = 0;
    TVertex* prev = nullptr;
    bool shell_freed = false;
    for (TVertex* v = shell.Vertices; v;) {
      TVertex* next = v->Next;
      if (v->Owner) {
        ++shell.VertexCount;
        ++file.VertexTotal;
        prev = v;
      } else {
        if (!shell_freed) {
          // Edge lists and strips made before corners were replaced may name this vertex.
          FreeShellBadEdges(file_index, s);
          FreeShellEdgeLists(file_index, s);
          FreeShellStrips(file_index, s);
          shell_freed = true;
        }
        if (prev)
          prev->Next = next;
        else
          shell.Vertices = next;
        gPools.Vertices.Free(v);
      }
      v = next;
    }
    shell.VerticesTail = prev;
    if (shell_freed) {
      BuildBadEdgeLists(file_index, s);
      BuildEdgeLists(file_index, s);
      freed = true;
    }
  }
  if (freed) {
    SumFileTotals(file);
    ClearPicks();
    BuildTriangleStrips();
  }
  Ui().CalcStatusBar();
}

// ---- Merge -------------------------------------------------------------------------------------

void JoinShellFacets(int file_index, int target, const std::vector<int>& shells) {
  TFileSet& file = g.Scene.Files[file_index];
  assert(std::find(shells.begin(), shells.end(), target) != shells.end());
  const std::unordered_set<int> joined(shells.begin(), shells.end());
  for (auto& entry : g.Scene.Annotations) {
    TAnnotation* a = entry.get();
    if (!a) continue;
    if (a->File1 == file_index && joined.count(a->Shell1)) a->Shell1 = target;
    if (a->File2 == file_index && joined.count(a->Shell2)) a->Shell2 = target;
  }

  // Every vertex of the lists, marked, so that the ones no facet uses are freed as well.
  constexpr int32_t kCollected = -7, kQueued = -1;
  std::vector<TVertex*> old_vertices;
  for (int k : shells)
    for (TVertex* v = file.Shells[k].Vertices; v; v = v->Next)
      if (v->Owner != kCollected) {
        v->Owner = kCollected;
        old_vertices.push_back(v);
      }

  ResetWeldList();
  InitVertexHash();
  TFacet* head = nullptr;
  TFacet* tail = nullptr;
  int count = 0;
  for (int k : shells) {
    TShell& shell = file.Shells[k];
    for (TFacet* f = shell.Facets; f;) {
      TFacet* next = f->Next;
      f->WallThickness = -1.0f;
      for (TVertex*& corner : f->Vertex) corner = InsertOrMatchVertex(corner);
      f->Next = nullptr;
      if (tail)
        tail->Next = f;
      else
        head = f;
      tail = f;
      ++count;
      f = next;
    }
    shell.Facets = shell.FacetsTail = nullptr;
    shell.Vertices = shell.VerticesTail = nullptr;
    shell.FacetCount = shell.VertexCount = 0;
  }
  FreeVertexHash();
  for (TVertex* v = g.Mesh.WeldListHead; v; v = v->Next) v->Owner = target;
  for (TVertex* v : g.Mesh.ReplacedVertexQueue) v->Owner = kQueued;
  for (TVertex* v : old_vertices)
    if (v->Owner == kCollected) gPools.Vertices.Free(v);
  FreeReplacedVertices();

  TShell& t = file.Shells[target];
  t.Facets = head;
  t.FacetsTail = tail;
  t.Vertices = g.Mesh.WeldListHead;
  t.VerticesTail = g.Mesh.WeldListTail;
  t.FacetCount = count;
  int vertices = 0;
  for (TVertex* v = t.Vertices; v; v = v->Next) ++vertices;
  t.VertexCount = vertices;
  g.Mesh.WeldListHead = g.Mesh.WeldListTail = nullptr;
}

void MergeShells(int file_index, int target, int source) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = g.Scene.Files[file_index];
  if (target < 1 || source < 1 || target > file.ShellCount || source > file.ShellCount ||
      target == source)
    return;
  ++g.Scene.StructureStamp;

  JoinShellFacets(file_index, target, {target, source});
  TShell& t = file.Shells[target];
  TShell& s = file.Shells[source];
  // Edge lists and strips of both shells name vertices that are gone.
  FreeShellBadEdges(file_index, target);
  FreeShellEdgeLists(file_index, target);
  FreeShellStrips(file_index, target);
  FreeShellBadEdges(file_index, source);
  FreeShellEdgeLists(file_index, source);
  FreeShellStrips(file_index, source);
  std::unordered_set<const TFacet*> merged;
  for (const TFacet* f = t.Facets; f; f = f->Next) merged.insert(f);

  // Links from other shells into the merged facets would be one-way once target is relinked.
  for (int k = 1; k <= file.ShellCount; ++k) {
    if (k == target || k == source) continue;
    for (TFacet* f = file.Shells[k].Facets; f; f = f->Next)
      for (TFacet*& n : f->Neighbour)
        if (n && merged.count(n)) n = nullptr;
  }
  BuildFacetNeighbours(file_index, target);

  t.Selected = (t.Selected || s.Selected) ? 1 : 0;
  t.Visible = 1;
  RecalcShellBounds(file_index, target);
  BuildBadEdgeLists(file_index, target);
  BuildEdgeLists(file_index, target);

  DeleteShell(file_index, source, false);
  SumFileTotals(g.Scene.Files[file_index]);

  Ui().CalcStatusBar();
  CallService(Services().RebuildElementTree);
  CallService(Services().RefreshElementList);
  CompactMaterials();
  CallService(Services().ZoomToFit);
  BuildTriangleStrips();
  Ui().RedrawView();
  Ui().StatusReady();
}

// ---- Stitch ------------------------------------------------------------------------------------

namespace {

struct TStitchEdge {
  TFacet* Facet = nullptr;
  int Edge = 0, CornerA = 0, CornerB = 0;
};

// Union-find over the vertices of one shell; the root of a union is the vertex it took last.
struct TVertexUnion {
  std::unordered_map<TVertex*, TVertex*> Parent;
  TVertex* Find(TVertex* v) {
    TVertex* root = v;
    for (auto it = Parent.find(root); it != Parent.end(); it = Parent.find(root)) root = it->second;
    while (v != root) {  // path compression
      TVertex*& p = Parent[v];
      TVertex* next = p;
      p = root;
      v = next;
    }
    return root;
  }
  bool Unite(TVertex* replaced, TVertex* kept) {
    TVertex* a = Find(replaced);
    TVertex* b = Find(kept);
    if (a == b) return false;
    Parent[a] = b;
    return true;
  }
};

}  // namespace

void StitchOpenEdges(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = g.Scene.Files[file_index];
  for (int k = 1; k <= file.ShellCount; ++k) {
    TShell& shell = file.Shells[k];
    shell.Mark = 0;
    TFacet* last = nullptr;
    for (TFacet* f = shell.Facets; f; f = f->Next) {
      f->Shell = k;
      last = f;
    }
    shell.FacetsTail = last;
  }

  TExactHashTable<TEdgeKey, TStitchEdge> table(4096);
  std::vector<std::pair<int, int>> joined;  // (shell of the later facet, shell of the earlier)
  std::unordered_map<int, TVertexUnion> unions;
  bool linked = false, vertices_changed = false;
  for (int k = 1; k <= file.ShellCount; ++k) {
    for (TFacet* f = file.Shells[k].Facets; f; f = f->Next) {
      for (int j = 0; j < 3; ++j) {
        if (f->Neighbour[j]) continue;
        int first, second;
        const TEdgeKey key = EdgeKeyOf(*f, j, first, second);
        auto [pending, inserted] = table.FindOrInsert(key, {f, j, first, second});
        if (inserted) continue;
        const TStitchEdge other = *pending;
        table.Take(key, nullptr);
        TFacet* gf = other.Facet;
        f->Neighbour[j] = gf;
        gf->Neighbour[other.Edge] = f;
        linked = true;
        if (f->Shell == gf->Shell) {
          // The two facets now share f's vertex objects.
          TVertexUnion& u = unions[k];
          vertices_changed |= u.Unite(gf->Vertex[other.CornerA], f->Vertex[first]);
          vertices_changed |= u.Unite(gf->Vertex[other.CornerB], f->Vertex[second]);
        } else {
          joined.emplace_back(f->Shell, gf->Shell);
        }
      }
    }
  }
  if (!linked) return;
  FreeOpenEdgeTable();  // its entries may name edges that are linked now

  if (vertices_changed) {
    for (auto& [k, u] : unions)
      for (TFacet* f = file.Shells[k].Facets; f; f = f->Next)
        for (TVertex*& corner : f->Vertex) corner = u.Find(corner);
    RemoveUnusedVertices(file_index);
  }

  // Merge every joined pair, the last match first; numbers follow each deletion.
  std::vector<int> now(file.ShellCount + 1);
  std::iota(now.begin(), now.end(), 0);
  for (auto it = joined.rbegin(); it != joined.rend(); ++it) {
    const int target = now[it->first];
    const int source = now[it->second];
    if (target == source) continue;
    MergeShells(file_index, target, source);
    for (int& n : now) {
      if (n == source) n = target;
      if (n > source) --n;
    }
  }

  BuildBadEdgeLists(file_index, 0);
  BuildEdgeLists(file_index, 0);
  SumFileTotals(g.Scene.Files[file_index]);
  Ui().CalcStatusBar();
}

// ---- Split -------------------------------------------------------------------------------------

void SplitShellByConnectivity(int file_index, int s) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = g.Scene.Files[file_index];
  if (s < 1 || s > file.ShellCount || !file.Shells[s].Facets) return;
  ++g.Scene.StructureStamp;
  const int m = file.ShellCount;
  TShell& shell = file.Shells[s];
  // Placement and display attributes stay with every piece (the pieces are built fresh).
  TShell attributes;
  attributes.HasTransform = shell.HasTransform;
  attributes.SavedHasTransform = shell.SavedHasTransform;
  attributes.Transform = shell.Transform;
  attributes.SavedTransform = shell.SavedTransform;
  attributes.ExplodeTarget = shell.ExplodeTarget;
  attributes.ExplodeOrigin = shell.ExplodeOrigin;
  attributes.RenderMode = shell.RenderMode;
  attributes.Selected = shell.Selected;
  attributes.Flags = shell.Flags;
  attributes.SectionFlags = shell.SectionFlags;
  auto give_attributes = [&attributes](TShell& piece) {
    piece.HasTransform = attributes.HasTransform;
    piece.SavedHasTransform = attributes.SavedHasTransform;
    piece.Transform = attributes.Transform;
    piece.SavedTransform = attributes.SavedTransform;
    piece.ExplodeTarget = attributes.ExplodeTarget;
    piece.ExplodeOrigin = attributes.ExplodeOrigin;
    piece.RenderMode = attributes.RenderMode;
    piece.Selected = attributes.Selected;
    piece.Flags = attributes.Flags;
    piece.SectionFlags = attributes.SectionFlags;
  };
  file.RawFacets = shell.Facets;
  file.RawFacetsTail = shell.FacetsTail;
  file.RawVertices = shell.Vertices;

  FreeShellEdgeLists(file_index, s);
  FreeShellBadEdges(file_index, s);
  FreeShellSectionData(file_index, s);
  FreeShellStrips(file_index, s);

  // Untouched shells map to themselves, so the re-split keeps their custom-view states.
  g.Scene.OldShells.assign(file.ShellCount + 1, TOldShell());
  for (int k = 1; k <= file.ShellCount; ++k) {
    const TShell& src = file.Shells[k];
    TOldShell& o = g.Scene.OldShells[k];
    o.Name = src.Name;
    o.Path = src.Path;
    o.Transparent = src.Transparent;
    o.Visible = src.Visible;
    o.NewIndex = k == s ? 0 : k;
  }
  g.Scene.OldShells[s].FirstFacet = shell.Facets;
  for (TFacet* f = shell.Facets; f; f = f->Next) f->WallThickness = -1.0f;
  shell.Facets = shell.FacetsTail = nullptr;
  shell.Vertices = shell.VerticesTail = nullptr;
  shell.FacetCount = shell.VertexCount = 0;

  BuildMesh(file_index);
  if (file.ShellCount <= m) return;  // nothing was built (cannot happen with facets)

  // The first piece takes the shell's place.
  const int first_piece = m + 1;
  const std::string old_name = file.Shells[first_piece].Name;
  const std::string old_path = file.Shells[first_piece].Path;
  file.Shells[s] = std::move(file.Shells[first_piece]);
  give_attributes(file.Shells[s]);
  for (TVertex* v = file.Shells[s].Vertices; v; v = v->Next) v->Owner = s;
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D || static_cast<int>(view.FileStates.size()) <= file_index)
      continue;
    auto& states = view.FileStates[file_index];
    if (static_cast<int>(states.size()) > first_piece) states[s] = states[first_piece];
  }
  InitShell(file_index, first_piece);
  DeleteShell(file_index, first_piece, true);

  if (file.ShellCount > m) {
    for (TcView& view : g.Scene.CustomViews) {
      if (view.Kind == kViewKind2D || static_cast<int>(view.FileStates.size()) <= file_index)
        continue;
      auto& states = view.FileStates[file_index];
      if (static_cast<int>(states.size()) <= s) continue;
      for (int k = m + 1; k <= file.ShellCount && k < static_cast<int>(states.size()); ++k)
        states[k] = states[s];
    }
    TShell& kept = file.Shells[s];
    kept.Path = old_path + old_name + "+:+";
    kept.Name = "Shell 1";
    int number = 2;
    for (int k = m + 1; k <= file.ShellCount; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "Shell %d", number++);
      file.Shells[k].Path = kept.Path;
      file.Shells[k].Name = name;
      give_attributes(file.Shells[k]);
    }
  }
}

}  // namespace vx
