#include "display/pick_index.h"

#include "display/visibility.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/intersect.h"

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

void Build(std::vector<TBuildItem>& b, size_t begin, size_t end, TShellIndex& index) {
  const size_t node_index = index.Nodes.size();
  index.Nodes.push_back({});
  float lo[3] = {b[begin].Lo[0], b[begin].Lo[1], b[begin].Lo[2]};
  float hi[3] = {b[begin].Hi[0], b[begin].Hi[1], b[begin].Hi[2]};
  float clo[3] = {b[begin].Centre[0], b[begin].Centre[1], b[begin].Centre[2]};
  float chi[3] = {clo[0], clo[1], clo[2]};
  for (size_t i = begin + 1; i < end; ++i) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], b[i].Lo[a]);
      hi[a] = std::max(hi[a], b[i].Hi[a]);
      clo[a] = std::min(clo[a], b[i].Centre[a]);
      chi[a] = std::max(chi[a], b[i].Centre[a]);
    }
  }
  // Padding covers the rounding of the triangle test, so a hit never falls outside its box.
  float scale = 0;
  for (int a = 0; a < 3; ++a) scale = std::max({scale, std::fabs(lo[a]), std::fabs(hi[a])});
  const float pad = scale * 1e-5f + 1e-30f;
  TNode& node = index.Nodes[node_index];
  for (int a = 0; a < 3; ++a) {
    node.Lo[a] = lo[a] - pad;
    node.Hi[a] = hi[a] + pad;
  }
  const size_t n = end - begin;
  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
  }
  if (n <= kLeafSize || !(chi[axis] > clo[axis])) {
    node.First = static_cast<uint32_t>(index.Items.size());
    node.Count = static_cast<uint32_t>(n);
    for (size_t i = begin; i < end; ++i) index.Items.push_back(b[i].Item);
    return;
  }
  const size_t mid = begin + n / 2;
  std::nth_element(
      b.begin() + begin, b.begin() + mid, b.begin() + end,
      [axis](const TBuildItem& x, const TBuildItem& y) { return x.Centre[axis] < y.Centre[axis]; });
  Build(b, begin, mid, index);
  const uint32_t second = static_cast<uint32_t>(index.Nodes.size());
  Build(b, mid, end, index);
  index.Nodes[node_index].First = second;
  index.Nodes[node_index].Count = 0;
}

std::unique_ptr<TShellIndex> BuildIndex(const TShell& shell) {
  auto index = std::make_unique<TShellIndex>();
  index->Head = shell.Facets;
  index->Tail = shell.FacetsTail;
  index->FacetCount = shell.FacetCount;
  index->VertexCount = shell.VertexCount;
  index->EditCount = g.Mesh.MeshEditCount;
  std::vector<TBuildItem> items;
  items.reserve(static_cast<size_t>(std::max(shell.FacetCount, 0)));
  uint32_t ordinal = 0;
  for (TFacet* f = shell.Facets; f; f = f->Next, ++ordinal) {
    if (!f->Vertex[0] || !f->Vertex[1] || !f->Vertex[2]) continue;  // never hit
    TBuildItem b{{f, ordinal}, {}, {}, {}};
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
    if (finite) {
      items.push_back(b);
    } else {
      index->Loose.push_back(b.Item);
    }
  }
  if (!items.empty()) {
    index->Nodes.reserve(items.size() / 2 + 1);
    index->Items.reserve(items.size());
    Build(items, 0, items.size(), *index);
  }
  return index;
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
  if (!slot || slot->Head != shell.Facets || slot->Tail != shell.FacetsTail ||
      slot->FacetCount != shell.FacetCount || slot->VertexCount != shell.VertexCount ||
      slot->EditCount != g.Mesh.MeshEditCount) {
    slot = BuildIndex(shell);
  }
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

}  // namespace vx
