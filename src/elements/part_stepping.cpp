#include "elements/part_stepping.h"

#include "display/camera.h"
#include "display/pick_slots.h"
#include "display/view_input.h"
#include "elements/element_list.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"

#include <cassert>

namespace vx {

namespace {

void StepPart(bool next) {
  TSceneState& sc = g.Scene;
  const TToolChecks& t = g.UiState.Tools;
  if (sc.FileCount < 2 && !t.Information) return;
  bool proceed = true;
  if (t.WallThickness && g.Tools.WallCalculated) {
    if (CenteredMessageDlg(next ? "Do you want to change to Next Part?"
                                : "Do you want to change to Pervious Part?",
                           TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes) {
      CallService(Services().DiscardWallMesh);
    } else {
      proceed = false;
    }
  }
  if (t.Repair) {
    // The repair tool settles the file it leaves (its question about the shell relations
    // included), whether or not the step goes on.
    Services().LeaveRepairPage.Ask(false, false);
    Ui().CalcStatusBar();
    RefreshElementList();
    ZoomToFit();
    Ui().StatusReady();
  }
  if (!proceed) return;
  int32_t& info = g.Display.InfoFileIndex;
  int32_t& current = sc.CurrentFileIndex;
  if (t.Information && sc.FileCount > 1) {
    if (next) {
      info = info < sc.FileCount ? info + 1 : 0;
    } else {
      info = info <= 0 ? sc.FileCount : info - 1;
    }
    if (info != 0) current = info;
  } else if (next) {
    current = current < sc.FileCount ? current + 1 : 1;
  } else {
    current = current > 1 && sc.FileCount > 1 ? current - 1 : sc.FileCount;
  }
  CancelZoomInMode();
  CallService(Services().DisableUndoButtons);
  ShowShellInList(current, 0, true);
  ZoomToFit();
  RefreshToolsForPart();
}

}  // namespace

void StartPartPick(uint8_t kind) {
  assert(kind == kPickSelectPart || kind == kPickSelectShell);
  CancelZoomInMode();
  StopAutoRotation();
  CallService(Services().DisableUndoButtons);
  g.Pick.Modes.PickModeSelect = true;
  SetMouseCursor(kCursorPanelPick);
  g.Pick.PickSelectKind = kind;
}

void PreviousPart() { StepPart(false); }
void NextPart() { StepPart(true); }

void RefreshToolsForPart() {
  TUiState& u = g.UiState;
  const int f = g.Scene.CurrentFileIndex;
  const std::string name = ValidFileIndex(f) ? FileAt(f).Name : std::string();
  u.DraftAngle.SelPanel = name;
  u.Measure.SelPanel = name;
  if (u.Tools.RPLayout) {
    u.Layout.SelPanel = name;
    ClearPickSlots(1);
    u.Layout.AlignEnabled = false;
    g.Input.HandleDragging = false;
    CallService(Services().LayoutToolFileChanged);
  }
  if (u.Tools.Placement) {
    u.Placement.SelPanel = name;
    CallService(Services().PlacementPartChanged);
  }
  if (u.Tools.Information) {
    const int info = g.Display.InfoFileIndex;
    g.Display.InfoShellIndex = ValidFileIndex(info) && FileAt(info).ShellCount == 1 ? 1 : 0;
    u.Information.SelPanel = ValidFileIndex(info) ? FileAt(info).Name : std::string();
    CallService(Services().InformationPartChanged);
    FitToScreen();
  }
  if (u.Tools.Repair) {
    u.Repair.SelPanel = name;
    CallService(Services().RepairPartChanged);
    if (ValidFileIndex(f)) ClearFacetPickMarks(f);
    FitToScreen();
  }
  if (u.Tools.WallThickness) {
    u.Wall.SelPanel = name;
    FitToScreen();
  }
  Ui().UiStateChanged();
  ViewInput().StatusBarUpdateSelected();
  Ui().RedrawView();
}

}  // namespace vx
