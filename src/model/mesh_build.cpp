#include "model/mesh_build.h"

#include "model/exact_hash.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/load_phases.h"
#include "model/materials.h"
#include "model/mesh_edges.h"
#include "model/parallel.h"
#include "model/services.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace vx {

// ---- Bucket hashes -----------------------------------------------------------------------------

namespace {

int ReduceHash(double s, int divisor) {
  if (!std::isfinite(s)) return 1;
  while (s > 1e8) s /= 100;
  const long long n = std::llrint(s);  // nearest, ties to even (default rounding mode)
  const long long r = n % divisor;     // sign of n
  return static_cast<int>(r < 0 ? -r : r) + 1;
}

}  // namespace

int PointHash(const TVector3& p, int buckets) {
  const double s = static_cast<double>(p.X) * 100001 + static_cast<double>(p.Y) * 100103 +
                   static_cast<double>(p.Z) * 100201;
  return ReduceHash(s, buckets - 1);
}

int EdgeHash(const TVertex& a, const TVertex& b) {
  const double s = static_cast<double>(a.X) * 100001 + static_cast<double>(a.Y) * 100103 +
                   static_cast<double>(a.Z) * 100201 + static_cast<double>(b.X) * 100301 +
                   static_cast<double>(b.Y) * 100403 + static_cast<double>(b.Z) * 100501;
  return ReduceHash(s, 9972);
}

// ---- Weld table --------------------------------------------------------------------------------

namespace {

struct TMeshWork {
  TExactHashTable<TPointKey, TVertex*> Weld{1024};
  TVertex* VertexListTail = nullptr;
  bool WeldActive = false;
};

TMeshWork& Work() {
  static TMeshWork work;
  return work;
}

inline TPointKey KeyOf(const TVertex& v) { return {v.X, v.Y, v.Z}; }

}  // namespace

void InitVertexHash() {
  TMeshWork& w = Work();
  w.Weld.Reset();
  w.VertexListTail = nullptr;
  w.WeldActive = true;
}

void ClearVertexHash() { Work().Weld.Clear(); }

void FreeVertexHash() {
  TMeshWork& w = Work();
  w.Weld.Reset(16);
  w.WeldActive = false;
  w.VertexListTail = nullptr;
}

uint32_t WeldHash(const TVector3& p) { return TPointKey::Hash({p.X, p.Y, p.Z}); }

void PrefetchWeld(uint32_t hash) { Work().Weld.Prefetch(hash); }

void ReserveWeld(size_t n) { Work().Weld.Reserve(n); }

TVertex* WeldVertex(int file_index, const TVector3& p, int /*buckets*/) {
  return WeldVertexHashed(file_index, p, WeldHash(p));
}

TVertex* WeldVertexHashed(int file_index, const TVector3& p, uint32_t hash) {
  TMeshWork& w = Work();
  TFileSet& file = g.Scene.Files[file_index];
  auto [slot, inserted] = w.Weld.FindOrInsertHashed({p.X, p.Y, p.Z}, hash, nullptr);
  if (!inserted) return *slot;
  TVertex* v = gPools.Vertices.Alloc();
  v->X = p.X;
  v->Y = p.Y;
  v->Z = p.Z;
  // The tail is kept per read; a new list (or another file) starts at its head.
  if (!file.RawVertices) {
    file.RawVertices = v;
  } else {
    TVertex* tail = w.VertexListTail;
    if (!tail) {
      tail = file.RawVertices;
      while (tail->Next) tail = tail->Next;
    }
    tail->Next = v;
  }
  w.VertexListTail = v;
  *slot = v;
  return v;
}

TVertex* FindVertexAt(const TVector3& p) {
  TVertex** slot = Work().Weld.Find({p.X, p.Y, p.Z});
  return slot ? *slot : nullptr;
}

void AddVertexToHash(TVertex* v) { Work().Weld.FindOrInsert(KeyOf(*v), v); }

// ---- Neighbours --------------------------------------------------------------------------------

void NormalisedEdge(const TFacet& f, int j, int& first, int& second) {
  first = j;
  second = NextCorner(j);
  const TVertex& a = *f.Vertex[first];
  const TVertex& b = *f.Vertex[second];
  const float dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
  float m = std::fabs(dx) > std::fabs(dy) ? dx : dy;
  if (std::fabs(dz) > std::fabs(m)) m = dz;
  if (m < 0) std::swap(first, second);
}

