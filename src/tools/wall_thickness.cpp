#include "tools/wall_thickness.h"

#include "display/pick_index.h"
#include "model/background_work.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/intersect.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/scene_files.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace vx {

namespace {

// G faces F: their normals differ from opposite ones by less than 90 - wall angle.
bool Facing(const TFacet& g_facet, const TFacet& f, float wall_angle) {
  return 180 - AngleBetweenVectors(g_facet.Normal, f.Normal) < 90 - wall_angle;
}

// v lies behind the plane of f (through its first corner, along its normal).
bool BehindFacet(const TVertex& v, const TFacet& f) {
  TVector3 d;
  VectorSubtract(VertexPosition(v), VertexPosition(*f.Vertex[0]), d);
  return VectorDot(d, f.Normal) < 0;
}

float CornerDistance(const TVertex& v, const TFacet& f) {
  float s = 0, t = 0;
  return PointTriangleDistance(VertexPosition(v), VertexPosition(*f.Vertex[0]),
                               VertexPosition(*f.Vertex[1]), VertexPosition(*f.Vertex[2]), s, t);
}

bool Complete(const TFacet& f) { return f.Vertex[0] && f.Vertex[1] && f.Vertex[2]; }

// The stored normal departs from the plane of the corners by more than the index's boxes allow
// for (the ray test measures against the plane of the stored normal): such facets are tested
// with every ray.
bool NormalOffPlane(const TFacet& f) {
  if (!Complete(f)) return false;
  const TVector3 a = VertexPosition(*f.Vertex[0]), b = VertexPosition(*f.Vertex[1]),
                 c = VertexPosition(*f.Vertex[2]);
  const double u[3] = {static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y,
                       static_cast<double>(b.Z) - a.Z};
  const double v[3] = {static_cast<double>(c.X) - a.X, static_cast<double>(c.Y) - a.Y,
                       static_cast<double>(c.Z) - a.Z};
  const double m[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  const double n[3] = {f.Normal.X, f.Normal.Y, f.Normal.Z};
  const double mm = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(mm > 0) || !(nn > 0)) return false;  // no plane, no hit: the ray test refuses it
  const double x[3] = {m[1] * n[2] - m[2] * n[1], m[2] * n[0] - m[0] * n[2],
                       m[0] * n[1] - m[1] * n[0]};
  const double sine = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / (mm * nn);
  return !(sine <= 1e-6);
}

// The facets of a shell whose normals point into one cell of a cube map, with the cone their
// normals lie in, so that the exact mode searches only the cells that can face a facet. Normals
// that are not of unit length go into a cell of their own that is always searched.
struct TNormalCell {
  std::vector<TFacet*> Facets;
  TVector3 Centre;
  double Radius = 180;  // degrees
  std::unique_ptr<TShellFacetIndex> Index;
};

constexpr int kCellsPerSide = 4;
constexpr int kNormalCells = 6 * kCellsPerSide * kCellsPerSide;

double Length(const TVector3& v) {
  return std::sqrt(static_cast<double>(v.X) * v.X + static_cast<double>(v.Y) * v.Y +
                   static_cast<double>(v.Z) * v.Z);
}

double AngleDegrees(const TVector3& a, const TVector3& b) {
  const double c = (static_cast<double>(a.X) * b.X + static_cast<double>(a.Y) * b.Y +
                    static_cast<double>(a.Z) * b.Z) /
                   (Length(a) * Length(b));
  return std::acos(std::clamp(c, -1.0, 1.0)) * 57.29577951308232;
}

// The cell of a unit normal; kNormalCells for any other.
int NormalCell(const TVector3& n) {
  const double length = Length(n);
  if (!(std::fabs(length - 1) <= 1e-3)) return kNormalCells;
  const double c[3] = {n.X, n.Y, n.Z};
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (std::fabs(c[a]) > std::fabs(c[axis])) axis = a;
  const double major = std::fabs(c[axis]);
  auto step = [&](double x) {
    return std::clamp(static_cast<int>((x / major + 1) * 0.5 * kCellsPerSide), 0,
                      kCellsPerSide - 1);
  };
  const int face = 2 * axis + (c[axis] < 0 ? 1 : 0);
  return (face * kCellsPerSide + step(c[(axis + 1) % 3])) * kCellsPerSide + step(c[(axis + 2) % 3]);
}

struct TShellSearch {
  TFacetArray Facets;
  std::unique_ptr<TShellFacetIndex> Index;
  std::vector<TFacet*> OffPlane;
  std::vector<TNormalCell> Cells;  // exact mode: kNormalCells + 1, the last always searched
};

void BuildNormalCells(TShellSearch& sh) {
  sh.Cells.resize(kNormalCells + 1);
  for (TFacet* f : sh.Facets)
    sh.Cells[static_cast<size_t>(NormalCell(f->Normal))].Facets.push_back(f);
  for (size_t c = 0; c < sh.Cells.size(); ++c) {
    TNormalCell& cell = sh.Cells[c];
    if (cell.Facets.empty()) continue;
    if (c < kNormalCells) {
      double sum[3] = {0, 0, 0};
      for (const TFacet* f : cell.Facets) {
        sum[0] += f->Normal.X;
        sum[1] += f->Normal.Y;
        sum[2] += f->Normal.Z;
      }
      cell.Centre = {static_cast<float>(sum[0]), static_cast<float>(sum[1]),
                     static_cast<float>(sum[2])};
      double radius = 0;
      for (const TFacet* f : cell.Facets)
        radius = std::max(radius, AngleDegrees(cell.Centre, f->Normal));
      cell.Radius = radius + 1e-3;
    }
    cell.Index = std::make_unique<TShellFacetIndex>(cell.Facets);
  }
}

// The cosine of two unit normals at the edge of facing each other, moved by `margin`: above
// the bound plus the margin they do not face each other, below it minus the margin they do; the
// exact angle test decides the cases between.
double FacingCosineBound(float wall_angle, double margin) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  return std::cos((90.0 + wall_angle) * kDegree) + margin;
}

