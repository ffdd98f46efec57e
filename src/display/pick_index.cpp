#include "display/pick_index.h"

#include "display/visibility.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/intersect.h"
#include "model/mesh_build.h"
#include "model/parallel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

namespace {

int32_t g_threshold = 256;

// The test of one facet, shared by both paths so they cannot drift apart.
bool EvaluateFacet(TFacet& f, const TFacetRayQuery& q, float& dist, TVector3& hit, bool& flip) {
  if (!f.Vertex[0] || !f.Vertex[1] || !f.Vertex[2] || &f == q.Exclude) return false;
  TVector3 p;
  float d = 0;
  bool in_front = false;
  if (!RayTriangleIntersection(false, VertexPosition(*f.Vertex[0]), VertexPosition(*f.Vertex[1]),
                               VertexPosition(*f.Vertex[2]), q.Orig, q.Dir, p, d, in_front)) {
    return false;
  }
  if ((q.Side < 0 && in_front) || (q.Side > 0 && !in_front) || !(d > q.MinDist)) return false;
  const float facing = VectorDot(f.Normal, q.Dir);
  if (q.Cull && !(facing < 0)) return false;
  if (q.MinFacing > 0 && !(std::fabs(facing) >= q.MinFacing * VectorLength(q.Dir))) return false;
  if (q.Transform) {
    TVector3 w;
    VectorTransform(p, *q.Transform, w);
    p = w;
  }
  if (q.SectionTest && PointRemovedBySection(p)) return false;
  dist = d;
  hit = p;
  flip = facing > 0;
  return true;
}

struct TNode {
  float Lo[3], Hi[3];
  uint32_t First;  // leaf: first item; inner: index of the second child (the first follows)
  uint32_t Count;  // items of a leaf; 0 for an inner node
};

struct TItem {
  TFacet* Facet;
  uint32_t Ordinal;  // position in the facet list
};

struct TShellIndex {
  // What the index was built from.
  const TFacet* Head = nullptr;
  const TFacet* Tail = nullptr;
  int32_t FacetCount = 0, VertexCount = 0;
  uint64_t EditCount = 0;
  std::vector<TNode> Nodes;
  std::vector<TItem> Items;
  std::vector<TItem> Loose;  // facets with a non-finite corner: always tested
};

constexpr int kLeafSize = 4;

struct TBuildItem {
  TItem Item;
  float Lo[3], Hi[3], Centre[3];
};

// Ranges at least this long get their bounds on all cores and, while they are longer than the
// grain, are split before their halves are built apart.
constexpr size_t kParallelBounds = 65536;
size_t g_build_grain = 32768;

struct TRangeBounds {
  float Lo[3], Hi[3], CentreLo[3], CentreHi[3];
};

void Extend(TRangeBounds& r, const TBuildItem& item) {
  for (int a = 0; a < 3; ++a) {
    r.Lo[a] = std::min(r.Lo[a], item.Lo[a]);
    r.Hi[a] = std::max(r.Hi[a], item.Hi[a]);
    r.CentreLo[a] = std::min(r.CentreLo[a], item.Centre[a]);
    r.CentreHi[a] = std::max(r.CentreHi[a], item.Centre[a]);
  }
}

TRangeBounds StartBounds(const TBuildItem& item) {
  TRangeBounds r;
  for (int a = 0; a < 3; ++a) {
    r.Lo[a] = item.Lo[a];
    r.Hi[a] = item.Hi[a];
    r.CentreLo[a] = r.CentreHi[a] = item.Centre[a];
  }
  return r;
}

// The boxes and centres of b[begin, end). Items are finite, so the smallest and largest values
// do not depend on the order they are met in (a zero's sign may, which the padding below takes
// away), and the bounds of a range on all cores are those of the walk.
TRangeBounds RangeBounds(const std::vector<TBuildItem>& b, size_t begin, size_t end) {
  const size_t n = end - begin;
  if (n < kParallelBounds || ParallelWorkers() < 2) {
    TRangeBounds r = StartBounds(b[begin]);
    for (size_t i = begin + 1; i < end; ++i) Extend(r, b[i]);
    return r;
  }
  constexpr size_t kChunks = 64;
  std::vector<TRangeBounds> parts(kChunks);
  ParallelFor(
      kChunks,
      [&](size_t c) {
        const size_t lo = begin + n * c / kChunks, hi = begin + n * (c + 1) / kChunks;
        TRangeBounds r = StartBounds(b[lo]);
        for (size_t i = lo + 1; i < hi; ++i) Extend(r, b[i]);
        parts[c] = r;
      },
      2);
  TRangeBounds r = parts[0];
  for (size_t c = 1; c < kChunks; ++c) {
    for (int a = 0; a < 3; ++a) {
      r.Lo[a] = std::min(r.Lo[a], parts[c].Lo[a]);
      r.Hi[a] = std::max(r.Hi[a], parts[c].Hi[a]);
      r.CentreLo[a] = std::min(r.CentreLo[a], parts[c].CentreLo[a]);
      r.CentreHi[a] = std::max(r.CentreHi[a], parts[c].CentreHi[a]);
    }
  }
  return r;
}

// The node of b[begin, end): its padded box, and whether it is a leaf; an inner node's range is
// split at `mid`, the lower half by the centres along the widest axis of the centres first.
bool SplitNode(std::vector<TBuildItem>& b, size_t begin, size_t end, TNode& node, size_t& mid) {
  const TRangeBounds r = RangeBounds(b, begin, end);
  // Padding covers the rounding of the triangle test, so a hit never falls outside its box.
  float scale = 0;
  for (int a = 0; a < 3; ++a) scale = std::max({scale, std::fabs(r.Lo[a]), std::fabs(r.Hi[a])});
  const float pad = scale * 1e-5f + 1e-30f;
  for (int a = 0; a < 3; ++a) {
    node.Lo[a] = r.Lo[a] - pad;
    node.Hi[a] = r.Hi[a] + pad;
  }
  const size_t n = end - begin;
  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (r.CentreHi[a] - r.CentreLo[a] > r.CentreHi[axis] - r.CentreLo[axis]) axis = a;
  }
  if (n <= kLeafSize || !(r.CentreHi[axis] > r.CentreLo[axis])) return true;
  mid = begin + n / 2;
  std::nth_element(
      b.begin() + begin, b.begin() + mid, b.begin() + end,
      [axis](const TBuildItem& x, const TBuildItem& y) { return x.Centre[axis] < y.Centre[axis]; });
  return false;
}