namespace {

// An unmatched edge waiting in the table: its facet and edge number.
struct TPendingEdge {
  TFacet* Facet = nullptr;
  int Edge = 0;
};

using TEdgeTable = TExactHashTable<TEdgeKey, TPendingEdge>;

inline TEdgeKey EdgeKeyOf(const TFacet& f, int j) {
  int first, second;
  NormalisedEdge(f, j, first, second);
  return {KeyOf(*f.Vertex[first]), KeyOf(*f.Vertex[second])};
}

// Matches edge j of f against the table: links it with the waiting edge of the same key, or
// leaves it waiting.
inline void MatchEdge(TFacet* f, int j, const TEdgeKey& key, uint32_t hash, TEdgeTable& table) {
  auto [pending, inserted] = table.FindOrInsertHashed(key, hash, {f, j});
  if (inserted) return;
  const TPendingEdge other = *pending;
  table.Erase(pending);
  f->Neighbour[j] = other.Facet;
  other.Facet->Neighbour[other.Edge] = f;
}

void LinkListSequential(TFacet* head, TEdgeTable& table) {
  for (TFacet* f = head; f; f = f->Next) {
    f->Neighbour[0] = f->Neighbour[1] = f->Neighbour[2] = nullptr;
    f->Shell = 0;
  }
  for (TFacet* f = head; f; f = f->Next) {
    for (int j = 0; j < 3; ++j) {
      const TEdgeKey key = EdgeKeyOf(*f, j);
      MatchEdge(f, j, key, TEdgeKey::Hash(key), table);
    }
  }
}

// The same matching for long lists: the keys are split into as many classes as there are
// workers, and each worker walks all edges in list order but matches only its own class. Every
// key is therefore matched in list order by one worker, exactly as the sequential walk does, and
// each neighbour slot is written only by the worker of its edge's key.
void LinkListParallel(std::vector<TFacet*>& facets) {
  const size_t n = facets.size();
  std::vector<uint32_t> hashes(n * 3);
  ParallelFor(n, [&](size_t i) {
    TFacet* f = facets[i];
    f->Neighbour[0] = f->Neighbour[1] = f->Neighbour[2] = nullptr;
    f->Shell = 0;
    for (int j = 0; j < 3; ++j) hashes[3 * i + j] = TEdgeKey::Hash(EdgeKeyOf(*f, j));
  });
  constexpr unsigned kClasses = 64;  // more classes than workers, so a busy core delays little
  std::vector<uint32_t> order;
  std::vector<size_t> begin;
  BucketIndicesByClass(
      n * 3, kClasses, [&](size_t e) { return (hashes[e] >> 20) % kClasses; }, order, begin);
  ParallelForDynamic(kClasses, [&](size_t cls) {
    TEdgeTable table(4096);
    for (size_t k = begin[cls]; k < begin[cls + 1]; ++k) {
      const uint32_t e = order[k];
      TFacet* f = facets[e / 3];
      const int j = static_cast<int>(e % 3);
      MatchEdge(f, j, EdgeKeyOf(*f, j), hashes[e], table);
    }
  });
}

constexpr uint32_t kNoVertex = 0xffffffffu;

// The number of the first vertex of `vertices` at each one's position; a vertex with a NaN
// coordinate gets kNoVertex (it equals no position, not even its own). The vertices are split
// into classes by hash, and each class is entered in list order into an open-addressing table of
// its own, so every class finds its first vertices as one walk over the list would.
std::vector<uint32_t> FirstVertexAtEachPosition(const std::vector<TVertex*>& vertices) {
  const size_t nv = vertices.size();
  std::vector<uint32_t> hashes(nv);
  ParallelFor(nv, [&](size_t i) { hashes[i] = TPointKey::Hash(KeyOf(*vertices[i])); });
  constexpr unsigned kClasses = 64;
  std::vector<uint32_t> order;
  std::vector<size_t> begin;
  BucketIndicesByClass(
      nv, kClasses, [&](size_t i) { return hashes[i] % kClasses; }, order, begin);
  std::vector<uint32_t> number(nv);
  ParallelForDynamic(kClasses, [&](size_t cls) {
    size_t capacity = 16;
    while (capacity < (begin[cls + 1] - begin[cls]) * 2) capacity <<= 1;
    const size_t mask = capacity - 1;
    std::vector<uint32_t> slots(capacity, kNoVertex);
    for (size_t k = begin[cls]; k < begin[cls + 1]; ++k) {
      const uint32_t i = order[k];
      const TVertex& v = *vertices[i];
      if (std::isnan(v.X) || std::isnan(v.Y) || std::isnan(v.Z)) {
        number[i] = kNoVertex;
        continue;
      }
      for (size_t s = (hashes[i] / kClasses) & mask;; s = (s + 1) & mask) {
        const uint32_t there = slots[s];
        if (there == kNoVertex) {
          slots[s] = i;
          number[i] = i;
          break;
        }
        const TVertex& w = *vertices[there];
        if (w.X == v.X && w.Y == v.Y && w.Z == v.Z) {
          number[i] = there;
          break;
        }
      }
    }
  });
  return number;
}

// The matching over vertex numbers, for long lists whose corners all lie in `vertex_list`.
// Positions become numbers (equal numbers exactly when the positions compare equal), each edge
// is filed under the number of its first end after normalisation, and the edges filed under one
// number are sorted by (second end, list order). Edges of one key then stand side by side in list
// order, and the sequential walk links exactly the first with the second, the third with the
// fourth, and so on: that is what is linked here, for all numbers at once. Returns false, having
// changed nothing, when some corner is not in the list.
bool LinkListByVertexNumbers(const std::vector<TFacet*>& facets, TVertex* vertex_list) {
  std::vector<TVertex*> vertices;
  for (TVertex* v = vertex_list; v; v = v->Next) vertices.push_back(v);
  const size_t nv = vertices.size();
  const size_t n = facets.size();
  if (nv >= kNoVertex || n * 3 >= kNoVertex) return false;
  // Owner holds each vertex's place in the list meanwhile; the values come back at the end.
  std::vector<int32_t> saved_owner(nv);
  ParallelFor(nv, [&](size_t i) {
    saved_owner[i] = vertices[i]->Owner;
    vertices[i]->Owner = static_cast<int32_t>(i);
  });
  auto give_back_owners = [&] {
    ParallelFor(nv, [&](size_t i) { vertices[i]->Owner = saved_owner[i]; });
  };
  std::atomic<bool> known{true};
  ParallelFor(n, [&](size_t i) {
    for (const TVertex* v : facets[i]->Vertex) {
      if (!v || v->Owner < 0 || static_cast<size_t>(v->Owner) >= nv || vertices[v->Owner] != v)
        known.store(false, std::memory_order_relaxed);
    }
  });
  if (!known) {
    give_back_owners();
    return false;
  }
  const std::vector<uint32_t> number = FirstVertexAtEachPosition(vertices);

  // Which edges run against their facet's corner order after normalisation (bit j for edge j).
  // The ends are read again from the corners when the edges are filed, which keeps the pass to
  // a byte per facet.
  std::vector<uint8_t> turned(n);
  std::unique_ptr<std::atomic<uint32_t>[]> filed(new std::atomic<uint32_t>[nv + 1]);
  ParallelFor(nv + 1, [&](size_t i) { filed[i].store(0, std::memory_order_relaxed); });
  ParallelFor(n, [&](size_t i) {
    TFacet* f = facets[i];
    f->Neighbour[0] = f->Neighbour[1] = f->Neighbour[2] = nullptr;
    f->Shell = 0;
    uint8_t bits = 0;
    for (int j = 0; j < 3; ++j) {
      int a, b;
      NormalisedEdge(*f, j, a, b);
      if (a != j) bits |= 1 << j;
      const uint32_t na = number[f->Vertex[a]->Owner], nb = number[f->Vertex[b]->Owner];
      if (na != kNoVertex && nb != kNoVertex) filed[na].fetch_add(1, std::memory_order_relaxed);
    }
    turned[i] = bits;
  });
  std::vector<uint32_t> begin(nv + 1);
  uint32_t at = 0;
  for (size_t v = 0; v <= nv; ++v) {
    begin[v] = at;
    at += filed[v].load(std::memory_order_relaxed);
    filed[v].store(begin[v], std::memory_order_relaxed);
  }
  std::vector<uint64_t> entries(at);  // second end << 32 | edge
  ParallelFor(n, [&](size_t i) {
    const TFacet* f = facets[i];
    for (int j = 0; j < 3; ++j) {
      const bool turn = turned[i] & (1 << j);
      const int a = turn ? NextCorner(j) : j, b = turn ? j : NextCorner(j);
      const uint32_t na = number[f->Vertex[a]->Owner], nb = number[f->Vertex[b]->Owner];
      if (na == kNoVertex || nb == kNoVertex) continue;
      const uint32_t slot = filed[na].fetch_add(1, std::memory_order_relaxed);
      entries[slot] = static_cast<uint64_t>(nb) << 32 | static_cast<uint32_t>(3 * i + j);
    }
  });
  std::vector<uint8_t>().swap(turned);
  filed.reset();
  ParallelFor(nv, [&](size_t v) {
    uint64_t* lo = entries.data() + begin[v];
    uint64_t* hi = entries.data() + begin[v + 1];
    std::sort(lo, hi);
    for (uint64_t* p = lo; p + 1 < hi;) {
      if ((p[0] >> 32) != (p[1] >> 32)) {
        ++p;
        continue;
      }
      const uint32_t e1 = static_cast<uint32_t>(p[0]), e2 = static_cast<uint32_t>(p[1]);
      facets[e1 / 3]->Neighbour[e1 % 3] = facets[e2 / 3];
      facets[e2 / 3]->Neighbour[e2 % 3] = facets[e1 / 3];
      p += 2;
    }
  });
  give_back_owners();
  return true;
}

// `vertex_list` is the list that holds the facets' corners, when there is one.
void LinkList(TFacet* head, TVertex* vertex_list, TEdgeTable& table) {
  size_t n = 0;
  for (TFacet* f = head; f && n <= kParallelThreshold; f = f->Next) ++n;
  if (n <= kParallelThreshold || ParallelWorkers() < 2) {
    LinkListSequential(head, table);
    return;
  }
  std::vector<TFacet*> facets;
  for (TFacet* f = head; f; f = f->Next) facets.push_back(f);
  if (vertex_list && LinkListByVertexNumbers(facets, vertex_list)) return;
  LinkListParallel(facets);
}

}  // namespace

