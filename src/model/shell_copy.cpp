#include "model/shell_copy.h"

#include "model/facet_fields.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/strips.h"
#include "model/unique_file_name.h"

#include <unordered_map>

namespace vx {

namespace {

constexpr size_t kShellGrowth = 1001;
constexpr size_t kCopyNameLength = 1997;

void InitNewShellStates(int file, int shell) {
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    InitViewShellState(view, file, shell, g.Settings.CView_LoadShow);
  }
}

// Appends a copy of shell s of file f as shell ShellCount + 1 of file t and returns its number.
int CopyShell(int file, int shell, int t, bool within_file, const std::string& new_name,
              const std::string& new_path) {
  TFileSet& target = g.Scene.Files[static_cast<size_t>(t)];
  const int k = target.ShellCount + 1;
  // The array grows before the source is looked at, which may lie in it.
  if (target.Shells.size() <= static_cast<size_t>(k)) target.Shells.resize(k + kShellGrowth);
  const TShell& src = g.Scene.Files[static_cast<size_t>(file)].Shells[static_cast<size_t>(shell)];
  target.ShellCount = k;
  InitShell(t, k);
  TShell& copy = target.Shells[static_cast<size_t>(k)];
  if (within_file) copy.Flags |= 1;
  copy.FacetCount = src.FacetCount;
  copy.VertexCount = src.VertexCount;
  target.FacetTotal += src.FacetCount;
  target.VertexTotal += src.VertexCount;
  copy.BoxMin = src.BoxMin;
  copy.BoxMax = src.BoxMax;
  copy.Volume = src.Volume;
  if (!new_name.empty()) {
    copy.Name = new_name;
    copy.Path = new_path;
  } else {
    copy.Path = src.Path;
    copy.Name = within_file ? "cp_" + src.Name.substr(0, kCopyNameLength) : src.Name;
  }
  copy.Visible = 1;
  copy.Transparent = src.Transparent;
  copy.Selected = src.Selected;

  // The numbering of the source's nodes lives in maps of their own, so that no field of the
  // source (the vertices' owners, the facets' classes) is touched.
  std::unordered_map<const TVertex*, TVertex*> vertices;
  vertices.reserve(static_cast<size_t>(std::max(src.VertexCount, 0)));
  auto append_vertex = [&](const TVertex* v) {
    TVertex* c = gPools.Vertices.Alloc();
    c->Owner = k;
    c->X = v->X;
    c->Y = v->Y;
    c->Z = v->Z;
    c->Next = nullptr;
    if (copy.VerticesTail) {
      copy.VerticesTail->Next = c;
    } else {
      copy.Vertices = c;
    }
    copy.VerticesTail = c;
    vertices.emplace(v, c);
    return c;
  };
  for (const TVertex* v = src.Vertices; v; v = v->Next) append_vertex(v);
  std::unordered_map<const TFacet*, TFacet*> facets;
  facets.reserve(static_cast<size_t>(std::max(src.FacetCount, 0)));
  for (const TFacet* f = src.Facets; f; f = f->Next) {
    TFacet* c = gPools.Facets.Alloc();
    CopyFacet(*c, *f);
    c->Next = nullptr;
    if (copy.FacetsTail) {
      copy.FacetsTail->Next = c;
    } else {
      copy.Facets = c;
    }
    copy.FacetsTail = c;
    facets.emplace(f, c);
  }
  for (const TFacet* f = src.Facets; f; f = f->Next) {
    TFacet* c = facets[f];
    for (int j = 0; j < 3; ++j) {
      const TVertex* v = f->Vertex[j];
      if (v) {
        auto it = vertices.find(v);
        // A corner outside the vertex list still gets a vertex of its own in the copy.
        c->Vertex[j] = it != vertices.end() ? it->second : append_vertex(v);
        if (it == vertices.end()) {
          ++copy.VertexCount;
          ++target.VertexTotal;
        }
      }
      const auto n = f->Neighbour[j] ? facets.find(f->Neighbour[j]) : facets.end();
      c->Neighbour[j] = n == facets.end() ? nullptr : n->second;
    }
  }
  BuildEdgeLists(t, k);
  BuildBadEdgeLists(t, k);
  InitNewShellStates(t, k);
  return k;
}

}  // namespace

int CopyShellOrFile(int file_index, int shell_index, const std::string& new_name,
                    const std::string& new_path, bool rebuild_strips) {
  if (file_index < 0 || (file_index > 0 && !ValidFileIndex(file_index))) return 0;
  if (file_index > 0 && shell_index != 0 && !ValidShellIndex(file_index, shell_index)) return 0;
  Ui().StatusBusy();
  const int file_count = g.Scene.FileCount;
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? file_count : file_index;
  const bool whole_files = file_index == 0 || shell_index == 0;
  int made = 0;
  for (int f = first; f <= last; ++f) {
    g.Scene.Files[static_cast<size_t>(f)].Modified = 1;
    int t = f;
    if (whole_files) {
      const TFileSet& src = g.Scene.Files[static_cast<size_t>(f)];
      TFileSet file;
      file.Folder = src.Folder;
      file.Name = ShortString(MakeUniqueFileName("cp_" + src.Name, g.Scene.FileCount, false));
      file.SourceKind = src.SourceKind;
      file.SaveKind = src.SaveKind;
      file.Modified = 1;
      file.DirectSave = 0;
      g.Scene.Files.resize(static_cast<size_t>(g.Scene.FileCount) + 2);
      t = ++g.Scene.FileCount;
      g.Scene.Files[static_cast<size_t>(t)] = std::move(file);
      // The views hold a state array for the new file.
      for (TcView& view : g.Scene.CustomViews)
        if (view.Kind != kViewKind2D && static_cast<int>(view.FileStates.size()) <= t)
          view.FileStates.resize(static_cast<size_t>(t) + 1);
    }
    const int shells = g.Scene.Files[static_cast<size_t>(f)].ShellCount;
    const int s_first = whole_files ? 1 : shell_index;
    const int s_last = whole_files ? shells : shell_index;
    // The target's bad-edge total grows by the copies' counts (not summed over all its shells
    // again: a file that receives thousands of single-shell copies would take quadratic time).
    for (int s = s_first; s <= s_last; ++s) {
      made = CopyShell(f, s, t, !whole_files, new_name, new_path);
      TFileSet& target = g.Scene.Files[static_cast<size_t>(t)];
      target.BadEdgeTotal += target.Shells[static_cast<size_t>(made)].BadEdgeCount;
    }
  }
  if (rebuild_strips) BuildTriangleStrips();
  Ui().CalcStatusBar();
  return made;
}

}  // namespace vx
