#include "tools/section_cut.h"

#include "display/glu_tessellator.h"
#include "model/exact_hash.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/mesh_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace vx {

namespace {

constexpr double kMinSegmentLength = 1e-7;
constexpr int kSectionBuckets = 999;

// The plane N . x = D in a shell's own coordinates, and the signed distances of corners to it.
struct TShellPlane {
  double N[3] = {0, 0, 1};
  double D = 0;
  double Side(const TVertex& v) const { return N[0] * v.X + N[1] * v.Y + N[2] * v.Z - D; }
};

TShellPlane PlaneOfShell(const TSectionCut& cut, const TShell& shell) {
  TShellPlane p;
  const double n[3] = {cut.Plane[0], cut.Plane[1], cut.Plane[2]};
  const double d = -static_cast<double>(cut.Plane[3]);
  if (!(cut.ShellTransforms && shell.HasTransform)) {
    for (int i = 0; i < 3; ++i) p.N[i] = n[i];
    p.D = d;
    return p;
  }
  // World point y = x R + t (row vectors), so N . y = x . (R N) + N . t.
  const float* m = shell.Transform.M;
  for (int i = 0; i < 3; ++i) p.N[i] = m[i * 4] * n[0] + m[i * 4 + 1] * n[1] + m[i * 4 + 2] * n[2];
  p.D = d - (m[12] * n[0] + m[13] * n[1] + m[14] * n[2]);
  return p;
}

bool VertexBefore(const TVertex* a, const TVertex* b) {
  if (a->X != b->X) return a->X < b->X;
  if (a->Y != b->Y) return a->Y < b->Y;
  if (a->Z != b->Z) return a->Z < b->Z;
  return a < b;
}

// Where the edge ab (sides sa, sb of opposite signs, or one of them 0) meets the plane, from its
// ends in their fixed order: both facets of the edge get the same point. A side of 0 gives that
// end itself.
TVector3 Crossing(const TVertex* a, double sa, const TVertex* b, double sb) {
  if (VertexBefore(b, a)) {
    std::swap(a, b);
    std::swap(sa, sb);
  }
  const double t = sa / (sa - sb);
  return {static_cast<float>(a->X + t * (static_cast<double>(b->X) - a->X)),
          static_cast<float>(a->Y + t * (static_cast<double>(b->Y) - a->Y)),
          static_cast<float>(a->Z + t * (static_cast<double>(b->Z) - a->Z))};
}

TVector3 Position(const TVertex* v) { return {v->X, v->Y, v->Z}; }

double Distance(const TVector3& a, const TVector3& b) {
  const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y,
               dz = static_cast<double>(a.Z) - b.Z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void AddSectionSegment(TShell& shell, const TVector3& a, const TVector3& b) {
  TSectionSegment* s = gPools.SectionSegments.Alloc();
  s->Start = a;
  s->End = b;
  s->Next = nullptr;
  if (shell.SectionSegmentsTail) {
    shell.SectionSegmentsTail->Next = s;
  } else {
    shell.SectionSegments = s;
  }
  shell.SectionSegmentsTail = s;
}

template <class Fn>
void ForChosenShells(int file_index, int shell_index, Fn&& fn) {
  ForEachSelectedShell(file_index, shell_index,
                       [&fn](int f, int s) { fn(g.Scene.Files[f].Shells[s]); });
}

// ---- Contours -------------------------------------------------------------------------------

// The contour build of one shell: welded points, segments between them, and the adjacency
// nodes, of which a point has one per pair of segments that meet there.
class TContourBuilder {
 public:
  explicit TContourBuilder(const TShell& shell) : shell_(shell) {}

  void AddSegment(const TVector3& a, const TVector3& b) {
    if (Distance(a, b) <= kMinSegmentLength) return;
    raw_.push_back({Weld(a), Weld(b)});
  }

  // Chains everything into the shell's contour chain.
  void Build(TShell& shell) {
    DropTwins();
    Connect();
    std::vector<int32_t> ends = OpenEnds();
    MergeEnds(ends);
    BridgeEnds(ends);
    WriteChain(shell, ends);
  }

 private:
  struct TSegment {
    int32_t End[2] = {-1, -1};  // nodes
    bool Used = false;
  };
  struct TNode {
    int32_t Point = 0;
    int32_t Seg[2] = {-1, -1};
    int32_t NextCopy = -1;  // the next node of the same point
    int32_t Bucket = 0;
    bool Open = true;      // still in the end list (ends only)
    bool Visited = false;  // taken into a contour
  };

  int32_t Weld(const TVector3& p) {
    const auto [id, added] =
        weld_.FindOrInsert(TPointKey{p.X, p.Y, p.Z}, static_cast<int32_t>(points_.size()));
    if (added) {
      points_.push_back(p);
      first_node_.push_back(-1);
    }
    return *id;
  }

  // A segment that two facets gave alike cancels with its twin (a crease touching the plane).
  void DropTwins() {
    std::unordered_map<uint64_t, size_t> open;
    std::vector<bool> keep(raw_.size(), true);
    for (size_t i = 0; i < raw_.size(); ++i) {
      const uint32_t a = static_cast<uint32_t>(std::min(raw_[i][0], raw_[i][1]));
      const uint32_t b = static_cast<uint32_t>(std::max(raw_[i][0], raw_[i][1]));
      const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
      const auto [it, added] = open.emplace(key, i);
      if (added) continue;
      keep[it->second] = keep[i] = false;
      open.erase(it);
    }
    size_t n = 0;
    for (size_t i = 0; i < raw_.size(); ++i)
      if (keep[i]) raw_[n++] = raw_[i];
    raw_.resize(n);
  }

  // Every segment end goes to the first node of its point with a free second slot, or to a new
  // node of that point, so that no node holds more than two segments.
  void Attach(int32_t seg, int k, int32_t point) {
    int32_t last = -1;
    for (int32_t n = first_node_[point]; n != -1; n = nodes_[n].NextCopy) {
      last = n;
      if (nodes_[n].Seg[1] == -1) {
        nodes_[n].Seg[1] = seg;
        segments_[seg].End[k] = n;
        return;
      }
    }
    TNode node;
    node.Point = point;
    node.Seg[0] = seg;
    node.Bucket = PointHash(points_[point], kSectionBuckets);
    const int32_t id = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(node);
    if (last == -1) {
      first_node_[point] = id;
    } else {
      nodes_[last].NextCopy = id;
    }
    segments_[seg].End[k] = id;
  }

  void Connect() {
    segments_.resize(raw_.size());
    for (size_t i = 0; i < raw_.size(); ++i) {
      Attach(static_cast<int32_t>(i), 0, raw_[i][0]);
      Attach(static_cast<int32_t>(i), 1, raw_[i][1]);
    }
  }

  // The nodes in the order of their buckets, and by creation within a bucket.
  std::vector<int32_t> NodesInBucketOrder() const {
    std::vector<int32_t> order(nodes_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](int32_t a, int32_t b) { return nodes_[a].Bucket < nodes_[b].Bucket; });
    return order;
  }

  std::vector<int32_t> OpenEnds() const {
    std::vector<int32_t> ends;
    for (int32_t n : NodesInBucketOrder())
      if (nodes_[n].Seg[1] == -1) ends.push_back(n);
    return ends;
  }

  const TVector3& PointOf(int32_t node) const { return points_[nodes_[node].Point]; }

  // The ends grouped by cells of side `cell`.
  struct TGrid {
    double Cell = 1;
    std::unordered_map<uint64_t, std::vector<size_t>> Cells;
    static int64_t Index(double v, double cell) {
      return static_cast<int64_t>(std::floor(v / cell));
    }
    static uint64_t Key(int64_t x, int64_t y, int64_t z) {
      const uint64_t m = (1u << 21) - 1;
      return ((static_cast<uint64_t>(x) & m) << 42) | ((static_cast<uint64_t>(y) & m) << 21) |
             (static_cast<uint64_t>(z) & m);
    }
    template <class Fn>
    void Near(const TVector3& p, Fn&& fn) const {
      const int64_t x = Index(p.X, Cell), y = Index(p.Y, Cell), z = Index(p.Z, Cell);
      for (int64_t i = x - 1; i <= x + 1; ++i)
        for (int64_t j = y - 1; j <= y + 1; ++j)
          for (int64_t k = z - 1; k <= z + 1; ++k) {
            const auto it = Cells.find(Key(i, j, k));
            if (it == Cells.end()) continue;
            for (size_t e : it->second) fn(e);
          }
    }
  };

  TGrid GridOf(const std::vector<int32_t>& ends, double cell) const {
    TGrid grid;
    grid.Cell = cell;
    for (size_t e = 0; e < ends.size(); ++e) {
      const TVector3& p = PointOf(ends[e]);
      grid.Cells[TGrid::Key(TGrid::Index(p.X, cell), TGrid::Index(p.Y, cell),
                            TGrid::Index(p.Z, cell))]
          .push_back(e);
    }
    return grid;
  }

  // Ends closer than the merge tolerance become one point: for each end in list order the
  // nearest later end (the first on ties) joins it.
  void MergeEnds(const std::vector<int32_t>& ends) {
    if (ends.size() < 2) return;
    const double tol = SectionMergeTolerance(Magnitude());
    const TGrid grid = GridOf(ends, tol);
    for (size_t i = 0; i < ends.size(); ++i) {
      const int32_t a = ends[i];
      if (!nodes_[a].Open) continue;
      size_t best = ends.size();
      double best_d = tol;
      grid.Near(PointOf(a), [&](size_t j) {
        const int32_t b = ends[j];
        if (j <= i || !nodes_[b].Open || nodes_[b].Seg[0] == nodes_[a].Seg[0]) return;
        const double d = Distance(PointOf(a), PointOf(b));
        if (d < best_d || (d == best_d && d < tol && j < best)) {
          best_d = d;
          best = j;
        }
      });
      if (best == ends.size()) continue;
      const int32_t b = ends[best];
      const int32_t seg = nodes_[b].Seg[0];
      TSegment& s = segments_[seg];
      s.End[s.End[0] == b ? 0 : 1] = a;
      nodes_[a].Seg[1] = seg;
      nodes_[a].Open = nodes_[b].Open = false;
      nodes_[b].Visited = true;  // the node is gone
    }
  }

  // The direction in which an end's contour leaves it.
  TVector3 Outward(int32_t end) const {
    const TSegment& s = segments_[nodes_[end].Seg[0]];
    const int32_t other = s.End[0] == end ? s.End[1] : s.End[0];
    return PointOf(end) - PointOf(other);
  }

  static double Cosine(const TVector3& a, const TVector3& b) {
    const double la = Distance(a, TVector3{}), lb = Distance(b, TVector3{});
    if (la == 0 || lb == 0) return 0;
    return (static_cast<double>(a.X) * b.X + static_cast<double>(a.Y) * b.Y +
            static_cast<double>(a.Z) * b.Z) /
           (la * lb);
  }

  // Remaining ends within 2 % of the box diagonal are joined by new segments, nearest pairs
  // first (distance keyed in steps of 1e-8, the first end on ties), when the bridge continues
  // both contours forwards.
  void BridgeEnds(const std::vector<int32_t>& ends) {
    const TVector3 size = shell_.BoxMax - shell_.BoxMin;
    const double tol = 0.02 * Distance(size, TVector3{});
    if (!(tol > 1e-6) || ends.size() < 2) return;
    struct TPair {
      int64_t Key;
      size_t I, J;
    };
    std::vector<TPair> pairs;
    const TGrid grid = GridOf(ends, tol);
    for (size_t i = 0; i < ends.size(); ++i) {
      const int32_t a = ends[i];
      if (!nodes_[a].Open) continue;
      grid.Near(PointOf(a), [&](size_t j) {
        const int32_t b = ends[j];
        if (j <= i || !nodes_[b].Open) return;
        const double d = Distance(PointOf(a), PointOf(b));
        if (!(d < tol)) return;
        const TVector3 chord = PointOf(b) - PointOf(a);
        const TVector3 back = PointOf(a) - PointOf(b);
        constexpr double kForwards = 0.1;  // the bridge turns less than about 84 degrees
        if (Cosine(chord, Outward(a)) <= kForwards || Cosine(back, Outward(b)) <= kForwards) return;
        pairs.push_back({std::llround(d * 1e8), i, j});
      });
    }
    std::sort(pairs.begin(), pairs.end(), [](const TPair& x, const TPair& y) {
      if (x.Key != y.Key) return x.Key < y.Key;
      if (x.I != y.I) return x.I < y.I;
      return x.J < y.J;
    });
    for (const TPair& p : pairs) {
      const int32_t a = ends[p.I], b = ends[p.J];
      if (!nodes_[a].Open || !nodes_[b].Open) continue;
      const int32_t seg = static_cast<int32_t>(segments_.size());
      TSegment s;
      s.End[0] = a;
      s.End[1] = b;
      segments_.push_back(s);
      nodes_[a].Seg[1] = nodes_[b].Seg[1] = seg;
      nodes_[a].Open = nodes_[b].Open = false;
    }
  }

  double Magnitude() const {
    double m = 0;
    for (const TVector3& p : points_)
      m = std::max({m, std::fabs(static_cast<double>(p.X)), std::fabs(static_cast<double>(p.Y)),
                    std::fabs(static_cast<double>(p.Z))});
    return m;
  }

  // One contour from `start`: its points in walking order; closed when the walk came back.
  void Walk(int32_t start, std::vector<TVector3>& points) {
    points.clear();
    nodes_[start].Visited = true;
    points.push_back(PointOf(start));
    int32_t cur = start;
    for (;;) {
      int32_t seg = -1;
      for (int k = 0; k < 2; ++k) {
        const int32_t s = nodes_[cur].Seg[k];
        if (s != -1 && !segments_[s].Used) {
          seg = s;
          break;
        }
      }
      if (seg == -1) break;
      TSegment& s = segments_[seg];
      s.Used = true;
      const int32_t next = s.End[0] == cur ? s.End[1] : s.End[0];
      if (nodes_[next].Visited) break;
      nodes_[next].Visited = true;
      points.push_back(PointOf(next));
      cur = next;
    }
  }

  void WriteChain(TShell& shell, const std::vector<int32_t>& ends) {
    TSectionContourNode* head = nullptr;
    TSectionContourNode* tail = nullptr;
    auto append = [&](int32_t value, const TVector3& p) {
      TSectionContourNode* n = gPools.SectionContours.Alloc();
      n->Value = value;
      n->X = p.X;
      n->Y = p.Y;
      n->Z = p.Z;
      n->Next = nullptr;
      if (tail) {
        tail->Next = n;
      } else {
        head = n;
      }
      tail = n;
    };
    std::vector<TVector3> points;
    auto emit = [&](int32_t start) {
      const bool closed = nodes_[start].Seg[1] != -1;
      Walk(start, points);
      append(static_cast<int32_t>(points.size()), TVector3{});
      append(closed ? 1 : 0, TVector3{});
      for (const TVector3& p : points) append(0, p);
    };
    for (int32_t e : ends)
      if (!nodes_[e].Visited && nodes_[e].Open) emit(e);
    for (int32_t n : NodesInBucketOrder())
      if (!nodes_[n].Visited) emit(n);
    if (tail) tail->Value = -1;
    append(0, TVector3{});
    shell.SectionContours = head;
  }

  const TShell& shell_;
  TExactHashTable<TPointKey, int32_t> weld_{64};
  std::vector<TVector3> points_;
  std::vector<int32_t> first_node_;
  std::vector<std::array<int32_t, 2>> raw_;
  std::vector<TSegment> segments_;
  std::vector<TNode> nodes_;
};

}  // namespace

