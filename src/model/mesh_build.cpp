#include "model/mesh_build.h"

#include "model/exact_hash.h"
#include "model/flat_mesh.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/load_phases.h"
#include "model/materials.h"
#include "model/mesh_edges.h"
#include "model/parallel.h"
#include "model/scratch.h"
#include "model/services.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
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

// The matching over vertex numbers, for long lists whose corners all lie in `vertex_list`
// (LinkFlatList). Returns false when some corner is not in the list; the vertices' Owner values
// are given back either way.
// `distinct`: no two vertices of the list lie at one position, so a vertex's number is its
// position's.
bool LinkListByVertexNumbers(TFacet* head, TVertex* vertex_list, bool distinct) {
  std::vector<int32_t> saved_owner;
  for (const TVertex* v = vertex_list; v; v = v->Next) saved_owner.push_back(v->Owner);
  TFlatList list;
  const bool known = GatherFlatList(head, vertex_list, list);
  if (known) {
    ParallelFor(list.Facets.size(), [&](size_t i) { list.Facets[i]->Shell = 0; });
    TNumbers position;
    if (distinct) {
      position.resize(list.Vertices.size());
      std::iota(position.begin(), position.end(), 0u);
    } else {
      position = FirstVertexAtEachPosition(list.Vertices);
    }
    LinkFlatList(list, position, nullptr);
  }
  size_t k = 0;
  for (TVertex* v = vertex_list; v; v = v->Next) v->Owner = saved_owner[k++];
  return known;
}

// `vertex_list` is the list that holds the facets' corners, when there is one; `distinct` as for
// LinkListByVertexNumbers.
void LinkList(TFacet* head, TVertex* vertex_list, TEdgeTable& table, bool distinct = false) {
  size_t n = 0;
  for (TFacet* f = head; f && n <= kParallelThreshold; f = f->Next) ++n;
  if (n <= kParallelThreshold || ParallelWorkers() < 2) {
    LinkListSequential(head, table);
    return;
  }
  if (vertex_list && LinkListByVertexNumbers(head, vertex_list, distinct)) return;
  std::vector<TFacet*> facets;
  for (TFacet* f = head; f; f = f->Next) facets.push_back(f);
  LinkListParallel(facets);
}

}  // namespace

void BuildFacetNeighbours(int file_index, int shell_index, bool distinct) {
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
    LinkList(file.Shells[s].Facets, file.Shells[s].Vertices, table, distinct);
    table.Clear();  // edges of different shells never match
  }
}

// ---- Shells ------------------------------------------------------------------------------------

void InitShell(int file_index, int shell_index) {
  TShell& s = g.Scene.Files[file_index].Shells[shell_index];
  s.Name.clear();
  s.Path.clear();
  s.LoadedName.clear();
  s.LoadedPath.clear();
  s.BoxMin = s.BoxMax = TVector3();
  s.Volume = 0;
  s.FacetCount = s.VertexCount = s.BadEdgeCount = 0;
  s.Facets = nullptr;
  s.Vertices = nullptr;
  s.BadEdges = s.BadEdgesTail = nullptr;
  s.FeatureEdges = s.FeatureEdgesTail = nullptr;
  s.CreaseEdges = s.CreaseEdgesTail = nullptr;
  s.SectionSegments = s.SectionSegmentsTail = nullptr;
  s.SectionContours = nullptr;
  std::vector<TVector3>().swap(s.SectionCap);
  s.SectionCapCount = 0;
  s.Transparent = s.Unsplit = 0;
  s.Visible = 1;
  s.RenderMode = kModeOfView;
  std::vector<TStripUnit>().swap(s.Strips);
  s.StripSize = 0;
  s.DisplayStamp = 0;  // the display data are gone with the lists
  s.SectionFlags = 0;
}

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

  // Hand every raw facet to its shell, in list order.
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

  GiveCustomViewsNewShellStates(file_index, old);
  old.clear();
  RecalcShellBounds(file_index, 0);
}

void GiveCustomViewsNewShellStates(int file_index, const std::vector<TOldShell>& old) {
  const TFileSet& file = g.Scene.Files[file_index];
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
}

