// Frame figures of the 2D view for the benchmark programs: the loaded drawing
// (g.Scene.Drawing2D) painted into an off-screen frame of WIDTH x HEIGHT, fitted as the 2D
// mode fits it. The first frame (which derives the dashes and arc points) and then `pans`
// frames, each after a pan of 1 % of the view's width, are timed up to glFinish; the pan
// figure is their median.
#pragma once

#include "display/camera.h"
#include "display/gl_library.h"
#include "display/gl_state.h"
#include "display/offscreen_context.h"
#include "model/drawing2d.h"
#include "model/globals.h"
#include "model/services.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

struct TFrames2D {
  double FirstMs = -1, PanMs = -1;
  std::string Failure;  // empty when both were measured
};

inline TFrames2D MeasureFrames2D(int width, int height, int pans) {
  TFrames2D out;
  if (!vx::g.Scene.Drawing2D) {
    out.Failure = "no drawing";
    return out;
  }
  vx::TOffscreenFrame frame;
  if (!vx::OpenOffscreenView(width, height, frame, out.Failure)) return out;
  vx::g.Display.AspectRatio = static_cast<double>(width) / height;
  vx::TRenderState& r = vx::g.Display.CurrentRenderState;
  r.Is3D = 0;
  vx::InitGLState(false);
  vx::TVector3 lo, hi;
  vx::g.Scene.Drawing2D->GetBounds2D(lo, hi);
  vx::SetCamera2DBox(lo, hi);
  vx::FitZoomToViewport(true);
  r.Camera = vx::g.Display.ViewState;
  using TClock = std::chrono::steady_clock;
  const auto ms = [](TClock::time_point a, TClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  TClock::time_point t = TClock::now();
  vx::Services().PaintFrame();
  vx::gl.glFinish();
  out.FirstMs = ms(t, TClock::now());
  std::vector<double> times;
  const float step = (hi.X - lo.X) / 100;
  for (int i = 0; i < pans; ++i) {
    r.Camera.Pan.X += (i % 20 < 10 ? step : -step);
    t = TClock::now();
    vx::Services().PaintFrame();
    vx::gl.glFinish();
    times.push_back(ms(t, TClock::now()));
  }
  if (!times.empty()) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    out.PanMs = times[times.size() / 2];
  }
  if (vx::gl.glGetError() != GL_NO_ERROR) out.Failure = "OpenGL error";
  vx::DeleteOffscreenFrame(frame);
  vx::ReleaseOffscreenContext();
  return out;
}
