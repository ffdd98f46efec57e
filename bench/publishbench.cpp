// Publishing benchmark: loads FILE through the real loader, publishes it as a viewer program
// into OUT (the stripped program copied, the scene block, the trailer), zips that with a
// password into OUT.zip, and loads the viewer back and, for comparison, the same scene saved as
// a native file OUT.vxl (each eight times, taking turns at going first; the median of each).
// Prints
//   FILE: facets=N program_bytes=P block_bytes=B publish_ms=A zip_ms=Z zip_bytes=C load_ms=L
//   vxl_load_ms=V
// then, beside it, the native save and 7-Zip's archive of the same bytes with the same password
// (AES-256, -mx=5):
//   FILE: vxl_save_ms=S 7z_zip_ms=Y 7z_zip_bytes=D
// (7z_zip_ms -1 when 7z cannot be run), or "FILE: error: MESSAGE" (exit status 1). The program
// copied is VX_VIEWER_PROGRAM from the environment, else the one of this build.
#include "bench_hooks.h"
#include "import/common/published_program.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_free.h"
#include "publish/byte_sink.h"
#include "publish/save_commands.h"
#include "publish/viewer/archive.h"
#include "publish/vxl/vxl_reader.h"
#include "publish/writers.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

constexpr const char* kPassword = "bench password";

// Writes the scene with writer `id` into `sink`; the status message or empty.
std::string Write(vx::TWriterId id, const std::string& target, vx::TByteSink& sink) {
  vx::TWriteRequest request;
  request.Writer = id;
  request.Source = vx::TWriteSource::Scene;
  request.Targets = {target};
  request.Options.Viewer = vx::CurrentViewerStart();
  request.Options.ViewerProgram = vx::g.Startup.ViewerProgramFile;
  vx::TWriteReport report;
  const vx::TStatus s = vx::RunWriter(vx::g.Scene, request, sink, report);
  return s.Ok() ? std::string() : s.Message + " " + report.Detail;
}

double TimedLoad(const std::string& path) {
  vx::ClearScene();
  const auto t = Clock::now();
  const int file = vx::LoadSingleFile(path);
  const double ms = MsSince(t);
  return file > 0 ? ms : -1;
}

// The middle of the figures (the mean of the middle two of an even count).
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE OUT\n", argv[0]);
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  vx::BindNativeSceneReaders();
  const char* program = std::getenv("VX_VIEWER_PROGRAM");
  vx::g.Startup.ViewerProgramFile = program && *program ? program : VX_VIEWER_PROGRAM;
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  auto fail = [&](const std::string& why) {
    std::printf("%s: error: %s\n", in.c_str(), why.c_str());
    vx::SetUiHooks(nullptr);
    return 1;
  };
  if (vx::LoadSingleFile(in) <= 0)
    return fail(hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message);
  int64_t facets = 0;
  for (int f = 1; f <= vx::g.Scene.FileCount; ++f) facets += vx::g.Scene.Files[f].FacetTotal;

  // The native save, then the publish of the same scene.
  const std::string vxl = out + ".vxl";
  auto t = Clock::now();
  {
    vx::TFileSink sink;
    if (!sink.Open(vxl)) return fail(sink.Error());
    if (std::string e = Write(vx::TWriterId::SceneFile, vxl, sink); !e.empty()) return fail(e);
    if (!sink.Commit()) return fail(sink.Error());
  }
  const double vxl_save_ms = MsSince(t);
  t = Clock::now();
  {
    vx::TFileSink sink;
    sink.SetMode(0755);
    if (!sink.Open(out)) return fail(sink.Error());
    if (std::string e = Write(vx::TWriterId::ViewerExe, out, sink); !e.empty()) return fail(e);
    if (!sink.Commit()) return fail(sink.Error());
  }
  const double publish_ms = MsSince(t);
  const vx::TTrailerCheck trailer = vx::ReadPublishedTrailer(out);
  if (trailer.State != vx::TTrailerState::Valid) return fail("the viewer has no valid trailer");

  // The archive of the published bytes, as a zipped publish makes it.
  std::vector<uint8_t> bytes;
  {
    std::ifstream f(out, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  t = Clock::now();
  std::vector<uint8_t> archive;
  std::string error;
  const std::string entry = std::filesystem::path(out).filename().string();
  if (!vx::ZipOneEntry(bytes, entry, kPassword, archive, error)) return fail(error);
  {
    std::ofstream f(out + ".zip", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(archive.data()),
            static_cast<std::streamsize>(archive.size()));
    if (!f) return fail("the archive could not be written");
  }
  const double zip_ms = MsSince(t);

  // Each file loaded eight times, in turns, the median of each: one load of each first, not
  // counted, pays for the memory the scene takes, which the later ones find; and the two take
  // turns at going first, since the first load of a round finds the machine otherwise than the
  // second.
  if (TimedLoad(out) < 0 || TimedLoad(vxl) < 0) return fail("a written file does not load back");
  std::vector<double> viewer_ms, native_ms;
  for (int round = 0; round < 8; ++round) {
    if (round % 2 == 0) viewer_ms.push_back(TimedLoad(out));
    native_ms.push_back(TimedLoad(vxl));
    if (round % 2 == 1) viewer_ms.push_back(TimedLoad(out));
    if (viewer_ms.back() < 0 || native_ms.back() < 0)
      return fail("a written file does not load back");
  }
  const double load_ms = Median(viewer_ms), vxl_load_ms = Median(native_ms);

  // 7-Zip on the same bytes.
  const std::string peer = out + ".7z.zip";
  std::filesystem::remove(peer);
  t = Clock::now();
  const int rc = std::system(("7z a -tzip -mem=AES256 -mx=5 -p" + Quoted(kPassword) + " " +
                              Quoted(peer) + " " + Quoted(out) + " >/dev/null 2>&1")
                                 .c_str());
  const double peer_ms = MsSince(t);
  const bool peer_ok = rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
  const uintmax_t peer_bytes = peer_ok ? std::filesystem::file_size(peer) : 0;
  std::filesystem::remove(peer);

  std::printf(
      "%s: facets=%lld program_bytes=%llu block_bytes=%llu publish_ms=%.1f zip_ms=%.1f "
      "zip_bytes=%zu load_ms=%.1f vxl_load_ms=%.1f\n",
      in.c_str(), static_cast<long long>(facets),
      static_cast<unsigned long long>(trailer.Trailer.ProgramBytes),
      static_cast<unsigned long long>(trailer.Trailer.BlockBytes), publish_ms, zip_ms,
      archive.size(), load_ms, vxl_load_ms);
  std::printf("%s: vxl_save_ms=%.1f 7z_zip_ms=%.1f 7z_zip_bytes=%ju\n", in.c_str(), vxl_save_ms,
              peer_ok ? peer_ms : -1.0, peer_bytes);
  vx::SetUiHooks(nullptr);
  return 0;
}
