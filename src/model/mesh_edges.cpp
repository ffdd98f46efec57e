#include "model/mesh_edges.h"

#include "model/geometry.h"
#include "model/globals.h"
#include "model/linked_lists.h"
#include "model/load_phases.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/scratch.h"
#include "model/strips.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace vx {

namespace {

constexpr uint32_t kNoPlace = 0xffffffffu;

// Position of vertex v among n's corners, or -1. kDistinct: corners at one position are one
// vertex (BuildBadAndFeatureEdgeLists).
template <bool kDistinct>
inline int CornerOf(const TFacet& n, const TVertex* v) {
  for (int i = 0; i < 3; ++i)
    if (n.Vertex[i] == v || (!kDistinct && VertexAt(*n.Vertex[i], VertexPosition(*v)))) return i;
  return -1;
}

// True when neighbour n runs the edge a->b the same way (an orientation conflict).
template <bool kDistinct>
inline bool RunsSameWay(const TFacet& n, const TVertex* a, const TVertex* b) {
  const int i = CornerOf<kDistinct>(n, a);
  if (i < 0) return false;
  const TVertex* after = n.Vertex[NextCorner(i)];
  return after == b || (!kDistinct && VertexAt(*after, VertexPosition(*b)));
}

// The cosine of the angle between two unit normals, as the angle below takes it.
double NormalCosine(const TVector3& a, const TVector3& b) {
  double c = static_cast<double>(a.X) * b.X + static_cast<double>(a.Y) * b.Y +
             static_cast<double>(a.Z) * b.Z;
  if (PointsEqual(a, b)) c = 1;
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  return c;
}

}  // namespace

void FreeShellEdgeLists(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    for (TMeshEdge* e = shell.FeatureEdges; e;) {
      TMeshEdge* next = e->Next;
      gPools.MeshEdges.Free(e);
      e = next;
    }
    for (TMeshEdge* e = shell.CreaseEdges; e;) {
      TMeshEdge* next = e->Next;
      gPools.MeshEdges.Free(e);
      e = next;
    }
    shell.FeatureEdges = shell.FeatureEdgesTail = nullptr;
    shell.CreaseEdges = shell.CreaseEdgesTail = nullptr;
    MarkShellDisplayChanged(shell);
  });
}

void FreeShellBadEdges(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    for (TBadEdge* e = shell.BadEdges; e;) {
      TBadEdge* next = e->Next;
      gPools.BadEdges.Free(e);
      e = next;
    }
    shell.BadEdges = shell.BadEdgesTail = nullptr;
    shell.BadEdgeCount = 0;
  });
}

namespace {

// Starts loading what the edge tests of facet i will read from its neighbours: their records a
// few facets ahead, then, once those are in, the corners of the facet and its neighbours. In a mesh
// whose facets come in random order every neighbour lies somewhere else in memory, and the tests
// would otherwise wait for each one in turn. `corners`: the tests read the corners' positions.
inline void PrefetchNeighbours(std::span<TFacet* const> facets, size_t i, bool corners = true) {
  constexpr size_t kFar = 16, kNear = 8;
  if (i + kFar < facets.size())
    for (const TFacet* n : facets[i + kFar]->Neighbour)
      if (n) __builtin_prefetch(n);
  if (corners && i + kNear < facets.size()) {
    const TFacet& f = *facets[i + kNear];
    for (const TVertex* v : f.Vertex) __builtin_prefetch(v);
    for (const TFacet* n : f.Neighbour)
      if (n)
        for (const TVertex* v : n->Vertex) __builtin_prefetch(v);
  }
}

// Bit k set: edge k of the facet is open or runs the same way as in its neighbour.
template <bool kDistinct = false>
inline uint8_t BadEdgeMask(const TFacet& facet) {
  uint8_t mask = 0;
  for (int k = 0; k < 3; ++k) {
    const TFacet* n = facet.Neighbour[k];
    if (!n || RunsSameWay<kDistinct>(*n, facet.Vertex[k], facet.Vertex[NextCorner(k)]))
      mask |= 1 << k;
  }
  return mask;
}

// Bits 0..2: edge k is a feature edge; bits 3..5: a crease edge (seen from this facet). `bad` is
// the facet's BadEdgeMask: an open edge or one run the same way is always both.
inline uint8_t EdgeClasses(const TFacet& facet, uint8_t bad, const TAngleBelow& below_wire,
                           const TAngleBelow& below_crease) {
  uint8_t classes = 0;
  for (int k = 0; k < 3; ++k) {
    bool feature = true, crease = true;
    const TFacet* n = facet.Neighbour[k];
    if (!(bad & (1 << k))) {
      const double cosine = NormalCosine(facet.Normal, n->Normal);
      if (below_wire(cosine)) feature = false;
      if (below_crease(cosine)) crease = false;
    }
    if (feature) classes |= 1 << k;
    if (crease) classes |= 8 << k;
  }
  return classes;
}

}  // namespace

