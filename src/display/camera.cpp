#include "display/camera.h"

#include "display/pick_modes.h"
#include "display/projection.h"
#include "display/standard_views.h"
#include "display/view_input.h"
#include "display/visibility.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <numbers>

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
         std::isfinite(lo.Y) && std::isfinite(lo.Z) && std::isfinite(hi.X) && std::isfinite(hi.Y) &&
         std::isfinite(hi.Z);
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

namespace {

// Steps shared by both extents: the eight box corners of one shell (under `transform` when
// given), the annotation boxes, the fall-backs and the spans.
struct TExtentBuilder {
  TSceneExtent x;
  bool considered = false, shown_any = false;

  TExtentBuilder() {
    x.AllMin = x.ShownMin = kPlusHuge;
    x.AllMax = x.ShownMax = kMinusHuge;
  }
  void AddShell(const TShell& shell, const TMatrix4* transform, bool shown) {
    considered = true;
    shown_any |= shown;
    const TVector3& lo = shell.BoxMin;
    const TVector3& hi = shell.BoxMax;
    const TVector3 corners[8] = {{lo.X, lo.Y, lo.Z}, {lo.X, hi.Y, lo.Z}, {hi.X, lo.Y, lo.Z},
                                 {hi.X, hi.Y, lo.Z}, {lo.X, lo.Y, hi.Z}, {lo.X, hi.Y, hi.Z},
                                 {hi.X, lo.Y, hi.Z}, {hi.X, hi.Y, hi.Z}};
    for (TVector3 p : corners) {
      if (transform) {
        TVector3 q;
        VectorTransform(p, *transform, q);
        p = q;
      }
      Widen(x.AllMin, x.AllMax, p);
      if (shown) Widen(x.ShownMin, x.ShownMax, p);
    }
  }
  // The build platform's floor (x 0..SizeX, y 0..SizeY at the part base height) widens both
  // boxes and counts as a shown shell.
  void AddPlatform(const TRPPlatform& p) {
    shown_any = true;
    for (TVector3* lo : {&x.AllMin, &x.ShownMin}) {
      lo->X = std::min(lo->X, 0.0f);
      lo->Y = std::min(lo->Y, 0.0f);
      lo->Z = std::min(lo->Z, p.PartZ0);
    }
    for (TVector3* hi : {&x.AllMax, &x.ShownMax}) {
      hi->X = std::max(hi->X, p.SizeX);
      hi->Y = std::max(hi->Y, p.SizeY);
      hi->Z = std::max(hi->Z, p.PartZ0);
    }
  }
  // The shown box takes in the shown annotations when `shows` (view_index -1: as shown now),
  // the all box every annotation. An empty annotation box adds nothing.
  void AddAnnotations(bool shows, int view_index) {
    TVector3 lo, hi;
    if (shows) {
      AnnotationExtent(lo, hi, true, view_index);
      if (UsableBox(lo, hi)) {
        Widen(x.ShownMin, x.ShownMax, lo);
        Widen(x.ShownMin, x.ShownMax, hi);
      }
    }
    AnnotationExtent(lo, hi, false, view_index);
    if (UsableBox(lo, hi)) {
      Widen(x.AllMin, x.AllMax, lo);
      Widen(x.AllMin, x.AllMax, hi);
    }
  }
  TSceneExtent Finish() {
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
};

}  // namespace

TSceneExtent CalcSceneExtent(int file_index, int shell_index, bool transformed,
                             bool with_annotations, bool with_platform) {
  TExtentBuilder b;
  const TRenderState& r = g.Display.CurrentRenderState;
  const bool shell_transforms = r.ExplodeShown || g.Display.DrawFlags.ShellTransformsThisFrame;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    if (file_index != 0 && f != file_index) continue;
    if (file_index == 0 && r.ToolMode == kToolRepair && f != g.Scene.CurrentFileIndex) continue;
    const TFileSet& file = FileAt(f);
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      if (shell_index != 0 && s != shell_index && file_index != 0) continue;
      const TShell& shell = file.Shells[s];
      if (!UsableBox(shell.BoxMin, shell.BoxMax)) continue;
      const bool moved = transformed && shell.HasTransform && shell_transforms;
      b.AddShell(shell, moved ? &shell.Transform : nullptr, IsShellShown(f, s));
    }
  }
  if (with_platform && r.Is3D && r.ToolMode == kToolLayout && file_index == 0 &&
      !g.Store.PlatformList.empty()) {
    b.AddPlatform(g.Store.PlatformList[0]);
  }
  if (with_annotations && r.Is3D && file_index == 0) {
    b.AddAnnotations(
        r.ToolMode == kToolAnnotation ||
            (r.ShowAnnotations && (r.ToolMode == kToolNone || r.ToolMode == kToolSlideShow)),
        -1);
  }
  return b.Finish();
}

