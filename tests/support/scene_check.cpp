#include "support/scene_check.h"

#include "model/globals.h"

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
        if (!positions.emplace(v->X, v->Y, v->Z).second && v->X == v->X && v->Y == v->Y &&
            v->Z == v->Z)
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
  return problems;
}

}  // namespace vx::test
