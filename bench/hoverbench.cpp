// Hover time of the measuring tool on a large model: the mouse moves over a grid of the view's
// pixels over the model in the automatic mode (pick, classification, readout and the live
// measurement to a first pick), then the thickness mode casts its ray into the material at each
// surface point through the facet index and, for comparison, by the walk over every facet.
//
//   vx_hoverbench FILE
// prints "FILE: hovers=N hover_ms=X thickness_ms=Y brute_thickness_ms=Z" (medians, in ms).
#include "bench_hooks.h"
#include "display/camera.h"
#include "display/hover_pick.h"
#include "display/pick.h"
#include "display/thickness_rays.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point from) {
  return std::chrono::duration<double, std::milli>(TClock::now() - from).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const char* file_name = argv[1];
  const int width = 1280, height = 800;
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const int file = vx::LoadSingleFile(file_name);
  if (file <= 0) {
    std::fprintf(
        stderr, "%s: %s\n", file_name,
        hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message.c_str());
    return 1;
  }
  vx::g.Display.Viewport = {0, 0, width, height};
  vx::g.Display.AspectRatio = static_cast<double>(width) / height;
  vx::TRenderState& r = vx::g.Display.CurrentRenderState;
  r.Is3D = 1;
  vx::ResetCamera();
  vx::ZoomToFit();
  vx::FitZoomToViewport(false);
  r.Camera = vx::g.Display.ViewState;
  r.ToolMode = vx::kToolAnnotation;
  vx::g.Scene.Data3DLoaded = true;

  // The automatic mode with every automatic filter, after a first pick in the view's centre.
  vx::TMeasurePanelState& m = vx::g.UiState.Measure;
  m.MeasureMode = vx::TMeasureMode::Auto;
  vx::HotPickMouseMove(width / 2, height / 2);
  vx::HotPickMouseUp();
  std::vector<double> hover_ms, thickness_ms, brute_ms;
  int hovers = 0;
  for (int y = 16; y < height; y += 32) {
    for (int x = 16; x < width; x += 32) {
      const TClock::time_point start = TClock::now();
      vx::HotPickMouseMove(x, y);
      const double ms = Ms(start);
      // Only the pixels over the model count: a miss costs next to nothing.
      if (vx::g.Pick.Hover.PickKind == vx::kHoverNone) continue;
      hover_ms.push_back(ms);
      ++hovers;
      // The thickness ray at the surface point under the pixel, both ways.
      vx::TVector3 hit, normal;
      vx::TFacet* facet = nullptr;
      int f = 0, s = 0;
      if (!vx::PickFacet(x, y, hit, normal, facet, f, s, false, false, false) || !facet) continue;
      vx::TVector3 far, far_brute;
      float dist = 0, dist_brute = 0;
      int shell = 0, shell_brute = 0;
      const TClock::time_point t0 = TClock::now();
      const bool a = vx::ThicknessRayHit(hit, facet->Normal, facet, f, far, dist, shell);
      thickness_ms.push_back(Ms(t0));
      const TClock::time_point t1 = TClock::now();
      const bool b = vx::WallRayHitLinear(true, hit, facet->Normal, facet, f, far_brute, dist_brute,
                                          shell_brute);
      brute_ms.push_back(Ms(t1));
      if (a != b || (a && dist != dist_brute)) {
        std::fprintf(stderr, "%s: the index and the walk disagree at pixel %d, %d\n", file_name, x,
                     y);
        return 1;
      }
    }
  }
  vx::SetUiHooks(nullptr);
  std::printf("%s: hovers=%d hover_ms=%.3f thickness_ms=%.3f brute_thickness_ms=%.3f\n", file_name,
              hovers, Median(hover_ms), Median(thickness_ms), Median(brute_ms));
  return 0;
}