TSceneExtent CalcCViewSceneExtent(int view_index, bool transformed, bool with_annotations) {
  TExtentBuilder b;
  if (view_index < 0 || view_index >= static_cast<int>(g.Scene.CustomViews.size()))
    return b.Finish();
  const TcView view = g.Scene.CustomViews[view_index];  // a copy: the scene may change under it
  if (view.Kind == kViewKind2D) return b.Finish();
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    const TFileSet& file = FileAt(f);
    const std::vector<TShellViewState>* states =
        f < static_cast<int>(view.FileStates.size()) ? &view.FileStates[f] : nullptr;
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      const TShell& shell = file.Shells[s];
      if (!UsableBox(shell.BoxMin, shell.BoxMax)) continue;
      // A shell the view does not know is neither shown nor moved by it.
      const TShellViewState* st =
          states && s < static_cast<int>(states->size()) ? &(*states)[s] : nullptr;
      const bool moved = transformed && st && st->HasTransform && view.ShowExplode;
      b.AddShell(shell, moved ? &st->Transform : nullptr, st && st->Visible);
    }
  }
  if (with_annotations) b.AddAnnotations(view.ShowAnnotations != 0, view_index);
  return b.Finish();
}

bool AnnotationVisibleInCView(int view, int annotation) {
  if (view < 0 || view >= static_cast<int>(g.Scene.CustomViews.size())) return false;
  if (annotation < 0 || annotation >= static_cast<int>(g.Scene.Annotations.size())) return false;
  const TAnnotation* a = g.Scene.Annotations[annotation].get();
  if (!a) return false;
  const TcView& v = g.Scene.CustomViews[view];
  auto visible = [&](int file, int shell) {
    if (file < 1 || shell < 1) return true;
    if (file > g.Scene.FileCount) return false;
    if (file >= static_cast<int>(v.FileStates.size())) return false;
    const auto& states = v.FileStates[file];
    return shell < static_cast<int>(states.size()) && states[shell].Visible != 0;
  };
  return visible(a->File1, a->Shell1) && visible(a->File2, a->Shell2);
}

namespace {

TVector3 Along(const TVector3& p, const TVector3& dir, double length) {
  return {static_cast<float>(p.X + dir.X * length), static_cast<float>(p.Y + dir.Y * length),
          static_cast<float>(p.Z + dir.Z * length)};
}

double Dot(const TVector3& a, const TVector3& b) {
  return static_cast<double>(a.X) * b.X + static_cast<double>(a.Y) * b.Y +
         static_cast<double>(a.Z) * b.Z;
}

bool Normalised(const TVector3& v, TVector3& out) {
  const double len = std::sqrt(Dot(v, v));
  if (!(len > 1e-12) || !std::isfinite(len)) return false;
  out = {static_cast<float>(v.X / len), static_cast<float>(v.Y / len),
         static_cast<float>(v.Z / len)};
  return true;
}

// The arc of an angle's label: radius `radius` about the apex from leg A towards leg B, one
// point per 3.6 degrees.
void AddAngleArc(const TAnnotation& a, double radius, const std::function<void(TVector3)>& add) {
  TVector3 u, b;
  if (!Normalised(a.Dir1, u) || !Normalised(a.Dir2, b)) return;
  const double cosine = std::clamp(Dot(u, b), -1.0, 1.0);
  const double angle = std::acos(cosine);
  const TVector3 across = Along(b, u, -Dot(b, u));
  TVector3 v;
  const bool plane = Normalised(across, v);
  const double degrees = angle * 180.0 / std::numbers::pi;
  const int points = static_cast<int>(std::floor(100.0 * degrees / 360.0)) + 1;
  const double step = 3.6 * std::numbers::pi / 180.0;
  for (int k = 0; k < points; ++k) {
    const double t = k * step;
    if (k > 0 && !plane) break;
    TVector3 dir = u;
    if (k > 0) {
      dir = {static_cast<float>(std::cos(t) * u.X + std::sin(t) * v.X),
             static_cast<float>(std::cos(t) * u.Y + std::sin(t) * v.Y),
             static_cast<float>(std::cos(t) * u.Z + std::sin(t) * v.Z)};
    }
    add(Along(a.P3, dir, radius));
  }
}

}  // namespace

