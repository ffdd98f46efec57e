// 3D-PDF content benchmark: loads FILE through the real loader, writes its IDTF text and
// converts that into the U3D stream (both in memory), and beside them packs the scene's binary
// STL with zlib at level 6 (the deflate stream that gzip -6 writes, without gzip's 18 bytes of
// frame), printing
//   FILE: facets=N idtf_ms=A u3d_ms=B idtf_bytes=C u3d_bytes=D stl_gz_bytes=E
// or "FILE: error: MESSAGE" (exit status 1).
#include "bench_hooks.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "publish/pdf3d/idtf_writer.h"
#include "publish/pdf3d/u3d_writer.h"

#include <zlib.h>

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

void Put(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

// The scene as one binary STL: header, count, 50 bytes per facet.
std::vector<uint8_t> BinaryStl() {
  std::vector<uint8_t> stl(80, ' ');
  uint32_t count = 0;
  for (int f = 1; f <= vx::g.Scene.FileCount; ++f) count += vx::g.Scene.Files[f].FacetTotal;
  Put(stl, &count, 4);
  stl.reserve(84 + static_cast<size_t>(count) * 50);
  for (int f = 1; f <= vx::g.Scene.FileCount; ++f) {
    const vx::TFileSet& file = vx::g.Scene.Files[f];
    for (int s = 1; s <= file.ShellCount; ++s)
      for (const vx::TFacet* t = file.Shells[s].Facets; t; t = t->Next) {
        Put(stl, &t->Normal, 12);
        for (const vx::TVertex* v : t->Vertex) {
          const float xyz[3] = {v->X, v->Y, v->Z};
          Put(stl, xyz, 12);
        }
        const uint16_t attribute = 0;
        Put(stl, &attribute, 2);
      }
  }
  return stl;
}

size_t DeflatedSize(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK)
    return 0;
  return size - 6 +
         18;  // zlib's 2-byte head and 4-byte sum for gzip's 10-byte head and 8-byte tail
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const int file = vx::LoadSingleFile(argv[1]);
  vx::SetUiHooks(nullptr);
  if (file <= 0) {
    std::printf(
        "%s: error: %s\n", argv[1],
        hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message.c_str());
    return 1;
  }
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
  const size_t stl_gz = DeflatedSize(BinaryStl());
  std::printf(
      "%s: facets=%lld idtf_ms=%.1f u3d_ms=%.1f idtf_bytes=%zu u3d_bytes=%zu stl_gz_bytes=%zu\n",
      argv[1], static_cast<long long>(report.FacetsWritten), idtf_ms, u3d_ms, idtf.size(),
      u3d.size(), stl_gz);
  return 0;
}