void BuildFacetNeighbours(int file_index, int shell_index) {
  TPhaseScope phase(kPhaseNeighbours);
  TFileSet& file = g.Scene.Files[file_index];
  TEdgeTable table(4096);
  if (shell_index < 0) {
    LinkList(file.RawFacets, file.RawVertices, table);
    return;
  }
  const int first = shell_index == 0 ? 1 : shell_index;
  const int last = shell_index == 0 ? file.ShellCount : shell_index;
  for (int s = first; s <= last; ++s) {
    LinkList(file.Shells[s].Facets, file.Shells[s].Vertices, table);
    table.Clear();  // edges of different shells never match
  }
}

// ---- Shells ------------------------------------------------------------------------------------

void InitShell(int file_index, int shell_index) {
  g.Scene.Files[file_index].Shells[shell_index] = TShell();
}

namespace {

// Numbers the connected pieces of a long raw list on all cores. The pieces are numbered in the
// order of their first facet in the list, which is the order in which the list walk of the
// sequential split finds them, so every facet gets the shell number the walk would give it.
// Returns the facet count of each shell (index 0 unused); `last` receives the list's last facet.
std::vector<int32_t> NumberPiecesInParallel(TFacet* head, int32_t first_shell, TFacet*& last) {
  std::vector<TFacet*> facets;
  for (TFacet* f = head; f; f = f->Next) facets.push_back(f);
  const size_t n = facets.size();
  last = n ? facets.back() : nullptr;
  ParallelFor(n, [&](size_t i) { facets[i]->Shell = static_cast<int32_t>(i); });  // scratch index
  std::unique_ptr<std::atomic<uint32_t>[]> parent(new std::atomic<uint32_t>[n]);
  ParallelFor(
      n, [&](size_t i) { parent[i].store(static_cast<uint32_t>(i), std::memory_order_relaxed); });
  auto find = [&](uint32_t x) {
    for (;;) {
      uint32_t p = parent[x].load(std::memory_order_relaxed);
      if (p == x) return x;
      const uint32_t gp = parent[p].load(std::memory_order_relaxed);
      parent[x].compare_exchange_weak(p, gp, std::memory_order_relaxed);  // path halving
      x = gp;
    }
  };
  // Roots always hang under the smaller index, so a piece's root is its first facet.
  auto unite = [&](uint32_t a, uint32_t b) {
    for (;;) {
      a = find(a);
      b = find(b);
      if (a == b) return;
      if (a < b) std::swap(a, b);
      uint32_t expected = a;
      if (parent[a].compare_exchange_strong(expected, b, std::memory_order_relaxed)) return;
    }
  };
  ParallelFor(n, [&](size_t i) {
    for (TFacet* nb : facets[i]->Neighbour)
      if (nb) unite(static_cast<uint32_t>(i), static_cast<uint32_t>(nb->Shell));
  });
  std::vector<uint32_t> root(n);
  ParallelFor(n, [&](size_t i) { root[i] = find(static_cast<uint32_t>(i)); });
  std::vector<int32_t> number(n, 0);
  std::vector<int32_t> counts(1, 0);
  for (size_t i = 0; i < n; ++i) {
    if (root[i] == i) {
      number[i] = first_shell + static_cast<int32_t>(counts.size()) - 1;
      counts.push_back(0);
    }
  }
  for (size_t i = 0; i < n; ++i) ++counts[number[root[i]] - first_shell + 1];
  ParallelFor(n, [&](size_t i) { facets[i]->Shell = number[root[i]]; });
  return counts;
}

}  // namespace

