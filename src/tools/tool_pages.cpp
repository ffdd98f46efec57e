#include "tools/tool_pages.h"

#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "model/strips.h"

namespace vx {

namespace {

// What leaving a page asks for once all of its work is done.
struct TLeaveEffects {
  bool Redraw = false;
  bool Fit = false;
};

void AllowSmoothingCommands(TUiState& u) {
  u.Enabled.Set(TCommandId::CalcSmoothing, true);
  u.Enabled.Set(TCommandId::ChangeWireFrameAngle, true);
}

TLeaveEffects LeavePage(int32_t old_page, int32_t new_page) {
  TUiState& u = g.UiState;
  TSceneServices& sv = Services();
  TLeaveEffects e;
  switch (old_page) {
    case kRightPanelElementList:
      if (new_page != kRightPanelElementList) u.ElementListMenuEnabled = false;
      break;
    case kRightPanelMeasure:
      CloseOtherToolPanels(0);
      u.Tools.Annotation = false;
      ClearPickSlots(0);
      g.Pick.MeasurePickCount = 0;
      e.Redraw = true;
      break;
    case kRightPanelRepair:
      e.Fit = sv.LeaveRepairPage.Ask(false, true);
      e.Redraw = true;
      break;
    case kRightPanelDraftAngle:
      CloseOtherToolPanels(0);
      u.Tools.AngleAnalysis = false;
      AllowSmoothingCommands(u);
      g.Tools.AngleCalculated = false;
      e.Redraw = true;
      break;
    case kRightPanelLayout:
      ClearPickSlots(1);
      CloseOtherToolPanels(0);
      u.DragTranslate.Visible = false;
      u.Enabled.Set(TCommandId::Section, true);
      u.Enabled.Set(TCommandId::ShowAnnotations, true);
      u.Enabled.Set(TCommandId::ShowAnnotationsButton, true);
      // The annotations' check and button as they were when the layout tool opened.
      u.Display.Annotations = u.ToggleButtons.AnnotationsMemory;
      u.ToggleButtons.AnnotationsDown = u.ToggleButtons.AnnotationsMemory;
      AllowSmoothingCommands(u);
      u.Tools.RPLayout = false;
      u.RPLayoutToolActive = false;
      ZoomToFit();
      FitToScreen();
      break;
    case kRightPanelPainter:
      ClearPickSlots(0);
      ClearFacetPickMarks(0);
      u.Tools.Painter = false;
      g.Settings.DrawStrips = g.Display.DrawStripsActive;
      if (g.Tools.MeshEdited && g.Settings.DrawStrips) BuildTriangleStrips();
      CallService(sv.EnableSaveCommands);
      e.Redraw = true;
      break;
    case kRightPanelInformation:
      CloseOtherToolPanels(0);
      u.Tools.Information = false;
      FitToScreen();
      break;
    case kRightPanelPlacement:
      CloseOtherToolPanels(0);
      u.Tools.Placement = false;
      ClearPickSlots(0);
      e.Redraw = true;
      break;
    case kRightPanelWallThickness:
      ClearPickSlots(0);
      CallService(sv.DiscardWallMesh);
      u.Tools.WallThickness = false;
      CallService(sv.EnableSaveCommands);
      FitToScreen();
      e.Redraw = true;
      break;
    case kRightPanel2D:
      FitToScreen();
      break;
    default:  // 0, 1 and 9 name no page
      break;
  }
  return e;
}

}  // namespace

bool ShowRightPanelPage(int32_t old_page, int32_t new_page) {
  TUiState& u = g.UiState;
  if (WideRightPanelPage(old_page)) u.ElementListPanelWidth = u.RightPanelWidth;
  const bool wide = WideRightPanelPage(new_page);
  u.RightPanelWidth = wide ? u.ElementListPanelWidth : kNarrowRightPanelWidth;
  u.RightPanelResizable = wide;
  u.CustomViewsShown = wide;
  CancelZoomInMode();
  ResetInteractionModes();
  g.Display.CurrentRenderState.ToolMode = kToolNone;
  const TLeaveEffects e = LeavePage(old_page, new_page);
  if (new_page == kRightPanelElementList) u.ElementListMenuEnabled = true;
  Ui().UiStateChanged();
  if (e.Redraw) Ui().RedrawView();
  if (e.Fit) FitToScreen();
  return true;
}

void SwitchRightPanelPage(int32_t new_page) {
  ShowRightPanelPage(g.UiState.RightPanelMode, new_page);
  g.UiState.RightPanelMode = new_page;
  Ui().UiStateChanged();
}

void RestoreElementListPanel() {
  if (g.UiState.RightPanelMode <= kRightPanelElementList) return;
  SwitchRightPanelPage(kRightPanelElementList);
}

void CloseOtherToolPanels(int keep) {
  TUiState& u = g.UiState;
  TTransformPanelState& t = u.Transform;
  if (keep != 1) t.MoveVisible = false;
  if (keep != 2) t.RotateVisible = false;
  if (keep != 3) t.ScaleVisible = false;
  if (keep != 4) t.MirrorVisible = false;
  if (keep != 5 && !u.Tools.RPLayout) u.DragTranslate.Visible = false;
  if (u.Explode.Visible && keep != 6) CallService(Services().CloseExplodeTool);
  Ui().UiStateChanged();
}

}  // namespace vx