void AnnotationExtent(TVector3& min, TVector3& max, bool only_shown, int view_index) {
  min = kPlusHuge;
  max = kMinusHuge;
  const std::function<void(TVector3)> add = [&](TVector3 p) {
    if (std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z)) Widen(min, max, p);
  };
  const double view_scale =
      static_cast<double>(g.Display.ViewState.ZoomFactor) * g.Display.ViewState.HalfSize;
  for (int i = 0; i < static_cast<int>(g.Scene.Annotations.size()); ++i) {
    const TAnnotation* a = g.Scene.Annotations[i].get();
    if (!a) continue;
    if (only_shown &&
        !(view_index >= 0 ? AnnotationVisibleInCView(view_index, i) : AnnotationShown(i))) {
      continue;
    }
    const double l = a->LeaderLength;
    switch (a->Kind) {
      case kAnnotationDistance:
      case kAnnotationEdgeLength:
        for (const TVector3& p : {a->P1, a->P2}) {
          add(p);
          add(Along(p, a->Dir1, l));
          add(Along(p, a->Dir1, 0.95 * l));
        }
        break;
      case kAnnotationAngle:
        add(a->P3);
        for (const TVector3& leg : {a->Dir1, a->Dir2}) {
          add(Along(a->P3, leg, l));
          add(Along(a->P3, leg, 0.95 * l));
        }
        AddAngleArc(*a, 0.95 * l, add);
        break;
      case kAnnotationPoint:
      case kAnnotationBox:
        add(a->P1);
        add(Along(a->P1, a->Dir1, l));
        break;
      case kAnnotationNote:
        add(Along(a->P1, a->Dir1, l));
        break;
      case kAnnotationRadius: {
        add(a->P1);
        add(a->P2);
        const TVector3 d = a->P1 - a->P2;
        add(Along(a->P1, a->Dir1, l + std::sqrt(Dot(d, d))));
        break;
      }
      case kAnnotationThickness:
        add(a->P1);
        add(a->P2);
        add(Along(a->P2, a->Dir1, -view_scale / 10));
        add(Along(a->P1, a->Dir1, l));
        break;
      default:
        break;  // background pictures and texts live in window space
    }
    if (a->Kind == kAnnotationDistance || a->Kind == kAnnotationAngle) {
      if (a->OwnsList1) {
        for (const auto& run : a->PointList1) {
          for (const TVector3& p : run) add(p);
        }
      }
      if (a->OwnsList2) {
        for (const auto& run : a->PointList2) {
          for (const TVector3& p : run) add(p);
        }
      }
    }
    if (a->Kind == kAnnotationBox && ValidFileIndex(a->File1)) {
      const TFileSet& f = FileAt(a->File1);
      const TVector3* lo = &f.BoxMin;
      const TVector3* hi = &f.BoxMax;
      if (a->Shell1 > 0) {
        lo = hi = nullptr;
        if (a->Shell1 <= f.ShellCount && a->Shell1 < static_cast<int>(f.Shells.size())) {
          lo = &f.Shells[a->Shell1].BoxMin;
          hi = &f.Shells[a->Shell1].BoxMax;
        }
      }
      if (lo && UsableBox(*lo, *hi)) {
        add(*lo);
        add(*hi);
      }
    }
  }
}

float SceneRadius() { return CalcSceneExtent(0, 0, true, true, true).ShownSpan; }

void ResetCamera() {
  TCamera& c = g.Display.ViewState;
  const TVector3 centre = c.RotationCentre;
  const uint8_t about_centre = c.RotateAboutCentre;
  const uint8_t centre_valid = c.RotationCentreValid;
  c = TCamera();
  c.Rotation = ViewMatrix3D;
  c.RotationCentre = centre;
  c.RotateAboutCentre = about_centre;
  c.RotationCentreValid = centre_valid;
  g.Display.SectionPlane[3] = 0;
  g.Display.SectionSideMode = TSectionSideMode::Side1;
  g.Display.SectionSide = 1;
}

void ZoomToFit() {
  const TSceneExtent x = CalcSceneExtent(0, 0, true, true, true);
  TCamera& c = g.Display.ViewState;
  c.BoxMin = x.ShownMin;
  c.BoxMax = x.ShownMax;
  TVector3 mid;
  VectorMidpoint(x.ShownMin, x.ShownMax, mid);
  c.CentreOffset = {-mid.X, -mid.Y, -mid.Z};
  c.SceneSize = x.AllSpan;
  if (g.UiState.SectionShown) Services().SetSectionPosition(true, -g.Display.SectionPlane[3]);
}

bool PointOutsideViewport(float x, float y) {
  return x < 2 || x > g.Display.Viewport.Width - 2 || y < 2 || y > g.Display.Viewport.Height - 2;
}

void FitZoomToViewport(bool is_2d) {
  TCamera& c = g.Display.ViewState;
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
  TRenderState& state = g.Display.CurrentRenderState;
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
  m.Viewport = g.Display.Viewport;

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
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    if (g.Display.CurrentRenderState.ToolMode == kToolRepair && f != g.Scene.CurrentFileIndex)
      continue;
    const TFileSet& file = FileAt(f);
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      if (file.Shells[s].Visible) return false;
    }
  }
  return true;
}

