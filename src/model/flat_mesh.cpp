#include "model/flat_mesh.h"

#include "model/exact_hash.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/load_phases.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/position_classes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace vx {

bool GatherFlatList(TFacet* head, TVertex* vertex_list, TFlatList& out) {
  out.Facets.clear();
  out.Vertices.clear();
  out.Corner.clear();
  for (TVertex* v = vertex_list; v; v = v->Next) {
    if (out.Vertices.size() >= 0x7fffffffu) return false;
    v->Owner = static_cast<int32_t>(out.Vertices.size());
    out.Vertices.push_back(v);
  }
  for (TFacet* f = head; f; f = f->Next) out.Facets.push_back(f);
  const size_t n = out.Facets.size();
  const size_t nv = out.Vertices.size();
  if (n * 3 >= kNoNumber) return false;
  out.Corner.resize(3 * n);
  std::atomic<bool> known{true};
  ParallelFor(n, [&](size_t i) {
    if (i + 8 < n)
      for (const TVertex* v : out.Facets[i + 8]->Vertex) __builtin_prefetch(v);
    for (int c = 0; c < 3; ++c) {
      const TVertex* v = out.Facets[i]->Vertex[c];
      if (!v || v->Owner < 0 || static_cast<size_t>(v->Owner) >= nv ||
          out.Vertices[v->Owner] != v) {
        known.store(false, std::memory_order_relaxed);
        out.Corner[3 * i + c] = kNoNumber;
      } else {
        out.Corner[3 * i + c] = static_cast<uint32_t>(v->Owner);
      }
    }
  });
  return known.load();
}

TNumbers FirstVertexAtEachPosition(std::span<TVertex* const> vertices) {
  return FirstAtEachPosition(vertices.size(), [vertices](size_t i) {
    const TVertex& v = *vertices[i];
    return TPointKey{v.X, v.Y, v.Z};
  });
}

namespace {

// Union-find over facet numbers whose roots are always the smallest member, so that a piece's
// root is its first facet in list order. Safe from several threads.
class TPieces {
 public:
  explicit TPieces(TNumbers& parent) : parent_(parent) {}

  uint32_t Find(uint32_t x) const {
    for (;;) {
      std::atomic_ref<uint32_t> px(parent_[x]);
      uint32_t p = px.load(std::memory_order_relaxed);
      if (p == x) return x;
      const uint32_t gp = std::atomic_ref<uint32_t>(parent_[p]).load(std::memory_order_relaxed);
      px.compare_exchange_weak(p, gp, std::memory_order_relaxed);  // path halving
      x = gp;
    }
  }

  void Unite(uint32_t a, uint32_t b) const {
    for (;;) {
      a = Find(a);
      b = Find(b);
      if (a == b) return;
      if (a < b) std::swap(a, b);
      uint32_t expected = a;
      if (std::atomic_ref<uint32_t>(parent_[a])
              .compare_exchange_strong(expected, b, std::memory_order_relaxed))
        return;
    }
  }

 private:
  TNumbers& parent_;
};

inline uint32_t NextEdge(uint32_t e) { return e % 3 == 2 ? e - 2 : e + 1; }

}  // namespace

namespace {

// The edges of one key group in list order: `hi` is each one's larger end, `edge` its number.
// The list walk links the first with the second of equal ends, the third with the fourth: the
// oldest waiting edge takes the next one.
template <class Link, class Open>
void MatchGroup(const uint32_t* hi, const uint32_t* edge, uint32_t count, Link& link, Open& open,
                std::vector<uint64_t>& keyed) {
  if (count == 1) {
    open(edge[0]);
    return;
  }
  constexpr uint32_t kSmall = 16;
  if (count <= kSmall) {
    bool done[kSmall] = {};
    for (uint32_t i = 0; i < count; ++i) {
      if (done[i]) continue;
      done[i] = true;
      uint32_t k = i + 1;
      while (k < count && (done[k] || hi[k] != hi[i])) ++k;
      if (k < count) {
        done[k] = true;
        link(edge[i], edge[k]);
      } else {
        open(edge[i]);
      }
    }
    return;
  }
  keyed.resize(count);
  for (uint32_t i = 0; i < count; ++i) keyed[i] = uint64_t{hi[i]} << 32 | edge[i];
  std::sort(keyed.begin(), keyed.end());
  for (uint32_t i = 0; i < count;) {
    if (i + 1 < count && (keyed[i] >> 32) == (keyed[i + 1] >> 32)) {
      link(static_cast<uint32_t>(keyed[i]), static_cast<uint32_t>(keyed[i + 1]));
      i += 2;
    } else {
      open(static_cast<uint32_t>(keyed[i]));
      ++i;
    }
  }
}

}  // namespace

