/*
 * Checks that every node the global pools count as live can be found in some list of some file,
 * and that edges name only vertices of their own shell. One walk over all files counts the nodes
 * and the totals are then compared with the pools. The result is one message per problem, and an
 * empty vector means that all agrees.
 */
#include "model/mesh_fixture.h"

#include <unordered_set>

namespace vx::test {

std::vector<std::string> CheckNodesAccounted() {
  std::vector<std::string> problems;
  size_t facets = 0, vertices = 0, mesh_edges = 0, bad_edges = 0, corner_entries = 0;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    const TFileSet& file = g.Scene.Files[f];
    // Facets not yet split into shells sit in the raw lists and count as live as well.
    for (const TFacet* p = file.RawFacets; p; p = p->Next) {
      ++facets;
      // A nonzero CornerNormals counts as one pool entry owned by this facet; zero means it has
      // none.
      corner_entries += p->CornerNormals != 0;
    }
    for (const TVertex* p = file.RawVertices; p; p = p->Next) ++vertices;
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& shell = file.Shells[s];
      // Must be filled before the edge checks below, which look up both ends of each edge here.
      std::unordered_set<const TVertex*> own;
      for (const TVertex* v = shell.Vertices; v; v = v->Next) {
        own.insert(v);
        ++vertices;
      }
      for (const TFacet* p = shell.Facets; p; p = p->Next) {
        ++facets;
        corner_entries += p->CornerNormals != 0;
      }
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
  // More live nodes than listed ones means some were dropped from their lists without being
  // released; more listed than live means a list holds released nodes or a node is listed twice.
  auto compare = [&](const char* what, size_t listed, size_t live) {
    if (listed != live)
      problems.push_back(std::string(what) + ": " + std::to_string(live) + " live nodes, " +
                         std::to_string(listed) + " in lists");
  };
  compare("facets", facets, gPools.Facets.LiveCount());
  compare("vertices", vertices, gPools.Vertices.LiveCount());
  compare("mesh edges", mesh_edges, gPools.MeshEdges.LiveCount());
  compare("bad edges", bad_edges, gPools.BadEdges.LiveCount());
  compare("corner-normal entries", corner_entries, gPools.CornerNormals.LiveCount());
  return problems;
}

}  // namespace vx::test
