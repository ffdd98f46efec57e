#include "tools/repair_mesh.h"

#include "display/pick_slots.h"
#include "model/background_work.h"
#include "model/facet_fields.h"
#include "model/flat_mesh.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/shell_edit.h"
#include "model/strips.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vx {

namespace {

uint8_t SwapBits(uint8_t v, int a, int b) {
  const unsigned x = (v >> a) & 1u, y = (v >> b) & 1u;
  v = static_cast<uint8_t>(v & ~((1u << a) | (1u << b)));
  return static_cast<uint8_t>(v | (x << b) | (y << a));
}

void SumFileTotals(TFileSet& file) {
  file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
  for (int s = 1; s <= file.ShellCount; ++s) {
    file.FacetTotal += file.Shells[s].FacetCount;
    file.VertexTotal += file.Shells[s].VertexCount;
    file.BadEdgeTotal += file.Shells[s].BadEdgeCount;
  }
}

// The edge lists, the bad-edge total and the volumes after facets turned or moved.
// With distinct_positions no shell holds two vertices at one position (welded shells).
void RefreshAfterOrientation(int file_index, bool distinct_positions = false) {
  BuildBadAndFeatureEdgeLists(file_index, 0, distinct_positions);
  CalcShellVolumeArea(file_index, 0);
  SumFileTotals(FileAt(file_index));
}

bool SamePosition(const TVertex* a, const TVertex* b) {
  return a == b || (a->X == b->X && a->Y == b->Y && a->Z == b->Z);
}

// The corner of n at the vertex (or the position) of v; -1 when n has none there.
int CornerAt(const TFacet& n, const TVertex* v) {
  for (int c = 0; c < 3; ++c)
    if (n.Vertex[c] == v) return c;
  for (int c = 0; c < 3; ++c)
    if (SamePosition(n.Vertex[c], v)) return c;
  return -1;
}

// n runs f's edge k in the same direction as f does.
bool RunsEdgeAlike(const TFacet& f, int k, const TFacet& n) {
  const int p = CornerAt(n, f.Vertex[k]);
  const int q = CornerAt(n, f.Vertex[NextCorner(k)]);
  return p >= 0 && q >= 0 && NextCorner(p) == q;
}

bool Visited(const TFacet& f) { return f.VisitStamp == g.Mesh.FacetVisitEpoch; }

}  // namespace

// ---- Reversing -------------------------------------------------------------------------------

void FlipFacet(TFacet& f) {
  std::swap(f.Vertex[1], f.Vertex[2]);
  SwapCornerNormals(f, 1, 2);
  TurnCornerNormals(f, [](const TVector3& n) { return TVector3{-n.X, -n.Y, -n.Z}; });
  f.Normal = {-f.Normal.X, -f.Normal.Y, -f.Normal.Z};
  // After the swap edge 1 is the old edge 3 and edge 3 the old edge 1.
  std::swap(f.Neighbour[0], f.Neighbour[2]);
  f.NormalChangeBits = SwapBits(f.NormalChangeBits, 4, 6);
  f.EdgeMarks = SwapBits(f.EdgeMarks, 0, 2);
  f.Flags = SwapBits(f.Flags, 0, 2);
}

void InvertFacetNormals(int file_index, bool marked_only) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = FileAt(file_index);
  for (int s = 1; s <= file.ShellCount; ++s) {
    bool changed = false;
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      if (marked_only && !f->PickMark) continue;
      FlipFacet(*f);
      changed = true;
    }
    if (changed) {
      g.Tools.MeshEdited = true;
      MarkShellsDisplayChanged(file_index, s);
    }
  }
  ClearPickSlots(0);
  RefreshAfterOrientation(file_index);
  Ui().CalcStatusBar();
  BuildTriangleStrips();
  ClearFacetPickMarks(file_index);
  Ui().RedrawView();
}

double SignedVolumeOfFacets(const TFacet* const* facets, size_t count) {
  double v = 0;
  for (size_t i = 0; i < count; ++i) {
    const TVertex& a = *facets[i]->Vertex[0];
    const TVertex& b = *facets[i]->Vertex[1];
    const TVertex& c = *facets[i]->Vertex[2];
    const double cx = static_cast<double>(b.Y) * c.Z - static_cast<double>(b.Z) * c.Y;
    const double cy = static_cast<double>(b.Z) * c.X - static_cast<double>(b.X) * c.Z;
    const double cz = static_cast<double>(b.X) * c.Y - static_cast<double>(b.Y) * c.X;
    v += a.X * cx + a.Y * cy + a.Z * cz;
  }
  return v / 6;
}

