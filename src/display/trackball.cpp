#include "display/trackball.h"

#include "display/camera.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/projection.h"
#include "display/visibility.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/services.h"
#include "model/strips.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

constexpr float kRadius = 0.75f;
constexpr float kZoomMin = 1e-5f, kZoomMax = 50;

void MarkMotion() {
  g.Display.ViewInMotion =
      UseFastMoveDisplay(g.Display.FastMoveActive, g.Display.CurrentRenderState.RenderMode);
}

// Keeps ZoomFactor x HalfSize / SceneSize within the limits.
void LimitZoom() {
  TCamera& c = g.Display.ViewState;
  if (!(c.HalfSize > 0) || !(c.SceneSize > 0)) return;
  const float effective = c.ZoomFactor * c.HalfSize / c.SceneSize;
  if (effective < kZoomMin) c.ZoomFactor = kZoomMin * c.SceneSize / c.HalfSize;
  if (effective > kZoomMax) c.ZoomFactor = kZoomMax * c.SceneSize / c.HalfSize;
}

void RestorePickModeCursor() {
  const int cursor = ArmedModeCursor();
  if (cursor >= 0) Ui().SetMouseCursor(cursor);
}

}  // namespace

float TrackballProject(float x, float y, float r) {
  const double d = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
  if (d < r * 0.70710678) return static_cast<float>(std::sqrt(r * r - d * d));
  const double t = r / 1.41421356;
  return static_cast<float>(t * t / d);
}

void TrackballRotate(TVector3& axis, float& angle, float p1x, float p1y, float p2x, float p2y) {
  if (p1x == p2x && p1y == p2y) {
    angle = 0;
    return;
  }
  const TVector3 a{p1x, p1y, TrackballProject(p1x, p1y, kRadius)};
  const TVector3 b{p2x, p2y, TrackballProject(p2x, p2y, kRadius)};
  VectorCross(a, b, axis);
  const double t = std::clamp(static_cast<double>(VectorLength(a - b)) / 1.5, -1.0, 1.0);
  const double gain =
      1.5 + static_cast<double>(g.Pick.Nav.TrackballWidth) * g.Pick.Nav.TrackballHeight / 1500000.0;
  angle = static_cast<float>(2 * std::asin(t) * 180 / M_PI * gain);
}

void ApplyPendingRotation() {
  TNavigationState& n = g.Pick.Nav;
  if (n.PendingRotationAngle == 0) return;
  TVector3 axis;
  VectorNormalize(n.PendingRotationAxis, axis);
  const TMatrix4 r = CreateRotationMatrixDeg(axis, n.PendingRotationAngle);
  TMatrix4 m;
  MatrixMultiply(g.Display.ViewState.Rotation, r, m);
  g.Display.ViewState.Rotation = m;
  n.PendingRotationAngle = 0;
}