void SplitFacetsIntoShells(int file_index) {
  TPhaseScope phase(kPhaseShells);
  TFileSet& file = g.Scene.Files[file_index];
  Ui().DisableShellNumberButtons();

  auto& old = g.Scene.OldShells;
  const bool have_old = old.size() > 1;
  int current = 0;
  TFacet* start = nullptr;
  if (have_old) {
    for (size_t k = 1; k < old.size(); ++k) {
      if (old[k].FirstFacet) {
        current = static_cast<int>(k);
        start = old[k].FirstFacet;
        break;
      }
    }
  }
  if (!start) {
    // No old shell names a facet: every piece is new (the entries still carry their identity
    // to facets that name them through WallThickness).
    if (!have_old) old.assign(1, TOldShell());
    current = 0;
    start = file.RawFacets;
  }
  TFacet* first_start = start;
  TFacet* walk = first_start;  // facets before it along the list are all assigned
  bool wrapped = false;
  TFacet* one_piece_last = nullptr;  // set when the whole raw list is one new shell

  if (!have_old && start && start == file.RawFacets && ParallelWorkers() > 1) {
    size_t length = 0;
    for (TFacet* f = start; f && length <= kParallelThreshold; f = f->Next) ++length;
    if (length > kParallelThreshold) {
      TFacet* last = nullptr;
      const std::vector<int32_t> counts =
          NumberPiecesInParallel(file.RawFacets, file.ShellCount + 1, last);
      if (counts.size() == 2) one_piece_last = last;
      for (size_t k = 1; k < counts.size(); ++k) {
        const int n = ++file.ShellCount;
        old[0].NewIndex = n;
        if (static_cast<int>(file.Shells.size()) < n + 1) file.Shells.resize(n + 1001);
        InitShell(file_index, n);
        TShell& shell = file.Shells[n];
        shell.FacetCount = counts[k];
        char name[32];
        std::snprintf(name, sizeof name, "Shell %d", n);
        shell.Name = name;
        shell.Visible = 1;
        shell.Mark = 1;
      }
      start = nullptr;  // every facet has its shell
    }
  }

  std::vector<TFacet*> queue;
  while (start) {
    const int n = ++file.ShellCount;
    // Flood the connected piece. Facets are numbered when queued, so each is queued once;
    // which facets get n does not depend on the visiting order.
    int count = 0;
    queue.clear();
    if (start->Shell == 0) {
      start->Shell = n;
      queue.push_back(start);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
      TFacet* f = queue[head];
      ++count;
      for (TFacet* nb : f->Neighbour) {
        if (nb && nb->Shell == 0) {
          nb->Shell = n;
          queue.push_back(nb);
        }
      }
    }
    old[current].NewIndex = n;
    if (static_cast<int>(file.Shells.size()) < n + 1) file.Shells.resize(n + 1001);
    InitShell(file_index, n);
    TShell& shell = file.Shells[n];
    shell.FacetCount = count;
    if (current > 0) {
      shell.Name = old[current].Name;
      shell.Path = old[current].Path;
      shell.Transparent = old[current].Transparent;
      shell.Visible = old[current].Visible;
      shell.Mark = 0;
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "Shell %d", n);
      shell.Name = name;
      shell.Visible = 1;
      shell.Mark = 1;
    }

    // Next start: the next old shell whose first facet is still unassigned, else the next
    // unassigned facet of the raw list.
    start = nullptr;
    if (current > 0) {
      for (size_t k = current + 1; k < old.size(); ++k) {
        if (old[k].FirstFacet && old[k].FirstFacet->Shell == 0) {
          current = static_cast<int>(k);
          start = old[k].FirstFacet;
          break;
        }
      }
      if (!start) current = 0;
    }
    if (!start) {
      while (walk && walk->Shell != 0) walk = walk->Next;
      if (!walk && !wrapped && first_start != file.RawFacets) {
        // Facets in front of the first start facet must not be left without a shell.
        wrapped = true;
        for (walk = file.RawFacets; walk && walk->Shell != 0; walk = walk->Next) {
        }
      }
      start = walk;
    }
  }

  // Hand every raw facet to its shell, in list order. A list that is one new shell (no old
  // shells) becomes its facet list as it stands.
  if (one_piece_last) {
    TShell& shell = file.Shells[file.ShellCount];
    shell.Facets = file.RawFacets;
    shell.FacetsTail = one_piece_last;
    file.RawFacets = nullptr;
  }
  for (TFacet* f = file.RawFacets; f;) {
    TFacet* next = f->Next;
    f->Next = nullptr;
    TShell& shell = file.Shells[f->Shell];
    if (!shell.Facets) {
      shell.Facets = f;
      if (old.size() > 1) {
        const long k = std::lrint(f->WallThickness);
        if (k > 0 && k < static_cast<long>(old.size()) && shell.Mark) {
          shell.Path = old[k].Path;
          shell.Transparent = old[k].Transparent;
          shell.Visible = old[k].Visible;
        }
      }
    } else {
      shell.FacetsTail->Next = f;
    }
    shell.FacetsTail = f;
    f = next;
  }
  file.RawFacets = file.RawFacetsTail = nullptr;

  // Custom views follow the new shell numbers.
  const bool visible = g.Load.LoadingFiles ? g.Settings.CView_LoadShow : true;
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    if (static_cast<int>(view.FileStates.size()) <= file_index)
      view.FileStates.resize(file_index + 1);
    std::vector<TShellViewState> saved = std::move(view.FileStates[file_index]);
    view.FileStates[file_index].assign(file.ShellCount + 1, TShellViewState());
    for (int s = 1; s <= file.ShellCount; ++s) InitViewShellState(view, file_index, s, visible);
    auto& states = view.FileStates[file_index];
    for (size_t k = 1; k < old.size(); ++k) {
      const int target = old[k].NewIndex;
      if (target > 0 && target <= file.ShellCount && k < saved.size()) states[target] = saved[k];
    }
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& shell = file.Shells[s];
      if (!shell.Mark || !shell.Facets) continue;
      const long k = std::lrint(shell.Facets->WallThickness);
      if (k > 0 && k < static_cast<long>(old.size()) && k < static_cast<long>(saved.size()))
        states[s] = saved[k];
    }
  }

  old.clear();
  RecalcShellBounds(file_index, 0);
}