void AutoOrientFacets(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = FileAt(file_index);
  ClearFacetVisitMarks(0);
  const uint32_t epoch = g.Mesh.FacetVisitEpoch;
  bool flipped = false;
  std::vector<TFacet*> queue;
  std::vector<TFacet*> open_pieces;  // the facets of every piece that is not closed
  double open_volume = 0;
  std::vector<TFacet*> piece;
  for (int s = 1; s <= file.ShellCount; ++s) {
    for (TFacet* start = file.Shells[s].Facets; start; start = start->Next) {
      if (Visited(*start)) continue;
      piece.clear();
      queue.assign(1, start);
      for (size_t head = 0; head < queue.size(); ++head) {
        TFacet* f = queue[head];
        if (f->VisitStamp == epoch) continue;
        f->VisitStamp = epoch;
        piece.push_back(f);
        for (int k = 0; k < 3; ++k) {
          TFacet* n = f->Neighbour[k];
          if (n && RunsEdgeAlike(*f, k, *n)) {
            FlipFacet(*n);
            flipped = true;
          }
        }
        for (TFacet* n : f->Neighbour)
          if (n && n->VisitStamp != epoch) queue.push_back(n);
      }
      // Closed: every edge has a neighbour that runs it the other way.
      bool closed = true;
      for (const TFacet* f : piece) {
        for (int k = 0; k < 3 && closed; ++k)
          closed = f->Neighbour[k] && !RunsEdgeAlike(*f, k, *f->Neighbour[k]);
        if (!closed) break;
      }
      const double volume = SignedVolumeOfFacets(piece.data(), piece.size());
      if (closed) {
        if (volume < 0) {
          for (TFacet* f : piece) FlipFacet(*f);
          flipped = true;
        }
      } else {
        open_volume += volume;
        open_pieces.insert(open_pieces.end(), piece.begin(), piece.end());
      }
    }
  }
  if (open_volume < 0) {
    for (TFacet* f : open_pieces) FlipFacet(*f);
    flipped = true;
  }
  if (flipped) {
    g.Tools.MeshEdited = true;
    MarkShellsDisplayChanged(file_index, 0);
  }
  RefreshAfterOrientation(file_index, true);  // the shells are welded
  Ui().CalcStatusBar();
  BuildTriangleStrips();
}

// ---- Stitching -------------------------------------------------------------------------------

float NearbyStitchTolerance(float shortest_edge, int units) {
  const float cap = units == 1 ? 0.02f : 0.0007874016f;
  float t = std::min(shortest_edge, cap) / 2;
  if (!(t > 1e-9f)) return 0;
  return t > 1e-6f ? t - 1e-6f : t - 1e-9f;
}

