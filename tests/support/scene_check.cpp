#include "support/scene_check.h"

#include "model/globals.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace vx::test {

namespace {

std::string Where(int f, int s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "file %d shell %d: ", f, s);
  return buf;
}

}  // namespace

std::vector<std::string> CheckSceneInvariants(int file_index) {
  std::vector<std::string> problems;
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? g.Scene.FileCount : file_index;
  std::unordered_map<const TVertex*, int> vertex_shell;  // vertex -> global shell id
  int shell_id = 0;
  for (int f = first; f <= last; ++f) {
    const TFileSet& file = g.Scene.Files[f];
    if (file.RawFacets || file.RawVertices) problems.push_back(Where(f, 0) + "raw lists not empty");
    if (file.ShellCount + 1 > static_cast<int>(file.Shells.size()))
      problems.push_back(Where(f, 0) + "ShellCount beyond the Shells array");
    int facet_total = 0, vertex_total = 0, bad_total = 0;
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      ++shell_id;
      const TShell& shell = file.Shells[s];
      std::unordered_set<const TVertex*> own;
      std::set<std::tuple<float, float, float>> positions;
      int vertices = 0;
      const TVertex* last_vertex = nullptr;
      for (const TVertex* v = shell.Vertices; v; v = v->Next) {
        ++vertices;
        last_vertex = v;
        own.insert(v);
        auto [it, fresh] = vertex_shell.emplace(v, shell_id);
        if (!fresh) problems.push_back(Where(f, s) + "vertex shared with another shell");
        if (!std::isfinite(v->X) || !std::isfinite(v->Y) || !std::isfinite(v->Z))
          problems.push_back(Where(f, s) + "a vertex coordinate is no finite number");
        else if (!positions.emplace(v->X, v->Y, v->Z).second)
          problems.push_back(Where(f, s) + "two vertices at one position");
      }
      if (shell.VerticesTail != last_vertex) problems.push_back(Where(f, s) + "vertex tail wrong");
      std::unordered_set<const TFacet*> facets;
      const TFacet* last_facet = nullptr;
      for (const TFacet* fc = shell.Facets; fc; fc = fc->Next) {
        facets.insert(fc);
        last_facet = fc;
      }
      if (shell.FacetsTail != last_facet) problems.push_back(Where(f, s) + "facet tail wrong");
      for (const TFacet* fc : facets) {
        for (int j = 0; j < 3; ++j) {
          if (!own.count(fc->Vertex[j]))
            problems.push_back(Where(f, s) + "corner not in shell list");
          const TFacet* n = fc->Neighbour[j];
          if (!n) continue;
          if (!facets.count(n)) {
            problems.push_back(Where(f, s) + "neighbour outside the shell");
            continue;
          }
          if (n->Neighbour[0] != fc && n->Neighbour[1] != fc && n->Neighbour[2] != fc)
            problems.push_back(Where(f, s) + "one-way neighbour link");
        }
      }
      int bad = 0;
      for (const TBadEdge* e = shell.BadEdges; e; e = e->Next) ++bad;
      if (static_cast<int>(facets.size()) != shell.FacetCount)
        problems.push_back(Where(f, s) + "FacetCount " + std::to_string(shell.FacetCount) +
                           " but list has " + std::to_string(facets.size()));
      if (vertices != shell.VertexCount)
        problems.push_back(Where(f, s) + "VertexCount " + std::to_string(shell.VertexCount) +
                           " but list has " + std::to_string(vertices));
      if (bad != shell.BadEdgeCount) problems.push_back(Where(f, s) + "BadEdgeCount wrong");
      facet_total += shell.FacetCount;
      vertex_total += shell.VertexCount;
      bad_total += shell.BadEdgeCount;
    }
    if (facet_total != file.FacetTotal) problems.push_back(Where(f, 0) + "FacetTotal wrong");
    if (vertex_total != file.VertexTotal) problems.push_back(Where(f, 0) + "VertexTotal wrong");
    if (bad_total != file.BadEdgeTotal) problems.push_back(Where(f, 0) + "BadEdgeTotal wrong");
  }
  if (file_index == 0) {
    auto attached = [](int32_t file, int32_t shell) {
      if (file <= 0) return true;
      if (file > g.Scene.FileCount || file >= static_cast<int>(g.Scene.Files.size())) return false;
      return shell <= g.Scene.Files[file].ShellCount;
    };
    for (size_t i = 0; i < g.Scene.Annotations.size(); ++i) {
      const TAnnotation* a = g.Scene.Annotations[i].get();
      if (!a || !attached(a->File1, a->Shell1) || !attached(a->File2, a->Shell2))
        problems.push_back("annotation " + std::to_string(i) +
                           ": attached to a file or shell that is not there");
    }
  }
  return problems;
}

