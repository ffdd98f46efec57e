// 3D-PDF benchmark: loads FILE through the real loader and writes it as a 3D-PDF into OUT.pdf
// with the program's writer (control bar, default options; the bar's buttons without their
// pictures, which only the window draws), and beside it packs the binary STL of the program's
// STL writer as gzip -6 packs it, printing
//   FILE: facets=N idtf_ms=A u3d_ms=B pdf_ms=C pdf_bytes=D stl_gz_bytes=E
// (the IDTF text, the U3D stream, and the document: packing the stream, the page and the file)
// or "FILE: error: MESSAGE" (exit status 1).
#include "bench_hooks.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "publish/byte_sink.h"
#include "publish/pdf3d/pdf3d_writer.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE OUT.pdf\n", argv[0]);
    return 2;
  }
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  const int file = LoadBenchFile(argv[1]);
  if (file <= 0) return 1;
  vx::TWriteRequest request;
  request.Writer = vx::TWriterId::Pdf3D;
  request.Source = vx::TWriteSource::Scene;
  request.Targets = {argv[2]};
  request.Options.Pdf3D.CreationTime = static_cast<int64_t>(std::time(nullptr));
  vx::TFileSink sink;
  if (!sink.Open(argv[2])) {
    std::printf("%s: error: %s\n", argv[1], sink.Error().c_str());
    return 1;
  }
  vx::TWriteReport report;
  vx::TPdf3DStageTimes times;
  const vx::TStatus status = vx::WritePdf3D(vx::g.Scene, request, sink, report, &times);
  const uint64_t pdf_bytes = sink.Size();
  if (!status.Ok() || !sink.Commit()) {
    std::printf("%s: error: %s (%s)\n", argv[1], status.Message.c_str(), report.Detail.c_str());
    return 1;
  }
  int64_t facets = 0;
  for (int f = 1; f <= vx::g.Scene.FileCount; ++f) facets += vx::g.Scene.Files[f].FacetTotal;
  const size_t stl_gz = StlGzipSize(file);
  std::printf(
      "%s: facets=%lld idtf_ms=%.1f u3d_ms=%.1f pdf_ms=%.1f pdf_bytes=%llu stl_gz_bytes=%zu\n",
      argv[1], static_cast<long long>(facets), times.IdtfMs, times.U3dMs, times.PdfMs,
      static_cast<unsigned long long>(pdf_bytes), stl_gz);
  return 0;
}
