// The Display menu's commands and the tool buttons that repeat them. Most change only the
// window control record and ask for a redraw (the frame reads the record through the render
// state); the rotation about the screen centre and perspective change the camera, the explode
// switch animates the shells.

#include "app/main_window.h"
#include "display/camera.h"
#include "display/trackball.h"
#include "elements/view_transitions.h"
#include "model/dialog_answers.h"
#include "model/geometry.h"
#include "model/hooks.h"
#include "model/scene_files.h"

#include <QTimer>

#include <cmath>

namespace vx {

int CountExplodedShells() {
  const TDisplayChecks& d = g.UiState.Display;
  if (d.Annotations || !d.Explode) return 0;
  int n = 0;
  ForEachFile([&](int, const TFileSet& f) {
    for (int s = 1; s <= f.ShellCount && s < static_cast<int>(f.Shells.size()); ++s)
      n += f.Shells[static_cast<size_t>(s)].HasTransform ? 1 : 0;
  });
  return n;
}

void ToggleUseAnimation() {
  TOptionChecks& o = g.UiState.Options;
  o.UseAnimation = !o.UseAnimation;
  g.Settings.AniTime = o.UseAnimation ? 1.5f : 0.0f;
}

void TglRender::ToggleRotateScreenCentre() {
  TViewChecks& v = g.UiState.ViewChecks;
  TCamera& cam = g.Display.ViewState;
  if (!v.RotateScreenCenter && Is3DMode()) {
    if (UpdateRotationCentre()) cam.RotateAboutCentre = 1;
  } else if (cam.RotateAboutCentre) {
    // The view stays where it is: the centre goes into the pan.
    const TVector3 d{-cam.RotationCentre.X - cam.ModelOffset.X,
                     -cam.RotationCentre.Y - cam.ModelOffset.Y,
                     -cam.RotationCentre.Z - cam.ModelOffset.Z};
    TVector3 turned;
    VectorTransform(d, cam.Rotation, turned);
    cam.Pan.X = turned.X;
    cam.Pan.Y = turned.Y;
  }
  v.RotateScreenCenter = !v.RotateScreenCenter;
  RedrawView();
}

void TglRender::SetPerspectiveView(bool on) {
  TViewChecks& v = g.UiState.ViewChecks;
  TCamera& cam = g.Display.ViewState;
  v.PerspectiveView = on;
  if (on) {
    cam.EyeDistance = VectorLength(TVector3{
        cam.BoxMax.X - cam.BoxMin.X, cam.BoxMax.Y - cam.BoxMin.Y, cam.BoxMax.Z - cam.BoxMin.Z});
    state_.RotScreenCenterMemory = v.RotateScreenCenter;
    v.RotateScreenCenter = false;
  } else {
    v.RotateScreenCenter = state_.RotScreenCenterMemory;
    cam.RotateAboutCentre = 0;
  }
  g.UiState.Enabled.Set(TCommandId::RotateScreenCenter, !on);
}

void TglRender::TogglePerspectiveCommand() {
  g.UiState.Enabled.Set(TCommandId::LoadView, false);
  g.UiState.ViewChecks.LoadViewEnabled = g.UiState.ViewChecks.PrevViewEnabled = false;
  g.Display.PreviousView.Valid = g.Display.SavedView.Valid = 0;
  SetPerspectiveView(!g.UiState.ViewChecks.PerspectiveView);
  SetCurrentRenderState();
  GotoStandardView(true, false, g.Display.ViewState.Rotation);
  RedrawView();
}

void TglRender::SetRenderMode(uint8_t mode) {
  g.UiState.Display.RenderMode = mode;
  if (g.Settings.ResetLokalShadeMode) {
    ForEachFile([](int, TFileSet& f) {
      for (int s = 1; s <= f.ShellCount && s < static_cast<int>(f.Shells.size()); ++s)
        f.Shells[static_cast<size_t>(s)].RenderMode = -1;
    });
  }
  RedrawView();
}

void TglRender::SetFastMove(TFastMoveMode mode) {
  g.UiState.Display.FastMove = mode;
  g.Display.FastMoveActive = mode == TFastMoveMode::On;
}

void TglRender::SetBackFaces(TBackFaceChoice choice) {
  g.UiState.Display.BackFaces = choice;
  RedrawView();
}

void TglRender::ToggleDisplayCheck(bool TDisplayChecks::*check) {
  TDisplayChecks& d = g.UiState.Display;
  d.*check = !(d.*check);
  RedrawView();
}

void TglRender::ToggleAnnotationsDisplay() {
  TDisplayChecks& d = g.UiState.Display;
  if (!d.Annotations && d.Explode) {
    if (CountExplodedShells() > 0)
      MessageDlgDontShowAgain("To show Annotations the Explosion will be collapsed.",
                              TMsgDlgType::Information, mbOK, 0, "Dlg_DisplayAnnotations");
    d.Explode = false;
    g.UiState.ToggleButtons.ExplodeDown = false;
  }
  d.Annotations = !d.Annotations;
  g.UiState.ToggleButtons.AnnotationsDown = d.Annotations;
  RedrawView();
}

void TglRender::ToggleExplodeDisplay() {
  TDisplayChecks& d = g.UiState.Display;
  if (!d.Explode && d.Annotations) {
    if (!g.Scene.Annotations.empty())
      MessageDlgDontShowAgain("To show Explosions the Annotations will be turned off.",
                              TMsgDlgType::Information, mbOK, 0, "Dlg_DisplayExplode");
    d.Annotations = false;
    g.UiState.ToggleButtons.AnnotationsDown = false;
  }
  if (!d.Explode) {
    d.Explode = true;
    g.UiState.ToggleButtons.ExplodeDown = true;
    SyncControls();
    AnimateExplosion(true);
  } else {
    AnimateExplosion(false);
    d.Explode = false;
    g.UiState.ToggleButtons.ExplodeDown = false;
  }
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  SetCurrentRenderState();
}

void TglRender::ToggleSmoothDisplay() {
  g.UiState.Display.Smooth = !g.UiState.Display.Smooth;
  // A running rotation picks up the new display at once.
  if (timer_rotate_->property("vxTag").toInt() > 0) {
    timer_rotate_->stop();
    timer_rotate_->start();
  }
  RedrawView();
}

}  // namespace vx
