// The View menu's commands, which the side tool bar, the top tool bar (in 2D) and the view's
// context menu repeat. Camera changes go through the animated transitions in 3D.

#include "app/main_window.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/trackball.h"
#include "display/view_input.h"
#include "display/view_orientation.h"
#include "elements/view_transitions.h"
#include "model/constants.h"
#include "model/drawing2d.h"

namespace vx {

namespace {

// In 2D with a drawing the coordinates readout starts empty again.
void Reset2DReadout(TglRender& w) {
  if (w.Is3DMode() || !g.Scene.Data2DLoaded) return;
  w.SetStatusPanel(0, "x: ");
  w.SetStatusPanel(1, "y: ");
  w.RedrawView();
}

}  // namespace

void TglRender::ZoomWindowCommand() {
  if (g.Display.FullScreenActive) return;
  StopAutoRotation();
  ResetInteractionModes();
  if (g.Input.ZoomInMode != TZoomInMode::Off) {
    CancelZoomInMode();
  } else {
    g.Input.ZoomInMode = TZoomInMode::Armed;
    SetMouseCursor(kCursorPanelZoomWindow);
  }
}

void TglRender::ZoomOutCommand() {
  if (g.Display.FullScreenActive) return;
  TSavedView v;
  CaptureViewState(v);
  v.Zoom = ZoomedOutFactor(g.Display.ViewState, g.Display.Viewport, g.Display.AspectRatio) *
           g.Display.ViewState.HalfSize;
  RestoreView(v);
  Reset2DReadout(*this);
}

void TglRender::ZoomFitCommand() {
  if (Is3DMode()) {
    GotoStandardView(true, true, g.Display.ViewState.Rotation);
    return;
  }
  if (!g.Scene.Drawing2D) return;
  ResetInteractionModes();
  StorePreviousView();
  TVector3 lo, hi;
  g.Scene.Drawing2D->GetBounds2D(lo, hi);
  SetCamera2DBox(lo, hi);
  Reset2DReadout(*this);
  FitToScreen();
}

void TglRender::PreviousViewCommand() {
  RestoreView(g.Display.PreviousView);
  Reset2DReadout(*this);
}

void TglRender::LoadViewCommand() {
  RestoreView(g.Display.SavedView);
  Reset2DReadout(*this);
}

void TglRender::SaveViewCommand() {
  StoreSavedView();
  g.UiState.Enabled.Set(TCommandId::LoadView, true);
}

void TglRender::StandardViewCommand(const TMatrix4& rotation) {
  GotoStandardView(true, true, rotation);
}

void TglRender::AlignViewCommand() {
  GotoStandardView(false, true, NearestAxisView(g.Display.ViewState.Rotation));
}

void TglRender::RotateViewCommand(int axis, float angle) {
  GotoStandardView(false, true, TurnedAboutScreenAxis(g.Display.ViewState.Rotation, axis, angle));
  if (g.UiState.ViewChecks.RotateScreenCenter && Is3DMode()) {
    if (UpdateRotationCentre()) g.Display.ViewState.RotateAboutCentre = 1;
  }
}

}  // namespace vx