// Nodes in depth-first order (each inner node followed by its first child) and leaf items in the
// order of their leaves.
void Build(std::vector<TBuildItem>& b, size_t begin, size_t end, std::vector<TNode>& nodes,
           std::vector<TItem>& items) {
  const size_t node_index = nodes.size();
  nodes.push_back({});
  size_t mid = 0;
  if (SplitNode(b, begin, end, nodes[node_index], mid)) {
    nodes[node_index].First = static_cast<uint32_t>(items.size());
    nodes[node_index].Count = static_cast<uint32_t>(end - begin);
    for (size_t i = begin; i < end; ++i) items.push_back(b[i].Item);
    return;
  }
  Build(b, begin, mid, nodes, items);
  const uint32_t second = static_cast<uint32_t>(nodes.size());
  Build(b, mid, end, nodes, items);
  nodes[node_index].First = second;
  nodes[node_index].Count = 0;
}

// The same tree on all cores: the ranges longer than the grain are split level by level, every
// range of a level at once, and the ranges below it are built apart and then put in their places.
// Each range is split exactly as the walk splits it, so the nodes and items come out the same.
void BuildOnAllCores(std::vector<TBuildItem>& b, TShellIndex& index) {
  struct TTop {
    size_t Begin, End;
    TNode Node{};
    bool Leaf = false;
    size_t Mid = 0;
    int Child[2] = {-1, -1};  // tops; -1: see Below
    int Below[2] = {-1, -1};  // ranges built apart
  };
  struct TBelow {
    size_t Begin, End;
    std::vector<TNode> Nodes;
    std::vector<TItem> Items;
  };
  std::vector<TTop> tops{{0, b.size()}};
  std::vector<TBelow> below;
  std::vector<int> level{0};
  while (!level.empty()) {
    ParallelForDynamic(level.size(), [&](size_t k) {
      TTop& t = tops[static_cast<size_t>(level[k])];
      t.Leaf = SplitNode(b, t.Begin, t.End, t.Node, t.Mid);
    });
    std::vector<int> next;
    for (const int i : level) {
      if (tops[static_cast<size_t>(i)].Leaf) continue;
      const size_t begin = tops[static_cast<size_t>(i)].Begin;
      const size_t mid = tops[static_cast<size_t>(i)].Mid;
      const size_t end = tops[static_cast<size_t>(i)].End;
      const std::pair<size_t, size_t> halves[2] = {{begin, mid}, {mid, end}};
      for (int h = 0; h < 2; ++h) {
        const auto [lo, hi] = halves[h];
        if (hi - lo > g_build_grain) {
          tops[static_cast<size_t>(i)].Child[h] = static_cast<int>(tops.size());
          next.push_back(static_cast<int>(tops.size()));
          tops.push_back({lo, hi});
        } else {
          tops[static_cast<size_t>(i)].Below[h] = static_cast<int>(below.size());
          below.push_back({lo, hi, {}, {}});
        }
      }
    }
    level = std::move(next);
  }
  ParallelForDynamic(below.size(), [&](size_t k) {
    TBelow& r = below[k];
    r.Nodes.reserve((r.End - r.Begin) / 2 + 1);
    r.Items.reserve(r.End - r.Begin);
    Build(b, r.Begin, r.End, r.Nodes, r.Items);
  });
  // Depth-first, as the walk numbers them.
  auto place_below = [&](const TBelow& r) {
    const uint32_t node_base = static_cast<uint32_t>(index.Nodes.size());
    const uint32_t item_base = static_cast<uint32_t>(index.Items.size());
    for (TNode node : r.Nodes) {
      node.First += node.Count > 0 ? item_base : node_base;
      index.Nodes.push_back(node);
    }
    index.Items.insert(index.Items.end(), r.Items.begin(), r.Items.end());
  };
  auto place = [&](auto&& self, int top) -> void {
    const TTop& t = tops[static_cast<size_t>(top)];
    const size_t node_index = index.Nodes.size();
    index.Nodes.push_back(t.Node);
    if (t.Leaf) {
      index.Nodes[node_index].First = static_cast<uint32_t>(index.Items.size());
      index.Nodes[node_index].Count = static_cast<uint32_t>(t.End - t.Begin);
      for (size_t i = t.Begin; i < t.End; ++i) index.Items.push_back(b[i].Item);
      return;
    }
    uint32_t second = 0;
    for (int h = 0; h < 2; ++h) {
      if (h == 1) second = static_cast<uint32_t>(index.Nodes.size());
      if (t.Child[h] >= 0)
        self(self, t.Child[h]);
      else
        place_below(below[static_cast<size_t>(t.Below[h])]);
    }
    index.Nodes[node_index].First = second;
    index.Nodes[node_index].Count = 0;
  };
  place(place, 0);
}

