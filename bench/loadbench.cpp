// Load benchmark: loads each file through the real reader and mesh-building path (File > Load)
// and prints one line per file:
//   FILE: facets=N vertices=N shells=N bad_edges=N seconds=S peak_rss_mb=M import_rss_mb=I
// peak_rss_mb is the benchmark's own peak so far plus the peak of the CAD import program of this
// load (STEP and IGES files are read in a process of their own), which import_rss_mb gives
// alone (0 for the other formats).
// or "FILE: error: MESSAGE" (exit status 1). With --no-strips the display's triangle strips are
// not built after the load (the "DrawStrips" setting off), which leaves reading, welding and
// building the mesh. STEP and IGES files are faceted with the default faceter options, or with
// the chord height (millimetres) of --chord=H. After each load the scene is cleared again (New
// Scene). With --phases a second line gives the seconds of each phase of the load and of the
// clearing:
//   phases: read=S intake=S weld=S neighbours=S shells=S bounds=S edges=S strips=S free=S other=S
#include "bench_hooks.h"
#include "display/camera.h"
#include "import/cad/cad_process.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/load_phases.h"
#include "model/scene_free.h"
#include "publish/vxl/vxl_reader.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--no-strips] [--phases] [--chord=H] FILE...\n", argv[0]);
    return 2;
  }
  int status = 0;
  bool strips = true;
  std::string chord;
  bool phases = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-strips") {
      strips = false;
      continue;
    }
    if (arg.rfind("--chord=", 0) == 0) {
      chord = arg.substr(8);
      continue;
    }
    if (arg == "--phases") {
      phases = true;
      continue;
    }
    vx::ResetProgramState();
    if (!BindBenchServices(argv[0])) return 2;
    vx::BindNativeSceneReaders();
    vx::g.Settings.DrawStrips = strips;
    TBenchHooks hooks;
    hooks.chord_height = chord;
    vx::SetUiHooks(&hooks);
    vx::ResetLoadPhases();
    vx::TakeCADImportPeakMemoryKB();
    const auto start = std::chrono::steady_clock::now();
    const int file = vx::LoadSingleFile(argv[i]);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (file <= 0) {
      vx::SetUiHooks(nullptr);
      std::printf("%s: error: %s\n", argv[i],
                  hooks.first_message.empty() ? "the file could not be loaded"
                                              : hooks.first_message.c_str());
      status = 1;
      continue;
    }
    const vx::TFileSet& fs = vx::g.Scene.Files[file];
    const double import_mb = static_cast<double>(vx::TakeCADImportPeakMemoryKB()) / 1024.0;
    std::printf(
        "%s: facets=%d vertices=%d shells=%d bad_edges=%d seconds=%.3f peak_rss_mb=%.0f "
        "import_rss_mb=%.0f\n",
        argv[i], fs.FacetTotal, fs.VertexTotal, fs.ShellCount, fs.BadEdgeTotal, seconds,
        PeakRssMb() + import_mb, import_mb);
    {
      vx::TPhaseScope freeing(vx::kPhaseFree);
      vx::ClearScene();
    }
    vx::SetUiHooks(nullptr);
    if (phases) {
      std::printf("phases:");
      for (int p = vx::kPhaseOther + 1; p < vx::kLoadPhaseCount; ++p)
        std::printf(" %s=%.3f", vx::LoadPhaseName(p), vx::LoadPhaseSeconds(p));
      std::printf(" other=%.3f\n", vx::LoadPhaseSeconds(vx::kPhaseOther));
    }
    std::fflush(stdout);
  }
  return status;
}