void LinkFlatList(const TFlatList& list, const TNumbers& position, TNumbers* pieces) {
  const size_t n = list.Facets.size();
  const size_t nv = list.Vertices.size();
  const size_t edges = 3 * n;
  const uint32_t* corner = list.Corner.data();
  const uint32_t* pos = position.data();
  TFacet* const* facets = list.Facets.data();

  // Two edges share a key exactly when their ends have the same two position numbers, in either
  // order; each edge is filed under the smaller one. The edges are first spread, in list order,
  // over ranges of consecutive smaller ends (a few thousand edges each, so that each range is
  // then sorted by its smaller end and matched in the cache), on all cores.
  unsigned shift = 0;
  while ((nv >> shift) > 1024) ++shift;
  const size_t ranges = (nv >> shift) + 1;
  const size_t stray_range = ranges;  // an end that equals no position: always open
  const size_t rows = ranges + 1;
  auto range_of = [&](size_t e) -> size_t {
    const uint32_t a = pos[corner[e]], b = pos[corner[NextEdge(static_cast<uint32_t>(e))]];
    if (a == kNoNumber || b == kNoNumber) return stray_range;
    return std::min(a, b) >> shift;
  };
  TNumbers entries(edges);
  std::vector<uint32_t> range_begin, offset;
  BucketByClass(
      edges, rows, range_of,
      [&](size_t e, uint32_t place) { entries[place] = static_cast<uint32_t>(e); }, range_begin,
      offset);

  std::optional<TPieces> unite;
  if (pieces) {
    pieces->resize(n);
    ParallelFor(n, [&](size_t i) { (*pieces)[i] = static_cast<uint32_t>(i); });
    unite.emplace(*pieces);
  }
  auto link = [&](uint32_t e1, uint32_t e2) {
    facets[e1 / 3]->Neighbour[e1 % 3] = facets[e2 / 3];
    facets[e2 / 3]->Neighbour[e2 % 3] = facets[e1 / 3];
    if (unite) unite->Unite(e1 / 3, e2 / 3);
  };
  auto open = [&](uint32_t e) { facets[e / 3]->Neighbour[e % 3] = nullptr; };
  ParallelForDynamic(rows, [&](size_t r) {
    const uint32_t* first = entries.data() + range_begin[r];
    const uint32_t count = range_begin[r + 1] - range_begin[r];
    if (r == stray_range) {
      for (uint32_t k = 0; k < count; ++k) open(first[k]);
      return;
    }
    // Sorted by smaller end, list order kept: a counting sort over the range's ends.
    const uint32_t base = static_cast<uint32_t>(r << shift);
    const uint32_t width = static_cast<uint32_t>(
        std::min<size_t>(size_t{1} << shift, nv - std::min<size_t>(nv, base)));
    std::vector<uint32_t> at(width + 1, 0), hi(count), edge(count), low(count);
    // The ends and facets of a range's edges lie anywhere when the facets come in random order:
    // those of edges a little ahead are loaded meanwhile.
    constexpr uint32_t kAhead = 16;
    for (uint32_t k = 0; k < count; ++k) {
      if (k + kAhead < count) __builtin_prefetch(&corner[first[k + kAhead]]);
      const uint32_t e = first[k];
      const uint32_t a = pos[corner[e]], b = pos[corner[NextEdge(e)]];
      low[k] = std::min(a, b) - base;
      hi[k] = std::max(a, b);
      ++at[low[k] + 1];
    }
    for (uint32_t v = 1; v <= width; ++v) at[v] += at[v - 1];
    std::vector<uint32_t> sorted_hi(count);
    for (uint32_t k = 0; k < count; ++k) {
      if (k + kAhead < count) __builtin_prefetch(facets[first[k + kAhead] / 3]);
      const uint32_t slot = at[low[k]]++;
      sorted_hi[slot] = hi[k];
      edge[slot] = first[k];
    }
    hi.swap(sorted_hi);
    std::vector<uint64_t> keyed;
    // at[v] is now the end of the edges of smaller end base + v.
    uint32_t from = 0;
    for (uint32_t v = 0; v < width; ++v) {
      const uint32_t to = at[v];
      if (to > from) MatchGroup(hi.data() + from, edge.data() + from, to - from, link, open, keyed);
      from = to;
    }
  });
  if (pieces) {
    const TPieces& p = *unite;
    ParallelFor(n, [&](size_t i) {
      std::atomic_ref<uint32_t>((*pieces)[i])
          .store(p.Find(static_cast<uint32_t>(i)), std::memory_order_relaxed);
    });
  }
}

