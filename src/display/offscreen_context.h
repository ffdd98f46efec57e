// A window-less OpenGL context for programs and tests that draw without a window: Mesa through
// EGL, opened at run time like libGL (nothing is linked). First choice is the surfaceless
// platform (no display server needed); when that is not offered, the default EGL display with a
// 1x1 pbuffer (e.g. under Xvfb). Either way the drawing goes into a framebuffer object
// (gl_state.h), never into the surface. One context per process, made on first use and kept to
// the end; only one thread may use it.
#pragma once

#include "display/gl_state.h"

#include <string>

namespace vx {

// Makes the context on the first call and makes it current. False, with the reason in
// `failure`, when libEGL is missing or no EGL display offers a compatibility-profile OpenGL
// context; later calls give the same answer without trying again.
bool MakeOffscreenContextCurrent(std::string& failure);
// How the context was obtained: "surfaceless" or "pbuffer"; empty while none was made.
const std::string& OffscreenContextKind();
// No context current afterwards (the context itself is kept). Harmless without one.
void ReleaseOffscreenContext();

// Everything a frame needs: libGL loaded, the context current, an off-screen frame of
// width x height created and bound, the GL viewport and g.Display.Viewport set to it (device pixel
// ratio 1). False, with the reason in `failure` and nothing left bound, when any step fails (a size
// outside 1..MaxOffscreenSize() included).
bool OpenOffscreenView(int width, int height, TOffscreenFrame& frame, std::string& failure);

}  // namespace vx
