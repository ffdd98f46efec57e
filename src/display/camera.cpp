#include "display/camera.h"

#include "display/projection.h"
#include "display/standard_views.h"
#include "display/visibility.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"

#include <cmath>

namespace vx {

namespace {

constexpr TVector3 kPlusHuge{1e20f, 1e20f, 1e20f};
constexpr TVector3 kMinusHuge{-1e20f, -1e20f, -1e20f};

void Widen(TVector3& lo, TVector3& hi, const TVector3& p) {
  if (p.X < lo.X) lo.X = p.X;
  if (p.Y < lo.Y) lo.Y = p.Y;
  if (p.Z < lo.Z) lo.Z = p.Z;
  if (p.X > hi.X) hi.X = p.X;
  if (p.Y > hi.Y) hi.Y = p.Y;
  if (p.Z > hi.Z) hi.Z = p.Z;
}

// A shell without vertices keeps the start values (minimum +1e20, maximum -1e20); its corners
// would stretch the scene box to those values.
bool UsableBox(const TVector3& lo, const TVector3& hi) {
  return lo.X <= hi.X && lo.Y <= hi.Y && lo.Z <= hi.Z && std::isfinite(lo.X) &&
         std::isfinite(lo.Y) && std::isfinite(lo.Z) && std::isfinite(hi.X) &&
         std::isfinite(hi.Y) && std::isfinite(hi.Z);
}

float LargestEdge(const TVector3& lo, const TVector3& hi) {
  float span = hi.X - lo.X;
  if (hi.Y - lo.Y > span) span = hi.Y - lo.Y;
  if (hi.Z - lo.Z > span) span = hi.Z - lo.Z;
  return span;
}

void CopyStoredView(const TSavedView& view, TCamera& c) {
  if (c.HalfSize != 0) c.ZoomFactor = view.Zoom / c.HalfSize;
  c.Rotation = view.Rotation;
  c.ModelOffset = view.ModelOffset;
  c.RotationCentre = view.RotationCentre;
  c.Pan.X = view.PanX;
  c.Pan.Y = view.PanY;
  c.RotateAboutCentre = view.RotateAboutCentre;
}

}  // namespace

TSceneExtent CalcSceneExtent(int file_index, int shell_index, bool transformed) {
  TSceneExtent x;
  x.AllMin = x.ShownMin = kPlusHuge;
  x.AllMax = x.ShownMax = kMinusHuge;
  const TRenderState& r = g.CurrentRenderState;
  const bool shell_transforms = r.ExplodeShown || g.DrawFlags.ShellTransformsThisFrame;
  bool considered = false, shown_any = false;
  for (int f = 1; f <= g.FileCount && f < static_cast<int>(g.Files.size()); ++f) {
    if (file_index != 0 && f != file_index) continue;
    if (file_index == 0 && r.ToolMode == kToolRepair && f != g.CurrentFileIndex) continue;
    const TFileSet& file = g.Files[f];
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      if (shell_index != 0 && s != shell_index && file_index != 0) continue;
      const TShell& shell = file.Shells[s];
      if (!UsableBox(shell.BoxMin, shell.BoxMax)) continue;
      considered = true;
      const bool shown = IsShellShown(f, s);
      shown_any |= shown;
      const TVector3& lo = shell.BoxMin;
      const TVector3& hi = shell.BoxMax;
      const TVector3 corners[8] = {{lo.X, lo.Y, lo.Z}, {lo.X, hi.Y, lo.Z}, {hi.X, lo.Y, lo.Z},
                                   {hi.X, hi.Y, lo.Z}, {lo.X, lo.Y, hi.Z}, {lo.X, hi.Y, hi.Z},
                                   {hi.X, lo.Y, hi.Z}, {hi.X, hi.Y, hi.Z}};
      for (TVector3 p : corners) {
        if (transformed && shell.HasTransform && shell_transforms) {
          TVector3 q;
          VectorTransform(p, shell.Transform, q);
          p = q;
        }
        Widen(x.AllMin, x.AllMax, p);
        if (shown) Widen(x.ShownMin, x.ShownMax, p);
      }
    }
  }
  if (!considered) {
    x.AllMin = {-5, -5, -5};
    x.AllMax = {5, 5, 5};
  }
  if (!shown_any) {
    x.ShownMin = x.AllMin;
    x.ShownMax = x.AllMax;
  }
  x.AllSpan = LargestEdge(x.AllMin, x.AllMax);
  x.ShownSpan = LargestEdge(x.ShownMin, x.ShownMax);
  return x;
}

float SceneRadius() { return CalcSceneExtent(0, 0, true).ShownSpan; }

void ResetCamera() {
  TCamera& c = g.ViewState;
  const TVector3 centre = c.RotationCentre;
  const uint8_t about_centre = c.RotateAboutCentre;
  const uint8_t centre_valid = c.RotationCentreValid;
  c = TCamera();
  c.Rotation = ViewMatrix3D;
  c.RotationCentre = centre;
  c.RotateAboutCentre = about_centre;
  c.RotationCentreValid = centre_valid;
  g.SectionPlane[3] = 0;
  g.SectionSideMode = 1;
  g.SectionSide = 1;
}

void ZoomToFit() {
  const TSceneExtent x = CalcSceneExtent(0, 0, true);
  TCamera& c = g.ViewState;
  c.BoxMin = x.ShownMin;
  c.BoxMax = x.ShownMax;
  TVector3 mid;
  VectorMidpoint(x.ShownMin, x.ShownMax, mid);
  c.CentreOffset = {-mid.X, -mid.Y, -mid.Z};
  c.SceneSize = x.AllSpan;
}