// ---- Vertex lists ------------------------------------------------------------------------------

void BuildShellVertexLists(int file_index) {
  TPhaseScope phase(kPhaseShells);
  TFileSet& file = g.Scene.Files[file_index];
  std::vector<TVertex*> raw;
  for (TVertex* v = file.RawVertices; v; v = v->Next) {
    v->Owner = 0;
    raw.push_back(v);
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

TFacetArray ShellFacetArray(const TShell& shell) {
  TFacetArray facets;
  const size_t expected = static_cast<size_t>(std::max(0, shell.FacetCount));
  facets.reserve(expected);
  // Stretches of the list that lie apart are appended on this thread; the array's pages are
  // faulted in on all cores first.
  if (expected >= kParallelThreshold) TouchPages(facets.data(), expected * sizeof(TFacet*));
  gPools.Facets.AppendList(shell.Facets, &TFacet::Next, facets);
  return facets;
}

void ShellVolumeArea(std::span<TFacet* const> facets, TShell& shell) {
  TVector3 centre;
  VectorMidpoint(shell.BoxMin, shell.BoxMax, centre);
  long double volume = 0, area = 0;
  // The terms are computed in parallel, a chunk at a time, and summed in list order, as the
  // sequential walk sums them.
  constexpr size_t kChunk = 65536;
  std::vector<long double> terms(std::min(facets.size(), kChunk) * 2);
  for (size_t begin = 0; begin < facets.size(); begin += kChunk) {
    const size_t count = std::min(kChunk, facets.size() - begin);
    ParallelFor(count, [&](size_t i) {
      // The corners of facets a little ahead are loaded meanwhile (in a mesh read in random
      // order they lie anywhere).
      if (begin + i + 8 < facets.size())
        for (const TVertex* v : facets[begin + i + 8]->Vertex) __builtin_prefetch(v);
      FacetAreaVolumeAbout(*facets[begin + i], centre, terms[2 * i], terms[2 * i + 1]);
    });
    for (size_t i = 0; i < count; ++i) {
      volume += terms[2 * i];
      area += terms[2 * i + 1];
    }
  }
  shell.Volume = static_cast<float>(volume);
  shell.Area = static_cast<float>(area);
}

void CalcShellVolumeArea(int file_index, int shell_index) {
  TPhaseScope phase(kPhaseBounds);
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Scene.Files[f].Shells[s];
    ShellVolumeArea(ShellFacetArray(shell), shell);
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
      const TFacetArray facets = ShellFacetArray(shell);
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
  // Set when every shell is known to hold no two vertices at one position.
  bool distinct_positions = false;
  if (file.RawFacets) {
    if (!BuildRawMeshFlat(file_index, &distinct_positions)) {
      distinct_positions = false;
      BuildFacetNeighbours(file_index, -1);
      SplitFacetsIntoShells(file_index);
    }
  } else {
    if (!(g.Load.LoadingFiles && g.Load.PrebuiltLinks))
      BuildFacetNeighbours(file_index, 0, g.Load.LoadingFiles && g.Load.PrebuiltVerticesDistinct);
    // Shell vertex lists built below from raw vertices may hold vertices of other origins.
    distinct_positions =
        g.Load.LoadingFiles && g.Load.PrebuiltVerticesDistinct && !file.RawVertices;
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
  BuildBadAndFeatureEdgeLists(file_index, 0, distinct_positions);
  g.Tools.SectionSuspended = false;
  if (g.UiState.SectionShown) CallService(Services().UpdateSection, 0, 0);
  RecalcFileBounds(file_index);
  CallService(Services().ZoomToFit);
  if (g.Load.LoadingFiles &&
      (g.Load.LoadFlags & (kLoadFlagNative | kLoadFlagNativeInExe | kLoadFlagPublished)))
    CompactMaterials();
  Ui().CalcStatusBar();
  Ui().StatusBarText("");
  // A load's later passes reuse the memory; the load gives it back when they are done.
  if (!g.Load.LoadingFiles) TrimScratch();
}

}  // namespace vx
