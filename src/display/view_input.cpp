#include "display/view_input.h"

#include "display/annotation_hits.h"
#include "display/camera.h"
#include "display/hover_pick.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "display/projection.h"
#include "display/rect_select.h"
#include "display/spacemouse.h"
#include "display/trackball.h"
#include "display/view_tool_input.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/strips.h"

#include <algorithm>
#include <cstdlib>

namespace vx {

namespace {

constexpr int kMoveThreshold = 5;  // pixels a press may move and still count as a click
constexpr int kWheelNotch = 120;
constexpr int kWheelMaxPending = 100 * kWheelNotch;  // a hostile delta cannot loop for long
constexpr float kZoomMin = 0.00001f, kZoomMax = 50;

TViewInputHooks g_default_hooks;
TViewInputHooks* g_hooks = nullptr;

bool Is2D() { return g.UiState.ViewChecks.Mode2D; }
int ToolMode() { return CurrentToolMode(g.UiState); }

std::string CurrentFileName() {
  const int f = g.Scene.CurrentFileIndex;
  return ValidFileIndex(f) ? std::string(FileAt(f).Name) : std::string();
}

// A part held on a drag panel that takes left drags.
bool PartDrag() {
  return g.Input.HandleDragging &&
         (DragTranslatePanelTakesDrags(g.UiState) || ExplodePanelTakesDrags(g.UiState));
}

// The move and rotate buttons of the two drag panels as the shown panels have them down.
bool DragMoveDown() {
  const TUiState& u = g.UiState;
  return (u.DragTranslate.Visible && u.DragTranslate.Mode == TDragTranslateMode::Move) ||
         (u.Explode.Visible && u.Explode.Mode == TExplodeMode::Move);
}
bool DragRotateDown() {
  const TUiState& u = g.UiState;
  return (u.DragTranslate.Visible && u.DragTranslate.Mode == TDragTranslateMode::Rotate) ||
         (u.Explode.Visible && u.Explode.Mode == TExplodeMode::Rotate);
}

void ClampToPanel(int& x, int& y) {
  x = std::clamp(x, 0, std::max(g.Pick.Nav.TrackballWidth, 0));
  y = std::clamp(y, 0, std::max(g.Pick.Nav.TrackballHeight, 0));
}

bool FastMove() {
  return UseFastMoveDisplay(g.Display.FastMoveActive, g.Display.CurrentRenderState.RenderMode);
}

// Step 7 of the press: the element pick mode armed by a panel or a context menu.
bool PressElementPickMode(TToolPress& p, const TToolInput& tool) {
  int file = 0, shell = 0;
  if (!PickAndSelectElement(p.X, p.Y, true, true, file, shell)) return false;
  const std::string name = CurrentFileName();
  g.UiState.Placement.SelPanel = g.UiState.DraftAngle.SelPanel = g.UiState.Measure.SelPanel = name;
  Ui().UiStateChanged();
  if (tool.ElementPicked) tool.ElementPicked(p, shell);
  return true;
}

// The row of the element under (x, y) toggled in the list (the other rows deselected unless
// `keep_others`).
void ToggleRowOfElementAt(TViewInputHooks& h, int x, int y, bool keep_others) {
  ResetInteractionModes();
  // Without a tool the element pick looks at no file; this pick looks at all of them.
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  if (!PickFacet(x, y, hit, normal, facet, file, shell, true, true, false)) return;
  h.StoreListSelection();
  if (h.ShellRowSelected(file, shell)) {
    h.DeselectShellRow(file, shell);
  } else {
    h.ShowShellInList(file, shell, !keep_others);
    HighlightElement(file, shell);  // the picked part flashes in the view
  }
  h.RepaintList();
}

// A press on a part held on the drag-and-translate or the explode panel: the drag starts, or
// the explode panel's copy and reset buttons act on the picked part.
void PressDragPanels(TToolPress& p) {
  TViewInputHooks& h = p.Hooks;
  const int x = p.X, y = p.Y;
  g.Display.ExplodeOffset = TVector3();
  g.Input.InputDragAngle = 0;
  h.ShowExplodeValues();
  // The drag starts at the press, on the drag panel and on the explode panel alike.
  if (DragMoveDown() || DragRotateDown()) h.DragTransformMouse(x, y, false);
  // The explode panel's other buttons act while it is shown.
  const TExplodePanelState& explode = g.UiState.Explode;
  const TExplodeMode explode_mode = explode.Visible ? explode.Mode : TExplodeMode::DontMove;
  if (explode_mode == TExplodeMode::CopyPosition) {
    if (g.Tools.ExplodeReference.File == 0) {
      g.Scene.HintShells.clear();
      g.UiState.Explode.HintLabel = "Pick Element to assign new Position";
      Ui().UiStateChanged();
      g.Tools.ExplodeReference = {p.PickedFile, p.PickedShell};
      h.KeepExplodePart(p.PickedFile, p.PickedShell, true);
      SetExplodeColour(0, 1, 0);
      Ui().RedrawView();
    } else {
      h.CopyPositionToPickedShell();
    }
  }
  if (explode_mode == TExplodeMode::ResetPosition) h.ResetPickedShellPosition();
}

// The release that ends the rectangle being drawn: the window selection, or the zoom window
// (dropped when smaller than the window's least size).
void FinishRectangle(TViewInputHooks& h, int x, int y) {
  const bool is_2d = Is2D();
  StopAutoRotation();
  int ex = x, ey = y;
  ClampToPanel(ex, ey);
  g.Input.RubberBandEndX = ex;
  g.Input.RubberBandEndY = ey;
  EndRubberBand();
  CancelZoomInMode();
  const int x0 = std::min(g.Input.RubberBandStartX, ex),
            x1 = std::max(g.Input.RubberBandStartX, ex);
  const int y0 = std::min(g.Input.RubberBandStartY, ey),
            y1 = std::max(g.Input.RubberBandStartY, ey);
  const int min_size = h.MinRubberBandSize();
  if (g.Pick.Modes.RubberBandActive) {
    SetMouseCursor(kCursorDefault);
    g.Pick.Modes.RubberBandActive = false;
    g.Input.ZoomInMode = TZoomInMode::Off;
    g.Pick.Modes.PickModeWindow = false;
    if (!is_2d) {
      SelectFacetsInRect(1, x0, y0, x1, y1, true);
    } else {
      Select2DEntitiesInRect(x0, y0, x1, y1);
    }
  } else if (x1 - x0 < min_size || y1 - y0 < min_size) {
    g.Input.ZoomInMode = TZoomInMode::Off;
  } else {
    StorePreviousView();
    const TCamera old_camera = g.Display.ViewState;
    TCamera& c = g.Display.ViewState;
    const double w = x1 - x0, hh = y1 - y0;
    const double vw = std::max(g.Pick.Nav.TrackballWidth, 1),
                 vh = std::max(g.Pick.Nav.TrackballHeight, 1);
    const double aspect = g.Display.AspectRatio > 0 ? g.Display.AspectRatio : 1.0;
    const double s = w / vw > hh / vh ? w : hh * aspect;
    c.Pan.X -= static_cast<float>(((x0 + w / 2) - vw / 2) * c.HalfSize * c.ZoomFactor / vw * 2);
    c.Pan.Y +=
        static_cast<float>(((y0 + hh / 2) - vh / 2) * c.HalfSize * c.ZoomFactor / aspect / vh * 2);
    c.ZoomFactor = static_cast<float>(c.ZoomFactor * (s / vw));
    ClampViewZoom();
    if (!is_2d) {
      if (g.UiState.ViewChecks.RotateScreenCenter) UpdateRotationCentre();
      TSavedView target;
      CaptureViewState(target);
      g.Display.ViewState = old_camera;
      RestoreView(target);
    } else {
      h.Statusbar_Update_2DXY(x, y);
      Ui().RedrawView();
    }
  }
}

// The left release of a part dragged on the drag-and-translate or the explode panel: the move
// or rotation is done, and the section follows.
void FinishPartDrag(TViewInputHooks& h) {
  const bool drag_shown = g.UiState.DragTranslate.Visible;
  g.Input.HandleDragging = false;
  g.Display.DrawFlags.Dragging = false;
  const bool move = DragMoveDown(), rotate = DragRotateDown();
  const TVector3& d = g.Display.ExplodeOffset;
  if (move && (d.X != 0 || d.Y != 0 || d.Z != 0)) h.FinishDragMove(!drag_shown);
  if (rotate && g.Input.InputDragAngle != 0) h.FinishDragRotate(!drag_shown);
  g.Tools.SectionSuspended = false;
  if (g.UiState.SectionShown) Services().UpdateSection(0, 0);
}

}  // namespace

// ---- Hooks ------------------------------------------------------------------------------------

void TViewInputHooks::MM_View_ZoomFitClick() { FitToScreen(); }

void TViewInputHooks::ShowShellInList(int file, int shell, bool clear_selection) {
  Services().ShowShellInList(file, shell, clear_selection);
}

bool TViewInputHooks::ShellRowSelected(int file, int shell) {
  return ValidShellIndex(file, shell) && ShellAt(file, shell).Selected != 0;
}

void TViewInputHooks::DisableUndoButtons() { Services().DisableUndoButtons(); }

void TViewInputHooks::ClearHotPickReadout() { Services().ClearHotPickReadout(); }

int TViewInputHooks::HitTestPictureNote(int x, int y) { return vx::HitTestPictureNote(x, y); }

int TViewInputHooks::HitTestAnnotationLabel(int x, int y) {
  return vx::HitTestAnnotationLabel(x, y);
}

int TViewInputHooks::HitTestAnnotationLeader(int x, int y, int& part) {
  bool movable = false;
  part = 1;
  return vx::HitTestAnnotationLeader(x, y, part, movable);
}

bool TViewInputHooks::HotPickMouseMove(int x, int y) { return vx::HotPickMouseMove(x, y); }

void TViewInputHooks::HotPickMouseUp() { vx::HotPickMouseUp(); }

TViewInputHooks& ViewInput() { return g_hooks ? *g_hooks : g_default_hooks; }
void SetViewInputHooks(TViewInputHooks* hooks) { g_hooks = hooks; }

// ---- Cursors ----------------------------------------------------------------------------------

TViewCursor ViewCursorFor(int id) {
  TViewCursor c;
  switch (id) {
    case 0:
      c.Kind = TViewCursor::Arrow;
      c.Screen = true;
      break;
    case 1:
      c.Kind = TViewCursor::HourGlass;
      c.Screen = true;
      break;
    case 12:
    case 13:
    case 16:
    case 18:
    case 19:
    case 21:
      c.Kind = TViewCursor::Picture;
      c.Screen = true;
      c.Image = id;
      break;
    case 111:
    case 114:
    case 115:
    case 116:
    case 117:
    case 120:
      c.Kind = TViewCursor::Picture;
      c.Image = id - 100;
      break;
    default:
      break;
  }
  return c;
}

void SetMouseCursor(int id) {
  g.Input.InputCursorId = id;
  Ui().SetMouseCursor(id);
}

void UpdateMouseCursor(TShiftState shift) {
  if (!shift.Shift && !AnyInteractionModeActive()) {
    if (!shift.Left && !shift.Right && g.Input.InputCursorId != kCursorPanelZoomWindow)
      SetMouseCursor(kCursorDefault);
    if (!Is2D() && shift.Left) {
      SetMouseCursor(!g.Input.ViewClick && g.Input.AnnotationUnderMouse >= 0 ? kCursorMoveAnnotation
                                                                             : kCursorRotate);
    }
    const bool part_drag = PartDrag();
    if (shift.Middle) SetMouseCursor(kCursorZoom);
    if (shift.Right && !part_drag) SetMouseCursor(kCursorPanelMove);
    if (part_drag && shift.Left && !shift.Right && !shift.Middle) {
      const TExplodeMode e = g.UiState.Explode.Mode;
      const TDragTranslateMode d = g.UiState.DragTranslate.Mode;
      if (d == TDragTranslateMode::Move || e == TExplodeMode::Move) SetMouseCursor(kCursorRPMove);
      if (d == TDragTranslateMode::Rotate || e == TExplodeMode::Rotate)
        SetMouseCursor(kCursorRPRot);
      if (e == TExplodeMode::CopyPosition || e == TExplodeMode::ResetPosition)
        SetMouseCursor(kCursorPick);
    }
  }
  if (Is2D() && g.Pick.Modes.Text2DMode && g.Scene.Data2DLoaded)
    SetMouseCursor(kCursorPanelPickText);
}

// ---- Rubber band ------------------------------------------------------------------------------

void BeginRubberBand(int x, int y) {
  g.Input.RubberBandStartX = g.Input.RubberBandEndX = x;
  g.Input.RubberBandStartY = g.Input.RubberBandEndY = y;
  const int h = g.Pick.Nav.TrackballHeight;
  g.Display.DrawFlags.RubberBandStart[0] = g.Display.DrawFlags.RubberBandEnd[0] = x;
  g.Display.DrawFlags.RubberBandStart[1] = g.Display.DrawFlags.RubberBandEnd[1] = h - y;
  Ui().RedrawView();
}

void MoveRubberBand(int x, int y) {
  g.Input.RubberBandEndX = x;
  g.Input.RubberBandEndY = y;
  g.Display.DrawFlags.RubberBandEnd[0] = x;
  g.Display.DrawFlags.RubberBandEnd[1] = g.Pick.Nav.TrackballHeight - y;
  Ui().RedrawView();
}

void EndRubberBand() {
  g.Display.DrawFlags.RubberBandKind = kRubberBandNone;
  Ui().RedrawView();
}

// ---- Mouse ------------------------------------------------------------------------------------

void OpenGlPanelMouseDown(TViewButton button, TShiftState shift, int x, int y) {
  TViewInputHooks& h = ViewInput();
  g.Input.InputMouseDownX = x;
  g.Input.InputMouseDownY = y;
  g.Input.MouseMovedSinceDown = false;
  g.Input.HandleDragging = false;
  g.Input.ViewClick = true;
  g.Input.PressPickedElement = false;
  g.Input.AnnotationUnderMouse = -1;
  const int mode = ToolMode();
  const TToolInput& tool = ToolInputOf(mode);
  const bool left = button == TViewButton::Left, right = button == TViewButton::Right;
  TToolPress p{h, button, shift, x, y};

  if (Is2D() && left && shift.Shift) h.D2D_SelectClick();
  if (mode != kToolSlideShow)
    Services().RefreshViewCombo();
  else
    Ui().RedrawView();
  StopAutoRotation();

  if (g.Input.ZoomInMode != TZoomInMode::Off && left) {
    g.Input.ZoomInMode = TZoomInMode::Drawing;
    g.Display.DrawFlags.RubberBandKind = kRubberBandRect;
    BeginRubberBand(x, y);
    return;
  }
  // The zoom-window check and buttons show the mode: they are down while it was armed.
  const bool zoom_buttons_down = g.Input.ZoomInMode != TZoomInMode::Off;
  g.Input.ZoomInMode = TZoomInMode::Off;
  if (zoom_buttons_down) CancelZoomInMode();
  if (g.Input.Move2DStarted) Ui().RedrawView();
  if (right) ResetInteractionModes();

  // Shift+click without a tool: toggle the element's row in the list.
  if (mode == kToolNone && left && shift.Shift) ToggleRowOfElementAt(h, x, y, shift.Ctrl);
  if (g.Pick.Modes.PickModeSelect && PressElementPickMode(p, tool)) {
    p.ElementPicked = true;
    g.Input.PressPickedElement = true;
    p.Take(true);
  }
  if (tool.Press) tool.Press(p);
  if (g.UiState.SectionShown && g.Pick.Modes.PickModeSection) {
    h.IndicateSectionAt(x, y);
    p.Take(true);
  }
  if (tool.PartPress) tool.PartPress(p);

  if (PartDrag()) PressDragPanels(p);

  if (!p.SkipCursor) UpdateMouseCursor(shift);
}

void OpenGlPanelMouseMove(TShiftState shift, int x, int y) {
  TViewInputHooks& h = ViewInput();
  const TToolInput& tool = ToolInputOf(ToolMode());
  if (Is2D() && g.Scene.Data2DLoaded) h.Statusbar_Update_2DXY(x, y);
  if (std::abs(x - g.Input.InputMouseDownX) > kMoveThreshold ||
      std::abs(y - g.Input.InputMouseDownY) > kMoveThreshold) {
    g.Input.MouseMovedSinceDown = true;
  }
  h.FocusViewOnMouseMove();
  if (g.Input.ZoomInMode == TZoomInMode::Drawing) {
    StopAutoRotation();
    ClampToPanel(x, y);
    MoveRubberBand(x, y);
    return;
  }
  if (g.Input.Move2DStarted) {
    int cx = x, cy = y;
    ClampToPanel(cx, cy);
    g.Input.Move2DEnd[0] = cx;
    g.Input.Move2DEnd[1] = cy;
    MoveRubberBand(cx, cy);
  }
  UpdateMouseCursor(shift);
  const bool any_button = shift.Left || shift.Right || shift.Middle;
  if (!AnyInteractionModeActive() && !shift.Shift && !g.Input.Move2DStarted) {
    if ((g.Pick.Nav.PanDragging && !shift.Right) || (g.Pick.Nav.MouseDragging && !shift.Left)) {
      if (!shift.Right) g.Pick.Nav.PanDragging = false;
      if (!shift.Left) g.Pick.Nav.MouseDragging = false;
      g.Display.ViewInMotion = false;
      Ui().RedrawView();
    }
    if (g.Pick.Nav.ZoomDragging && !shift.Middle) g.Pick.Nav.ZoomDragging = false;
    if (any_button) {
      StopAutoRotation();
      if (PartDrag()) {
        if (shift.Left && !shift.Right && !shift.Middle) h.DragTransformMouse(x, y, shift.Ctrl);
      } else if (g.Input.ViewClick) {
        MouseDragView(x, y, {shift.Left, shift.Middle, shift.Right});
      } else if (g.Input.AnnotationUnderMouse >= 0) {
        if (g.Input.AnnotationDragPart == 0) {
          h.AnnotationDragMove(x, y);
        } else {
          h.AnnotationDragStart(x, y, g.Input.AnnotationDragPart);
        }
      }
    }
  }
  if (!Is2D() && !any_button && tool.Hover && tool.Hover(h, x, y)) Ui().RedrawView();
}

void OpenGlPanelMouseUp(TViewButton button, TShiftState /*shift*/, int x, int y) {
  TViewInputHooks& h = ViewInput();
  const TToolInput& tool = ToolInputOf(ToolMode());
  const bool is_2d = Is2D();
  const bool moved = g.Input.MouseMovedSinceDown;
  const bool left = button == TViewButton::Left;

  if (tool.Release) {
    TToolRelease r{h, button, x, y, moved};
    tool.Release(r);
  }
  if (button == TViewButton::Right && !moved && (is_2d || !tool.KeepsRightClick)) {
    g.Pick.Nav.MouseDragging = g.Pick.Nav.PanDragging = false;
    g.Input.PopupPage = 0;
    h.ShowViewPopup(x, y);
    return;
  }

  if (g.Input.ZoomInMode == TZoomInMode::Drawing) FinishRectangle(h, x, y);

  if (is_2d && g.Input.Move2DStarted) {
    int cx = x, cy = y;
    ClampToPanel(cx, cy);
    g.Input.Move2DEnd[0] = cx;
    g.Input.Move2DEnd[1] = cy;
    MoveRubberBand(cx, cy);
    return;
  }

  if (left && g.Display.DrawFlags.Dragging &&
      (g.UiState.DragTranslate.Visible || g.UiState.Explode.Visible))
    FinishPartDrag(h);

  g.Display.ExplodeOffset = TVector3();
  g.Input.InputDragAngle = 0;
  g.Pick.Nav.MouseDragging = g.Pick.Nav.PanDragging = g.Pick.Nav.ZoomDragging = false;
  g.Display.ViewInMotion = false;
  if (!is_2d && g.UiState.ViewChecks.RotateScreenCenter) {
    TCamera& c = g.Display.ViewState;
    if (button == TViewButton::Right) {
      if ((c.Pan.X != 0 || c.Pan.Y != 0) && UpdateRotationCentre()) c.RotationCentreValid = 1;
    } else if (left || button == TViewButton::Middle) {
      UpdateRotationCentre();
    }
  }
  Ui().RedrawView();
  if (!AnyInteractionModeActive()) SetMouseCursor(kCursorDefault);
}

// ---- Wheel ------------------------------------------------------------------------------------

void ClampViewZoom() {
  TCamera& c = g.Display.ViewState;
  if (!(c.HalfSize > 0) || !(c.EyeDistance > 0)) return;
  const float effective = c.ZoomFactor * c.HalfSize / c.EyeDistance;
  if (!(effective >= kZoomMin)) c.ZoomFactor = kZoomMin * c.EyeDistance / c.HalfSize;
  if (effective > kZoomMax) c.ZoomFactor = kZoomMax * c.EyeDistance / c.HalfSize;
}

void WMMouseWheel(int delta) {
  TViewInputHooks& h = ViewInput();
  if (!g.Input.WheelViewStored) {
    StorePreviousView();
    g.Input.WheelViewStored = true;
  }
  // Parts of a notch add up (fine wheels and touchpads send them); a turn drops them.
  if ((g.Input.WheelDelta > 0 && delta < 0) || (g.Input.WheelDelta < 0 && delta > 0))
    g.Input.WheelDelta = 0;
  g.Input.WheelDelta =
      std::clamp(g.Input.WheelDelta + std::clamp(delta, -kWheelMaxPending, kWheelMaxPending),
                 -kWheelMaxPending, kWheelMaxPending);
  TCamera& c = g.Display.ViewState;
  const float step = g.Settings.WheelZoom * 0.0025f;
  while (g.Input.WheelDelta >= kWheelNotch || g.Input.WheelDelta <= -kWheelNotch) {
    if (g.Input.WheelDelta > 0) {
      c.ZoomFactor += step * c.ZoomFactor * 1.1f;
      g.Input.WheelDelta -= kWheelNotch;
    } else {
      c.ZoomFactor -= step * c.ZoomFactor;
      g.Input.WheelDelta += kWheelNotch;
      if (g.UiState.ViewChecks.RotateScreenCenter && !Is2D()) UpdateRotationCentre();
    }
  }
  ClampViewZoom();
  if (FastMove()) {
    g.Display.ViewInMotion = true;
    h.StartTimerWheel();
  }
  Services().RefreshViewCombo();
  if (Is2D() && g.Scene.Data2DLoaded) {
    g.Pick.Modes.Move2DMode = false;
    g.Input.Move2DStarted = false;
    if (!g.Pick.Modes.Text2DMode) g.UiState.D2D_InfoText.clear();
    h.SetStatusPanel(0, "x: ");
    h.SetStatusPanel(1, "y: ");
  }
  Ui().RedrawView();
}

void TimerWheelTimer() {
  g.Display.ViewInMotion = false;
  Ui().RedrawView();
}

// ---- Keys -------------------------------------------------------------------------------------

namespace {

// Full screen, Shift and Esc: what both key handlers do. True when the key was one of them.
bool CommonKeyDown(TViewInputHooks& h, TViewKey& key) {
  if (g.Display.FullScreenActive) {
    if (key == TViewKey::Escape) {
      h.LeaveFullScreen();
      key = TViewKey::Other;
    }
    return true;
  }
  const int tool = ToolMode();
  if (key == TViewKey::Shift) {
    const TRepairPage page = g.UiState.Repair.Visible ? g.UiState.Repair.Page : TRepairPage::Other;
    const bool tool_picks = tool == kToolDraftAngle || tool == kToolLayout ||
                            tool == kToolPainter || tool == kToolPlacement ||
                            tool == kToolWallThickness;
    const bool repair_pick = page != TRepairPage::Other;
    if ((g.Pick.MeasurePickCount > 0 || tool_picks || repair_pick) && tool != kToolAnnotation &&
        !g.Pick.Nav.MouseDragging && !g.Pick.Nav.PanDragging) {
      TDraftAnglePanelState& angle = g.UiState.DraftAngle;
      if (tool == kToolDraftAngle && angle.AngleRefPlane != kRefPlanePicked) {
        angle.PartingRefPlane = angle.DraftRefPlane = angle.AngleRefPlane = kRefPlanePicked;
        Ui().UiStateChanged();
        h.ApplyDraftRefPlane();
      }
      SetMouseCursor(kCursorPanelMeasure);
    }
    if (tool == kToolNone) SetMouseCursor(kCursorPanelPick);
    return true;
  }
  if (key == TViewKey::Escape) {
    ResetInteractionModes();
    CancelZoomInMode();
    StopAutoRotation();
    if (tool == kToolSlideShow) Ui().RedrawView();
    return true;
  }
  return false;
}

}  // namespace

void FormKeyDown(TViewKey& key, TShiftState shift) {
  TViewInputHooks& h = ViewInput();
  if (CommonKeyDown(h, key)) return;
  if (key == TViewKey::Delete && !Is2D()) {
    if (ToolMode() == kToolAnnotation) {
      h.Dim_DeleteClick();
    } else {
      h.MM_EL_DeleteSelectionClick();
    }
  } else if (key == TViewKey::F && shift.Ctrl && !Is2D() && g.Scene.Data3DLoaded) {
    h.EList_Function_FindInListClick();
  }
}

void FormKeyDown_OnlyCursor_ESC(TViewKey& key, TShiftState /*shift*/) {
  CommonKeyDown(ViewInput(), key);
}

void FormKeyUp(TViewKey key, TShiftState /*shift*/) {
  if (key == TViewKey::Shift && !g.Pick.Nav.MouseDragging && !g.Pick.Nav.PanDragging)
    ResetInteractionModes();
}

// ---- 3D mouse ---------------------------------------------------------------------------------

bool SpaceMouseMayAct() {
  return ViewInput().ApplicationActive() && ToolMode() != kToolSlideShow &&
         !g.Display.DrawFlags.AnimationRunning;
}

void OnSensorInput(T3DConnexionDevice& device, uint32_t now_ms) {
  if (!SpaceMouseMayAct()) return;
  TViewInputHooks& h = ViewInput();
  StopAutoRotation();
  const bool was_moving = g.Input.LastSensorTick != 0;
  g.Input.MotionScale = 1;
  if (was_moving) {
    const double dt = static_cast<double>(now_ms - g.Input.LastSensorTick);
    const double period = device.SensorPeriod();
    if (period > 0) {
      g.Input.MotionScale = static_cast<float>(dt / period);
      if (dt > 100) g.Input.MotionScale /= 4;
    }
  }
  g.Input.LastSensorTick = now_ms;
  const bool fast = FastMove();
  if (fast) g.Display.ViewInMotion = true;
  h.ClearHotPickReadout();
  if (!device.GetSensorMotion()) {
    if (was_moving) {
      if (g.UiState.ViewChecks.RotateScreenCenter && !Is2D()) UpdateRotationCentre();
      if (fast) {
        g.Display.ViewInMotion = false;
        Ui().RedrawView();
      }
    }
    g.Input.LastSensorTick = 0;
  }
}

void SpaceMouseOnRotation(double x, double y, double z, double angle) {
  TCamera& c = g.Display.ViewState;
  const double s = angle * g.Input.MotionScale / 20;
  const double turns[3] = {x * s, y * s, z * s};
  for (int i = 0; i < 3; ++i) {
    if (turns[i] == 0) continue;
    TVector3 axis;
    if (i == 0) CameraAxisX(c.Rotation, axis);
    if (i == 1) CameraAxisY(c.Rotation, axis);
    if (i == 2) CameraAxisZ(c.Rotation, axis);
    const TMatrix4 r = CreateRotationMatrixDeg(axis, static_cast<float>(turns[i]));
    TMatrix4 m;
    MatrixMultiply(r, c.Rotation, m);
    c.Rotation = m;
  }
  Ui().RedrawView();
}

void SpaceMouseOnTranslation(double x, double y, double z, double /*length*/) {
  TCamera& c = g.Display.ViewState;
  const double scale = g.Input.MotionScale;
  c.Pan.X += static_cast<float>(x * c.ZoomFactor * c.HalfSize * scale / 2000);
  c.Pan.Y += static_cast<float>(y * c.ZoomFactor * c.HalfSize * scale / 2000);
  c.ZoomFactor -= static_cast<float>(z * scale / 8 * 0.0025 * c.ZoomFactor);
  ClampViewZoom();
  Ui().RedrawView();
}

void OnKeyboardInput(int /*key*/, bool pressed) {
  if (!SpaceMouseMayAct()) return;
  StopAutoRotation();
  if (!pressed) ViewInput().MM_View_ZoomFitClick();
}

}  // namespace vx