namespace {

// The shell's bad-edge list from the facets' masks, in facet order.
void AppendBadEdges(TShell& shell, std::span<TFacet* const> facets,
                    const TScratchVector<uint8_t>& masks) {
  for (size_t i = 0; i < facets.size(); ++i) {
    if (!masks[i]) continue;
    for (int k = 0; k < 3; ++k) {
      if (!(masks[i] & (1 << k))) continue;
      TBadEdge* e = gPools.BadEdges.Alloc();
      e->VertexA = facets[i]->Vertex[k];
      e->VertexB = facets[i]->Vertex[NextCorner(k)];
      AppendNode(shell.BadEdges, shell.BadEdgesTail, e);
      ++shell.BadEdgeCount;
    }
  }
}

}  // namespace

void BuildBadEdgeLists(int file_index, int shell_index) {
  TPhaseScope phase(kPhaseEdges);
  FreeShellBadEdges(file_index, shell_index);
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    // The tests run in parallel; the list is appended in facet order.
    const TFacetArray facets = ShellFacetArray(shell);
    TScratchVector<uint8_t> masks(facets.size());
    ParallelFor(facets.size(), [&](size_t i) {
      PrefetchNeighbours(facets, i);
      masks[i] = BadEdgeMask(*facets[i]);
    });
    AppendBadEdges(shell, facets, masks);
  });
}

