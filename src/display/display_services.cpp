// The display's entries into the services of the model: fitting the camera after a load and
// painting the main view's frames into the window's context.
#include "display/camera.h"
#include "display/frame_paint.h"
#include "display/gl_state.h"
#include "display/pick_slots.h"
#include "display/trackball.h"
#include "model/globals.h"
#include "model/services.h"

namespace vx {

void InitDisplayServices() {
  TSceneServices& sv = Services();
  sv.ZoomToFit = [] {
    ZoomToFit();
    if (g.Display.Viewport.Width > 0 && g.Display.Viewport.Height > 0)
      FitZoomToViewport(!g.Display.CurrentRenderState.Is3D);
    g.Display.CurrentRenderState.Camera = g.Display.ViewState;
  };
  sv.InitFrameContext = [] { InitGLState(false); };
  InitPickServices();
  sv.PaintFrame = [](int width, int height) {
    ApplyPendingRotation();  // a trackball turn waiting for this frame
    g.Display.CurrentRenderState.Camera = g.Display.ViewState;
    g.Display.Viewport = TViewport{0, 0, width, height};
    SetGLViewport(g.Display.Viewport);
    float fps = 0;
    PaintScene(TRenderTarget::MainView, fps);
    return fps;
  };
}

}  // namespace vx