// The item of facet f at list position `ordinal`: kind 0 when it can never be hit, 1 for the
// tree, 2 for the loose list (a corner that is not finite).
int PrepareItem(TFacet* f, uint32_t ordinal, TBuildItem& b) {
  if (!f->Vertex[0] || !f->Vertex[1] || !f->Vertex[2]) return 0;
  b.Item = {f, ordinal};
  bool finite = true;
  for (int a = 0; a < 3; ++a) {
    float lo = 0, hi = 0;
    const float* c0 = &f->Vertex[0]->X;
    const float* c1 = &f->Vertex[1]->X;
    const float* c2 = &f->Vertex[2]->X;
    MinMaxOf3(lo, hi, c0[a], c1[a], c2[a]);
    finite = finite && std::isfinite(c0[a]) && std::isfinite(c1[a]) && std::isfinite(c2[a]);
    b.Lo[a] = lo;
    b.Hi[a] = hi;
    b.Centre[a] = lo * 0.5f + hi * 0.5f;
  }
  return finite ? 1 : 2;
}

// Shells of at least this many facets are indexed on all cores.
constexpr int32_t kAllCoresFacets = 65536;

// The items of `facets` on all cores, in array order: each chunk counts its items first, then
// writes them where the walk would have put them.
template <class Array>
void CollectItems(const Array& facets, std::vector<TBuildItem>& items, std::vector<TItem>& loose) {
  const size_t n = facets.size();
  constexpr size_t kChunks = 256;
  std::vector<size_t> counts(kChunks + 1, 0);
  std::vector<uint8_t> kind(n);
  ParallelFor(
      kChunks,
      [&](size_t c) {
        size_t count = 0;
        TBuildItem b{};
        for (size_t i = n * c / kChunks; i < n * (c + 1) / kChunks; ++i) {
          kind[i] = static_cast<uint8_t>(PrepareItem(facets[i], static_cast<uint32_t>(i), b));
          count += kind[i] == 1;
        }
        counts[c + 1] = count;
      },
      2);
  for (size_t c = 0; c < kChunks; ++c) counts[c + 1] += counts[c];
  items.resize(counts[kChunks]);
  ParallelFor(
      kChunks,
      [&](size_t c) {
        size_t at = counts[c];
        for (size_t i = n * c / kChunks; i < n * (c + 1) / kChunks; ++i)
          if (kind[i] == 1) PrepareItem(facets[i], static_cast<uint32_t>(i), items[at++]);
      },
      2);
  for (size_t i = 0; i < n; ++i) {
    if (kind[i] != 2) continue;
    TBuildItem b{};
    PrepareItem(facets[i], static_cast<uint32_t>(i), b);
    loose.push_back(b.Item);
  }
}

