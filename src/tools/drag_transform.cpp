#include "tools/drag_transform.h"

#include "display/camera.h"
#include "display/projection.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/scene_files.h"
#include "model/strips.h"
#include "model/text_utils.h"
#include "tools/explode_tool.h"
#include "tools/tool_pages.h"
#include "tools/transform_panels.h"
#include "tools/transform_undo.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

float& Component(TVector3& v, int i) { return i == 0 ? v.X : i == 1 ? v.Y : v.Z; }
float Component(const TVector3& v, int i) { return i == 0 ? v.X : i == 1 ? v.Y : v.Z; }

// What the shown panel has chosen.
struct TDragChoices {
  bool ExplodePanel = false;
  bool MoveDir[3] = {true, true, true};
  int Axis = 3;  // 1..3 model axes; 4 screen z (drag panel "Screen", explode "Sz"), 5 Sx, 6 Sy
};

TDragChoices Choices() {
  TDragChoices c;
  const TUiState& u = g.UiState;
  if (u.DragTranslate.Visible) {
    std::copy(u.DragTranslate.MoveDir, u.DragTranslate.MoveDir + 3, c.MoveDir);
    c.Axis = static_cast<int>(u.DragTranslate.RotAxis);
  } else {
    c.ExplodePanel = true;
    std::copy(u.Explode.MoveDir, u.Explode.MoveDir + 3, c.MoveDir);
    switch (u.Explode.RotAxis) {
      case TExplodeAxis::ScreenX:
        c.Axis = 5;
        break;
      case TExplodeAxis::ScreenY:
        c.Axis = 6;
        break;
      case TExplodeAxis::ScreenZ:
        c.Axis = 4;
        break;
      default:
        c.Axis = static_cast<int>(u.Explode.RotAxis);
        break;
    }
  }
  return c;
}

bool MoveModeDown() {
  const TUiState& u = g.UiState;
  return u.DragTranslate.Visible ? u.DragTranslate.Mode == TDragTranslateMode::Move
                                 : u.Explode.Mode == TExplodeMode::Move;
}

const TMatrix4& CameraRotation() { return g.Display.CurrentRenderState.Camera.Rotation; }

bool PickRay(int x, int y, TVector3& n, TVector3& f) {
  TPickMatrices m;
  GetPickMatrices(m);
  return UnprojectPickRay(x, y, m, n, f);
}

// The point of the ray N..F on the drag's plane: for a screen axis the plane through the centre
// facing the viewer (as the drag started), for axis k the plane where coordinate k is the
// centre's. False when the ray runs along the plane.
bool RayPoint(const TVector3& n, const TVector3& f, int axis, TVector3& q) {
  const TVector3& c = g.Display.DragRotationCentre;
  if (axis >= 4) {
    const TVector3& view = g.Tools.DragViewDirection;
    return LinePlaneIntersection(view, n, f, VectorDot(view, c), q);
  }
  const int k = axis - 1;
  const double nk = Component(n, k), fk = Component(f, k);
  if (nk == fk) return false;
  const double t = (Component(c, k) - nk) / (nk - fk);
  q = {static_cast<float>(n.X + (static_cast<double>(n.X) - f.X) * t),
       static_cast<float>(n.Y + (static_cast<double>(n.Y) - f.Y) * t),
       static_cast<float>(n.Z + (static_cast<double>(n.Z) - f.Z) * t)};
  return true;
}

TVector3 Midpoint(const TVector3& lo, const TVector3& hi) {
  TVector3 m;
  VectorMidpoint(lo, hi, m);
  return m;
}

TVector3 RotationCentre(const TDragChoices& c) {
  if (!c.ExplodePanel) {
    const int f = g.Scene.CurrentFileIndex;
    return ValidFileIndex(f) ? Midpoint(FileAt(f).BoxMin, FileAt(f).BoxMax) : TVector3{};
  }
  TShellList sel;
  if (g.UiState.Explode.SelectionMode == TExplodeSelection::Mouse) {
    if (g.Tools.ExplodePicked.File > 0) sel.push_back(g.Tools.ExplodePicked);
  } else if (AnyListRowSelected()) {
    sel = RefreshSelectionMarks();
  }
  if (sel.empty()) return TVector3{};
  TVector3 lo, hi;
  GetSelectionBoundsExploded(sel, true, lo, hi);
  return Midpoint(lo, hi);
}

TVector3 AxisVector(int axis) {
  TVector3 v;
  switch (axis) {
    case 1:
      return {1, 0, 0};
    case 2:
      return {0, 1, 0};
    case 3:
      return {0, 0, 1};
    case 5:
      CameraAxisX(CameraRotation(), v);
      return v;
    case 6:
      CameraAxisY(CameraRotation(), v);
      return v;
    default:
      CameraAxisZ(CameraRotation(), v);
      return v;
  }
}

