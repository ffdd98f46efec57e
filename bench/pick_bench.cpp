// Pick time of a large model: one shell of 1,000,000 triangles (a wavy 1000 x 500 grid), picked
// through the facet index and, for comparison, by the walk over the facet list.
//
// First, for each size of --first-pick=N[,N...] (default 1000000,2000000 triangles), one line
// on the first pick after a load:
//   first pick: triangles=N index_ms=T pick_ms=T cold_pick_ms=T
// index_ms is the index build that the window runs once it has painted the first frame (on all
// cores), pick_ms the first pick after it, cold_pick_ms a first pick that has to build the index
// itself. --first-pick alone (no benchmarks) with --no-benchmarks; --workers=N runs the loops on
// N threads (1: the walk alone).
#include "display/pick.h"
#include "display/pick_index.h"
#include "model/globals.h"
#include "model/mesh_build.h"
#include "model/parallel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vx;

TVertex* NewVertex(TShell& shell, float x, float y, float z) {
  TVertex* v = gPools.Vertices.Alloc();
  v->X = x;
  v->Y = y;
  v->Z = z;
  v->Owner = 1;
  if (shell.Vertices)
    shell.VerticesTail->Next = v;
  else
    shell.Vertices = v;
  shell.VerticesTail = v;
  ++shell.VertexCount;
  return v;
}

void AddFacet(TShell& shell, TVertex* a, TVertex* b, TVertex* c) {
  TFacet* f = gPools.Facets.Alloc();
  f->NormalKind = kFacetFlat;
  f->Material = 1;
  f->Vertex[0] = a;
  f->Vertex[1] = b;
  f->Vertex[2] = c;
  f->Normal = {0, 0, 1};
  if (shell.Facets)
    shell.FacetsTail->Next = f;
  else
    shell.Facets = f;
  shell.FacetsTail = f;
  ++shell.FacetCount;
}

// The scene of `triangles` triangles (a grid 1000 wide), built when another size is asked for:
// building it takes longer than the picks.
void BuildScene(int triangles = 1000000) {
  static int built = 0;
  if (built == triangles) return;
  built = triangles;
  ResetProgramState();
  g.Scene.Files.resize(2);
  g.Scene.FileCount = 1;
  TFileSet& file = g.Scene.Files[1];
  file.Shells.resize(2);
  file.ShellCount = 1;
  TShell& shell = file.Shells[1];
  const int nx = std::min(1000, std::max(1, triangles / 2)), ny = std::max(1, triangles / (2 * nx));
  std::vector<TVertex*> v((nx + 1) * (ny + 1));
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const float x = i * 0.01f - 5, y = j * 0.01f - 2.5f;
      v[j * (nx + 1) + i] = NewVertex(shell, x, y, 0.2f * std::sin(3 * x) * std::cos(4 * y));
    }
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      TVertex* a = v[j * (nx + 1) + i];
      TVertex* b = v[j * (nx + 1) + i + 1];
      TVertex* c = v[(j + 1) * (nx + 1) + i + 1];
      TVertex* d = v[(j + 1) * (nx + 1) + i];
      AddFacet(shell, a, b, c);
      AddFacet(shell, a, c, d);
    }
  }
  RecalcShellBounds(1, 1);
  g.Display.Viewport = {0, 0, 1000, 600};
  g.Display.AspectRatio = 1000.0 / 600;
  g.Display.ViewState.Rotation = TMatrix4();
  g.Display.ViewState.HalfSize = 5;
  g.Display.ViewState.SceneSize = 10;
  g.Display.ViewState.ZoomFactor = 1.1f;
  g.Display.CurrentRenderState.Camera = g.Display.ViewState;
}

void Pick(benchmark::State& state, bool indexed) {
  BuildScene(1000000);
  SetPickIndexThreshold(indexed ? 256 : INT_MAX);
  if (indexed) PreparePickIndex(1, 1);
  int x = 17, hits = 0;
  for (auto _ : state) {
    x = (x * 37 + 11) % 900 + 50;
    TVector3 hit, normal;
    TFacet* facet = nullptr;
    int file = 0, shell = 0;
    hits += PickFacet(x, 300, hit, normal, facet, file, shell, true, false, false);
  }
  benchmark::DoNotOptimize(hits);
  state.counters["triangles"] = g.Scene.Files[1].Shells[1].FacetCount;
}

void BM_PickIndexed(benchmark::State& state) { Pick(state, true); }
void BM_PickListWalk(benchmark::State& state) { Pick(state, false); }

void BM_BuildIndex(benchmark::State& state) {
  BuildScene(1000000);
  SetPickIndexThreshold(256);
  for (auto _ : state) {
    InvalidatePickIndex();
    PreparePickIndex(1, 1);
  }
}

BENCHMARK(BM_PickIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickListWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

double TimedPick() {
  const auto start = std::chrono::steady_clock::now();
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  benchmark::DoNotOptimize(
      PickFacet(500, 300, hit, normal, facet, file, shell, true, false, false));
  return Milliseconds(start);
}

void FirstPick(int triangles) {
  BuildScene(triangles);
  SetPickIndexThreshold(256);
  InvalidatePickIndex();
  const double cold = TimedPick();
  InvalidatePickIndex();
  const auto start = std::chrono::steady_clock::now();
  PreparePickIndexes();
  const double index = Milliseconds(start);
  const double pick = TimedPick();
  std::printf("first pick: triangles=%d index_ms=%.1f pick_ms=%.3f cold_pick_ms=%.1f\n",
              g.Scene.Files[1].Shells[1].FacetCount, index, pick, cold);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000000, 2000000};
  bool benchmarks = true;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--first-pick=", 13) == 0) {
      sizes.clear();
      for (const char* p = argv[i] + 13; *p;) {
        sizes.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    } else if (std::strncmp(argv[i], "--workers=", 10) == 0) {
      SetParallelWorkers(std::atoi(argv[i] + 10));
    } else if (std::strcmp(argv[i], "--no-benchmarks") == 0) {
      benchmarks = false;
    } else {
      rest.push_back(argv[i]);
    }
  }
  for (const int n : sizes)
    if (n > 0) FirstPick(n);
  if (!benchmarks) return 0;
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