// The tree over the items (built on all cores when asked).
void BuildTree(std::vector<TBuildItem>& items, bool all_cores, TShellIndex& index) {
  if (items.empty()) return;
  index.Nodes.reserve(items.size() / 2 + 1);
  index.Items.reserve(items.size());
  if (all_cores)
    BuildOnAllCores(items, index);
  else
    Build(items, 0, items.size(), index.Nodes, index.Items);
}

std::unique_ptr<TShellIndex> BuildIndex(const TShell& shell, bool all_cores) {
  auto index = std::make_unique<TShellIndex>();
  index->Head = shell.Facets;
  index->Tail = shell.FacetsTail;
  index->FacetCount = shell.FacetCount;
  index->VertexCount = shell.VertexCount;
  index->EditCount = g.Mesh.MeshEditCount;
  std::vector<TBuildItem> items;
  if (!all_cores) {
    items.reserve(static_cast<size_t>(std::max(shell.FacetCount, 0)));
    uint32_t ordinal = 0;
    for (TFacet* f = shell.Facets; f; f = f->Next, ++ordinal) {
      TBuildItem b{};
      const int kind = PrepareItem(f, ordinal, b);
      if (kind == 1) items.push_back(b);
      if (kind == 2) index->Loose.push_back(b.Item);
    }
  } else {
    CollectItems(ShellFacetArray(shell), items, index->Loose);
  }
  BuildTree(items, all_cores, *index);
  return index;
}

std::unique_ptr<TShellIndex> BuildIndexOf(const std::vector<TFacet*>& facets) {
  auto index = std::make_unique<TShellIndex>();
  std::vector<TBuildItem> items;
  CollectItems(facets, items, index->Loose);
  BuildTree(items, facets.size() >= static_cast<size_t>(kAllCoresFacets) && ParallelWorkers() > 1,
            *index);
  return index;
}

bool IndexCurrent(const TShellIndex* index, const TShell& shell) {
  return index && index->Head == shell.Facets && index->Tail == shell.FacetsTail &&
         index->FacetCount == shell.FacetCount && index->VertexCount == shell.VertexCount &&
         index->EditCount == g.Mesh.MeshEditCount;
}

}  // namespace

struct TPickIndexCache {
  std::map<std::pair<int, int>, std::unique_ptr<TShellIndex>> Shells;
};

