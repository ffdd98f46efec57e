#include "model/mesh_build.h"

#include "model/exact_hash.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_edges.h"
#include "model/services.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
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

TVertex* WeldVertex(int file_index, const TVector3& p, int /*buckets*/) {
  TMeshWork& w = Work();
  TFileSet& file = g.Files[file_index];
  auto [slot, inserted] = w.Weld.FindOrInsert({p.X, p.Y, p.Z}, nullptr);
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

void LinkList(TFacet* head, TEdgeTable& table) {
  for (TFacet* f = head; f; f = f->Next) {
    f->Neighbour[0] = f->Neighbour[1] = f->Neighbour[2] = nullptr;
    f->Shell = 0;
  }
  for (TFacet* f = head; f; f = f->Next) {
    for (int j = 0; j < 3; ++j) {
      int first, second;
      NormalisedEdge(*f, j, first, second);
      const TEdgeKey key{KeyOf(*f->Vertex[first]), KeyOf(*f->Vertex[second])};
      auto [pending, inserted] = table.FindOrInsert(key, {f, j});
      if (inserted) continue;
      // The oldest unmatched edge of this key: link both ways and drop it from the table.
      TPendingEdge other = *pending;
      table.Take(key, nullptr);
      f->Neighbour[j] = other.Facet;
      other.Facet->Neighbour[other.Edge] = f;
    }
  }
}

}  // namespace

void BuildFacetNeighbours(int file_index, int shell_index) {
  TFileSet& file = g.Files[file_index];
  TEdgeTable table(4096);
  if (shell_index < 0) {
    LinkList(file.RawFacets, table);
    return;
  }
  const int first = shell_index == 0 ? 1 : shell_index;
  const int last = shell_index == 0 ? file.ShellCount : shell_index;
  for (int s = first; s <= last; ++s) {
    LinkList(file.Shells[s].Facets, table);
    table.Clear();  // edges of different shells never match
  }
}

// ---- Shells ------------------------------------------------------------------------------------

void InitShell(int file_index, int shell_index) {
  g.Files[file_index].Shells[shell_index] = TShell();
}

void SplitFacetsIntoShells(int file_index) {
  TFileSet& file = g.Files[file_index];
  Ui().DisableShellNumberButtons();

  auto& old = g.OldShells;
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

  // Custom views follow the new shell numbers.
  const bool visible = g.LoadingFiles ? g.Settings.CView_LoadShow : true;
  for (TcView& view : g.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    if (static_cast<int>(view.FileStates.size()) <= file_index) view.FileStates.resize(file_index + 1);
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

void BuildShellVertexLists(int file_index) {
  TFileSet& file = g.Files[file_index];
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
          if (shell.VerticesTail) shell.VerticesTail->Next = v; else shell.Vertices = v;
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
          if (shell.VerticesTail) shell.VerticesTail->Next = c; else shell.Vertices = c;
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
    TShell& shell = g.Files[f].Shells[s];
    int n = 0;
    for (TVertex* v = shell.Vertices; v; v = v->Next) ++n;
    shell.VertexCount = n;
  });
}

// ---- Bounds, volume, area ----------------------------------------------------------------------

void CalcShellVolumeArea(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Files[f].Shells[s];
    TVector3 centre;
    VectorMidpoint(shell.BoxMin, shell.BoxMax, centre);
    long double volume = 0, area = 0;
    for (TFacet* facet = shell.Facets; facet; facet = facet->Next) {
      long double v, a;
      FacetAreaVolumeAbout(*facet, centre, v, a);
      volume += v;
      area += a;
    }
    shell.Volume = static_cast<float>(volume);
    shell.Area = static_cast<float>(area);
  });
}

constexpr TVector3 kPlusHugeVector{1e20f, 1e20f, 1e20f};
constexpr TVector3 kMinusHugeVector{-1e20f, -1e20f, -1e20f};

void RecalcShellBounds(int file_index, int shell_index) {
  ForEachSelectedShell(file_index, shell_index, [](int f, int s) {
    TShell& shell = g.Files[f].Shells[s];
    TVector3 lo = kPlusHugeVector, hi = kMinusHugeVector;
    for (TFacet* facet = shell.Facets; facet; facet = facet->Next) {
      for (const TVertex* v : facet->Vertex) {
        if (v->X < lo.X) lo.X = v->X;
        if (v->Y < lo.Y) lo.Y = v->Y;
        if (v->Z < lo.Z) lo.Z = v->Z;
        if (v->X > hi.X) hi.X = v->X;
        if (v->Y > hi.Y) hi.Y = v->Y;
        if (v->Z > hi.Z) hi.Z = v->Z;
      }
    }
    shell.BoxMin = lo;
    shell.BoxMax = hi;
  });
  CalcShellVolumeArea(file_index, shell_index);
}

void RecalcFileBounds(int file_index) {
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? g.FileCount : file_index;
  for (int f = first; f <= last; ++f) {
    TFileSet& file = g.Files[f];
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
  TFileSet& file = g.Files[file_index];
  Ui().StatusBarText("Build mesh");
  if (file.RawFacets) {
    BuildFacetNeighbours(file_index, -1);
    SplitFacetsIntoShells(file_index);
  } else {
    BuildFacetNeighbours(file_index, 0);
    if (g.LoadingFiles) {
      for (TcView& view : g.CustomViews) {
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
  BuildBadEdgeLists(file_index, 0);
  BuildEdgeLists(file_index, 0);
  g.MotionPercent = 0;
  if (g.SectionShown) CallService(Services().UpdateSection, 0, 0);
  RecalcFileBounds(file_index);
  CallService(Services().ZoomToFit);
  if (g.LoadingFiles && (g.LoadFlags & (kLoadFlagNative | kLoadFlagNativeInExe | kLoadFlagPublished)))
    CompactMaterials();
  Ui().CalcStatusBar();
  Ui().StatusBarText("");
}

}  // namespace vx
