#include "tools/mesh_refine.h"

#include "display/pick_slots.h"
#include "model/background_work.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/shell_copy.h"
#include "model/shell_edit.h"
#include "model/strips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

// One shell's triangles, copied out in list order, with the vertices in list order.
struct TRefineShell {
  std::vector<TVector3> Points;
  std::vector<std::array<int32_t, 3>> Corners;
  std::vector<TVector3> Normals;
  std::vector<int32_t> Materials;
};

TVector3 NormalOf(const TVector3& a, const TVector3& b, const TVector3& c) {
  TVertex v[3];
  const TVector3* p[3] = {&a, &b, &c};
  TFacet f;
  for (int k = 0; k < 3; ++k) {
    v[k].X = p[k]->X;
    v[k].Y = p[k]->Y;
    v[k].Z = p[k]->Z;
    f.Vertex[k] = &v[k];
  }
  TVector3 n;
  FacetNormal(f, n);
  return n;
}

bool IsZero(const TVector3& n) { return n.X == 0 && n.Y == 0 && n.Z == 0; }

float Distance(const TVector3& a, const TVector3& b) {
  const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y,
               dz = static_cast<double>(a.Z) - b.Z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

struct TPointHash {
  size_t operator()(const TVector3& p) const {
    uint32_t b[3];
    std::memcpy(b, &p, sizeof b);
    uint64_t h = b[0] * 0x9E3779B97F4A7C15ull;
    h ^= b[1] * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= b[2] * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};
struct TPointEqual {
  bool operator()(const TVector3& a, const TVector3& b) const {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
  }
};

float EdgeLength(const TRefineShell& r, size_t i, int k) {
  const auto& c = r.Corners[i];
  return Distance(r.Points[c[k]], r.Points[c[(k + 1) % 3]]);
}

// The number of over-long edges of facet i and their bits (1, 2, 4 for edges 1, 2, 3).
int LongEdges(const TRefineShell& r, size_t i, float max_edge, int& bits) {
  bits = 0;
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    if (EdgeLength(r, i, k) > max_edge) {
      bits |= 1 << k;
      ++count;
    }
  }
  return count;
}

// One iteration over one shell. New facets and vertices are collected in creation order and
// then put in front of the old ones in reverse (as the list heads take them).
class TShellSplitter {
 public:
  TShellSplitter(TRefineShell& shell, float max_edge) : s_(shell), max_(max_edge) {
    for (size_t v = 0; v < s_.Points.size(); ++v)
      at_.emplace(s_.Points[v], static_cast<int32_t>(v));
  }

  void Split(size_t i) {
    int bits = 0;
    switch (LongEdges(s_, i, max_, bits)) {
      case 1:
        SplitOne(i, bits == 1 ? 0 : bits == 2 ? 1 : 2);
        break;
      case 2: {
        const int a = (bits & 1) ? 0 : 1;
        const int b = (bits & 1) ? ((bits & 2) ? 1 : 2) : 2;
        SplitTwo(i, a, b);
        break;
      }
      case 3:
        SplitThree(i);
        break;
      default:
        break;
    }
  }

  // The new facets and vertices go in front of the old ones.
  void Finish() {
    const size_t old_points = s_.Points.size() - new_points_;
    std::vector<int32_t> renumber(s_.Points.size());
    std::vector<TVector3> points;
    points.reserve(s_.Points.size());
    for (size_t k = s_.Points.size(); k-- > old_points;) {
      renumber[k] = static_cast<int32_t>(points.size());
      points.push_back(s_.Points[k]);
    }
    for (size_t k = 0; k < old_points; ++k) {
      renumber[k] = static_cast<int32_t>(points.size());
      points.push_back(s_.Points[k]);
    }
    TRefineShell out;
    out.Points = std::move(points);
    const size_t total = s_.Corners.size() + added_.size();
    out.Corners.reserve(total);
    out.Normals.reserve(total);
    out.Materials.reserve(total);
    auto put = [&](const std::array<int32_t, 3>& c, const TVector3& n, int32_t m) {
      out.Corners.push_back({renumber[c[0]], renumber[c[1]], renumber[c[2]]});
      out.Normals.push_back(n);
      out.Materials.push_back(m);
    };
    for (size_t k = added_.size(); k-- > 0;)
      put(added_[k].Corners, added_[k].Normal, added_[k].Material);
    for (size_t k = 0; k < s_.Corners.size(); ++k)
      put(s_.Corners[k], s_.Normals[k], s_.Materials[k]);
    s_ = std::move(out);
  }

 private:
  struct TNew {
    std::array<int32_t, 3> Corners;
    TVector3 Normal;
    int32_t Material;
  };
  struct TEdgeKeyHash {
    size_t operator()(uint64_t k) const { return static_cast<size_t>(k * 0x9E3779B97F4A7C15ull); }
  };

  float Length(size_t i, int k) const { return EdgeLength(s_, i, k); }

  // The midpoint vertex of the undirected edge between vertices a and b: one per edge, taken
  // from the end points in one order; an existing vertex at that position is used.
  int32_t Midpoint(int32_t a, int32_t b) {
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    const uint64_t key =
        (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint32_t>(hi);
    const auto found = mids_.find(key);
    if (found != mids_.end()) return found->second;
    TVector3 m;
    CalcMidPoint(s_.Points[lo], s_.Points[hi], m);
    int32_t v;
    const auto same = at_.find(m);
    if (same != at_.end()) {
      v = same->second;
    } else {
      v = static_cast<int32_t>(s_.Points.size());
      s_.Points.push_back(m);
      at_.emplace(m, v);
      ++new_points_;
    }
    mids_.emplace(key, v);
    return v;
  }

  // A new facet of the shell (its normal from its corners), or false when that normal is zero.
  bool Add(int32_t a, int32_t b, int32_t c, int32_t material) {
    const TVector3 n = NormalOf(s_.Points[a], s_.Points[b], s_.Points[c]);
    if (IsZero(n)) return false;
    added_.push_back({{a, b, c}, n, material});
    return true;
  }

  void SplitOne(size_t i, int k) {
    auto& f = s_.Corners[i];
    const int a = k, b = (k + 1) % 3, c = (b + 1) % 3;
    const int32_t m = Midpoint(f[a], f[b]);
    if (!Add(f[a], m, f[c], s_.Materials[i])) return;
    f[a] = m;
  }

  void SplitTwo(size_t i, int edge_a, int edge_b) {
    auto& f = s_.Corners[i];
    const int l = Length(i, edge_b) > Length(i, edge_a) ? edge_b : edge_a;
    const int o = l == edge_a ? edge_b : edge_a;
    const int32_t ml = Midpoint(f[l], f[(l + 1) % 3]);
    const int32_t mo = Midpoint(f[o], f[(o + 1) % 3]);
    // v: the corner where the two long edges meet; w: the corner off the longer edge.
    const int v = (l + 1) % 3 == o ? o : l;
    const int w = (l + 2) % 3;
    const bool v_starts_l = v == l;
    const int32_t material = s_.Materials[i];
    if (v_starts_l) {
      Add(f[v], ml, mo, material);
      Add(f[w], mo, ml, material);
    } else {
      Add(f[v], mo, ml, material);
      Add(f[w], ml, mo, material);
    }
    f[v] = ml;
  }

  void SplitThree(size_t i) {
    auto& f = s_.Corners[i];
    const int32_t m[3] = {Midpoint(f[0], f[1]), Midpoint(f[1], f[2]), Midpoint(f[2], f[0])};
    const int32_t material = s_.Materials[i];
    for (int k = 0; k < 3; ++k)
      if (Add(f[k], m[k], m[(k + 2) % 3], material)) f[k] = m[k];
  }

  TRefineShell& s_;
  float max_;
  std::unordered_map<TVector3, int32_t, TPointHash, TPointEqual> at_;
  std::unordered_map<uint64_t, int32_t, TEdgeKeyHash> mids_;
  std::vector<TNew> added_;
  size_t new_points_ = 0;
};

std::vector<TRefineShell> CopyShells(const TFileSet& file) {
  std::vector<TRefineShell> out(static_cast<size_t>(file.ShellCount));
  for (int s = 1; s <= file.ShellCount; ++s) {
    TRefineShell& r = out[static_cast<size_t>(s - 1)];
    std::unordered_map<const TVertex*, int32_t> index;
    for (const TVertex* v = file.Shells[s].Vertices; v; v = v->Next) {
      index.emplace(v, static_cast<int32_t>(r.Points.size()));
      r.Points.push_back(VertexPosition(*v));
    }
    for (const TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      std::array<int32_t, 3> c{};
      for (int k = 0; k < 3; ++k) {
        auto [it, added] = index.emplace(f->Vertex[k], static_cast<int32_t>(r.Points.size()));
        if (added) r.Points.push_back(VertexPosition(*f->Vertex[k]));
        c[k] = it->second;
      }
      r.Corners.push_back(c);
      r.Normals.push_back(f->Normal);
      r.Materials.push_back(f->Material);
    }
  }
  return out;
}

// The shells' lists replaced by the refined triangles: every facet flat.
void WriteShells(int file_index, const std::vector<TRefineShell>& shells) {
  TFileSet& file = FileAt(file_index);
  ClearPickSlots(0);
  CallService(Services().ClearHotPickReadout);
  FreeOpenEdgeTable();
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    const TRefineShell& r = shells[static_cast<size_t>(s - 1)];
    FreeShellStrips(file_index, s);
    FreeShellBadEdges(file_index, s);
    FreeShellEdgeLists(file_index, s);
    FreeShellSectionData(file_index, s);
    for (TFacet* f = shell.Facets; f;) {
      TFacet* next = f->Next;
      gPools.Facets.Free(f);
      f = next;
    }
    for (TVertex* v = shell.Vertices; v;) {
      TVertex* next = v->Next;
      gPools.Vertices.Free(v);
      v = next;
    }
    shell.Facets = shell.FacetsTail = nullptr;
    shell.Vertices = shell.VerticesTail = nullptr;
    std::vector<TVertex*> vertices(r.Points.size());
    for (size_t k = 0; k < r.Points.size(); ++k) {
      TVertex* v = gPools.Vertices.Alloc();
      v->X = r.Points[k].X;
      v->Y = r.Points[k].Y;
      v->Z = r.Points[k].Z;
      v->Owner = s;
      if (shell.VerticesTail)
        shell.VerticesTail->Next = v;
      else
        shell.Vertices = v;
      shell.VerticesTail = v;
      vertices[k] = v;
    }
    for (size_t k = 0; k < r.Corners.size(); ++k) {
      TFacet* f = gPools.Facets.Alloc();
      for (int c = 0; c < 3; ++c) f->Vertex[c] = vertices[static_cast<size_t>(r.Corners[k][c])];
      f->Normal = r.Normals[k];
      f->NormalKind = kFacetFlat;
      f->Material = r.Materials[k];
      f->Shell = s;
      if (shell.FacetsTail)
        shell.FacetsTail->Next = f;
      else
        shell.Facets = f;
      shell.FacetsTail = f;
    }
    shell.FacetCount = static_cast<int32_t>(r.Corners.size());
    shell.VertexCount = static_cast<int32_t>(r.Points.size());
  }
  BuildFacetNeighbours(file_index, 0);
  BuildBadAndFeatureEdgeLists(file_index, 0);
  RecalcShellBounds(file_index, 0);
  CalcShellVolumeArea(file_index, 0);
  file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
  for (int s = 1; s <= file.ShellCount; ++s) {
    file.FacetTotal += file.Shells[s].FacetCount;
    file.VertexTotal += file.Shells[s].VertexCount;
    file.BadEdgeTotal += file.Shells[s].BadEdgeCount;
  }
  MarkShellsDisplayChanged(file_index, 0);
  BuildTriangleStrips();
}

}  // namespace

