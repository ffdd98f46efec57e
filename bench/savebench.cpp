// Save benchmark: loads FILE through the real loader and writes it as a native scene file,
// printing
//   FILE: facets=N save_seconds=S bytes=B
// or "FILE: error: MESSAGE" (exit status 1). Reading the written file back is timed by
// vx_loadbench OUT.vxl.
#include "bench_hooks.h"
#include "display/camera.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "publish/vxl/vxl_reader.h"
#include "publish/writers.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE OUT.vxl\n", argv[0]);
    return 2;
  }
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  vx::BindNativeSceneReaders();
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const int file = vx::LoadSingleFile(argv[1]);
  if (file <= 0) {
    std::printf(
        "%s: error: %s\n", argv[1],
        hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  vx::TWriteRequest request;
  request.Writer = vx::TWriterId::SceneFile;
  request.Source = vx::TWriteSource::Scene;
  request.Targets = {argv[2]};
  request.Options.Include2D = false;
  request.Options.Viewer = vx::CurrentViewerStart();
  vx::TWriteReport report;
  const vx::TStatus status = vx::RunWriter(vx::g.Scene, request, report);
  const bool ok = status.Ok();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  vx::SetUiHooks(nullptr);
  struct stat st {};
  if (!ok || ::stat(argv[2], &st) != 0) {
    std::printf("%s: error: %s\n", argv[1],
                status.Message.empty() ? "the file could not be written" : status.Message.c_str());
    return 1;
  }
  int facets = 0;
  for (int f = 1; f <= vx::g.Scene.FileCount; ++f) facets += vx::g.Scene.Files[f].FacetTotal;
  std::printf("%s: facets=%d save_seconds=%.3f bytes=%lld\n", argv[1], facets, seconds,
              static_cast<long long>(st.st_size));
  return 0;
}