void ShowDragValues(bool explode_panel) {
  if (explode_panel) {
    ShowExplodeValues();
  } else {
    UpdateDragTranslateReadout();
  }
}

void MoveStep(int x, int y, const TDragChoices& c) {
  TNavigationState& nav = g.Pick.Nav;
  if (!nav.MouseDragging) {
    nav.MouseDownX = x;
    nav.MouseDownY = y;
    nav.MouseDragging = true;
    return;
  }
  DisableUndoButtons();
  TVector3& off = g.Display.ExplodeOffset;
  off = TVector3{};
  int n = 0;
  for (bool b : c.MoveDir) n += b ? 1 : 0;
  const TCamera& cam = g.Display.CurrentRenderState.Camera;
  const double s =
      2.0 / std::max(nav.TrackballWidth, 1) * static_cast<double>(cam.ZoomFactor) * cam.HalfSize;
  const double dx = (x - nav.MouseDownX) * s, dy = -(y - nav.MouseDownY) * s;
  TVector3 right, up;
  CameraAxisX(cam.Rotation, right);
  CameraAxisY(cam.Rotation, up);
  for (int i = 0; i < 3; ++i)
    if (c.MoveDir[i] || n == 2)
      Component(off, i) = static_cast<float>(dx * Component(right, i) + dy * Component(up, i));
  if (n == 2) {
    // The motion in the screen plane is slid along the view ray until the locked coordinate
    // is back where it was, so the part moves in that plane under the cursor.
    const int i = !c.MoveDir[0] ? 0 : !c.MoveDir[1] ? 1 : 2;
    TVector3 nr, fr;
    if (PickRay(x, y, nr, fr)) {
      const double ni = Component(nr, i), fi = Component(fr, i);
      if (ni != fi) {
        const double t1 = std::clamp((-Component(off, i) - ni) / (ni - fi), -10.0, 10.0);
        const double t2 = std::clamp(-ni / (ni - fi), -10.0, 10.0);
        const TVector3 along = nr - fr;
        off = off + VectorScale(along, static_cast<float>(t1 - t2));
      }
    }
    Component(off, i) = 0;
  }
  g.Display.DrawFlags.Dragging = true;
  ShowDragValues(c.ExplodePanel);
  if (UseFastMoveDisplay(g.Display.FastMoveActive, g.Display.CurrentRenderState.RenderMode))
    g.Display.ViewInMotion = true;
  Ui().RedrawView();
}

void RotateStep(int x, int y, bool snap, const TDragChoices& c) {
  TNavigationState& nav = g.Pick.Nav;
  float& angle = g.Input.InputDragAngle;
  if (!nav.MouseDragging) {
    g.Display.DragRotationCentre = RotationCentre(c);
    CameraAxisZ(CameraRotation(), g.Tools.DragViewDirection);
    g.Tools.DragAxisDirection = AxisVector(c.Axis);
    TVector3 n, f, start;
    if (PickRay(x, y, n, f) && RayPoint(n, f, c.Axis, start)) {
      // A start at the centre itself gives no direction to measure the angle from.
      const float reach = std::max(1e-6f, 1e-6f * g.Display.CurrentRenderState.Camera.SceneSize);
      if (VectorLength(start - g.Display.DragRotationCentre) > reach) {
        g.Tools.DragStartPoint = start;
        nav.MouseDragging = true;
      }
    }
  } else {
    TVector3 n, f, q;
    if (PickRay(x, y, n, f) && RayPoint(n, f, c.Axis, q)) {
      const TVector3& centre = g.Display.DragRotationCentre;
      TVector3 u, v;
      VectorNormalize(g.Tools.DragStartPoint - centre, u);
      VectorNormalize(q - centre, v);
      angle = AngleBetweenNormals(u, v);
      if (angle != 0 && angle != 180) {
        TVector3 w;
        VectorCross(u, v, w);
        if (c.Axis <= 3) {
          if (Component(w, c.Axis - 1) < 0) angle = -angle;
        } else {
          const TVector3& view = g.Tools.DragViewDirection;
          int j = std::fabs(view.X) > std::fabs(view.Y) ? 0 : 1;
          if (std::fabs(view.Z) > std::fabs(Component(view, j))) j = 2;
          if (Component(w, j) / Component(view, j) < 0) angle = -angle;
        }
      }
      if (snap) angle = SnapDragAngle(angle);
      TMatrix4 to, back, r1, r2;
      TVector3 minus;
      VectorNegate(centre, minus);
      CreateTranslationMatrix(minus, to);
      CreateTranslationMatrix(centre, back);
      MatrixMultiply(to, CreateRotationMatrixDeg(g.Tools.DragAxisDirection, angle), r1);
      MatrixMultiply(r1, back, r2);
      g.Display.DragRotation = r2;
      g.Display.DrawFlags.Dragging = true;
      if (UseFastMoveDisplay(g.Display.FastMoveActive, g.Display.CurrentRenderState.RenderMode))
        g.Display.ViewInMotion = true;
      Ui().RedrawView();
      DisableUndoButtons();
    }
  }
  const std::string text = FormatFixed(angle, 2, 7) + "\xC2\xB0";
  if (c.ExplodePanel) {
    g.UiState.Explode.Values[1] = text;
  } else {
    g.UiState.DragTranslate.Offset[1] = text;
  }
  Ui().UiStateChanged();
}

}  // namespace