double SectionMergeTolerance(double magnitude) {
  return std::max(1e-6, std::ldexp(std::fabs(magnitude), -20));
}

void CutShellsByPlane(int file_index, int shell_index, const TSectionCut& cut) {
  ForChosenShells(file_index, shell_index, [&cut](TShell& shell) {
    const TShellPlane plane = PlaneOfShell(cut, shell);
    for (const TFacet* f = shell.Facets; f; f = f->Next) {
      const TVertex* v[3] = {f->Vertex[0], f->Vertex[1], f->Vertex[2]};
      if (!v[0] || !v[1] || !v[2]) continue;
      double s[3];
      int on = 0, above = 0, below = 0;
      for (int k = 0; k < 3; ++k) {
        s[k] = plane.Side(*v[k]);
        if (s[k] == 0) {
          ++on;
        } else if (s[k] > 0) {
          ++above;
        } else {
          ++below;
        }
      }
      if (on < 2 && above >= 1 && below >= 1) {
        int lone = -1;
        for (int k = 0; k < 3; ++k) {
          if (below == 1 && s[k] < 0) lone = k;
          if (below != 1 && s[k] > 0) lone = k;
        }
        TVector3 p[2];
        int n = 0;
        for (int k = 0; k < 3; ++k) {
          if (k == lone) continue;
          p[n++] = s[k] == 0 ? Position(v[k]) : Crossing(v[lone], s[lone], v[k], s[k]);
        }
        AddSectionSegment(shell, p[0], p[1]);
      } else if (on == 3) {
        for (int k = 0; k < 3; ++k)
          AddSectionSegment(shell, Position(v[k]), Position(v[NextCorner(k)]));
      } else if (on == 2) {
        for (int k = 0; k < 3; ++k) {
          if (s[k] == 0 && s[NextCorner(k)] == 0)
            AddSectionSegment(shell, Position(v[k]), Position(v[NextCorner(k)]));
        }
      }
    }
  });
}