// ---- Vertex lists ------------------------------------------------------------------------------

namespace {

// The vertex list of the only shell of a file, on all cores: the raw vertices its corners use, in
// the order of their first use along the facet list, each with Owner 1, as the walk over the
// corners gives them. Unused raw vertices keep Owner 0. Returns false, having changed nothing
// but scratch, when some corner is not a raw vertex (the walk then decides).
bool OneShellVertexList(TShell& shell, const std::vector<TVertex*>& raw) {
  const size_t nv = raw.size();
  if (nv >= 0x7fffffffu) return false;
  std::vector<TFacet*> facets;
  facets.reserve(static_cast<size_t>(shell.FacetCount));
  for (TFacet* f = shell.Facets; f; f = f->Next) facets.push_back(f);
  if (facets.size() * 3 >= 0xffffffffu) return false;
  // Owner holds each raw vertex's place meanwhile (they are all 0 before and after).
  ParallelFor(nv, [&](size_t i) { raw[i]->Owner = static_cast<int32_t>(i); });
  std::atomic<bool> known{true};
  std::unique_ptr<std::atomic<uint32_t>[]> first_use(new std::atomic<uint32_t>[nv]);
  ParallelFor(nv, [&](size_t i) { first_use[i].store(0xffffffffu, std::memory_order_relaxed); });
  ParallelFor(facets.size(), [&](size_t i) {
    for (int c = 0; c < 3; ++c) {
      const TVertex* v = facets[i]->Vertex[c];
      if (!v || v->Owner < 0 || static_cast<size_t>(v->Owner) >= nv || raw[v->Owner] != v) {
        known.store(false, std::memory_order_relaxed);
        continue;
      }
      const uint32_t corner = static_cast<uint32_t>(3 * i + c);
      std::atomic<uint32_t>& slot = first_use[v->Owner];
      uint32_t seen = slot.load(std::memory_order_relaxed);
      while (corner < seen &&
             !slot.compare_exchange_weak(seen, corner, std::memory_order_relaxed)) {
      }
    }
  });
  if (!known) {
    ParallelFor(nv, [&](size_t i) { raw[i]->Owner = 0; });
    return false;
  }
  // The used vertices by first use: the raw list is in that order already when the facets come
  // in the order they were read, else they are sorted.
  std::vector<uint32_t> used;
  used.reserve(nv);
  for (size_t i = 0; i < nv; ++i)
    if (first_use[i].load(std::memory_order_relaxed) != 0xffffffffu)
      used.push_back(static_cast<uint32_t>(i));
  auto use_of = [&](uint32_t i) { return first_use[i].load(std::memory_order_relaxed); };
  bool ordered = true;
  for (size_t k = 1; k < used.size() && ordered; ++k)
    ordered = use_of(used[k - 1]) < use_of(used[k]);
  if (!ordered)
    std::sort(used.begin(), used.end(),
              [&](uint32_t a, uint32_t b) { return use_of(a) < use_of(b); });
  ParallelFor(nv, [&](size_t i) { raw[i]->Owner = 0; });
  ParallelFor(used.size(), [&](size_t k) {
    TVertex* v = raw[used[k]];
    v->Owner = 1;
    v->Next = k + 1 < used.size() ? raw[used[k + 1]] : nullptr;
  });
  shell.Vertices = used.empty() ? nullptr : raw[used.front()];
  shell.VerticesTail = used.empty() ? nullptr : raw[used.back()];
  return true;
}

}  // namespace