namespace {

// One facet of a pass, copied out: its corners (indices into the pass's vertices), which edges
// were open when the pass began, and its shortest edge.
struct TPassFacet {
  TFacet* Facet = nullptr;
  int32_t Corner[3] = {0, 0, 0};
  bool Open[3] = {false, false, false};
  float Shortest = 0;
  float Limit = 0;  // by tolerance: half the smallest shortest edge around its corners
};

struct TPassLink {
  int32_t A, EdgeA, B, EdgeB;  // facet indices of the pass and their edges
};

struct TStitchPass {
  std::vector<TPassFacet> Facets;
  std::vector<TVertex*> Vertices;
  std::vector<TVector3> Positions;  // as copied out; the result after the match
  float Tolerance = 0;              // automatic: the pass's test; by tolerance: the typed value
  bool ByTolerance = false;
  std::vector<TPassLink> Links;
};

float EdgeLength(const TVector3& a, const TVector3& b) {
  const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y,
               dz = static_cast<double>(a.Z) - b.Z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

float ShortestEdge(const TFacet& f) {
  const TVector3 p[3] = {VertexPosition(*f.Vertex[0]), VertexPosition(*f.Vertex[1]),
                         VertexPosition(*f.Vertex[2])};
  return std::min({EdgeLength(p[0], p[1]), EdgeLength(p[1], p[2]), EdgeLength(p[2], p[0])});
}

bool HasOpenEdge(const TFacet& f) { return !f.Neighbour[0] || !f.Neighbour[1] || !f.Neighbour[2]; }

// The facets of shells first..last with an open edge, and their vertices; with by_tolerance
// also the limit of each facet (the smallest shortest edge of all facets around its corners,
// halved). Only the facets with an open edge take part; everything else stays as it is.
TStitchPass CopyPass(TFileSet& file, int first, int last, bool by_tolerance) {
  TStitchPass pass;
  pass.ByTolerance = by_tolerance;
  std::unordered_map<TVertex*, int32_t> index;
  auto vertex = [&](TVertex* v) {
    auto [it, added] = index.emplace(v, static_cast<int32_t>(pass.Vertices.size()));
    if (added) {
      pass.Vertices.push_back(v);
      pass.Positions.push_back(VertexPosition(*v));
    }
    return it->second;
  };
  for (int s = first; s <= last; ++s) {
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      if (!HasOpenEdge(*f)) continue;
      TPassFacet p;
      p.Facet = f;
      for (int c = 0; c < 3; ++c) {
        p.Corner[c] = vertex(f->Vertex[c]);
        p.Open[c] = !f->Neighbour[c];
      }
      p.Shortest = ShortestEdge(*f);
      pass.Facets.push_back(p);
    }
  }
  if (!by_tolerance) return pass;
  // The smallest shortest edge of every facet at each vertex of the pass (by vertex identity).
  std::vector<float> around(pass.Vertices.size(), std::numeric_limits<float>::infinity());
  for (int s = first; s <= last; ++s) {
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      float shortest = -1;
      for (TVertex* v : f->Vertex) {
        const auto it = index.find(v);
        if (it == index.end()) continue;
        if (shortest < 0) shortest = ShortestEdge(*f);
        around[it->second] = std::min(around[it->second], shortest);
      }
    }
  }
  for (TPassFacet& p : pass.Facets)
    p.Limit = std::min({around[p.Corner[0]], around[p.Corner[1]], around[p.Corner[2]]}) / 2;
  return pass;
}

// Union of vertices whose positions the pass made equal; a union takes the position of the
// table side's class.
struct TPositionUnion {
  std::vector<int32_t> Parent;
  std::vector<TVector3>& Position;  // of each root
  explicit TPositionUnion(std::vector<TVector3>& positions) : Position(positions) {
    Parent.resize(positions.size());
    std::iota(Parent.begin(), Parent.end(), 0);
  }
  int32_t Find(int32_t v) {
    int32_t root = v;
    while (Parent[root] != root) root = Parent[root];
    while (Parent[v] != root) {
      const int32_t next = Parent[v];
      Parent[v] = root;
      v = next;
    }
    return root;
  }
  const TVector3& At(int32_t v) { return Position[Find(v)]; }
  void Join(int32_t table_side, int32_t moved) {
    const int32_t keep = Find(table_side), go = Find(moved);
    if (keep != go) Parent[go] = keep;
  }
};