class TWallSearch {
 public:
  TWallSearch(const TFileSet& file, const TWallCalcParams& p) : file_(file), p_(p) {
    shells_.resize(static_cast<size_t>(file.ShellCount) + 1);
    for (int s = 1; s <= file.ShellCount; ++s) {
      TShellSearch& sh = shells_[static_cast<size_t>(s)];
      sh.Facets = ShellFacetArray(file.Shells[s]);
      sh.Index = std::make_unique<TShellFacetIndex>(file.Shells[s]);
      for (TFacet* f : sh.Facets)
        if (NormalOffPlane(*f)) sh.OffPlane.push_back(f);
      if (p.Exact) BuildNormalCells(sh);
    }
    facing_bound_ = FacingCosineBound(p.WallAngle, 1e-4);
    facing_sure_ = FacingCosineBound(p.WallAngle, -1e-4);
  }

  const TShellSearch& Shell(int s) const { return shells_[static_cast<size_t>(s)]; }

  float Measure(int s, const TFacet& f) const {
    if (!Complete(f)) return kNoWallThickness;
    TVector3 p;
    FacetCentroid(f, p);
    const TVector3 d = f.Normal;
    float best = kNoWallThickness;
    auto ray = [&](TFacet* g_facet, uint32_t) {
      float dist = 0;
      if (g_facet != &f && RayHitsFacetBackwards(*g_facet, p, d, best, dist)) best = dist;
    };
    ForSearched(s, [&](const TShellSearch& t) {
      t.Index->AlongLine(p, d, -1, best, ray);
      for (TFacet* g_facet : t.OffPlane) ray(g_facet, 0);
    });
    if (!p_.Exact) return best;
    return NearestCorner(s, f, best);
  }

 private:
  template <class Fn>
  void ForSearched(int s, Fn&& fn) const {
    if (p_.ShellsSeparate) {
      fn(Shell(s));
      return;
    }
    for (int t = 1; t <= file_.ShellCount; ++t) fn(Shell(t));
  }