namespace {

TShellIndex* IndexFor(int file_index, int shell_index) {
  const TShell& shell = g.Scene.Files[file_index].Shells[shell_index];
  if (!g.Pick.PickIndex) g.Pick.PickIndex = std::make_shared<TPickIndexCache>();
  auto& slot = g.Pick.PickIndex->Shells[{file_index, shell_index}];
  if (!IndexCurrent(slot.get(), shell))
    slot = BuildIndex(shell, shell.FacetCount >= kAllCoresFacets && ParallelWorkers() > 1);
  return slot.get();
}

// The stretch of the line orig + t dir inside the box; false when it misses.
bool LineBoxInterval(const TNode& node, const double o[3], const double d[3], double& t0,
                     double& t1) {
  double lo = -INFINITY, hi = INFINITY;
  for (int a = 0; a < 3; ++a) {
    if (d[a] == 0) {
      if (!(o[a] >= node.Lo[a] && o[a] <= node.Hi[a])) return false;
      continue;
    }
    double u = (node.Lo[a] - o[a]) / d[a];
    double v = (node.Hi[a] - o[a]) / d[a];
    if (u > v) std::swap(u, v);
    lo = std::max(lo, u);
    hi = std::min(hi, v);
    if (!(lo <= hi)) return false;
  }
  t0 = lo;
  t1 = hi;
  return true;
}

// Smallest |t| over the part of [t0, t1] on the query's side of the origin; infinite when the
// interval lies wholly on the other side.
double NearestParameter(double t0, double t1, int side) {
  if (side < 0 && t0 > 0) return INFINITY;
  if (side > 0 && t1 < 0) return INFINITY;
  if (t0 <= 0 && t1 >= 0) return 0;
  return t0 > 0 ? t0 : -t1;
}

}  // namespace

void SetPickIndexThreshold(int32_t facets) { g_threshold = facets; }
int32_t PickIndexThreshold() { return g_threshold; }

void InvalidatePickIndex() { g.Pick.PickIndex.reset(); }

bool TPickIndexLayout::operator==(const TPickIndexLayout& o) const {
  return Boxes == o.Boxes && Links == o.Links && Items == o.Items && Loose == o.Loose;
}

TPickIndexLayout PickIndexLayout(const TShell& shell, bool all_cores, size_t grain) {
  const size_t kept = g_build_grain;
  g_build_grain = std::max<size_t>(grain, 1);
  const std::unique_ptr<TShellIndex> index = BuildIndex(shell, all_cores);
  g_build_grain = kept;
  TPickIndexLayout out;
  for (const TNode& node : index->Nodes) {
    out.Boxes.insert(out.Boxes.end(),
                     {node.Lo[0], node.Lo[1], node.Lo[2], node.Hi[0], node.Hi[1], node.Hi[2]});
    out.Links.insert(out.Links.end(), {node.First, node.Count});
  }
  for (const TItem& item : index->Items) out.Items.push_back(item.Ordinal);
  for (const TItem& item : index->Loose) out.Loose.push_back(item.Ordinal);
  return out;
}

namespace {

// Calls fn(file, shell) for every shell a pick would search through an index, whose index is
// missing or out of date.
template <class Fn>
void ForEachDueIndex(Fn&& fn) {
  for (int f = 1; f <= g.Scene.FileCount && f < static_cast<int>(g.Scene.Files.size()); ++f) {
    const TFileSet& file = g.Scene.Files[f];
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      const TShell& shell = file.Shells[s];
      if (shell.FacetCount < g_threshold || !IsShellShown(f, s)) continue;
      const TShellIndex* index = nullptr;
      if (g.Pick.PickIndex) {
        const auto it = g.Pick.PickIndex->Shells.find({f, s});
        if (it != g.Pick.PickIndex->Shells.end()) index = it->second.get();
      }
      if (!IndexCurrent(index, shell)) fn(f, s);
    }
  }
}

}  // namespace

bool PickIndexesDue() {
  bool due = false;
  ForEachDueIndex([&due](int, int) { due = true; });
  return due;
}

int PreparePickIndexes() {
  std::vector<std::pair<int, int>> due;
  ForEachDueIndex([&due](int f, int s) { due.emplace_back(f, s); });
  for (const auto& [f, s] : due) IndexFor(f, s);
  return static_cast<int>(due.size());
}

void PreparePickIndex(int file_index, int shell_index) {
  if (g.Scene.Files[file_index].Shells[shell_index].FacetCount >= g_threshold) {
    IndexFor(file_index, shell_index);
  }
}