float SnapDragAngle(float angle) {
  const double sigma = angle < 0 ? -1 : 1;
  const double rounded = std::nearbyint(static_cast<double>(angle) + 2.5 * sigma);
  return static_cast<float>(5 * std::trunc(rounded / 5));
}

void OpenDragTranslatePanel() {
  CancelViewActivity();
  TransformPanelMinWidth();
  TUiState& u = g.UiState;
  if (!u.Tools.RPLayout) CloseOtherToolPanels(5);
  TDragTranslatePanelState& d = u.DragTranslate;
  for (bool& b : d.MoveDir) b = true;
  if (u.Tools.RPLayout) {
    // Parts on a build platform move only in x and y and turn only about z.
    d.RotAxis = TDragAxis::Z;
    d.MoveDir[2] = false;
    DragTranslateModeMove();
  }
  d.Visible = true;
  UpdateDragTranslateReadout();
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void CloseDragTranslatePanel() {
  g.UiState.DragTranslate.Visible = false;
  Ui().UiStateChanged();
}

void DragTranslateModeMove() {
  TDragTranslatePanelState& d = g.UiState.DragTranslate;
  d.Mode = TDragTranslateMode::Move;
  UpdateDragTranslateReadout();
  Ui().UiStateChanged();
}

void DragTranslateModeRotate() {
  g.UiState.DragTranslate.Mode = TDragTranslateMode::Rotate;
  Ui().UiStateChanged();
}

void DragTranslateModeOff() {
  g.UiState.DragTranslate.Mode = TDragTranslateMode::DontMove;
  Ui().UiStateChanged();
}

void UpdateDragTranslateReadout() {
  TDragTranslatePanelState& d = g.UiState.DragTranslate;
  const TVector3& off = g.Display.ExplodeOffset;
  for (int i = 0; i < 3; ++i) d.Offset[i] = FormatFixed(Component(off, i), 2, 7);
  const int f = g.Scene.CurrentFileIndex;
  for (int i = 0; i < 3; ++i) {
    if (ValidFileIndex(f)) {
      d.Box[i] = FormatFixed(Component(FileAt(f).BoxMin, i) + Component(off, i), 3, 8);
      d.Box[i + 3] = FormatFixed(Component(FileAt(f).BoxMax, i) + Component(off, i), 3, 8);
    } else {
      d.Box[i] = d.Box[i + 3] = "---";
    }
  }
  Ui().UiStateChanged();
}

void DragTransformMouse(int x, int y, bool snap) {
  const TDragChoices c = Choices();
  if (MoveModeDown()) {
    MoveStep(x, y, c);
  } else {
    RotateStep(x, y, snap, c);
  }
}

void FinishDragMove(bool explode_panel) {
  if (explode_panel) {
    ExplodeMoveSelection();
    return;
  }
  const TVector3 offset = g.Display.ExplodeOffset;
  BeginUndoRecord(TUndoKind::Move);
  VectorNegate(offset, g.Tools.TransformUndo.Vector);
  const TShellList sel =
      ShellsOfFile(ValidFileIndex(g.Scene.CurrentFileIndex) ? g.Scene.CurrentFileIndex : -1);
  RecordUndoSelection(sel);
  MoveSelection(sel, offset);
  g.UiState.Undo.DragTranslate = true;
  g.Display.ExplodeOffset = TVector3();
  UpdateDragTranslateReadout();
}

void FinishDragRotate(bool explode_panel) {
  if (explode_panel) {
    ExplodeRotateSelection();
    return;
  }
  const float angle = g.Input.InputDragAngle;
  BeginUndoRecord(TUndoKind::Rotate);
  TTransformUndo& u = g.Tools.TransformUndo;
  VectorNegate(g.Display.DragRotationCentre, u.Centre);
  u.Angle = angle;
  u.Vector = g.Tools.DragAxisDirection;
  const TShellList sel =
      ShellsOfFile(ValidFileIndex(g.Scene.CurrentFileIndex) ? g.Scene.CurrentFileIndex : -1);
  RecordUndoSelection(sel);
  RotateSelection(sel, u.Centre, u.Vector, angle);
  g.UiState.Undo.DragTranslate = true;
  g.Input.InputDragAngle = 0;
  UpdateDragTranslateReadout();
}

}  // namespace vx