bool PointOutsideViewport(float x, float y) {
  return x < 2 || x > g.Viewport.Width - 2 || y < 2 || y > g.Viewport.Height - 2;
}

void FitZoomToViewport(bool is_2d) {
  TCamera& c = g.ViewState;
  c.RotateAboutCentre = 0;
  c.Pan = {};
  c.ModelOffset = c.CentreOffset;
  c.RotationCentre = {-c.ModelOffset.X, -c.ModelOffset.Y, -c.ModelOffset.Z};
  if (!is_2d) {
    c.HalfSize = SceneRadius();
    c.EyeDistance = VectorLength(c.BoxMax - c.BoxMin);
  } else {
    c.HalfSize = c.SceneSize;
  }
  // A scene of no size (one point) would give a projection of no width.
  if (!(c.HalfSize > 1e-6f) || !std::isfinite(c.HalfSize)) c.HalfSize = 1;
  TRenderState& state = g.CurrentRenderState;
  state.Camera = c;

  TPickMatrices m;
  m.ModelView = TMatrix4D();
  if (!is_2d) {
    for (int i = 0; i < 16; ++i) m.ModelView[i] = c.Rotation[i];
  }
  TMatrix4D offset;
  offset[12] = c.ModelOffset.X;
  offset[13] = c.ModelOffset.Y;
  offset[14] = c.ModelOffset.Z;
  m.ModelView = MultiplyGL(m.ModelView, offset);
  m.Viewport = g.Viewport;

  const TVector3& lo = c.BoxMin;
  const TVector3& hi = c.BoxMax;
  const TVector3 corners[8] = {{lo.X, lo.Y, lo.Z}, {lo.X, hi.Y, lo.Z}, {hi.X, lo.Y, lo.Z},
                               {hi.X, hi.Y, lo.Z}, {lo.X, lo.Y, hi.Z}, {lo.X, hi.Y, hi.Z},
                               {hi.X, lo.Y, hi.Z}, {hi.X, hi.Y, hi.Z}};
  float zoom = 5.0f;
  bool overflow = false;
  // 99 steps reach 0.05: below that the picture would have no size, so the loop ends there.
  for (int step = 0; step < 99 && !overflow; ++step) {
    zoom -= 0.05f;
    state.Camera.ZoomFactor = zoom;
    m.Projection = ComputeProjection(state);
    for (const TVector3& p : corners) {
      TVector3 w;
      if (!ProjectToWindow(m, p.X, p.Y, p.Z, w) || PointOutsideViewport(w.X, w.Y)) {
        overflow = true;
        break;
      }
    }
  }
  zoom = overflow ? zoom + 0.05f : 5.0f;
  c.ZoomFactor = zoom;
  state.Camera.ZoomFactor = zoom;
}

bool NothingVisible() {
  for (int f = 1; f <= g.FileCount && f < static_cast<int>(g.Files.size()); ++f) {
    if (g.CurrentRenderState.ToolMode == kToolRepair && f != g.CurrentFileIndex) continue;
    const TFileSet& file = g.Files[f];
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      if (file.Shells[s].Visible) return false;
    }
  }
  return true;
}

void CancelZoomInMode() {
  g.ZoomInMode = 0;
  Ui().SetMouseCursor(0);
}

void FitToScreen() {
  g.ViewState.RotateAboutCentre = 0;
  CancelZoomInMode();
  const bool is_2d = g.ViewChecks.Mode2D;
  if (NothingVisible() && !is_2d) {
    Ui().RedrawView();
    return;
  }
  if (!is_2d) ZoomToFit();
  FitZoomToViewport(is_2d);
  Ui().RedrawView();
}

void CaptureViewState(TSavedView& view) {
  const TCamera& c = g.ViewState;
  view.Valid = 1;
  view.ModelOffset = c.ModelOffset;
  view.RotationCentre = c.RotationCentre;
  view.Zoom = c.ZoomFactor * c.HalfSize;
  view.Rotation = c.Rotation;
  view.PanX = c.Pan.X;
  view.PanY = c.Pan.Y;
  view.RotateAboutCentre = c.RotateAboutCentre && g.ViewChecks.RotateScreenCenter ? 1 : 0;
  view.EyeDistance =
      g.ViewChecks.Mode2D || !g.ViewChecks.PerspectiveView ? 0.0f : c.EyeDistance;
}

void StorePreviousView() {
  g.WheelViewStored = false;
  g.ViewChecks.PrevViewEnabled = true;
  CaptureViewState(g.PreviousView);
}

void StoreSavedView() {
  g.ViewChecks.LoadViewEnabled = true;
  CaptureViewState(g.SavedView);
}

void StoreStandardView(int slot) {
  if (slot < 0 || slot > 1) return;
  g.WheelViewStored = false;
  CaptureViewState(g.StandardViewStore[slot]);
}

void RestoreView(const TSavedView& view_ref) {
  // A copy: the view may be PreviousView itself, which StorePreviousView overwrites.
  const TSavedView view = view_ref;
  if (!view.Valid) return;
  CancelZoomInMode();
  StorePreviousView();
  CopyStoredView(view, g.ViewState);
  Ui().RedrawView();
}

void RestoreStandardView(int slot) {
  CancelZoomInMode();
  if (slot < 0 || slot > 1) return;
  const TSavedView view = g.StandardViewStore[slot];
  if (!view.Valid) return;
  CopyStoredView(view, g.ViewState);
  if (slot == 0) {
    g.ViewState.EyeDistance = view.EyeDistance;
    g.ViewChecks.PerspectiveView = view.EyeDistance > 0;
    if (view.RotateAboutCentre) g.ViewChecks.RotateScreenCenter = true;
  }
  Ui().RedrawView();
}

}  // namespace vx