struct TCell {
  int64_t X, Y, Z;
  bool operator==(const TCell&) const = default;
};
struct TCellHash {
  size_t operator()(const TCell& c) const {
    uint64_t h = static_cast<uint64_t>(c.X) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.Y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(c.Z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

// An unmatched open edge waiting in the grid: its facet (pass index), edge and normalised
// corners.
struct TTableEdge {
  int32_t Facet;
  uint8_t Edge, A, B;
  bool Taken = false;
};

bool Finite(const TVector3& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

// The component of d that decides the edge's direction: x, replaced by y when |x| <= |y|, then
// by z when |z| is greater than the one chosen.
float DominantComponent(const TVector3& d) {
  float c = d.X;
  if (std::fabs(c) <= std::fabs(d.Y)) c = d.Y;
  if (std::fabs(d.Z) > std::fabs(c)) c = d.Z;
  return c;
}

bool Within(const TVector3& a, const TVector3& b, float tol) { return EdgeLength(a, b) < tol; }

// The matching of one pass, on the copied data only (runs on the worker).
void MatchPass(TStitchPass& pass, TWorkProgress& progress, int64_t base) {
  const size_t n = pass.Facets.size();
  if (n == 0) return;
  // The largest test tolerance of the pass is the grid's cell.
  float cell = pass.Tolerance;
  if (pass.ByTolerance) {
    float widest = 0;
    for (const TPassFacet& p : pass.Facets) widest = std::max(widest, p.Limit);
    cell = std::min(cell, widest);
  }
  if (!(cell > 0) || !std::isfinite(cell)) return;
  const double inv = 1.0 / cell;
  auto cell_of = [inv](const TVector3& p) {
    return TCell{static_cast<int64_t>(std::floor(p.X * inv)),
                 static_cast<int64_t>(std::floor(p.Y * inv)),
                 static_cast<int64_t>(std::floor(p.Z * inv))};
  };
  TPositionUnion positions(pass.Positions);
  std::vector<TTableEdge> table;
  std::unordered_map<TCell, std::vector<int32_t>, TCellHash> grid;
  auto facet_limit = [&](const TPassFacet& p) {
    return std::min(p.Limit, pass.Tolerance) - 1e-6f;  // by tolerance: this facet's test
  };
  for (size_t i = 0; i < n; ++i) {
    if ((i & 1023) == 0) {
      if (progress.Cancelled()) return;
      progress.Set(base + static_cast<int64_t>(i));
    }
    TPassFacet& f = pass.Facets[i];
    const float limit = pass.ByTolerance ? facet_limit(f) : pass.Tolerance;
    if (!(limit > 0)) continue;
    for (int k = 0; k < 3; ++k) {
      if (!f.Open[k]) continue;
      int a = k, b = NextCorner(k);
      const TVector3 pa = positions.At(f.Corner[a]), pb = positions.At(f.Corner[b]);
      if (!Finite(pa) || !Finite(pb)) continue;
      const float dominant = DominantComponent(pb - pa);
      if (!(std::fabs(dominant) > limit)) continue;
      if (dominant < 0) std::swap(a, b);
      const TVector3 start = positions.At(f.Corner[a]), end = positions.At(f.Corner[b]);
      // The earliest entry within the test tolerance, around the start point's cell (two cells
      // each way: an entry's start may have moved by up to a tolerance since it was entered).
      const TCell c = cell_of(start);
      int32_t best = -1;
      for (int64_t dx = -2; dx <= 2; ++dx) {
        for (int64_t dy = -2; dy <= 2; ++dy) {
          for (int64_t dz = -2; dz <= 2; ++dz) {
            const auto it = grid.find({c.X + dx, c.Y + dy, c.Z + dz});
            if (it == grid.end()) continue;
            for (const int32_t e : it->second) {
              if (best >= 0 && e > best) break;  // each cell's entries are in table order
              const TTableEdge& t = table[e];
              if (t.Taken || t.Facet == static_cast<int32_t>(i)) continue;
              const TPassFacet& tf = pass.Facets[t.Facet];
              float test = limit;
              if (pass.ByTolerance) {
                const float entry = tf.Limit - 1e-6f;
                test = entry < limit ? entry - 1e-6f : limit;
              }
              if (Within(positions.At(tf.Corner[t.A]), start, test) &&
                  Within(positions.At(tf.Corner[t.B]), end, test))
                best = e;
            }
          }
        }
      }
      if (best >= 0) {
        TTableEdge& t = table[best];
        t.Taken = true;
        const TPassFacet& tf = pass.Facets[t.Facet];
        pass.Links.push_back({t.Facet, t.Edge, static_cast<int32_t>(i), k});
        f.Open[k] = false;
        positions.Join(tf.Corner[t.A], f.Corner[a]);
        positions.Join(tf.Corner[t.B], f.Corner[b]);
        continue;
      }
      const int32_t e = static_cast<int32_t>(table.size());
      table.push_back({static_cast<int32_t>(i), static_cast<uint8_t>(k), static_cast<uint8_t>(a),
                       static_cast<uint8_t>(b)});
      grid[c].push_back(e);
    }
  }
  // Every vertex takes its class's position.
  std::vector<TVector3> result(pass.Positions.size());
  for (size_t v = 0; v < result.size(); ++v) result[v] = positions.At(static_cast<int32_t>(v));
  pass.Positions = std::move(result);
  progress.Set(base + static_cast<int64_t>(n));
}

// The links and positions of a matched pass written into the scene; the vertices that moved are
// added to `moved`.
int ApplyPass(const TStitchPass& pass, std::unordered_set<const TVertex*>& moved) {
  for (const TPassLink& l : pass.Links) {
    TFacet* a = pass.Facets[l.A].Facet;
    TFacet* b = pass.Facets[l.B].Facet;
    a->Neighbour[l.EdgeA] = b;
    b->Neighbour[l.EdgeB] = a;
  }
  for (size_t v = 0; v < pass.Vertices.size(); ++v) {
    TVertex& vertex = *pass.Vertices[v];
    const TVector3& p = pass.Positions[v];
    if (vertex.X == p.X && vertex.Y == p.Y && vertex.Z == p.Z) continue;
    moved.insert(&vertex);
    vertex.X = p.X;
    vertex.Y = p.Y;
    vertex.Z = p.Z;
  }
  return static_cast<int>(pass.Links.size());
}

bool Stitch(int file_index, bool keep_shells, bool by_tolerance, float tolerance, int* links) {
  if (links) *links = 0;
  if (!ValidFileIndex(file_index)) return true;
  TFileSet& file = FileAt(file_index);
  g.Tools.MeshEdited = true;
  if (file.ShellCount == 0 || (by_tolerance && !(tolerance > 1e-6f))) {
    Ui().ProgressSet(0);
    return true;
  }
  std::vector<TStitchPass> passes;
  const int pass_count = keep_shells ? file.ShellCount : 1;
  int64_t total = 0;
  for (int p = 0; p < pass_count; ++p) {
    const int first = keep_shells ? p + 1 : 1, last = keep_shells ? p + 1 : file.ShellCount;
    TStitchPass pass = CopyPass(file, first, last, by_tolerance);
    if (by_tolerance) {
      pass.Tolerance = tolerance;
    } else {
      float shortest = std::numeric_limits<float>::infinity();
      for (const TPassFacet& f : pass.Facets) shortest = std::min(shortest, f.Shortest);
      pass.Tolerance = pass.Facets.empty() ? 0 : NearbyStitchTolerance(shortest, g.Settings.Units);
    }
    total += static_cast<int64_t>(pass.Facets.size());
    passes.push_back(std::move(pass));
  }
  const TWorkOutcome outcome = RunCancellableWork(total, [&passes](TWorkProgress& progress) {
    int64_t before = 0;
    for (TStitchPass& pass : passes) {
      if (progress.Cancelled()) return;
      MatchPass(pass, progress, before);
      before += static_cast<int64_t>(pass.Facets.size());
    }
  });
  if (outcome == TWorkOutcome::Cancelled) return false;
  int linked = 0;
  std::unordered_set<const TVertex*> moved;
  for (const TStitchPass& pass : passes) linked += ApplyPass(pass, moved);
  // The facets at a moved corner face as their corners now say (shading, volume and area read
  // the normal).
  if (!moved.empty()) {
    for (int s = 1; s <= file.ShellCount; ++s)
      for (TFacet* f = file.Shells[s].Facets; f; f = f->Next)
        if (moved.count(f->Vertex[0]) || moved.count(f->Vertex[1]) || moved.count(f->Vertex[2]))
          FacetNormal(*f, f->Normal);
  }
  if (linked > 0) {
    FreeOpenEdgeTable();  // its entries name edges that are linked now
    MarkShellsDisplayChanged(file_index, 0);
  }
  if (links) *links = linked;
  return true;
}

}  // namespace

bool StitchNearbyVertices(int file_index, bool keep_shells, int* links) {
  return Stitch(file_index, keep_shells, false, 0, links);
}

bool StitchNearEdgesByTolerance(int file_index, bool keep_shells, float tolerance, int* links) {
  return Stitch(file_index, keep_shells, true, tolerance, links);
}

// ---- Re-weld and rebuild -----------------------------------------------------------------------

namespace {

// The corners of one shell welded as passing them in facet order through InsertOrMatchVertex
// would weld them, in a few sweeps instead of one hash look-up per corner: the first corner at
// each position keeps its vertex and later corners there take it; the shell's list becomes the
// kept vertices in the order of their first use; the vertices that no corner keeps are freed.
void WeldShellCorners(TShell& shell, int s) {
  std::vector<TVertex*> old;
  for (TVertex* v = shell.Vertices; v; v = v->Next) old.push_back(v);
  for (TVertex* v : old) v->Owner = -1;
  for (TFacet* f = shell.Facets; f; f = f->Next)
    for (TVertex* v : f->Vertex) v->Owner = -1;
  // Owner: the vertex's place in the order of first use.
  std::vector<TVertex*> used;
  used.reserve(old.size());
  for (TFacet* f = shell.Facets; f; f = f->Next)
    for (TVertex* v : f->Vertex)
      if (v->Owner == -1) {
        v->Owner = static_cast<int32_t>(used.size());
        used.push_back(v);
      }
  const TNumbers first = FirstVertexAtEachPosition(used);
  auto kept = [&](uint32_t k) { return first[k] == kNoNumber || first[k] == k; };
  for (TFacet* f = shell.Facets; f; f = f->Next)
    for (TVertex*& corner : f->Vertex) {
      const uint32_t k = static_cast<uint32_t>(corner->Owner);
      if (!kept(k)) corner = used[first[k]];
    }
  shell.Vertices = shell.VerticesTail = nullptr;
  std::vector<TVertex*> gone;
  for (uint32_t k = 0; k < used.size(); ++k) {
    TVertex* v = used[k];
    if (!kept(k)) {
      gone.push_back(v);
      continue;
    }
    v->Next = nullptr;
    if (shell.VerticesTail)
      shell.VerticesTail->Next = v;
    else
      shell.Vertices = v;
    shell.VerticesTail = v;
  }
  for (TVertex* v : old)
    if (v->Owner == -1) gone.push_back(v);  // no corner uses it
  for (TVertex* v : used) v->Owner = s;
  for (TVertex* v : gone) gPools.Vertices.Free(v);
}

}  // namespace

void ReweldShellsSeparately(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = FileAt(file_index);
  ClearPickSlots(0);
  CallService(Services().ClearHotPickReadout);
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    // Edge lists and strips name vertices that may go.
    FreeShellBadEdges(file_index, s);
    FreeShellEdgeLists(file_index, s);
    FreeShellStrips(file_index, s);
    WeldShellCorners(shell, s);
  }
  CountShellVertices(file_index, 0);
  MarkShellsDisplayChanged(file_index, 0);
  SumFileTotals(file);
}

void RebuildFileTopology(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  Ui().StatusBusy();
  ClearPickSlots(0);
  CallService(Services().ClearHotPickReadout);
  FreeOpenEdgeTable();
  TFileSet& file = FileAt(file_index);
  auto& old = g.Scene.OldShells;
  old.assign(1, TOldShell());
  for (int s = 1; s <= file.ShellCount; ++s) {
    const TShell& shell = file.Shells[s];
    TOldShell o;
    o.Name = shell.Name;
    o.Path = shell.Path;
    o.FirstFacet = shell.Facets;
    o.Transparent = shell.Transparent;
    o.Visible = shell.Visible;
    old.push_back(o);
  }
  std::vector<TVertex*> vertices;
  for (int s = 1; s <= file.ShellCount; ++s)
    for (TVertex* v = file.Shells[s].Vertices; v; v = v->Next) {
      v->Owner = -1;
      vertices.push_back(v);
    }
  InitVertexHash();
  ResetWeldList();
  TFacet* head = nullptr;
  TFacet* tail = nullptr;
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    FreeShellStrips(file_index, s);
    FreeShellBadEdges(file_index, s);
    FreeShellEdgeLists(file_index, s);
    FreeShellSectionData(file_index, s);
    for (TFacet* f = shell.Facets; f;) {
      TFacet* next = f->Next;
      f->WallThickness = static_cast<float>(s);  // the old shell, for BuildMesh
      f->Shell = 0;
      for (TFacet*& n : f->Neighbour) n = nullptr;
      for (TVertex*& corner : f->Vertex) corner = InsertOrMatchVertex(corner);
      f->Next = nullptr;
      if (tail)
        tail->Next = f;
      else
        head = f;
      tail = f;
      f = next;
    }
    shell.Facets = shell.FacetsTail = nullptr;
    shell.Vertices = shell.VerticesTail = nullptr;
  }
  FreeVertexHash();
  for (TVertex* v = g.Mesh.WeldListHead; v; v = v->Next) v->Owner = 0;
  for (TVertex* v : g.Mesh.ReplacedVertexQueue) v->Owner = 0;
  for (TVertex* v : vertices)
    if (v->Owner == -1) gPools.Vertices.Free(v);
  FreeReplacedVertices();
  file.Shells.assign(1, TShell());
  file.ShellCount = 0;
  file.RawFacets = head;
  file.RawFacetsTail = tail;
  file.RawVertices = g.Mesh.WeldListHead;
  g.Mesh.WeldListHead = g.Mesh.WeldListTail = nullptr;
  BuildMesh(file_index);
  SumFileTotals(FileAt(file_index));
  CallService(Services().RebuildElementTree);
  CallService(Services().RefreshElementList);
  BuildTriangleStrips();
  g.Tools.MeshEdited = true;
  Ui().StatusReady();
}

// ---- A facet from three points ---------------------------------------------------------------

namespace {

// The vertex of the shell at p, appended to its list when there is none.
TVertex* ShellVertexAt(int file_index, int s, const TVector3& p) {
  TShell& shell = ShellAt(file_index, s);
  for (TVertex* v = shell.Vertices; v; v = v->Next)
    if (v->X == p.X && v->Y == p.Y && v->Z == p.Z) return v;
  TVertex* v = gPools.Vertices.Alloc();
  v->X = p.X;
  v->Y = p.Y;
  v->Z = p.Z;
  v->Owner = s;
  v->Next = nullptr;
  if (shell.VerticesTail)
    shell.VerticesTail->Next = v;
  else
    shell.Vertices = v;
  shell.VerticesTail = v;
  ++shell.VertexCount;
  return v;
}

// The first open edge of the file (shell, facet and edge order) with end points at a and b.
bool FindOpenEdge(int file_index, int only_shell, const TVector3& a, const TVector3& b,
                  TFacet*& facet, int& edge, int& shell) {
  const TFileSet& file = FileAt(file_index);
  for (int s = 1; s <= file.ShellCount; ++s) {
    if (only_shell > 0 && s != only_shell) continue;
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      for (int j = 0; j < 3; ++j) {
        if (f->Neighbour[j]) continue;
        const TVector3 p = VertexPosition(*f->Vertex[j]);
        const TVector3 q = VertexPosition(*f->Vertex[NextCorner(j)]);
        if ((PointsEqual(p, a) && PointsEqual(q, b)) || (PointsEqual(p, b) && PointsEqual(q, a))) {
          facet = f;
          edge = j;
          shell = s;
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

TFacet* CreateFacetFromPoints(int file_index, const TVector3 points[3], int fallback_shell,
                              int material) {
  if (!ValidFileIndex(file_index)) return nullptr;
  TFileSet& file = FileAt(file_index);
  if (file.ShellCount < 1) return nullptr;
  TFacet probe;
  TVertex corner[3];
  for (int c = 0; c < 3; ++c) {
    corner[c].X = points[c].X;
    corner[c].Y = points[c].Y;
    corner[c].Z = points[c].Z;
    probe.Vertex[c] = &corner[c];
  }
  TVector3 normal;
  FacetNormal(probe, normal);
  if (normal.X == 0 && normal.Y == 0 && normal.Z == 0) return nullptr;

  // The first edge with an open partner decides the shell and the orientation.
  int target = 0;
  bool reverse = false;
  for (int k = 0; k < 3 && target == 0; ++k) {
    TFacet* other = nullptr;
    int edge = 0, shell = 0;
    if (!FindOpenEdge(file_index, 0, points[k], points[NextCorner(k)], other, edge, shell))
      continue;
    target = shell;
    // The neighbour runs the edge from points[k] to the next: the new facet runs it the same
    // way and must turn.
    reverse = PointsEqual(VertexPosition(*other->Vertex[edge]), points[k]);
  }
  if (target == 0)
    target = fallback_shell >= 1 && fallback_shell <= file.ShellCount ? fallback_shell : 1;

  TFacet* f = gPools.Facets.Alloc();
  for (int c = 0; c < 3; ++c) f->Vertex[c] = ShellVertexAt(file_index, target, points[c]);
  f->Normal = normal;
  f->NormalKind = kFacetFlat;
  f->Material = material;
  f->Shell = target;
  if (reverse) FlipFacet(*f);
  // Link every edge with an open edge of the same end points in the target shell.
  for (int k = 0; k < 3; ++k) {
    TFacet* other = nullptr;
    int edge = 0, shell = 0;
    const TVector3 a = VertexPosition(*f->Vertex[k]), b = VertexPosition(*f->Vertex[NextCorner(k)]);
    if (!FindOpenEdge(file_index, target, a, b, other, edge, shell)) continue;
    f->Neighbour[k] = other;
    other->Neighbour[edge] = f;
  }
  TShell& shell = ShellAt(file_index, target);
  f->Next = nullptr;
  if (shell.FacetsTail)
    shell.FacetsTail->Next = f;
  else
    shell.Facets = f;
  shell.FacetsTail = f;
  ++shell.FacetCount;
  FreeOpenEdgeTable();
  FreeShellStrips(file_index, target);
  MarkShellsDisplayChanged(file_index, target);
  RecalcShellBounds(file_index, target);
  BuildBadEdgeLists(file_index, 0);
  BuildEdgeLists(file_index, 0);
  CalcShellVolumeArea(file_index, target);
  SumFileTotals(file);
  g.Tools.MeshEdited = true;
  return f;
}

// ---- Moving a vertex -----------------------------------------------------------------------

bool MoveVertexOnto(int file_index, int s, const TVector3& from, const TVector3& to) {
  if (!ValidShellIndex(file_index, s)) return true;
  TShell& shell = ShellAt(file_index, s);
  TVertex* p1 = nullptr;
  TVertex* p2 = nullptr;
  for (TVertex* v = shell.Vertices; v; v = v->Next) {
    if (!p1 && PointsEqual(VertexPosition(*v), from)) p1 = v;
    if (!p2 && PointsEqual(VertexPosition(*v), to)) p2 = v;
  }
  if (!p1 || p1 == p2) return true;
  g.Tools.MeshEdited = true;
  ClearPickSlots(0);
  CallService(Services().ClearHotPickReadout);
  ForEachSelectedShell(file_index, 0, [](int f, int k) {
    for (TFacet* facet = g.Scene.Files[f].Shells[k].Facets; facet; facet = facet->Next)
      facet->Flags &= static_cast<uint8_t>(~kFacetDeleteMark);
  });
  // The facets at p1, and whether each one keeps an area once p1 lies on p2.
  bool degenerate = false;
  for (TFacet* f = shell.Facets; f; f = f->Next) {
    const bool uses = f->Vertex[0] == p1 || f->Vertex[1] == p1 || f->Vertex[2] == p1;
    if (!uses) continue;
    const bool has_p2 = p2 && (f->Vertex[0] == p2 || f->Vertex[1] == p2 || f->Vertex[2] == p2);
    TVertex moved = *p1;
    moved.X = to.X;
    moved.Y = to.Y;
    moved.Z = to.Z;
    TFacet probe;
    for (int c = 0; c < 3; ++c) probe.Vertex[c] = f->Vertex[c] == p1 ? &moved : f->Vertex[c];
    TVector3 n;
    FacetNormal(probe, n);
    if (has_p2 || (n.X == 0 && n.Y == 0 && n.Z == 0)) {
      f->Flags |= kFacetDeleteMark;
      degenerate = true;
      continue;
    }
    const bool turned = AngleBetweenNormals(n, f->Normal) > 10;
    f->Normal = n;
    if (turned && f->CornerNormals != 0) SetCornerNormals(*f, n, n, n);
  }
  FreeShellBadEdges(file_index, s);
  FreeShellEdgeLists(file_index, s);
  if (p2) {
    // p1 becomes p2: the shell keeps one vertex at the position.
    for (TFacet* f = shell.Facets; f; f = f->Next)
      for (TVertex*& corner : f->Vertex)
        if (corner == p1) corner = p2;
    TVertex* prev = nullptr;
    for (TVertex* v = shell.Vertices; v; prev = v, v = v->Next) {
      if (v != p1) continue;
      if (prev)
        prev->Next = v->Next;
      else
        shell.Vertices = v->Next;
      if (shell.VerticesTail == v) shell.VerticesTail = prev;
      break;
    }
    --shell.VertexCount;
    FreeShellStrips(file_index, s);
    gPools.Vertices.Free(p1);
  } else {
    p1->X = to.X;
    p1->Y = to.Y;
    p1->Z = to.Z;
  }
  MarkShellsDisplayChanged(file_index, s);
  FreeShellStrips(file_index, s);
  if (degenerate) {
    DeleteMarkedFacets(file_index);
    if (!ValidFileIndex(file_index) || FileAt(file_index).ShellCount == 0) return false;
  }
  StitchOpenEdges(file_index);
  RecalcShellBounds(file_index, 0);
  RefreshAfterOrientation(file_index);
  Ui().CalcStatusBar();
  BuildTriangleStrips();
  return true;
}

bool DeletePickedFacets(int file_index) {
  if (!ValidFileIndex(file_index)) return false;
  TFileSet& file = FileAt(file_index);
  bool any = false;
  for (int s = 1; s <= file.ShellCount; ++s) {
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      if (f->PickMark) {
        f->Flags |= kFacetDeleteMark;
        any = true;
      } else {
        f->Flags &= static_cast<uint8_t>(~kFacetDeleteMark);
      }
    }
  }
  if (!any) return false;
  g.Tools.MeshEdited = true;
  DeleteMarkedFacets(file_index);
  return true;
}

}  // namespace vx