void BuildShellVertexLists(int file_index) {
  TPhaseScope phase(kPhaseShells);
  TFileSet& file = g.Scene.Files[file_index];
  std::vector<TVertex*> raw;
  for (TVertex* v = file.RawVertices; v; v = v->Next) {
    v->Owner = 0;
    raw.push_back(v);
  }
  if (file.ShellCount == 1 && !file.Shells[1].Vertices &&
      file.Shells[1].FacetCount > static_cast<int32_t>(kParallelThreshold) &&
      ParallelWorkers() > 1 && OneShellVertexList(file.Shells[1], raw)) {
    for (TVertex* v : raw)
      if (v->Owner == 0) gPools.Vertices.Free(v);
    file.RawVertices = nullptr;
    CountShellVertices(file_index, 0);
    return;
  }
  TExactHashTable<TPointKey, TVertex*> copies(256);
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    if (shell.Vertices) continue;
    for (TFacet* f = shell.Facets; f; f = f->Next) {
      for (TVertex*& corner : f->Vertex) {
        TVertex* v = corner;
        if (v->Owner == s) continue;
        if (v->Owner == 0) {
          v->Next = nullptr;
          v->Owner = s;
          if (shell.VerticesTail)
            shell.VerticesTail->Next = v;
          else
            shell.Vertices = v;
          shell.VerticesTail = v;
          continue;
        }
        // Used by an earlier shell: this shell gets its own copy, one per position.
        auto [slot, inserted] = copies.FindOrInsert(KeyOf(*v), nullptr);
        if (inserted) {
          TVertex* c = gPools.Vertices.Alloc();
          c->Owner = s;
          c->X = v->X;
          c->Y = v->Y;
          c->Z = v->Z;
          if (shell.VerticesTail)
            shell.VerticesTail->Next = c;
          else
            shell.Vertices = c;
          shell.VerticesTail = c;
          *slot = c;
        }
        corner = *slot;
      }
    }
    copies.Clear();
  }
  // Raw vertices that no facet uses belong to no shell: give them back.
  for (TVertex* v : raw) {
    if (v->Owner == 0) gPools.Vertices.Free(v);
  }
  file.RawVertices = nullptr;
  CountShellVertices(file_index, 0);
}

