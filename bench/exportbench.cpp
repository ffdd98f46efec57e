// Export benchmark: loads FILE through the real loader, writes it as VRML 2.0, 3DS, a POV-Ray
// include and its Moray UDO file with the choices the options box starts with (VRML without
// corner normals, as the view is not smooth shaded; the include with colours and corner normals),
// each timed on its own, renders and writes a 4000 x 3000 JPEG picture (as Create Picture does),
// and times `assimp export FILE out.3ds` (its reading included) in the same run. --smooth writes
// the VRML file with corner normals. Prints
//   FILE: facets=N wrl_ms=A 3ds_ms=B inc_ms=C udo_ms=D picture_ms=E assimp_3ds_ms=F
//   FILE: load_ms=L
// or "FILE: error: MESSAGE" (exit status 1). assimp_3ds_ms is -1 when assimp cannot be run. The
// files go to OUT_DIR (default: a temporary folder, removed at the end).
#include "bench_hooks.h"
#include "display/camera.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "publish/byte_sink.h"
#include "publish/picture/picture_render.h"
#include "publish/povray/povray_writer.h"
#include "publish/save_commands.h"
#include "publish/vxl/vxl_reader.h"
#include "publish/write_status.h"
#include "publish/writers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A 4000 x 3000 JPEG of the model's isometric view as Create Picture makes it: the view
// rendered off-screen and the picture written; -1 when it could not be made.
double PictureMs(const std::string& stem) {
  constexpr int kWidth = 4000, kHeight = 3000;
  vx::TDisplayState& d = vx::g.Display;
  vx::TRenderState& r = d.CurrentRenderState;
  r.Is3D = 1;
  r.RenderMode = 0;
  r.BackgroundRed = d.BackgroundRed;
  r.BackgroundGreen = d.BackgroundGreen;
  r.BackgroundBlue = d.BackgroundBlue;
  // The camera as a window of 4:3 shows the model fitted.
  d.Viewport = vx::TViewport{0, 0, 1200, 900};
  d.AspectRatio = 4.0 / 3.0;
  vx::ResetCamera();
  vx::ZoomToFit();
  vx::FitZoomToViewport(false);
  r.Camera = d.ViewState;

  const auto start = Clock::now();
  vx::TLayoutJob job;
  job.Views.Template = 0;
  job.Views.PictureZoom = d.ViewState.ZoomFactor;
  job.Views.PanelWidth = d.Viewport.Width;
  job.Views.PanelHeight = d.Viewport.Height;
  job.Layout = vx::Template3D(0)->Layout;
  job.Width = job.RenderWidth = kWidth;
  job.Height = job.RenderHeight = kHeight;
  vx::TWriteRequest request;
  request.Writer = vx::TWriterId::PictureJpeg;
  request.Source = vx::TWriteSource::Scene;
  request.Targets = {stem + ".jpg"};
  request.Options.FrameWidth = kWidth;
  request.Options.FrameHeight = kHeight;
  request.Options.JpegQuality = vx::g.Settings.JpegQuality;
  const bool rendered =
      vx::RenderPictureLayout(job, [&](const vx::TTileRect&, vx::TOffscreenImage& picture) {
        request.Options.FrameRgb = std::move(picture.Rgb);
      });
  vx::TWriteReport report;
  if (!rendered || !vx::RunWriter(vx::g.Scene, request, report).Ok()) return -1;
  return Ms(start);
}

// One write into `path`; false when it failed.
bool Timed(double& ms, const std::function<vx::TStatus()>& write) {
  const auto start = Clock::now();
  const bool ok = write().Ok();
  ms = Ms(start);
  return ok;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int main(int argc, char** argv) {
  bool smooth = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--smooth")
      smooth = true;
    else
      args.push_back(argv[i]);
  }
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: %s [--smooth] FILE [OUT_DIR]\n", argv[0]);
    return 2;
  }
  const std::string file = args[0];
  std::string dir;
  bool remove_dir = false;
  if (args.size() == 2) {
    dir = args[1];
    std::filesystem::create_directories(dir);
  } else {
    char pattern[] = "/tmp/vx_exportbench_XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    dir = pattern;
    remove_dir = true;
  }
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  vx::BindNativeSceneReaders();
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const auto load_start = Clock::now();
  const int loaded = vx::LoadSingleFile(file);
  const double load_ms = Ms(load_start);
  if (loaded <= 0) {
    std::printf(
        "%s: error: %s\n", file.c_str(),
        hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message.c_str());
    return 1;
  }
  vx::g.Scene.Data3DLoaded = true;
  vx::TWriteReport report;
  const std::string stem = dir + "/" + std::filesystem::path(file).stem().string();
  double wrl_ms = 0, ds_ms = 0, inc_ms = 0, udo_ms = 0;

  vx::TWriteRequest wrl = vx::MakeSaveRequest(loaded, vx::TWriterId::Vrml2, stem + ".wrl");
  wrl.Options.Smooth = smooth;
  bool ok = Timed(wrl_ms, [&] { return vx::RunWriter(vx::g.Scene, wrl, report); });
  const vx::TWriteRequest ds = vx::MakeSaveRequest(loaded, vx::TWriterId::Studio3ds, stem + ".3ds");
  ok = ok && Timed(ds_ms, [&] { return vx::RunWriter(vx::g.Scene, ds, report); });
  vx::TWriteRequest inc = vx::MakeSaveRequest(loaded, vx::TWriterId::PovRayMoray, stem + ".inc");
  inc.Options.Coloured = inc.Options.Smooth = true;
  ok = ok && Timed(inc_ms, [&] { return vx::RunWriter(vx::g.Scene, inc, report); });
  ok = ok && Timed(udo_ms, [&] {
         vx::TFileSink sink;
         if (!sink.Open(stem + ".udo")) return vx::IoErrorWhileSaving();
         vx::TStatus s = vx::WriteMorayUDO(vx::g.Scene, loaded, stem + ".inc",
                                           inc.Options.WireAngle, sink, report);
         if (s.Ok() && !sink.Commit()) s = vx::IoErrorWhileSaving();
         return s;
       });
  const double picture_ms = ok ? PictureMs(stem) : 0;
  vx::SetUiHooks(nullptr);
  if (ok && picture_ms < 0) {
    std::printf("%s: error: the picture could not be made\n", file.c_str());
    return 1;
  }
  if (!ok) {
    std::printf("%s: error: %s\n", file.c_str(),
                report.Detail.empty() ? "a file could not be written" : report.Detail.c_str());
    return 1;
  }

  // assimp's own export of the same file to 3DS, reading included, as a whole process.
  double assimp_ms = -1;
  const std::string assimp_out = dir + "/assimp.3ds";
  const auto assimp_start = Clock::now();
  const int status = std::system(
      ("assimp export " + Quote(file) + " " + Quote(assimp_out) + " > /dev/null 2>&1").c_str());
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) assimp_ms = Ms(assimp_start);

  const int facets = vx::g.Scene.Files[loaded].FacetTotal;
  std::printf(
      "%s: facets=%d wrl_ms=%.1f 3ds_ms=%.1f inc_ms=%.1f udo_ms=%.1f picture_ms=%.1f "
      "assimp_3ds_ms=%.1f\n",
      file.c_str(), facets, wrl_ms, ds_ms, inc_ms, udo_ms, picture_ms, assimp_ms);
  std::printf("%s: load_ms=%.1f\n", file.c_str(), load_ms);
  if (remove_dir) std::filesystem::remove_all(dir);
  return 0;
}
