// Render benchmark: loads FILE through the real loader (File > Load), then paints frames of the
// main 3D view into an off-screen frame of WIDTH x HEIGHT (default 1280 x 800) in the default
// display (shaded with edges, triangle strips as the "DrawStrips" setting says, automatic fast
// move following the measured frame rate), the camera turning 2 degrees about the view's
// vertical axis before every frame. After 3 warm-up frames, 30 frames are timed, each up to
// glFinish, and one line is printed:
//   FILE: facets=N frames=N ms_per_frame=X
// or "FILE: error: MESSAGE" (exit status 1). With --immediate last on the line, facets and edges
// are sent in immediate mode instead of through vertex arrays (for comparison).
#include "bench_hooks.h"
#include "display/camera.h"
#include "display/gl_library.h"
#include "display/gl_state.h"
#include "display/offscreen_context.h"
#include "display/shell_drawing.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "model/strips.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kWarmUpFrames = 3;
constexpr int kTimedFrames = 30;
constexpr float kTurnPerFrameDeg = 2.0f;

bool ParseSize(const char* text, int& value) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && ptr == end && value >= 1;
}

// The fast-move switch of the main window: setting 1 on, 2 off, 3 automatic, where a measured
// frame rate below FastMoveAutoOn frames per second switches it on and one above
// FastMoveAutoOff switches it off (unmeasured frames leave it).
void FollowFrameRate(float frames_per_second) {
  bool& active = vx::g.Display.FastMoveActive;
  const vx::TSettingValues& s = vx::g.Settings;
  if (s.FastMove == 1) active = true;
  if (s.FastMove == 2) active = false;
  if (s.FastMove != 3 || !(frames_per_second > 0)) return;
  if (frames_per_second < static_cast<float>(s.FastMoveAutoOn)) active = true;
  if (frames_per_second > static_cast<float>(s.FastMoveAutoOff)) active = false;
}

// One frame of the turning view as a mouse drag paints it; returns the frame's rate.
float PaintTurnedFrame() {
  vx::g.Pick.Nav.PendingRotationAxis = {0, 1, 0};
  vx::g.Pick.Nav.PendingRotationAngle = kTurnPerFrameDeg;
  vx::g.Display.ViewInMotion = vx::UseFastMoveDisplay(vx::g.Display.FastMoveActive,
                                                      vx::g.Display.CurrentRenderState.RenderMode);
  const float fps = vx::Services().PaintFrame();
  vx::gl.glFinish();
  FollowFrameRate(fps);
  return fps;
}

int Fail(const char* file, const std::string& message) {
  std::printf("%s: error: %s\n", file, message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1280, height = 800;
  const bool immediate = argc > 1 && std::strcmp(argv[argc - 1], "--immediate") == 0;
  if (immediate) --argc;
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s FILE [WIDTH HEIGHT] [--immediate]\n", argv[0]);
    return 2;
  }
  if (argc == 4 && (!ParseSize(argv[2], width) || !ParseSize(argv[3], height))) {
    std::fprintf(stderr, "%s: WIDTH and HEIGHT must be whole numbers from 1\n", argv[0]);
    return 2;
  }
  const char* file_name = argv[1];

  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  vx::SetShellVertexArrays(!immediate);
  vx::TOffscreenFrame frame;
  std::string failure;
  if (!vx::OpenOffscreenView(width, height, frame, failure)) {
    return Fail(file_name, "no off-screen view: " + failure);
  }
  vx::g.Display.AspectRatio = static_cast<double>(width) / height;
  vx::TRenderState& r = vx::g.Display.CurrentRenderState;
  r.Is3D = 1;
  r.RenderMode = 0;  // shaded with edges
  vx::InitGLState(false);

  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const int file = vx::LoadSingleFile(file_name);
  vx::SetUiHooks(nullptr);
  if (file <= 0) {
    return Fail(file_name,
                hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message);
  }

  r.BackgroundRed = vx::g.Display.BackgroundRed;
  r.BackgroundGreen = vx::g.Display.BackgroundGreen;
  r.BackgroundBlue = vx::g.Display.BackgroundBlue;
  vx::ResetCamera();
  vx::ZoomToFit();
  vx::FitZoomToViewport(false);
  r.Camera = vx::g.Display.ViewState;

  for (int i = 0; i < kWarmUpFrames; ++i) PaintTurnedFrame();
  using TClock = std::chrono::steady_clock;
  const TClock::time_point start = TClock::now();
  for (int i = 0; i < kTimedFrames; ++i) PaintTurnedFrame();
  const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
  const GLenum error = vx::gl.glGetError();
  vx::DeleteOffscreenFrame(frame);
  vx::ReleaseOffscreenContext();
  if (error != GL_NO_ERROR) return Fail(file_name, "OpenGL error " + std::to_string(error));

  std::printf("%s: facets=%d frames=%d ms_per_frame=%.2f\n", file_name,
              vx::g.Scene.Files[file].FacetTotal, kTimedFrames, ms / kTimedFrames);
  return 0;
}