void CountShellVertices(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    int n = 0;
    for (TVertex* v = shell.Vertices; v; v = v->Next) ++n;
    shell.VertexCount = n;
  });
}

// ---- Bounds, volume, area ----------------------------------------------------------------------

namespace {

std::vector<TFacet*> ShellFacetArray(const TShell& shell) {
  std::vector<TFacet*> facets;
  facets.reserve(static_cast<size_t>(std::max(0, shell.FacetCount)));
  for (TFacet* f = shell.Facets; f; f = f->Next) facets.push_back(f);
  return facets;
}

}  // namespace

void CalcShellVolumeArea(int file_index, int shell_index) {
  TPhaseScope phase(kPhaseBounds);
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    TVector3 centre;
    VectorMidpoint(shell.BoxMin, shell.BoxMax, centre);
    long double volume = 0, area = 0;
    if (shell.FacetCount < static_cast<int>(kParallelThreshold)) {
      for (TFacet* facet = shell.Facets; facet; facet = facet->Next) {
        long double v, a;
        FacetAreaVolumeAbout(*facet, centre, v, a);
        volume += v;
        area += a;
      }
    } else {
      // The terms are computed in parallel, a chunk at a time, and summed in list order, as the
      // sequential walk sums them.
      const std::vector<TFacet*> facets = ShellFacetArray(shell);
      constexpr size_t kChunk = 65536;
      std::vector<long double> terms(std::min(facets.size(), kChunk) * 2);
      for (size_t begin = 0; begin < facets.size(); begin += kChunk) {
        const size_t count = std::min(kChunk, facets.size() - begin);
        ParallelFor(count, [&](size_t i) {
          FacetAreaVolumeAbout(*facets[begin + i], centre, terms[2 * i], terms[2 * i + 1]);
        });
        for (size_t i = 0; i < count; ++i) {
          volume += terms[2 * i];
          area += terms[2 * i + 1];
        }
      }
    }
    shell.Volume = static_cast<float>(volume);
    shell.Area = static_cast<float>(area);
  });
}

constexpr TVector3 kPlusHugeVector{1e20f, 1e20f, 1e20f};
constexpr TVector3 kMinusHugeVector{-1e20f, -1e20f, -1e20f};