  // The corners of the facing facets behind f nearer than best (and farther than the minimum
  // distance): those within best of f's box.
  float NearestCorner(int s, const TFacet& f, float best) const {
    TVector3 lo, hi;
    MinMaxOf3(lo.X, hi.X, f.Vertex[0]->X, f.Vertex[1]->X, f.Vertex[2]->X);
    MinMaxOf3(lo.Y, hi.Y, f.Vertex[0]->Y, f.Vertex[1]->Y, f.Vertex[2]->Y);
    MinMaxOf3(lo.Z, hi.Z, f.Vertex[0]->Z, f.Vertex[1]->Z, f.Vertex[2]->Z);
    const float scale = std::max({std::fabs(lo.X), std::fabs(lo.Y), std::fabs(lo.Z),
                                  std::fabs(hi.X), std::fabs(hi.Y), std::fabs(hi.Z)});
    const float slack = scale * 1e-5f + 1e-30f;
    const float reach = std::min(best * 1.001f + slack, 1e30f);
    // The plane moved a little forward, so that boxes touching it are searched.
    const TVector3 n = f.Normal;
    TVector3 at = VertexPosition(*f.Vertex[0]);
    at.X += n.X * slack;
    at.Y += n.Y * slack;
    at.Z += n.Z * slack;
    const float min_distance = p_.MinDistance;
    const TVector3 origin = VertexPosition(*f.Vertex[0]);
    auto corner = [&](const TVertex* v) {
      if (v == f.Vertex[0] || v == f.Vertex[1] || v == f.Vertex[2]) return;
      // Neither the distance to the facet's box nor the one to its plane can exceed the
      // distance to the facet: corners clearly beyond best by either are left out.
      const double bound = static_cast<double>(best) * 1.001 + slack;
      double outside = 0;
      const float c[3] = {v->X, v->Y, v->Z};
      const float b_lo[3] = {lo.X, lo.Y, lo.Z}, b_hi[3] = {hi.X, hi.Y, hi.Z};
      for (int a = 0; a < 3; ++a) {
        const double e = c[a] < b_lo[a] ? b_lo[a] - c[a] : c[a] > b_hi[a] ? c[a] - b_hi[a] : 0;
        outside += e * e;
      }
      if (outside > bound * bound) return;
      const double h = (static_cast<double>(v->X) - origin.X) * n.X +
                       (static_cast<double>(v->Y) - origin.Y) * n.Y +
                       (static_cast<double>(v->Z) - origin.Z) * n.Z;
      if (h < -bound * VectorLength(n) - slack) return;
      if (!BehindFacet(*v, f)) return;
      const float dist = CornerDistance(*v, f);
      if (dist < best && dist > min_distance) best = dist;
    };
    auto facet = [&](TFacet* g_facet, uint32_t) {
      if (g_facet == &f || !Complete(*g_facet)) return;
      const TVector3& a = g_facet->Normal;
      const double dot = static_cast<double>(a.X) * n.X + static_cast<double>(a.Y) * n.Y +
                         static_cast<double>(a.Z) * n.Z;
      if (dot > facing_bound_) return;
      // Clearly inside the facing cone the angle need not be taken.
      if (dot > facing_sure_ && !Facing(*g_facet, f, p_.WallAngle)) return;
      for (const TVertex* v : g_facet->Vertex) corner(v);
    };
    // Behind the plane, and not deeper than best (the plane's distance is a lower bound too).
    const float depth =
        std::min((best * 1.001f + slack) * std::max(VectorLength(n), 1.0f) + slack, 1e30f);
    // Cells whose cones lie wholly outside the facing cone round the reversed normal are left
    // out (with a margin for the rounding of the exact test).
    const TVector3 back{-n.X, -n.Y, -n.Z};
    const double facing_cone = 90.0 - p_.WallAngle + 0.01;
    const bool unit = std::fabs(Length(n) - 1) <= 1e-3;  // else every cell is searched
    ForSearched(s, [&](const TShellSearch& t) {
      for (const TNormalCell& cell : t.Cells) {
        if (!cell.Index) continue;
        if (unit && cell.Radius < 180 &&
            AngleDegrees(cell.Centre, back) - cell.Radius > facing_cone)
          continue;
        cell.Index->NearBox(lo, hi, reach, n, at, depth, facet);
      }
    });
    return best;
  }

