// Wall-thickness benchmark: a closed tube with a 2 mm wall (outer radius 20, inner 18, length
// 100, closed by flat rings at both ends) of about --facets N triangles (default 1,000,000), then
// Quick Calc and Normal Calc (wall angle 25, minimum distance 0.5) on all of it, without
// refinement, as the wall-thickness tool runs them, and prints
//   facets=N quick_ms=A exact_ms=B threads=T thick_min=G thick_max=H
// (the thinnest and thickest wall Quick Calc found). Then --check facets (default 2,000), spread
// over the tube, half of them from each calculation, are measured again by the direct rule, which
// tests every facet; a value that differs fails the run ("mismatch ..." on stderr, exit status 1).
// --threads T runs the calculations on T threads.
#include "bench_hooks.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"
#include "tools/wall_thickness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The triangle a, b, c turned so that its normal points along `towards`.
vx::test::TTriangle Facing(const vx::TVector3& a, const vx::TVector3& b, const vx::TVector3& c,
                           const vx::TVector3& towards) {
  vx::TVector3 u, v, n;
  vx::VectorSubtract(b, a, u);
  vx::VectorSubtract(c, a, v);
  n = {u.Y * v.Z - u.Z * v.Y, u.Z * v.X - u.X * v.Z, u.X * v.Y - u.Y * v.X};
  if (vx::VectorDot(n, towards) < 0) return {a, c, b};
  return {a, b, c};
}

// The tube: `around` steps round, `along` steps along its axis (z).
int BuildTube(int around, int along) {
  using vx::TVector3;
  constexpr float kOuter = 20, kInner = 18, kLength = 100;
  constexpr double kTurn = 6.283185307179586;
  const int f = vx::test::NewTestFile("tube");
  vx::InitVertexHash();
  auto ring = [&](float r, int i, int j) {
    const double a = kTurn * (i % around) / around;
    return TVector3{static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)),
                    kLength * static_cast<float>(j) / static_cast<float>(along)};
  };
  auto add = [&](const TVector3& a, const TVector3& b, const TVector3& c, const TVector3& to) {
    vx::test::AddRawTriangle(f, Facing(a, b, c, to));
  };
  for (int i = 0; i < around; ++i) {
    const double mid = kTurn * (i + 0.5) / around;
    const TVector3 out{static_cast<float>(std::cos(mid)), static_cast<float>(std::sin(mid)), 0};
    const TVector3 in{-out.X, -out.Y, 0};
    for (int j = 0; j < along; ++j) {
      for (const float r : {kOuter, kInner}) {
        const TVector3& to = r == kOuter ? out : in;
        add(ring(r, i, j), ring(r, i + 1, j), ring(r, i + 1, j + 1), to);
        add(ring(r, i, j), ring(r, i + 1, j + 1), ring(r, i, j + 1), to);
      }
    }
    for (const int j : {0, along}) {
      const TVector3 to{0, 0, j == 0 ? -1.0f : 1.0f};
      add(ring(kInner, i, j), ring(kOuter, i, j), ring(kOuter, i + 1, j), to);
      add(ring(kInner, i, j), ring(kOuter, i + 1, j), ring(kInner, i + 1, j), to);
    }
  }
  vx::FreeVertexHash();
  vx::BuildMesh(f);
  vx::g.Scene.Data3DLoaded = true;
  vx::g.Scene.CurrentFileIndex = f;
  return f;
}

struct TFacetRef {
  int Shell;
  const vx::TFacet* Facet;
};

std::vector<TFacetRef> FacetsInOrder(int file) {
  std::vector<TFacetRef> out;
  const vx::TFileSet& fs = vx::FileAt(file);
  for (int s = 1; s <= fs.ShellCount; ++s)
    for (const vx::TFacet* f = fs.Shells[s].Facets; f; f = f->Next) out.push_back({s, f});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  long facets_wanted = 1000000, check = 2000;
  int threads = 0;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--facets") && has_value) {
      facets_wanted = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--check") && has_value) {
      check = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--threads") && has_value) {
      threads = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--facets N] [--check N] [--threads T]\n", argv[0]);
      return 2;
    }
  }
  if (!BindBenchServices("vx_wallbench")) return 1;
  if (threads > 0) vx::SetParallelWorkers(threads);
  // 4 n^2 facets on the walls and 4 n on the rings.
  const int n = std::max(3, static_cast<int>(std::lround(std::sqrt(facets_wanted / 4.0))));
  const int file = BuildTube(n, n);
  const std::vector<TFacetRef> facets = FacetsInOrder(file);

  vx::TWallCalcParams quick;
  vx::TWallCalcParams exact;
  exact.Exact = true;
  std::vector<float> quick_values, exact_values;
  TClock::time_point start = TClock::now();
  vx::ComputeWallThickness(file, quick, quick_values);
  const double quick_ms = MsSince(start);
  start = TClock::now();
  vx::ComputeWallThickness(file, exact, exact_values);
  const double exact_ms = MsSince(start);
  float lo = vx::kNoWallThickness, hi = 0;
  for (const float v : quick_values) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  std::printf("facets=%zu quick_ms=%.1f exact_ms=%.1f threads=%d thick_min=%.3f thick_max=%.3f\n",
              facets.size(), quick_ms, exact_ms, vx::ParallelWorkers(), lo, hi);
  std::fflush(stdout);

  // The direct rule on facets spread evenly over the list, alternately of each calculation.
  const size_t count = std::min<size_t>(static_cast<size_t>(std::max(0L, check)), facets.size());
  std::atomic<int> mismatches{0};
  vx::ParallelForDynamic(count, [&](size_t k) {
    const size_t i = k * facets.size() / std::max<size_t>(count, 1);
    const bool exact_mode = k % 2 == 1;
    const float got = (exact_mode ? exact_values : quick_values)[i];
    const float want = vx::WallThicknessDirect(file, facets[i].Shell, *facets[i].Facet,
                                               exact_mode ? exact : quick);
    if (got != want) {
      ++mismatches;
      std::fprintf(stderr, "mismatch facet=%zu %s index=%.9g direct=%.9g\n", i,
                   exact_mode ? "exact" : "quick", got, want);
    }
  });
  std::printf("checked=%zu mismatches=%d\n", count, mismatches.load());
  return mismatches.load() == 0 ? 0 : 1;
}