bool FindNearestFacetLinear(const TShell& shell, const TFacetRayQuery& query, TFacetRayHit& best) {
  bool found = false;
  for (TFacet* f = shell.Facets; f; f = f->Next) {
    float dist = 0;
    TVector3 hit;
    bool flip = false;
    if (EvaluateFacet(*f, query, dist, hit, flip) && dist < best.Dist) {
      best = {dist, f, hit, flip};
      found = true;
    }
  }
  return found;
}

bool FindNearestFacet(int file_index, int shell_index, const TFacetRayQuery& query,
                      TFacetRayHit& best) {
  const TShell& shell = g.Scene.Files[file_index].Shells[shell_index];
  const double o[3] = {query.Orig.X, query.Orig.Y, query.Orig.Z};
  const double d[3] = {query.Dir.X, query.Dir.Y, query.Dir.Z};
  const bool finite_ray = std::isfinite(o[0]) && std::isfinite(o[1]) && std::isfinite(o[2]) &&
                          std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]);
  if (shell.FacetCount < g_threshold || !finite_ray) {
    return FindNearestFacetLinear(shell, query, best);
  }
  const TShellIndex& index = *IndexFor(file_index, shell_index);
  const double dir_length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  bool found = false;
  uint32_t best_ordinal = 0;
  auto consider = [&](const TItem& item) {
    float dist = 0;
    TVector3 hit;
    bool flip = false;
    if (!EvaluateFacet(*item.Facet, query, dist, hit, flip)) return;
    if (dist < best.Dist || (found && dist == best.Dist && item.Ordinal < best_ordinal)) {
      best = {dist, item.Facet, hit, flip};
      best_ordinal = item.Ordinal;
      found = true;
    }
  };
  for (const TItem& item : index.Loose) consider(item);
  if (index.Nodes.empty()) return found;
  // A box is skipped only when even its nearest point lies clearly beyond the best distance,
  // so equal distances are still visited and the list order decides.
  auto beyond = [&](double t) {
    return !(t * dir_length <= static_cast<double>(best.Dist) * (1 + 1e-4) + 1e-30);
  };
  struct TEntry {
    uint32_t Node;
    double T;
  };
  TEntry stack[128];
  int top = 0;
  double t0 = 0, t1 = 0;
  if (!LineBoxInterval(index.Nodes[0], o, d, t0, t1)) return found;
  stack[top++] = {0, NearestParameter(t0, t1, query.Side)};
  while (top > 0) {
    const TEntry e = stack[--top];
    if (beyond(e.T)) continue;
    const TNode& node = index.Nodes[e.Node];
    if (node.Count > 0) {
      for (uint32_t i = 0; i < node.Count; ++i) consider(index.Items[node.First + i]);
      continue;
    }
    const uint32_t children[2] = {e.Node + 1, node.First};
    TEntry near_entries[2];
    int n = 0;
    for (uint32_t c : children) {
      if (LineBoxInterval(index.Nodes[c], o, d, t0, t1)) {
        near_entries[n++] = {c, NearestParameter(t0, t1, query.Side)};
      }
    }
    if (n == 2 && near_entries[0].T < near_entries[1].T)
      std::swap(near_entries[0], near_entries[1]);
    for (int i = 0; i < n; ++i) {
      if (top < 128) stack[top++] = near_entries[i];
    }
  }
  return found;
}

// ---- Indexes held apart from the cache ---------------------------------------------------------

struct TFacetIndexData {
  std::unique_ptr<TShellIndex> Index;
};

TShellFacetIndex::TShellFacetIndex(const TShell& shell)
    : data_(new TFacetIndexData{
          BuildIndex(shell, shell.FacetCount >= kAllCoresFacets && ParallelWorkers() > 1)}) {}

TShellFacetIndex::TShellFacetIndex(const std::vector<TFacet*>& facets)
    : data_(new TFacetIndexData{BuildIndexOf(facets)}) {}

TShellFacetIndex::~TShellFacetIndex() { delete data_; }

