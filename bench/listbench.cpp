// Element list benchmark: a generated assembly of SHELLS boxes in one file (ten assemblies of
// subassemblies of ten parts), then the element list's work on it, printing
//   shells=N rebuild_ms=A select_all_ms=B hide_all_ms=C sort_ms=D
// rebuild: the tree from the shells' paths and the rows; select all: every row selected and the
// selection collected as the commands take it; hide all: Element List > Hide all; sort: the box
// volume sort of every file, falling, with the tree and rows rebuilt.
#include "bench_hooks.h"
#include "display/camera.h"
#include "elements/element_list.h"
#include "elements/element_order.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "support/mesh_fixtures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// SHELLS disjoint boxes of growing size in one file, on a grid, with paths three levels deep.
void BuildAssembly(int shells) {
  using namespace vx;
  AddMaterial(0.5f, 0.5f, 0.5f);
  const int f = test::NewTestFile("assembly");
  InitVertexHash();
  for (int i = 0; i < shells; ++i) {
    const float x = static_cast<float>(i % 100) * 3, y = static_cast<float>(i / 100) * 3;
    const float size = 1 + static_cast<float>((i * 37) % 100) / 100;
    for (const auto& t : test::Box({x, y, 0}, {x + size, y + size, size}))
      test::AddRawTriangle(f, t);
  }
  FreeVertexHash();
  BuildMesh(f);
  TFileSet& file = g.Scene.Files[f];
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& sh = file.Shells[static_cast<size_t>(s)];
    const int i = s - 1;
    sh.Name = "part " + std::to_string(i);
    sh.Path = "group " + std::to_string(i % 10) + "+:+sub " + std::to_string((i / 10) % 10) + "+:+";
  }
  g.Scene.Data3DLoaded = true;
  g.Scene.CurrentFileIndex = f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: %s SHELLS\n", argv[0]);
    return 2;
  }
  const int shells = std::atoi(argv[1]);
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  BuildAssembly(shells);

  auto t = std::chrono::steady_clock::now();
  vx::RebuildElementTree();
  vx::RefreshElementList();
  vx::ExpandAllElements();
  const double rebuild = Ms(t);

  t = std::chrono::steady_clock::now();
  for (int r = 0; r < vx::ElementRowCount(); ++r) vx::SetRowSelected(r, true);
  vx::StoreListSelection();
  vx::CollectSelectedElements();
  const double select_all = Ms(t);
  vx::g.Scene.SelectedShells.clear();

  t = std::chrono::steady_clock::now();
  vx::ShowHideElements(vx::kHideAllElements);
  const double hide_all = Ms(t);
  int still_shown = 0;
  for (int s = 1; s <= vx::g.Scene.Files[1].ShellCount; ++s)
    still_shown += vx::g.Scene.Files[1].Shells[static_cast<size_t>(s)].Visible != 0;

  t = std::chrono::steady_clock::now();
  int tracked = 0;
  vx::SortElementTree(0, true, vx::kSortByBoxVolume, vx::kSortDown, false, tracked);
  vx::RebuildElementTree();
  vx::RefreshElementList();
  const double sort = Ms(t);

  std::printf("shells=%d rebuild_ms=%.1f select_all_ms=%.1f hide_all_ms=%.1f sort_ms=%.1f\n",
              vx::g.Scene.Files[1].ShellCount, rebuild, select_all, hide_all, sort);
  vx::SetUiHooks(nullptr);
  return vx::g.Scene.Files[1].ShellCount == shells && still_shown == 0 ? 0 : 1;
}