TRefineOutcome RefineMesh(int file_index, int iterations, float max_edge_length,
                          int64_t facet_budget) {
  if (!ValidFileIndex(file_index) || iterations <= 0) return TRefineOutcome::Done;
  TFileSet& file = FileAt(file_index);
  TUiHooks& ui = Ui();
  std::vector<TRefineShell> shells = CopyShells(file);
  int64_t facets = 0;
  for (const TRefineShell& r : shells) facets += static_cast<int64_t>(r.Corners.size());
  int done = 0;
  bool over_budget = false;
  ui.StatusBarText("Create new Mesh");
  const TWorkOutcome outcome =
      RunCancellableWork(facets * iterations, [&](TWorkProgress& progress) {
        for (int i = 1; i <= iterations; ++i) {
          // What the iteration would make: an over-long edge adds one facet.
          int64_t total = 0, added = 0;
          for (const TRefineShell& r : shells) {
            for (size_t k = 0; k < r.Corners.size(); ++k) {
              int bits = 0;
              added += LongEdges(r, k, max_edge_length, bits);
            }
            total += static_cast<int64_t>(r.Corners.size());
          }
          if (added == 0) break;
          if (total + added > facet_budget) {
            over_budget = true;
            return;
          }
          int64_t step = 0;
          for (TRefineShell& r : shells) {
            TShellSplitter splitter(r, max_edge_length);
            const size_t count = r.Corners.size();  // facets made now wait for the next round
            for (size_t k = 0; k < count; ++k) {
              if ((k & 4095) == 0) {
                if (progress.Cancelled()) return;
                progress.Set(facets * (i - 1) + std::min(facets, step));
              }
              splitter.Split(k);
              ++step;
            }
            splitter.Finish();
          }
          done = i;
        }
      });
  if (outcome == TWorkOutcome::Cancelled) {
    ui.StatusBarText("");
    return TRefineOutcome::Cancelled;
  }
  WriteShells(file_index, shells);  // every facet flat, refined or not
  ui.CalcStatusBar();
  CallService(Services().RefreshElementList);
  ui.StatusBarText("");
  if (over_budget) {
    char text[256];
    std::snprintf(text, sizeof text, kRefineBudgetMessage, static_cast<long long>(facet_budget),
                  done);
    CenteredMessageDlg(text, TMsgDlgType::Warning, mbOK);
    return TRefineOutcome::OverBudget;
  }
  return TRefineOutcome::Done;
}

TRefineOutcome ReMeshActiveFile(int iterations, float max_edge_length, int* copy_index,
                                int64_t facet_budget) {
  if (copy_index) *copy_index = 0;
  const int source = g.Scene.CurrentFileIndex;
  if (!ValidFileIndex(source)) return TRefineOutcome::Done;
  CopyShellOrFile(source, 0, "", "", true);
  const int copy = g.Scene.FileCount;
  g.Scene.CurrentFileIndex = copy;
  FileAt(copy).Name = ShortString("Mesh_" + FileAt(source).Name);
  RecalcFileBounds(copy);
  g.Mesh.MotionPercent = 0;
  if (g.UiState.SectionShown) CallService(Services().UpdateSection, copy, 0);
  CallService(Services().RefreshElementList);
  const TRefineOutcome outcome = RefineMesh(copy, iterations, max_edge_length, facet_budget);
  if (outcome == TRefineOutcome::Cancelled) {
    DeleteFileSet(copy, true);
    g.Scene.CurrentFileIndex = source;
    CallService(Services().RefreshElementList);
  } else if (copy_index) {
    *copy_index = copy;
  }
  Ui().StatusReady();
  return outcome;
}

}  // namespace vx