void TShellFacetIndex::AlongLineImpl(const TVector3& orig, const TVector3& dir, int side,
                                     const float& limit, TVisit visit, void* fn) const {
  const TShellIndex& index = *data_->Index;
  for (const TItem& item : index.Loose) visit(fn, item.Facet, item.Ordinal);
  const double o[3] = {orig.X, orig.Y, orig.Z};
  const double d[3] = {dir.X, dir.Y, dir.Z};
  if (index.Nodes.empty() || !std::isfinite(o[0]) || !std::isfinite(o[1]) || !std::isfinite(o[2]) ||
      !std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2])) {
    if (!index.Nodes.empty())
      for (const TItem& item : index.Items) visit(fn, item.Facet, item.Ordinal);
    return;
  }
  const double dir_length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  auto beyond = [&](double t) {
    return !(t * dir_length <= static_cast<double>(limit) * (1 + 1e-4) + 1e-30);
  };
  struct TEntry {
    uint32_t Node;
    double T;
  };
  std::vector<TEntry> stack;
  stack.reserve(64);
  double t0 = 0, t1 = 0;
  if (!LineBoxInterval(index.Nodes[0], o, d, t0, t1)) return;
  stack.push_back({0, NearestParameter(t0, t1, side)});
  while (!stack.empty()) {
    const TEntry e = stack.back();
    stack.pop_back();
    if (beyond(e.T)) continue;
    const TNode& node = index.Nodes[e.Node];
    if (node.Count > 0) {
      for (uint32_t i = 0; i < node.Count; ++i) {
        const TItem& item = index.Items[node.First + i];
        visit(fn, item.Facet, item.Ordinal);
      }
      continue;
    }
    const uint32_t children[2] = {e.Node + 1, node.First};
    TEntry near_entries[2];
    int n = 0;
    for (uint32_t c : children) {
      if (LineBoxInterval(index.Nodes[c], o, d, t0, t1)) {
        near_entries[n++] = {c, NearestParameter(t0, t1, side)};
      }
    }
    if (n == 2 && near_entries[0].T < near_entries[1].T)
      std::swap(near_entries[0], near_entries[1]);
    for (int i = 0; i < n; ++i) stack.push_back(near_entries[i]);
  }
}

void TShellFacetIndex::NearBoxImpl(const TVector3& lo, const TVector3& hi, float reach,
                                   const TVector3& n, const TVector3& p, float depth, TVisit visit,
                                   void* fn) const {
  const TShellIndex& index = *data_->Index;
  for (const TItem& item : index.Loose) visit(fn, item.Facet, item.Ordinal);
  if (index.Nodes.empty()) return;
  const double box_lo[3] = {lo.X, lo.Y, lo.Z}, box_hi[3] = {hi.X, hi.Y, hi.Z};
  const double normal[3] = {n.X, n.Y, n.Z}, at[3] = {p.X, p.Y, p.Z};
  const double reach2 = static_cast<double>(reach) * reach;
  auto wanted = [&](const TNode& node) {
    double gap2 = 0;
    for (int a = 0; a < 3; ++a) {
      const double e = node.Hi[a] < box_lo[a]   ? box_lo[a] - node.Hi[a]
                       : node.Lo[a] > box_hi[a] ? node.Lo[a] - box_hi[a]
                                                : 0;
      gap2 += e * e;
    }
    if (!(gap2 <= reach2)) return false;
    if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) return true;
    // The lowest and highest corners of the node against the plane.
    double h_lo = 0, h_hi = 0;
    for (int a = 0; a < 3; ++a) {
      h_lo += normal[a] * ((normal[a] > 0 ? node.Lo[a] : node.Hi[a]) - at[a]);
      h_hi += normal[a] * ((normal[a] > 0 ? node.Hi[a] : node.Lo[a]) - at[a]);
    }
    return !(h_lo >= 0) && !(h_hi <= -static_cast<double>(depth));
  };
  std::vector<uint32_t> stack;
  stack.reserve(64);
  if (wanted(index.Nodes[0])) stack.push_back(0);
  while (!stack.empty()) {
    const uint32_t at_node = stack.back();
    stack.pop_back();
    const TNode& node = index.Nodes[at_node];
    if (node.Count > 0) {
      for (uint32_t i = 0; i < node.Count; ++i) {
        const TItem& item = index.Items[node.First + i];
        visit(fn, item.Facet, item.Ordinal);
      }
      continue;
    }
    if (wanted(index.Nodes[node.First])) stack.push_back(node.First);
    if (wanted(index.Nodes[at_node + 1])) stack.push_back(at_node + 1);
  }
}

}  // namespace vx
