// 3D-PDF content benchmark: loads FILE through the real loader, writes its IDTF text and
// converts that into the U3D stream (both in memory), and beside them gives the size gzip -6
// packs the scene's binary STL into, printing
//   FILE: facets=N idtf_ms=A u3d_ms=B idtf_bytes=C u3d_bytes=D stl_gz_bytes=E
// or "FILE: error: MESSAGE" (exit status 1).
#include "bench_hooks.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "publish/pdf3d/idtf_writer.h"
#include "publish/pdf3d/u3d_writer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  const int file = LoadBenchFile(argv[1]);
  if (file <= 0) return 1;
  auto start = std::chrono::steady_clock::now();
  std::string idtf;
  vx::TIdtfReport report;
  vx::TStatus status = vx::WriteIDTF(vx::g.Scene, {}, idtf, report);
  const double idtf_ms = Ms(start);
  std::vector<uint8_t> u3d;
  start = std::chrono::steady_clock::now();
  if (status.Ok()) status = vx::ConvertIDTFToU3D(idtf, u3d);
  const double u3d_ms = Ms(start);
  if (!status.Ok()) {
    std::printf("%s: error: %s\n", argv[1], status.Message.c_str());
    return 1;
  }
  const size_t stl_gz = StlGzipSize(file);
  std::printf(
      "%s: facets=%lld idtf_ms=%.1f u3d_ms=%.1f idtf_bytes=%zu u3d_bytes=%zu stl_gz_bytes=%zu\n",
      argv[1], static_cast<long long>(report.FacetsWritten), idtf_ms, u3d_ms, idtf.size(),
      u3d.size(), stl_gz);
  return 0;
}
