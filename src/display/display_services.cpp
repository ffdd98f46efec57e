// The display's slots of the services of the model (model/services.h).
#include "display/camera.h"
#include "display/frame_paint.h"
#include "display/gl_state.h"
#include "display/glu_tessellator.h"
#include "display/pick_slots.h"
#include "display/trackball.h"
#include "model/globals.h"
#include "model/services.h"
#include "model/smoothing.h"

namespace vx {

void InitDisplayServices() {
  TSceneServices& sv = Services();
  sv.ZoomToFit = [] { ZoomToFit(); };
  sv.FitToScreen = [] { FitToScreen(); };
  sv.CancelZoomInMode = [] { CancelZoomInMode(); };
  sv.UpdateSceneRadius = [] { g.Display.ViewState.HalfSize = SceneRadius(); };
  sv.TessellateArea2D = [](TGeometry2D& drawing, int area) {
    TessellateAreaLoops2D(drawing, area);
  };
  // The readers' after-load step asks for the model's smoothing of a whole file.
  sv.InitFrameContext = [] { InitFrameContext(); };
  InitPickServices();
  sv.PaintFrame = [] {
    ApplyPendingRotation();  // a trackball turn waiting for this frame
    g.Display.CurrentRenderState.Camera = g.Display.ViewState;
    float fps = 0;
    PaintScene(TRenderTarget::MainView, fps);
    return fps;
  };
}

}  // namespace vx