std::vector<std::string> CheckNodesAccounted() {
  std::vector<std::string> problems;
  size_t facets = 0, vertices = 0, mesh_edges = 0, bad_edges = 0;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    const TFileSet& file = g.Scene.Files[f];
    for (const TFacet* p = file.RawFacets; p; p = p->Next) ++facets;
    for (const TVertex* p = file.RawVertices; p; p = p->Next) ++vertices;
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& shell = file.Shells[s];
      std::unordered_set<const TVertex*> own;
      for (const TVertex* v = shell.Vertices; v; v = v->Next) {
        own.insert(v);
        ++vertices;
      }
      for (const TFacet* p = shell.Facets; p; p = p->Next) ++facets;
      const std::string where = "file " + std::to_string(f) + " shell " + std::to_string(s);
      auto check_edges = [&](const TMeshEdge* e, const char* what) {
        for (; e; e = e->Next) {
          ++mesh_edges;
          if (!own.count(e->VertexA) || !own.count(e->VertexB))
            problems.push_back(where + ": " + what + " names a vertex outside the shell");
        }
      };
      check_edges(shell.FeatureEdges, "feature edge");
      check_edges(shell.CreaseEdges, "crease edge");
      for (const TBadEdge* e = shell.BadEdges; e; e = e->Next) {
        ++bad_edges;
        if (!own.count(e->VertexA) || !own.count(e->VertexB))
          problems.push_back(where + ": bad edge names a vertex outside the shell");
      }
    }
  }
  auto compare = [&](const char* what, size_t listed, size_t live) {
    if (listed != live)
      problems.push_back(std::string(what) + ": " + std::to_string(live) + " live nodes, " +
                         std::to_string(listed) + " in lists");
  };
  compare("facets", facets, gPools.Facets.LiveCount());
  compare("vertices", vertices, gPools.Vertices.LiveCount());
  compare("mesh edges", mesh_edges, gPools.MeshEdges.LiveCount());
  compare("bad edges", bad_edges, gPools.BadEdges.LiveCount());
  return problems;
}

TSceneSnapshot TakeSceneSnapshot() {
  TSceneSnapshot s;
  s.FileCount = g.Scene.FileCount;
  s.FileRecords = g.Scene.Files.size();
  s.MaterialCount = g.Scene.MaterialCount;
  s.RandomColorIndex = g.Scene.RandomColorIndex;
  s.Annotations = g.Scene.Annotations.size();
  for (const TcView& v : g.Scene.CustomViews) ++(v.Kind == kViewKind2D ? s.Views2D : s.Views3D);
  s.Animations = g.Scene.Animations.size();
  s.Drawing2D = g.Scene.Drawing2D != nullptr;
  s.Data3DLoaded = g.Scene.Data3DLoaded;
  s.Data2DLoaded = g.Scene.Data2DLoaded;
  s.Facets = gPools.Facets.LiveCount();
  s.Vertices = gPools.Vertices.LiveCount();
  s.MeshEdges = gPools.MeshEdges.LiveCount();
  s.BadEdges = gPools.BadEdges.LiveCount();
  return s;
}

std::vector<std::string> CheckSceneUnchanged(const TSceneSnapshot& before, bool drawing_kept) {
  const TSceneSnapshot now = TakeSceneSnapshot();
  std::vector<std::string> problems;
  auto same = [&](const char* what, auto was, auto is) {
    if (was != is)
      problems.push_back(std::string(what) + " was " + std::to_string(was) + ", is " +
                         std::to_string(is));
  };
  same("FileCount", before.FileCount, now.FileCount);
  same("file records", before.FileRecords, now.FileRecords);
  same("MaterialCount", before.MaterialCount, now.MaterialCount);
  same("RandomColorIndex", before.RandomColorIndex, now.RandomColorIndex);
  same("annotations", before.Annotations, now.Annotations);
  same("3D views", before.Views3D, now.Views3D);
  same("animations", before.Animations, now.Animations);
  same("Data3DLoaded", before.Data3DLoaded, now.Data3DLoaded);
  if (!drawing_kept) {
    same("2D views", before.Views2D, now.Views2D);
    same("2D drawing", before.Drawing2D, now.Drawing2D);
    same("Data2DLoaded", before.Data2DLoaded, now.Data2DLoaded);
  }
  same("live facets", before.Facets, now.Facets);
  same("live vertices", before.Vertices, now.Vertices);
  same("live mesh edges", before.MeshEdges, now.MeshEdges);
  same("live bad edges", before.BadEdges, now.BadEdges);
  return problems;
}

}  // namespace vx::test