namespace {

void AppendVertex(TShell& shell, TVertex* v) {
  v->Next = nullptr;
  if (shell.VerticesTail)
    shell.VerticesTail->Next = v;
  else
    shell.Vertices = v;
  shell.VerticesTail = v;
}

// Box of a vertex sequence with the comparisons of the facet walk: the vertices in the order of
// their first use meet the values in the order the corners do, so even the sign of a zero bound
// comes out alike.
void WidenBox(const TVertex& v, TVector3& lo, TVector3& hi) {
  if (v.X < lo.X) lo.X = v.X;
  if (v.Y < lo.Y) lo.Y = v.Y;
  if (v.Z < lo.Z) lo.Z = v.Z;
  if (v.X > hi.X) hi.X = v.X;
  if (v.Y > hi.Y) hi.Y = v.Y;
  if (v.Z > hi.Z) hi.Z = v.Z;
}

}  // namespace

bool BuildRawMeshFlat(int file_index, bool* distinct_positions) {
  TFileSet& file = g.Scene.Files[file_index];
  if (!file.RawFacets || file.ShellCount != 0 || g.Scene.OldShells.size() > 1) return false;
  TFlatList list;
  TNumbers shell_of;  // per facet: first its piece's first facet, then its shell
  {
    TPhaseScope phase(kPhaseNeighbours);
    list.Facets.reserve(gPools.Facets.LiveCount());
    list.Vertices.reserve(gPools.Vertices.LiveCount());
    if (!GatherFlatList(file.RawFacets, file.RawVertices, list)) {
      for (TVertex* v : list.Vertices) v->Owner = 0;
      return false;
    }
    const TNumbers position = FirstVertexAtEachPosition(list.Vertices);
    LinkFlatList(list, position, &shell_of);
    if (distinct_positions) {
      std::atomic<bool> distinct{true};
      ParallelFor(position.size(), [&](size_t v) {
        if (position[v] != v) distinct.store(false, std::memory_order_relaxed);
      });
      *distinct_positions = distinct.load();
    }
  }

  TPhaseScope phase(kPhaseShells);
  Ui().DisableShellNumberButtons();
  const size_t n = list.Facets.size();
  // Pieces are numbered in the order of their first facet, as the list walk of the split finds
  // them. A piece's first facet comes before its other facets, so its number is known by then.
  std::vector<int32_t> counts(1, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t root = shell_of[i];
    if (root == i) {
      shell_of[i] = static_cast<uint32_t>(counts.size());
      counts.push_back(0);
    } else {
      shell_of[i] = shell_of[root];
    }
    ++counts[shell_of[i]];
  }
  const int32_t pieces = static_cast<int32_t>(counts.size()) - 1;
  ParallelFor(n, [&](size_t i) { list.Facets[i]->Shell = static_cast<int32_t>(shell_of[i]); });
  auto& old = g.Scene.OldShells;
  old.assign(1, TOldShell());
  if (static_cast<int>(file.Shells.size()) < pieces + 1) file.Shells.resize(pieces + 1001);
  for (int32_t s = 1; s <= pieces; ++s) {
    InitShell(file_index, s);
    TShell& shell = file.Shells[s];
    shell.FacetCount = counts[s];
    char name[32];
    std::snprintf(name, sizeof name, "Shell %d", s);
    shell.Name = name;
    shell.Visible = 1;
    shell.Mark = 1;
  }
  file.ShellCount = pieces;
  old[0].NewIndex = pieces;

  // The facets of each shell in list order: the list itself for one shell.
  TNumbers by_shell;
  std::vector<uint32_t> shell_begin(pieces + 2, 0);
  if (pieces == 1) {
    TShell& shell = file.Shells[1];
    shell.Facets = file.RawFacets;
    shell.FacetsTail = list.Facets.back();
  } else {
    for (size_t i = 0; i < n; ++i) ++shell_begin[shell_of[i] + 1];
    // Shell s takes by_shell[shell_begin[s] .. shell_begin[s + 1]).
    for (int32_t s = 1; s <= pieces + 1; ++s) shell_begin[s] += shell_begin[s - 1];
    by_shell.resize(n);
    std::vector<uint32_t> at(shell_begin);
    for (size_t i = 0; i < n; ++i) by_shell[at[shell_of[i]]++] = static_cast<uint32_t>(i);
    for (int32_t s = 1; s <= pieces; ++s) {
      TShell& shell = file.Shells[s];
      const uint32_t first = shell_begin[s], end = shell_begin[s + 1];
      shell.Facets = list.Facets[by_shell[first]];
      shell.FacetsTail = list.Facets[by_shell[end - 1]];
      for (uint32_t k = first; k + 1 < end; ++k)
        list.Facets[by_shell[k]]->Next = list.Facets[by_shell[k + 1]];
      shell.FacetsTail->Next = nullptr;
    }
  }
  file.RawFacets = file.RawFacetsTail = nullptr;
  TNumbers().swap(shell_of);
  GiveCustomViewsNewShellStates(file_index, old);
  old.clear();

  // Vertex lists: each shell takes the vertices its corners use, in the order of their first use
  // along its facet list, shell after shell; a vertex an earlier shell took is copied, once per
  // position and shell.
  const size_t nv = list.Vertices.size();
  TNumbers owner(nv, 0);
  TNumbers position;  // made when a shell meets another's vertex
  std::unordered_map<uint32_t, TVertex*> copies;
  TNumbers first_use;  // one shell: its vertices by first use
  for (int32_t s = 1; s <= pieces; ++s) {
    TShell& shell = file.Shells[s];
    const uint32_t first = pieces == 1 ? 0 : shell_begin[s];
    const uint32_t end = pieces == 1 ? static_cast<uint32_t>(n) : shell_begin[s + 1];
    copies.clear();
    for (uint32_t k = first; k < end; ++k) {
      const uint32_t i = pieces == 1 ? k : by_shell[k];
      for (int c = 0; c < 3; ++c) {
        const uint32_t v = list.Corner[3 * i + c];
        const uint32_t o = owner[v];
        if (o == static_cast<uint32_t>(s)) continue;
        if (o == 0) {
          owner[v] = static_cast<uint32_t>(s);
          if (pieces == 1) {
            first_use.push_back(v);
          } else {
            AppendVertex(shell, list.Vertices[v]);
            ++shell.VertexCount;
          }
          continue;
        }
        if (position.empty()) position = FirstVertexAtEachPosition(list.Vertices);
        TVertex* copy = nullptr;
        if (position[v] != kNoNumber) {
          auto it = copies.find(position[v]);
          if (it != copies.end()) copy = it->second;
        }
        if (!copy) {
          const TVertex& from = *list.Vertices[v];
          copy = gPools.Vertices.Alloc();
          copy->X = from.X;
          copy->Y = from.Y;
          copy->Z = from.Z;
          AppendVertex(shell, copy);
          ++shell.VertexCount;
          if (position[v] != kNoNumber) copies.emplace(position[v], copy);
        }
        copy->Owner = s;
        list.Facets[i]->Vertex[c] = copy;
      }
    }
  }
  if (pieces == 1) {
    // One shell: the raw list is its vertex list when it is in the order of first use already.
    TShell& shell = file.Shells[1];
    bool as_listed = first_use.size() == nv;
    for (size_t k = 0; k < first_use.size() && as_listed; ++k) as_listed = first_use[k] == k;
    if (as_listed) {
      shell.Vertices = list.Vertices.front();
      shell.VerticesTail = list.Vertices.back();
    } else {
      ParallelFor(first_use.size(), [&](size_t k) {
        list.Vertices[first_use[k]]->Next =
            k + 1 < first_use.size() ? list.Vertices[first_use[k + 1]] : nullptr;
      });
      shell.Vertices = list.Vertices[first_use.front()];
      shell.VerticesTail = list.Vertices[first_use.back()];
    }
    shell.VertexCount = static_cast<int32_t>(first_use.size());
  }
  ParallelFor(nv, [&](size_t v) { list.Vertices[v]->Owner = static_cast<int32_t>(owner[v]); });
  for (size_t v = 0; v < nv; ++v)
    if (owner[v] == 0) gPools.Vertices.Free(list.Vertices[v]);
  file.RawVertices = nullptr;

  // Boxes, then volumes and areas about their centres.
  TPhaseScope bounds(kPhaseBounds);
  ++g.Mesh.MeshEditCount;
  for (int32_t s = 1; s <= pieces; ++s) {
    TShell& shell = file.Shells[s];
    TVector3 lo{1e20f, 1e20f, 1e20f}, hi{-1e20f, -1e20f, -1e20f};
    for (const TVertex* v = shell.Vertices; v; v = v->Next) WidenBox(*v, lo, hi);
    shell.BoxMin = lo;
    shell.BoxMax = hi;
    const uint32_t first = pieces == 1 ? 0 : shell_begin[s];
    const uint32_t end = pieces == 1 ? static_cast<uint32_t>(n) : shell_begin[s + 1];
    TScratchVector<TFacet*> facets;
    if (pieces > 1) {
      facets.resize(end - first);
      for (uint32_t k = first; k < end; ++k) facets[k - first] = list.Facets[by_shell[k]];
    }
    ShellVolumeArea(
        pieces == 1 ? std::span<TFacet* const>(list.Facets) : std::span<TFacet* const>(facets),
        shell);
  }
  return true;
}

}  // namespace vx
