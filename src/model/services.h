// Calls from the scene model into subsystems built on top of it (display, tools, element list).
// Each is bound by its subsystem at start-up; unbound calls do nothing, so the model runs and is
// tested on its own.
#pragma once

#include <functional>

namespace vx {

class TGeometry2D;

struct TSceneServices {
  std::function<void()> ZoomToFit;                       // fit the camera to the scene
  std::function<void(int file, int shell)> UpdateSection;  // recompute section contours
  std::function<void()> RebuildElementTree;
  std::function<void()> RefreshElementList;
  // Triangulates filled area `area` of the drawing (its boundary loops) and stores the stream
  // with SetAreaLoopSizes2D.
  std::function<void(TGeometry2D& drawing, int area)> TessellateArea2D;
  std::function<void()> CheckSmoothDisplay;  // tick Display > Smooth Display
};

TSceneServices& Services();

// Invokes a bound service, or nothing.
template <class F, class... A>
inline void CallService(const F& fn, A&&... args) {
  if (fn) fn(std::forward<A>(args)...);
}

}  // namespace vx
