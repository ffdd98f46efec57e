// A camera for the pick tests: parallel projection looking down the z axis (screen x = world x,
// screen y = world y), `units` world units per pixel, the view centre at the world origin.
#pragma once

#include "model/globals.h"

#include <cmath>

namespace vx::test {

inline void SetUpTopView(int width = 200, int height = 200, float units = 0.1f) {
  g.Display.Viewport = {0, 0, width, height};
  g.Display.AspectRatio = static_cast<double>(width) / height;
  TCamera& c = g.Display.ViewState;
  c.Rotation = TMatrix4();
  c.ModelOffset = {};
  c.Pan = {};
  c.RotateAboutCentre = 0;
  c.HalfSize = 1;
  c.SceneSize = 1;
  c.ZoomFactor = width / 2.0f * units;
  g.Display.CurrentRenderState.Is3D = 1;
  g.Display.CurrentRenderState.Perspective = 0;
  g.Display.CurrentRenderState.RotateAboutCentre = 0;
  g.Display.CurrentRenderState.Camera = c;
}

// The mouse position over world point (x, y) in that view (the main view's pick ray runs one
// pixel to the left of the mouse).
struct TMouse {
  int X, Y;
};
inline TMouse MouseAt(float x, float y, float units = 0.1f) {
  return {static_cast<int>(std::lround(g.Display.Viewport.Width / 2.0 + x / units)) + 1,
          static_cast<int>(std::lround(g.Display.Viewport.Height / 2.0 - y / units))};
}

}  // namespace vx::test