namespace {

inline void WidenBox(const TFacet& facet, TVector3& lo, TVector3& hi) {
  for (const TVertex* v : facet.Vertex) {
    if (v->X < lo.X) lo.X = v->X;
    if (v->Y < lo.Y) lo.Y = v->Y;
    if (v->Z < lo.Z) lo.Z = v->Z;
    if (v->X > hi.X) hi.X = v->X;
    if (v->Y > hi.Y) hi.Y = v->Y;
    if (v->Z > hi.Z) hi.Z = v->Z;
  }
}

}  // namespace

void RecalcShellBounds(int file_index, int shell_index) {
  TPhaseScope phase(kPhaseBounds);
  ++g.Mesh.MeshEditCount;  // geometry changed: indexes over the facets are stale
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    TVector3 lo = kPlusHugeVector, hi = kMinusHugeVector;
    if (shell.FacetCount < static_cast<int>(kParallelThreshold)) {
      for (TFacet* facet = shell.Facets; facet; facet = facet->Next) WidenBox(*facet, lo, hi);
    } else {
      // Minimum and maximum do not depend on the order in which the facets are taken.
      const std::vector<TFacet*> facets = ShellFacetArray(shell);
      const size_t parts = 64;
      std::vector<TVector3> los(parts, kPlusHugeVector), his(parts, kMinusHugeVector);
      ParallelFor(
          parts,
          [&](size_t p) {
            const size_t begin = facets.size() * p / parts, end = facets.size() * (p + 1) / parts;
            for (size_t i = begin; i < end; ++i) WidenBox(*facets[i], los[p], his[p]);
          },
          1);
      // Parts are joined in list order with the same strict comparisons, so even the sign of a
      // zero bound is the one the sequential walk keeps.
      for (size_t p = 0; p < parts; ++p) {
        if (los[p].X < lo.X) lo.X = los[p].X;
        if (los[p].Y < lo.Y) lo.Y = los[p].Y;
        if (los[p].Z < lo.Z) lo.Z = los[p].Z;
        if (his[p].X > hi.X) hi.X = his[p].X;
        if (his[p].Y > hi.Y) hi.Y = his[p].Y;
        if (his[p].Z > hi.Z) hi.Z = his[p].Z;
      }
    }
    shell.BoxMin = lo;
    shell.BoxMax = hi;
  });
  CalcShellVolumeArea(file_index, shell_index);
}

void RecalcFileBounds(int file_index) {
  TPhaseScope phase(kPhaseBounds);
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? g.Scene.FileCount : file_index;
  for (int f = first; f <= last; ++f) {
    TFileSet& file = g.Scene.Files[f];
    file.BoxMin = kPlusHugeVector;
    file.BoxMax = kMinusHugeVector;
    file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& shell = file.Shells[s];
      VectorMin(file.BoxMin, shell.BoxMin, file.BoxMin);
      VectorMax(file.BoxMax, shell.BoxMax, file.BoxMax);
      file.FacetTotal += shell.FacetCount;
      file.VertexTotal += shell.VertexCount;
      file.BadEdgeTotal += shell.BadEdgeCount;
    }
  }
}

// ---- The build ---------------------------------------------------------------------------------

void BuildMesh(int file_index) {
  ++g.Scene.StructureStamp;
  TFileSet& file = g.Scene.Files[file_index];
  Ui().StatusBarText("Build mesh");
  if (file.RawFacets) {
    BuildFacetNeighbours(file_index, -1);
    SplitFacetsIntoShells(file_index);
  } else {
    BuildFacetNeighbours(file_index, 0);
    if (g.Load.LoadingFiles) {
      for (TcView& view : g.Scene.CustomViews) {
        if (view.Kind == kViewKind2D) continue;
        if (static_cast<int>(view.FileStates.size()) > file_index &&
            !view.FileStates[file_index].empty())
          continue;
        for (int s = 1; s <= file.ShellCount; ++s)
          InitViewShellState(view, file_index, s, g.Settings.CView_LoadShow);
        if (view.FileStates.size() <= static_cast<size_t>(file_index))
          view.FileStates.resize(file_index + 1);
        view.FileStates[file_index].resize(file.ShellCount + 1);
      }
    }
  }
  if (file.RawVertices) BuildShellVertexLists(file_index);
  file.RawFacets = file.RawFacetsTail = nullptr;
  file.RawVertices = nullptr;
  BuildBadAndFeatureEdgeLists(file_index, 0);
  g.Tools.SectionSuspended = false;
  if (g.UiState.SectionShown) CallService(Services().UpdateSection, 0, 0);
  RecalcFileBounds(file_index);
  CallService(Services().ZoomToFit);
  if (g.Load.LoadingFiles &&
      (g.Load.LoadFlags & (kLoadFlagNative | kLoadFlagNativeInExe | kLoadFlagPublished)))
    CompactMaterials();
  Ui().CalcStatusBar();
  Ui().StatusBarText("");
}

}  // namespace vx