void MouseDragView(int x, int y, TMouseButtons buttons) {
  TNavigationState& n = g.Pick.Nav;
  TCamera& c = g.Display.ViewState;
  // The hover readout stays while a left press has not moved: the click may still pick.
  if (!(buttons.Left && !g.Input.MouseMovedSinceDown)) Services().ClearHotPickReadout();
  if (buttons.Middle) {
    if (!n.MouseDragging && !n.ZoomDragging) {
      n.ZoomDragY = static_cast<float>(y);
      n.MouseDragging = true;
      n.ZoomDragging = true;
    } else {
      const float d = n.ZoomDragY - y;
      float grow = d * 0.0025f * c.ZoomFactor;
      if (d > 0) grow *= 1.35f;
      c.ZoomFactor += grow;
      LimitZoom();
      n.ZoomDragY = static_cast<float>(y);
      MarkMotion();
      c.RotateAboutCentre = 1;
      Ui().RedrawView();
    }
  }
  const int w = std::max(n.TrackballWidth, 1), h = std::max(n.TrackballHeight, 1);
  if (buttons.Left) {
    if (!n.MouseDragging) {
      n.DragLastX = x;
      n.DragLastY = y;
      n.MouseDragging = true;
      StorePreviousView();
    } else {
      const float p1x = (2.0f * n.DragLastX - w) / w, p1y = (h - 2.0f * n.DragLastY) / h;
      const float p2x = (2.0f * x - w) / w, p2y = (h - 2.0f * y) / h;
      TrackballRotate(n.PendingRotationAxis, n.PendingRotationAngle, p1x, p1y, p2x, p2y);
      n.DragLastX = x;
      n.DragLastY = y;
      MarkMotion();
      Ui().RedrawView();
    }
  }
  if (buttons.Right) {
    const float f = g.UiState.ViewChecks.PerspectiveView ? 1.5f : 1.0f;
    const float k = 2.0f / w * c.ZoomFactor * c.HalfSize * f;
    if (!n.PanDragging) {
      if (k != 0) {
        n.MouseDownX = static_cast<int>(std::nearbyint(x - c.Pan.X / k));
        n.MouseDownY = static_cast<int>(std::nearbyint(c.Pan.Y / k + y));
      }
      n.DragLastX = x;
      n.DragLastY = y;
      StorePreviousView();
      n.PanDragging = true;
    } else {
      c.Pan.X = k * (x - n.MouseDownX);
      c.Pan.Y = -k * (y - n.MouseDownY);
      n.DragLastX = x;
      n.DragLastY = y;
      MarkMotion();
      Ui().RedrawView();
    }
  }
}

bool UpdateRotationCentre() {
  if (g.UiState.ViewChecks.Mode2D) return false;
  TCamera& c = g.Display.ViewState;
  const TViewport& vp = g.Display.Viewport;
  const int x = vp.X + vp.Width / 2 + (g.Display.FullScreenActive ? 0 : 1);
  const int y = vp.Height / 2;
  TVector3 centre, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  bool found = PickFacet(x, y, centre, normal, facet, file, shell, true, false, false);
  if (!found) {
    TVector3 n, f;
    if (MakePickRay(x, y, nullptr, n, f)) {
      const TVector3 dir = f - n;
      TVector3 lo = c.BoxMin, hi = c.BoxMax;
      if (g.Display.CurrentRenderState.ToolMode == kToolLayout) {
        const TSceneExtent e = CalcSceneExtent(0, 0, true);
        lo = e.ShownMin;
        hi = e.ShownMax;
      }
      TVector3 mid;
      if (LineBoxChordCentre(lo, hi, n, dir, mid)) {
        centre = mid;
        found = true;
        bool first = true;
        for (int fi = 1; fi <= g.Scene.FileCount; ++fi) {
          for (int si = 1; si <= g.Scene.Files[fi].ShellCount; ++si) {
            if (!IsShellShown(fi, si)) continue;
            const TSceneExtent e = CalcSceneExtent(fi, si, true);
            TVector3 m;
            if (!LineBoxChordCentre(e.AllMin, e.AllMax, n, dir, m)) continue;
            if (first || PointDistance(m, n) < PointDistance(centre, n)) centre = m;
            first = false;
          }
        }
      }
    }
  }
  if (found) {
    if (g.Display.CurrentRenderState.Perspective && c.RotateAboutCentre) {
      TVector3 z;
      CameraAxisZ(c.Rotation, z);
      const float d = DistanceAlongDirection(centre, z, c.RotationCentre);
      const float sign = VectorDot(centre - c.RotationCentre, z) < 0 ? -1.0f : 1.0f;
      const float s = c.ZoomFactor * c.HalfSize;
      if (c.HalfSize != 0) {
        c.ZoomFactor = (s - s / (3 * c.EyeDistance + 1) * d * sign) / c.HalfSize;
      }
    }
    c.RotationCentre = centre;
    c.Pan = {0, 0, 0};
  }
  RestorePickModeCursor();
  return found;
}

}  // namespace vx