namespace {

// The shell's feature and crease edges from the facets' classes (EdgeMarks bits 0..2 cleared):
// each shared edge is handled once, from the first of its two facets in list order.
void AppendFeatureEdgesInOrder(TShell& shell, std::span<TFacet* const> facets,
                               const TScratchVector<uint8_t>& classes) {
  for (size_t i = 0; i < facets.size(); ++i) {
    TFacet* facet = facets[i];
    if (i + 8 < facets.size())
      for (const TFacet* n : facets[i + 8]->Neighbour)
        if (n) __builtin_prefetch(n);
    for (int k = 0; k < 3; ++k) {
      if (facet->EdgeMarks & (1 << k)) continue;
      facet->EdgeMarks |= 1 << k;
      TVertex* a = facet->Vertex[k];
      TVertex* b = facet->Vertex[NextCorner(k)];
      TFacet* n = facet->Neighbour[k];
      int n_edge = -1;
      if (n) {
        for (int j = 0; j < 3; ++j) {
          if (n->Neighbour[j] == facet) {
            n_edge = j;
            break;
          }
        }
        if (n_edge >= 0) n->EdgeMarks |= 1 << n_edge;
      }
      if (classes[i] & (1 << k)) {
        facet->NormalChangeBits |= (1 << (k + 4)) | 0x80;
        if (n && n_edge >= 0) n->NormalChangeBits |= (1 << (n_edge + 4)) | 0x80;
        TMeshEdge* e = gPools.MeshEdges.Alloc();
        e->VertexA = a;
        e->VertexB = b;
        e->Material = facet->Material;
        AppendNode(shell.FeatureEdges, shell.FeatureEdgesTail, e);
      }
      if (classes[i] & (8 << k)) {
        TMeshEdge* e = gPools.MeshEdges.Alloc();
        e->VertexA = a;
        e->VertexB = b;
        e->Material = facet->Material;
        AppendNode(shell.CreaseEdges, shell.CreaseEdgesTail, e);
      }
    }
  }
}

// The same lists and bits at once, on all cores, for a shell whose neighbours all lie in the
// shell; false (with nothing changed) when one does not. The walk above handles an edge from the
// first of its facets in list order: an edge of facet i is handled by i unless its neighbour n
// comes before i in the list, names i across some edge, and i's first edge towards n is this
// one. Whether n handled that edge of its own does not matter: n's edges towards i are handled
// by n, since i comes after n. So each edge is decided by its two facets alone.
bool AppendFeatureEdgesAtOnce(TShell& shell, std::span<TFacet* const> facets,
                              const TScratchVector<uint8_t>& classes) {
  const size_t n = facets.size();
  if (n >= 0xffffffffu) return false;
  // Each facet's place in the list goes into its visit stamp while the edges are decided.
  TScratchVector<uint32_t> saved_stamp(n);
  ParallelFor(n, [&](size_t i) {
    saved_stamp[i] = facets[i]->VisitStamp;
    facets[i]->VisitStamp = static_cast<uint32_t>(i);
  });
  auto place = [&facets, n](const TFacet* f) {
    const uint32_t at = f->VisitStamp;
    return at < n && facets[at] == f ? at : kNoPlace;
  };
  auto first_edge_to = [](const TFacet& from, const TFacet* to) {
    for (int j = 0; j < 3; ++j)
      if (from.Neighbour[j] == to) return j;
    return -1;
  };
  // Bits 0..2: a feature edge is made for edge k; bits 3..5: a crease edge.
  TScratchVector<uint8_t> made(n);
  std::atomic<bool> outside{false};
  ParallelFor(n, [&](size_t i) {
    const TFacet& facet = *facets[i];
    uint8_t bits = 0;
    for (int k = 0; k < 3; ++k) {
      const TFacet* nb = facet.Neighbour[k];
      bool handled_before = false;
      if (nb) {
        const uint32_t at = place(nb);
        if (at == kNoPlace) {
          outside.store(true, std::memory_order_relaxed);
          continue;
        }
        handled_before = at < i && first_edge_to(facet, nb) == k && first_edge_to(*nb, &facet) >= 0;
      }
      if (!handled_before) bits |= classes[i] & ((1 << k) | (8 << k));
    }
    made[i] = bits;
  });
  auto restore_stamps = [&] {
    ParallelFor(n, [&](size_t i) { facets[i]->VisitStamp = saved_stamp[i]; });
  };
  if (outside.load()) {
    restore_stamps();
    return false;
  }
  // Each facet's first edge in the order the walk takes them: the counts of runs of facets on
  // all cores, then each run's numbers from its start.
  const size_t runs = std::min<size_t>(n, 256);
  auto run_begin = [n, runs](size_t r) { return n * r / runs; };
  std::vector<uint32_t> run_first(runs + 1, 0);
  ParallelFor(
      runs,
      [&](size_t r) {
        uint32_t count = 0;
        for (size_t i = run_begin(r); i < run_begin(r + 1); ++i) count += std::popcount(made[i]);
        run_first[r + 1] = count;
      },
      2);
  for (size_t r = 0; r < runs; ++r) run_first[r + 1] += run_first[r];
  if (run_first[runs] == 0) {
    // No edge is made: the walk only marks every edge handled.
    ParallelFor(n, [&](size_t i) { facets[i]->EdgeMarks |= 0x07; });
    restore_stamps();
    return true;
  }
  TScratchVector<uint32_t> first(n);
  ParallelFor(
      runs,
      [&](size_t r) {
        uint32_t at = run_first[r];
        for (size_t i = run_begin(r); i < run_begin(r + 1); ++i) {
          first[i] = at;
          at += std::popcount(made[i]);
        }
      },
      2);
  // The edges are taken from the pool in the order the walk takes them.
  TScratchVector<TMeshEdge*> edges(run_first[runs]);
  TScratchVector<uint8_t> crease(run_first[runs]);
  gPools.MeshEdges.AllocMany(edges.size(), edges.data(), [](size_t, TMeshEdge*) {});
  ParallelFor(n, [&](size_t i) {
    TFacet* facet = facets[i];
    facet->EdgeMarks |= 0x07;
    uint32_t e = first[i];
    for (int k = 0; k < 3; ++k) {
      for (const bool is_crease : {false, true}) {
        if (!(made[i] & ((is_crease ? 8 : 1) << k))) continue;
        TMeshEdge& edge = *edges[e];
        edge.VertexA = facet->Vertex[k];
        edge.VertexB = facet->Vertex[NextCorner(k)];
        edge.Material = facet->Material;
        crease[e++] = is_crease;
      }
      if (!(made[i] & (1 << k))) continue;
      // Both facets of a feature edge get its bit; the neighbour's may be set from its own
      // thread too.
      std::atomic_ref<uint8_t>(facet->NormalChangeBits)
          .fetch_or(static_cast<uint8_t>((1 << (k + 4)) | 0x80), std::memory_order_relaxed);
      if (TFacet* nb = facet->Neighbour[k]) {
        const int j = first_edge_to(*nb, facet);
        if (j >= 0)
          std::atomic_ref<uint8_t>(nb->NormalChangeBits)
              .fetch_or(static_cast<uint8_t>((1 << (j + 4)) | 0x80), std::memory_order_relaxed);
      }
    }
  });
  for (size_t e = 0; e < edges.size(); ++e) {
    if (crease[e])
      AppendNode(shell.CreaseEdges, shell.CreaseEdgesTail, edges[e]);
    else
      AppendNode(shell.FeatureEdges, shell.FeatureEdgesTail, edges[e]);
  }
  restore_stamps();
  return true;
}

void AppendFeatureEdges(TShell& shell, std::span<TFacet* const> facets,
                        const TScratchVector<uint8_t>& classes) {
  if (facets.size() < kParallelThreshold || ParallelWorkers() < 2 ||
      !AppendFeatureEdgesAtOnce(shell, facets, classes))
    AppendFeatureEdgesInOrder(shell, facets, classes);
}

}  // namespace