void BuildSectionContours(int file_index, int shell_index, const TSectionCut& cut) {
  ForChosenShells(file_index, shell_index, [&cut](TShell& shell) {
    const TShellPlane plane = PlaneOfShell(cut, shell);
    TContourBuilder builder(shell);
    for (const TFacet* f = shell.Facets; f; f = f->Next) {
      const TVertex* v[3] = {f->Vertex[0], f->Vertex[1], f->Vertex[2]};
      if (!v[0] || !v[1] || !v[2]) continue;
      double s[3];
      bool up[3];
      int ups = 0;
      for (int k = 0; k < 3; ++k) {
        s[k] = plane.Side(*v[k]);
        up[k] = s[k] >= 0;
        ups += up[k] ? 1 : 0;
      }
      if (ups == 0 || ups == 3) continue;
      // The corner alone on its side, and the crossings of its two edges, in corner order.
      int lone = 0;
      for (int k = 0; k < 3; ++k)
        if ((ups == 1) == up[k]) lone = k;
      const int c1 = NextCorner(lone), c2 = NextCorner(c1);
      builder.AddSegment(Crossing(v[lone], s[lone], v[c1], s[c1]),
                         Crossing(v[lone], s[lone], v[c2], s[c2]));
    }
    builder.Build(shell);
  });
  TessellateContours(file_index, shell_index);
}

void ForEachSectionContour(const TSectionContourNode* chain,
                           const std::function<void(const std::vector<TVector3>&, bool)>& fn) {
  std::vector<TVector3> points;
  const TSectionContourNode* n = chain;
  while (n && n->Value > 0) {
    const int32_t count = n->Value;
    const TSectionContourNode* flag = n->Next;
    if (!flag || flag->Value > 1) return;
    points.clear();
    n = flag->Next;
    for (int32_t i = 0; i < count && n; ++i, n = n->Next) points.push_back({n->X, n->Y, n->Z});
    fn(points, flag->Value == 1);
  }
}

}  // namespace vx
