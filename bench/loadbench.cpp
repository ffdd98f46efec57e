// Load benchmark: loads each file through the real reader and mesh-building path and prints one
// line per file:
//   FILE: facets=N vertices=N shells=N bad_edges=N seconds=S peak_rss_mb=M
// or "FILE: error: MESSAGE" (exit status 1).
#include "import/stl_reader.h"
#include "model/byte_source.h"
#include "model/mesh_build.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Turns the first message of a failed load into the error text.
class TBenchHooks : public vx::TUiHooks {
 public:
  std::string first_message;
  int MessageDlg(const std::string& msg, vx::TMsgDlgType type, uint32_t buttons, int) override {
    if (first_message.empty()) first_message = msg;
    (void)type;
    return vx::DefaultAnswer(buttons);
  }
};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Appends a file record, reads the STL file into it and builds its mesh; 0 on failure.
int LoadStl(const std::string& path) {
  vx::TFileSource probe;
  if (!probe.Open(path)) return 0;
  char head[6] = {};
  probe.Read(head, 5);
  const bool ascii = std::string(head) == "solid";
  probe.Close();
  vx::g.Files.resize(2);
  vx::g.FileCount = 1;
  vx::g.LoadFileIndex = 1;
  vx::g.Files[1].Name = path;
  vx::g.LoadSucceeded = false;
  if (ascii) vx::ReadAsciiSTL(path); else vx::ReadBinarySTL(path);
  if (!vx::g.LoadSucceeded || !vx::g.FacetsAdded) return 0;
  vx::BuildMesh(1);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    vx::ResetProgramState();
    TBenchHooks hooks;
    vx::SetUiHooks(&hooks);
    const auto start = std::chrono::steady_clock::now();
    const int file = LoadStl(argv[i]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    vx::SetUiHooks(nullptr);
    if (file <= 0) {
      std::printf("%s: error: %s\n", argv[i],
                  hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message.c_str());
      status = 1;
      continue;
    }
    const vx::TFileSet& fs = vx::g.Files[file];
    std::printf("%s: facets=%d vertices=%d shells=%d bad_edges=%d seconds=%.3f peak_rss_mb=%.0f\n", argv[i],
                fs.FacetTotal, fs.VertexTotal, fs.ShellCount, fs.BadEdgeTotal, seconds, PeakRssMb());
  }
  return status;
}