void BuildEdgeLists(int file_index, int shell_index) {
  TPhaseScope phase(kPhaseEdges);
  FreeShellEdgeLists(file_index, shell_index);
  const TAngleBelow below_wire(g.Settings.Wire_Angle), below_crease(2.0);
  ForEachSelectedShell(file_index, shell_index, [&](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    const TFacetArray facets = ShellFacetArray(shell);
    // The angle tests do not depend on the walk, so they run in parallel first.
    TScratchVector<uint8_t> classes(facets.size());
    ParallelFor(facets.size(), [&](size_t i) {
      PrefetchNeighbours(facets, i);
      facets[i]->EdgeMarks &= ~0x07;
      facets[i]->NormalChangeBits &= 0x0f;
      classes[i] = EdgeClasses(*facets[i], BadEdgeMask(*facets[i]), below_wire, below_crease);
    });
    AppendFeatureEdges(shell, facets, classes);
  });
}

void BuildBadAndFeatureEdgeLists(int file_index, int shell_index, bool distinct_positions) {
  TPhaseScope phase(kPhaseEdges);
  FreeShellBadEdges(file_index, shell_index);
  FreeShellEdgeLists(file_index, shell_index);
  const TAngleBelow below_wire(g.Settings.Wire_Angle), below_crease(2.0);
  ForEachSelectedShell(file_index, shell_index, [&](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    const TFacetArray facets = ShellFacetArray(shell);
    // One look at the neighbours serves both lists.
    TScratchVector<uint8_t> masks(facets.size()), classes(facets.size());
    ParallelFor(facets.size(), [&](size_t i) {
      PrefetchNeighbours(facets, i, !distinct_positions);
      TFacet& facet = *facets[i];
      masks[i] = distinct_positions ? BadEdgeMask<true>(facet) : BadEdgeMask(facet);
      facet.EdgeMarks &= ~0x07;
      facet.NormalChangeBits &= 0x0f;
      classes[i] = EdgeClasses(facet, masks[i], below_wire, below_crease);
    });
    AppendBadEdges(shell, facets, masks);
    AppendFeatureEdges(shell, facets, classes);
  });
}

}  // namespace vx
