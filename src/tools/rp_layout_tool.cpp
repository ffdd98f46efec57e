#include "tools/rp_layout_tool.h"

#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/text_utils.h"
#include "tools/drag_transform.h"
#include "tools/rp_packing.h"
#include "tools/section_tool.h"
#include "tools/tool_pages.h"
#include "tools/transform_undo.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

constexpr const char* kAxisItems[6] = {"X+", "X-", "Y+", "Y-", "Z+", "Z-"};

void Changed() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

int PlatformCount() { return static_cast<int>(g.Store.PlatformList.size()) - 1; }

// The typed height, or false after its message (the field gets the focus).
bool ReadZmin(float& z) {
  if (ParseEditFloat(g.UiState.Layout.SnapZmin, z)) return true;
  CenteredMessageDlg(kRPZminMessage, TMsgDlgType::Error, mbOK);
  g.UiState.FocusRequest = "RP_SnapZmin";
  Ui().UiStateChanged();
  return false;
}

TVector3 AxisOfItem(int item) {
  switch (item) {
    case 0:
      return {1, 0, 0};
    case 1:
      return {-1, 0, 0};
    case 2:
      return {0, 1, 0};
    case 3:
      return {0, -1, 0};
    case 4:
      return {0, 0, 1};
    default:
      return {0, 0, -1};
  }
}

}  // namespace

void ToggleRPLayoutTool() {
  if (g.UiState.Tools.RPLayout) {
    CloseRPLayoutTool();
  } else {
    OpenRPLayoutTool();
  }
}

void OpenRPLayoutTool() {
  TUiState& u = g.UiState;
  if (g.Scene.FileCount <= 0) return;
  u.Enabled.Set(TCommandId::CalcSmoothing, false);
  u.Enabled.Set(TCommandId::ChangeWireFrameAngle, false);
  CancelZoomInMode();
  StopAutoRotation();
  if (u.SectionShown) ToggleSectionCommand();
  u.Enabled.Set(TCommandId::Section, false);
  // The annotations are not shown meanwhile; closing gives them their state back.
  u.ToggleButtons.AnnotationsMemory = u.Display.Annotations;
  u.Display.Annotations = false;
  u.ToggleButtons.AnnotationsDown = false;
  u.Enabled.Set(TCommandId::ShowAnnotations, false);
  u.Enabled.Set(TCommandId::ShowAnnotationsButton, false);
  SwitchRightPanelPage(kRightPanelLayout);
  u.Tools.RPLayout = true;
  u.RPLayoutToolActive = true;
  CloseOtherToolPanels(5);
  OpenDragTranslatePanel();
  DisableUndoButtons();
  FillRPPlatformNames();
  SelectRPPlatform();
  u.Layout.AlignEnabled = false;
  const int f = g.Scene.CurrentFileIndex;
  u.Layout.SelPanel = ValidFileIndex(f) ? FileAt(f).Name : std::string();
  CallService(Services().ShowShellInList, f, 0, true);
  ClearPickSlots(1);
  CallService(Services().UpdateToolToggleButtons);
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  // The view takes in the platform.
  FitToScreen();
  Changed();
}

void CloseRPLayoutTool() {
  TUiState& u = g.UiState;
  if (!u.Tools.RPLayout && u.RightPanelMode != kRightPanelLayout) return;
  // Leaving the page gives the section and annotation commands back (tools/tool_pages.cpp).
  SwitchRightPanelPage(kRightPanelElementList);
  u.Tools.RPLayout = false;
  u.RPLayoutToolActive = false;
  g.Pick.Modes.PickModeRPAlign = false;
  CallService(Services().UpdateToolToggleButtons);
  ZoomToFit();
  FitToScreen();
  Changed();
}

void FillRPPlatformNames() {
  TLayoutPanelState& l = g.UiState.Layout;
  l.Platforms.clear();
  for (int i = 1; i <= PlatformCount(); ++i) l.Platforms.push_back(g.Store.PlatformList[i].Name);
  l.PlatformItem = std::clamp(g.Settings.CurrentPlatform - 1, 0, std::max(0, PlatformCount() - 1));
  Ui().UiStateChanged();
}

void SelectRPPlatform() {
  TLayoutPanelState& l = g.UiState.Layout;
  const int i = l.PlatformItem + 1;
  if (i < 1 || i > PlatformCount()) return;
  const TRPPlatform& p = g.Store.PlatformList[static_cast<size_t>(i)];
  g.Store.PlatformList[0] = p;
  l.SnapZmin = FormatFixed(p.PartZ0, 2, 3);
  l.SystemLabel = RPSizeText(p);
  g.Settings.CurrentPlatform = i;
  ZoomToFit();
  Changed();
}

void SetupRPPlatforms(const TRPSystemDialog& run) {
  const int32_t remembered = g.Settings.CurrentPlatform;
  if (run && run()) {
    FillRPPlatformNames();
  } else {
    g.Settings.CurrentPlatform = remembered;
    FillRPPlatformNames();
  }
  SelectRPPlatform();
}

void StartRPRefPlanePick() {
  ResetInteractionModes();
  g.Pick.Modes.PickModeRPAlign = true;
  ClearPickSlots(1);
  Ui().SetMouseCursor(114);
  g.UiState.Layout.AlignEnabled = false;
  Changed();
}

