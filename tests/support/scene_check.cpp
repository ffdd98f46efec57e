#include "support/scene_check.h"

#include "model/globals.h"
#include "model/text_utils.h"

#include <algorithm>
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
  size_t facets = 0, vertices = 0, mesh_edges = 0, bad_edges = 0, corner_entries = 0;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    const TFileSet& file = g.Scene.Files[f];
    for (const TFacet* p = file.RawFacets; p; p = p->Next) {
      ++facets;
      corner_entries += p->CornerNormals != 0;
    }
    for (const TVertex* p = file.RawVertices; p; p = p->Next) ++vertices;
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& shell = file.Shells[s];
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

namespace {

std::string PositionText(const TVertex* v) {
  if (!v) return "(null)";
  char t[96];
  std::snprintf(t, sizeof t, "(%.9g %.9g %.9g)", v->X, v->Y, v->Z);
  return t;
}

// The corner from which a facet is written: its smallest position, the first of equal ones.
int FirstCorner(const TFacet& f) {
  int first = 0;
  for (int c = 1; c < 3; ++c)
    if (PositionText(f.Vertex[c]) < PositionText(f.Vertex[first])) first = c;
  return first;
}

std::string FacetText(const TFacet& f) {
  const int first = FirstCorner(f);
  std::string t;
  for (int k = 0; k < 3; ++k) t += PositionText(f.Vertex[(first + k) % 3]);
  return t;
}

// A bad edge runs as its facet's edge runs; a feature or crease edge is a drawn line whose
// direction says nothing (it is that of whichever of its two facets came first), so it is
// written from its smaller end.
template <class TEdge>
void EdgeLines(const char* kind, const TEdge* head, bool directed, std::vector<std::string>& out) {
  for (const TEdge* e = head; e; e = e->Next) {
    std::string a = PositionText(e->VertexA), b = PositionText(e->VertexB);
    if (!directed && b < a) std::swap(a, b);
    out.push_back(std::string(kind) + " " + a + "-" + b);
  }
}

// A shell's assembly path as the element tree shows it: trimmed level names with their marks,
// empty levels left out (a group named "-:-Body" reads as an empty level and "Body").
std::string TreeFormPath(const std::string& path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    const size_t j = PosOfTreeSeparator(path, i);
    const std::string name =
        Trim(path.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (!name.empty())
      out += name + (j == std::string::npos ? "-:-" : path.substr(j, kTreeSeparatorLength));
    if (j == std::string::npos) break;
    i = j + kTreeSeparatorLength;
  }
  return out;
}

}  // namespace

std::vector<std::string> MeshTopology(int file_index) {
  std::vector<std::string> lines;
  if (file_index < 1 || file_index >= static_cast<int>(g.Scene.Files.size())) return lines;
  const TFileSet& file = g.Scene.Files[file_index];
  lines.push_back("file facets=" + std::to_string(file.FacetTotal) + " vertices=" +
                  std::to_string(file.VertexTotal) + " bad=" + std::to_string(file.BadEdgeTotal) +
                  " shells=" + std::to_string(file.ShellCount));
  for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
    const TShell& shell = file.Shells[s];
    lines.push_back("shell " + std::to_string(s) + " " + TreeFormPath(shell.Path) + "|" +
                    shell.Name + " facets=" + std::to_string(shell.FacetCount) +
                    " vertices=" + std::to_string(shell.VertexCount) +
                    " bad=" + std::to_string(shell.BadEdgeCount));
    std::vector<std::string> body;
    for (const TFacet* f = shell.Facets; f; f = f->Next) {
      const int first = FirstCorner(*f);
      std::string t = "facet " + FacetText(*f) + " :";
      for (int k = 0; k < 3; ++k) {
        const TFacet* n = f->Neighbour[(first + k) % 3];
        t += " " + (n ? FacetText(*n) : std::string("-"));
      }
      body.push_back(t);
    }
    EdgeLines("bad", shell.BadEdges, true, body);
    EdgeLines("feature", shell.FeatureEdges, false, body);
    EdgeLines("crease", shell.CreaseEdges, false, body);
    std::sort(body.begin(), body.end());
    for (std::string& b : body) lines.push_back("  " + std::move(b));
  }
  return lines;
}

}  // namespace vx::test