void CancelZoomInMode() {
  g.Input.ZoomInMode = TZoomInMode::Off;
  SetMouseCursor(kCursorDefault);
  Ui().UiStateChanged();
}

void StopAutoRotation() {
  g.UiState.AutoRotation = TAutoRotation::None;
  g.UiState.Tools.SlideShow = false;
  ViewInput().StopRotationTimers();
  Ui().UiStateChanged();
}

void CancelViewActivity() {
  ViewInput().StopHighlightTimer();
  CancelZoomInMode();
  StopAutoRotation();
  Services().DisableUndoButtons();
  Services().RefreshViewCombo();
}

void FitToScreen() {
  g.Display.ViewState.RotateAboutCentre = 0;
  CancelZoomInMode();
  StopAutoRotation();
  const bool is_2d = g.UiState.ViewChecks.Mode2D;
  if (NothingVisible() && !is_2d) {
    Ui().RedrawView();
    return;
  }
  if (!is_2d) ZoomToFit();
  FitZoomToViewport(is_2d);
  if (g.UiState.SectionShown && !is_2d)
    Services().SetSectionPosition(false, -g.Display.SectionPlane[3]);
  Ui().RedrawView();
}

void CaptureViewState(TSavedView& view) {
  const TCamera& c = g.Display.ViewState;
  view.Valid = 1;
  view.ModelOffset = c.ModelOffset;
  view.RotationCentre = c.RotationCentre;
  view.Zoom = c.ZoomFactor * c.HalfSize;
  view.Rotation = c.Rotation;
  view.PanX = c.Pan.X;
  view.PanY = c.Pan.Y;
  view.RotateAboutCentre = c.RotateAboutCentre && g.UiState.ViewChecks.RotateScreenCenter ? 1 : 0;
  view.EyeDistance =
      g.UiState.ViewChecks.Mode2D || !g.UiState.ViewChecks.PerspectiveView ? 0.0f : c.EyeDistance;
}

void StorePreviousView() {
  g.Input.WheelViewStored = false;
  g.UiState.ViewChecks.PrevViewEnabled = true;
  CaptureViewState(g.Display.PreviousView);
}

void StoreSavedView() {
  g.UiState.ViewChecks.LoadViewEnabled = true;
  CaptureViewState(g.Display.SavedView);
}

void StoreStandardView(int slot) {
  assert(slot == 0 || slot == 1);
  g.Input.WheelViewStored = false;
  CaptureViewState(g.Display.StandardViewStore[slot]);
}

void TransitionToView(const TSavedView& view) { Services().StartViewTransition(view, false, true); }

void RestoreView(const TSavedView& view_ref) {
  // A copy: the view may be PreviousView itself, which StorePreviousView overwrites.
  const TSavedView view = view_ref;
  if (!view.Valid) return;
  CancelZoomInMode();
  StopAutoRotation();
  ResetInteractionModes();
  Services().RefreshViewCombo();
  StorePreviousView();
  if (!g.UiState.ViewChecks.Mode2D) {
    TransitionToView(view);
    return;
  }
  JumpToView(view);
}

void JumpToView(const TSavedView& view) {
  CopyStoredView(view, g.Display.ViewState);
  Ui().RedrawView();
}

void RestoreStandardView(int slot) {
  assert(slot == 0 || slot == 1);
  CancelZoomInMode();
  StopAutoRotation();
  const TSavedView view = g.Display.StandardViewStore[slot];
  if (!view.Valid) return;
  CopyStoredView(view, g.Display.ViewState);
  if (slot == 0) {
    g.Display.ViewState.EyeDistance = view.EyeDistance;
    g.UiState.ViewChecks.PerspectiveView = view.EyeDistance > 0;
    if (view.RotateAboutCentre) g.UiState.ViewChecks.RotateScreenCenter = true;
    Ui().UiStateChanged();
  }
  Ui().RedrawView();
}

void SetCamera2DBox(const TVector3& lo, const TVector3& hi) {
  TCamera& cam = g.Display.ViewState;
  cam.BoxMin = TVector3{lo.X, lo.Y, lo.Z - 1.0f};
  cam.BoxMax = TVector3{hi.X, hi.Y, hi.Z + 1.0f};
  cam.SceneSize = std::max(
      {cam.BoxMax.X - cam.BoxMin.X, cam.BoxMax.Y - cam.BoxMin.Y, cam.BoxMax.Z - cam.BoxMin.Z});
  cam.Pan = TVector3{};
  const TVector3 centre{(cam.BoxMin.X + cam.BoxMax.X) / 2, (cam.BoxMin.Y + cam.BoxMax.Y) / 2,
                        (cam.BoxMin.Z + cam.BoxMax.Z) / 2};
  cam.ModelOffset = cam.CentreOffset = TVector3{-centre.X, -centre.Y, -centre.Z};
}

}  // namespace vx