void RPAlignToChanged(int item) {
  g.UiState.Layout.AlignTo = std::clamp(item, 0, 5);
  Ui().UiStateChanged();
}

std::string RPAlignCaption() {
  return std::string("Align to ") + kAxisItems[std::clamp(g.UiState.Layout.AlignTo, 0, 5)];
}

void AlignPartToRPAxis() {
  DisableUndoButtons();
  const TPickSlot& slot = g.Pick.PickRecord[1];
  if (slot.Facets.empty() || !slot.Facets.front()) return;
  const int f = g.Scene.CurrentFileIndex;
  if (!ValidFileIndex(f)) return;
  const TVector3 n = slot.Facets.front()->Normal;
  const TVector3 t = AxisOfItem(g.UiState.Layout.AlignTo);
  const float angle = AngleBetweenNormals(t, n);
  TVector3 axis;
  if (angle == 0 || angle == 180) {
    // A fixed axis across t, from t's components.
    axis = t.X == 0   ? TVector3{t.X, t.Z, t.Y}
           : t.Y == 0 ? TVector3{t.Z, t.Y, t.X}
                      : TVector3{t.Y, t.X, t.Z};
  } else {
    VectorCross(n, t, axis);
  }
  if (angle == 0) return;
  TVector3 centre, minus_centre;
  VectorMidpoint(FileAt(f).BoxMin, FileAt(f).BoxMax, centre);
  VectorNegate(centre, minus_centre);
  BeginUndoRecord(TUndoKind::Rotate);
  TTransformUndo& u = g.Tools.TransformUndo;
  u.Vector = axis;
  u.Centre = minus_centre;
  u.Angle = angle;
  const TShellList sel = ShellsOfFile(f);
  RecordUndoSelection(sel);
  RotateSelection(sel, minus_centre, axis, angle);
  UpdateDragTranslateReadout();
  g.UiState.Undo.Layout = true;
  Changed();
}

void AutoPositionParts() {
  DisableUndoButtons();
  float zmin = 0;
  if (!ReadZmin(zmin)) return;
  if (g.Scene.FileCount <= 0 || g.Store.PlatformList.empty()) return;
  Ui().StatusBusy();
  std::vector<TRPPart> parts;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    TFileSet& fs = FileAt(f);
    const double dx = std::fabs(static_cast<double>(fs.BoxMax.X) - fs.BoxMin.X);
    const double dy = std::fabs(static_cast<double>(fs.BoxMax.Y) - fs.BoxMin.Y);
    fs.LayoutX = static_cast<float>(std::max(dx, dy));
    fs.LayoutY = static_cast<float>(std::min(dx, dy));
    fs.LayoutPlaced = 0;
    parts.push_back({f, dx, dy});
  }
  const std::vector<TRPPlacement> placed = PackRPParts(parts, g.Store.PlatformList[0]);
  BeginUndoRecord(TUndoKind::Moves);
  TTransformUndo& u = g.Tools.TransformUndo;
  TShellList moved;
  std::vector<std::pair<TShellList, TVector3>> moves;
  int beside = 0;
  for (const TRPPlacement& r : placed) {
    TFileSet& fs = FileAt(r.File);
    fs.LayoutPlaced = r.OnPlatform ? 1 : 0;
    if (!r.OnPlatform) ++beside;
    const TVector3 delta{static_cast<float>(r.X0 - fs.BoxMin.X),
                         static_cast<float>(r.Y0 - fs.BoxMin.Y), zmin - fs.BoxMin.Z};
    if (delta.X == 0 && delta.Y == 0 && delta.Z == 0) continue;
    const TShellList shells = ShellsOfFile(r.File);
    for (const TShellRef& s : shells) {
      moved.push_back(s);
      u.Moves.push_back(TVector3{-delta.X, -delta.Y, -delta.Z});
    }
    moves.emplace_back(shells, delta);
  }
  const std::vector<TVector3> back = u.Moves;
  RecordUndoSelection(moved);
  g.Tools.TransformUndo.Moves = back;
  for (const auto& [shells, delta] : moves) MoveSelection(shells, delta);
  g.UiState.Undo.Layout = !moved.empty();
  UpdateDragTranslateReadout();
  Ui().StatusReady();
  FitToScreen();
  Changed();
  if (beside > 0)
    CenteredMessageDlg(std::to_string(beside) + kRPNotFitted, TMsgDlgType::Warning, mbOK);
}

void SnapPartsToZMin(bool all_parts) {
  DisableUndoButtons();
  float zmin = 0;
  if (!ReadZmin(zmin)) return;
  bool any = false;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    if (!all_parts && f != g.Scene.CurrentFileIndex) continue;
    TFileSet& fs = FileAt(f);
    if (fs.BoxMin.Z == zmin) continue;
    Ui().StatusBusy();
    MoveSelection(ShellsOfFile(f), TVector3{0, 0, zmin - fs.BoxMin.Z});
    RecalcShellBounds(f, 0);
    RecalcFileBounds(f);
    fs.Modified = 1;
    any = true;
  }
  ZoomToFit();
  UpdateDragTranslateReadout();
  if (any && g.UiState.SectionShown) UpdateSection(0, 0);
  Ui().StatusReady();
  Changed();
}

}  // namespace vx