  const TFileSet& file_;
  const TWallCalcParams p_;
  std::vector<TShellSearch> shells_;
  double facing_bound_ = 0, facing_sure_ = 0;
};

}  // namespace

bool ComputeWallThickness(int file_index, const TWallCalcParams& params, std::vector<float>& values,
                          TWorkProgress* progress) {
  values.clear();
  if (!ValidFileIndex(file_index)) return true;
  const TFileSet& file = FileAt(file_index);
  const TWallSearch search(file, params);
  // Every facet's place in `values`.
  std::vector<size_t> first(static_cast<size_t>(file.ShellCount) + 2, 0);
  for (int s = 1; s <= file.ShellCount; ++s)
    first[static_cast<size_t>(s) + 1] =
        first[static_cast<size_t>(s)] + search.Shell(s).Facets.size();
  const size_t total = first[static_cast<size_t>(file.ShellCount) + 1];
  values.assign(total, kNoWallThickness);
  // Blocks of facets, so that a cancel request is seen soon and the progress moves evenly.
  constexpr size_t kBlock = 2048;
  const size_t blocks = (total + kBlock - 1) / kBlock;
  std::atomic<bool> stopped{false};
  ParallelForDynamic(blocks, [&](size_t b) {
    if (stopped.load(std::memory_order_relaxed)) return;
    if (progress && progress->Cancelled()) {
      stopped.store(true, std::memory_order_relaxed);
      return;
    }
    const size_t begin = b * kBlock, end = std::min(total, begin + kBlock);
    int s =
        static_cast<int>(std::upper_bound(first.begin() + 1, first.end(), begin) - first.begin()) -
        1;
    for (size_t i = begin; i < end; ++i) {
      while (i >= first[static_cast<size_t>(s) + 1]) ++s;
      const TFacet& f = *search.Shell(s).Facets[i - first[static_cast<size_t>(s)]];
      values[i] = search.Measure(s, f);
    }
    if (progress) progress->Add(static_cast<int64_t>(end - begin));
  });
  return !stopped.load() && !(progress && progress->Cancelled());
}

void StoreWallThickness(int file_index, const std::vector<float>& values) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = FileAt(file_index);
  size_t i = 0;
  for (int s = 1; s <= file.ShellCount; ++s)
    for (TFacet* f = file.Shells[s].Facets; f; f = f->Next)
      f->WallThickness = i < values.size() ? values[i++] : kNoWallThickness;
}

float WallThicknessDirect(int file_index, int shell_index, const TFacet& facet,
                          const TWallCalcParams& params) {
  const TFileSet& file = FileAt(file_index);
  if (!Complete(facet)) return kNoWallThickness;
  TVector3 p;
  FacetCentroid(facet, p);
  const TVector3 d = facet.Normal;
  float best = kNoWallThickness;
  std::unordered_set<const TVertex*> marked;
  for (int t = 1; t <= file.ShellCount; ++t) {
    if (params.ShellsSeparate && t != shell_index) continue;
    for (const TFacet* g_facet = file.Shells[t].Facets; g_facet; g_facet = g_facet->Next) {
      if (g_facet == &facet) continue;
      float dist = 0;
      if (RayHitsFacetBackwards(*g_facet, p, d, best, dist)) best = dist;
      if (params.Exact && Facing(*g_facet, facet, params.WallAngle))
        for (const TVertex* v : g_facet->Vertex) marked.insert(v);
    }
  }
  if (!params.Exact) return best;
  for (const TVertex* v : facet.Vertex) marked.erase(v);
  for (int t = 1; t <= file.ShellCount; ++t) {
    if (params.ShellsSeparate && t != shell_index) continue;
    for (const TVertex* v = file.Shells[t].Vertices; v; v = v->Next) {
      if (!marked.count(v) || !BehindFacet(*v, facet)) continue;
      const float dist = CornerDistance(*v, facet);
      if (dist < best && dist > params.MinDistance) best = dist;
    }
  }
  return best;
}

}  // namespace vx
