#include "tools/repair_tool.h"

#include "display/camera.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "display/view_input.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/shell_edit.h"
#include "model/strips.h"
#include "tools/repair_mesh.h"
#include "tools/tool_pages.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace vx {

namespace {

int RepairFile() { return g.Scene.CurrentFileIndex; }

void Changed() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void ForgetPicks() {
  for (TRepairVertexPick& p : g.Tools.RepairPicks) p = TRepairVertexPick();
}

bool AnyFacetPicked(int file_index) {
  if (!ValidFileIndex(file_index)) return false;
  const TFileSet& file = FileAt(file_index);
  for (int s = 1; s <= file.ShellCount; ++s)
    for (const TFacet* f = file.Shells[s].Facets; f; f = f->Next)
      if (f->PickMark) return true;
  return false;
}

// Every shell's facet tail at its last facet (the tool appends created facets there).
void SetFacetTails(int file_index) {
  if (!ValidFileIndex(file_index)) return;
  TFileSet& file = FileAt(file_index);
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    TFacet* last = nullptr;
    for (TFacet* f = shell.Facets; f; f = f->Next) last = f;
    shell.FacetsTail = last;
  }
}

void SumFileTotals(int file_index) {
  TFileSet& file = FileAt(file_index);
  file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
  for (int s = 1; s <= file.ShellCount; ++s) {
    file.FacetTotal += file.Shells[s].FacetCount;
    file.VertexTotal += file.Shells[s].VertexCount;
    file.BadEdgeTotal += file.Shells[s].BadEdgeCount;
  }
}

void AfterGeometryChange(int file_index) {
  g.Mesh.MotionPercent = 0;
  if (g.UiState.SectionShown) CallService(Services().UpdateSection, file_index, 0);
}

}  // namespace

// ---- Opening and closing ---------------------------------------------------------------------

void ToggleRepairTool() {
  if (g.UiState.Tools.Repair) {
    CloseRepairTool();
  } else {
    OpenRepairTool();
  }
}

void OpenRepairTool() {
  TUiState& u = g.UiState;
  const int f = RepairFile();
  if (!ValidFileIndex(f)) return;
  ForgetPicks();
  TToolState& t = g.Tools;
  t.RepairNewCount = t.RepairMoveCount = 0;
  t.RepairActive = false;
  t.RepairFileRemoved = false;
  t.RepairMaterial = 0;
  t.MeshEdited = false;
  g.Mesh.ShellsRebuilt = false;

  u.Tools.Repair = true;
  u.RepairToolActive = true;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  t.RepairBackFacesAtOpen = u.Display.BackFaces;
  u.Display.BackFaces = TBackFaceChoice::BackColor;
  t.RepairBadEdgesAtOpen = u.Display.BadEdges;
  u.Display.BadEdges = true;

  g.Settings.DrawStrips = false;
  CancelZoomInMode();
  StopAutoRotation();
  CloseOtherToolPanels(0);
  if (g.Scene.FileCount > 1 && u.SectionShown) CallService(Services().SectionOff);

  u.Repair.SelPanel = FileAt(f).Name;
  SwitchRightPanelPage(kRightPanelRepair);
  u.Repair.Visible = true;
  RepairPageChanged(u.Repair.Page);
  ClearPickSlots(0);
  ClearFacetPickMarks(f);
  CallService(Services().UpdateToolToggleButtons);
  SetFacetTails(f);
  if (g.Scene.FileCount > 1) FitToScreen();
  Changed();
}

void CloseRepairTool() {
  TUiState& u = g.UiState;
  if (!u.Tools.Repair && !u.Repair.Visible) return;
  SwitchRightPanelPage(kRightPanelElementList);
  u.Tools.Repair = false;
  CallService(Services().UpdateToolToggleButtons);
  if (g.Scene.FileCount > 1) FitToScreen();
  Changed();
}

namespace {

// The file the tool leaves: its shells kept (every shell selected) or rebuilt from connectivity
// as the user answers; totals, annotation references and bounds follow.
void SettleRepairedFile() {
  const int f = RepairFile();
  if (!ValidFileIndex(f)) return;
  TFileSet& file = FileAt(f);
  file.Modified = 1;
  bool keep = true;
  if (g.Tools.RepairActive) {
    keep = false;
  } else {
    keep =
        CenteredMessageDlg(kKeepShellsOnLeaving, TMsgDlgType::Confirmation, mbYes | mbNo) != mrNo;
  }
  if (!keep) {
    RebuildFileTopology(f);
  } else {
    TFileSet& kept = FileAt(f);
    for (int s = 1; s <= kept.ShellCount; ++s) kept.Shells[s].Selected = 1;
    CountShellVertices(f, 0);
  }
  SumFileTotals(f);
  CallService(Services().ResetAnnotationShellRefs, f, keep);
  RecalcShellBounds(f, 0);
  RecalcFileBounds(f);
}

}  // namespace

bool LeaveRepairPage(bool page_closes) {
  TUiState& u = g.UiState;
  TToolState& t = g.Tools;
  u.CustomViewsBox.PrevViewEnabled = false;
  u.Enabled.Set(TCommandId::ElementsUndoShowHide, false);
  if (u.Repair.Page == TRepairPage::New) FreeOpenEdgeTable();
  bool fit = false;
  if (g.Scene.Data3DLoaded) {
    if (t.RepairFileRemoved || g.Mesh.ShellsRebuilt) {
      fit = true;
    } else {
      SettleRepairedFile();
    }
    CompactMaterials();
  }
  ClearPickSlots(0);
  ForgetPicks();
  t.RepairNewCount = t.RepairMoveCount = 0;
  t.RepairFileRemoved = false;
  g.Mesh.ShellsRebuilt = false;
  if (!page_closes) {
    SetFacetTails(RepairFile());
    Ui().CalcStatusBar();
    return fit;
  }
  if (!t.RepairBadEdgesAtOpen) u.Display.BadEdges = false;
  if (t.RepairBackFacesAtOpen != TBackFaceChoice::BackColor)
    u.Display.BackFaces = t.RepairBackFacesAtOpen;
  g.Settings.DrawStrips = g.Display.DrawStripsActive;
  if (t.MeshEdited && g.Settings.DrawStrips) BuildTriangleStrips();
  g.Pick.Modes.PickModeWindow = false;
  g.Display.DrawFlags.MarksDirty = false;
  t.RepairShowVertices = false;
  Ui().CalcStatusBar();
  u.Tools.Repair = false;
  u.RepairToolActive = false;
  u.Repair.Visible = false;
  CallService(Services().RefreshElementList);
  ZoomToFit();
  CallService(Services().EnableSaveCommands);
  Ui().StatusReady();
  u.Enabled.Set(TCommandId::CalcSmoothing, true);
  u.Enabled.Set(TCommandId::ChangeWireFrameAngle, true);
  return fit;
}

// ---- Pages and picks -------------------------------------------------------------------------

void RepairPageChanged(TRepairPage page) {
  TUiState& u = g.UiState;
  TToolState& t = g.Tools;
  if (u.Repair.Page == TRepairPage::New && page != TRepairPage::New) {
    FreeOpenEdgeTable();
    g.Mesh.MeshChecked = false;
  }
  u.Repair.Page = page;
  t.RepairNewCount = 0;
  u.Repair.NewLabel = "1";
  g.Pick.Modes.PickModeRepairNew = g.Pick.Modes.PickModeRepairMove = false;
  t.RepairMoveCount = 0;
  u.Repair.MovePoint2Enabled = false;
  u.Repair.MoveConfirmShown = false;
  ForgetPicks();
  t.RepairShowVertices = page == TRepairPage::New || page == TRepairPage::Move;
  if (page == TRepairPage::Delete || page == TRepairPage::Normal) {
    g.Display.DrawFlags.MarksDirty = true;
    if (AnyFacetPicked(RepairFile())) {
      ClearPickSlots(0);
      ClearFacetPickMarks(RepairFile());
    }
  } else {
    g.Display.DrawFlags.MarksDirty = false;
    g.Pick.Modes.PickModeWindow = false;
    Ui().SetMouseCursor(kCursorDefault);
  }
  Changed();
}

void RepairPickKindChosen(int kind) {
  ResetInteractionModes();
  if (kind >= kRepairPickFacet && kind <= kRepairPickConnectedFacets)
    g.Input.RepairPickKind = static_cast<uint8_t>(kind);
}

void RepairStartPick() {
  CancelZoomInMode();
  ResetInteractionModes();
  g.Pick.Modes.PickModeWindow = true;
  Ui().SetMouseCursor(kCursorPanelMeasure);
}

void RepairUnmark() {
  ResetInteractionModes();
  ClearPickSlots(0);
  ClearFacetPickMarks(RepairFile());
  Ui().RedrawView();
}

void RepairDeleteMarked() {
  const int f = RepairFile();
  if (!AnyFacetPicked(f)) return;
  // With every facet picked the file goes with them, and the tool closes from the deletion.
  DeletePickedFacets(f);
  Changed();
}

void RepairInvertMarked() {
  const int f = RepairFile();
  if (!AnyFacetPicked(f)) return;
  InvertFacetNormals(f, true);
}

void RepairInvertAll() {
  if (ValidFileIndex(RepairFile())) InvertFacetNormals(RepairFile(), false);
}

void RepairAutoOrient() {
  if (!ValidFileIndex(RepairFile())) return;
  AutoOrientFacets(RepairFile());
  Ui().RedrawView();
}

// ---- Near edges ----------------------------------------------------------------------------

bool ParseRepairTolerance(const std::string& text, float& value) {
  std::string t = text;
  const size_t comma = t.find(',');
  if (comma != std::string::npos) t[comma] = '.';
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  t = t.substr(first, t.find_last_not_of(' ') - first + 1);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || !(v > 0) ||
      v > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  // Only digits, a point, a sign and an exponent: no hexadecimal, "inf" or "nan".
  if (t.find_first_not_of("0123456789.+-eE") != std::string::npos) return false;
  value = static_cast<float>(v);
  return true;
}

void RunNearEdgeRepair(TNearEdgeRepair kind) {
  const int f = RepairFile();
  if (!ValidFileIndex(f)) return;
  TToolState& t = g.Tools;
  float tolerance = 0;
  if (kind == TNearEdgeRepair::ByTolerance) {
    if (!ParseRepairTolerance(g.UiState.Repair.Tolerance, tolerance)) {
      CenteredMessageDlg(kRepairToleranceMessage, TMsgDlgType::Error, mbOK);
      g.UiState.FocusRequest = "Rep_NearEdges_Tol";
      g.Mesh.OperationFailed = true;
      Ui().UiStateChanged();
      return;
    }
  }
  if (!t.RepairActive)
    t.RepairActive = CenteredMessageDlg(kKeepShellsBeforeStitch, TMsgDlgType::Confirmation,
                                        mbYes | mbNo) == mrNo;
  const bool keep = !t.RepairActive;
  Ui().StatusBusy();
  const bool done = kind == TNearEdgeRepair::ByTolerance
                        ? StitchNearEdgesByTolerance(f, keep, tolerance)
                        : StitchNearbyVertices(f, keep);
  if (!done) {
    Ui().StatusReady();
    Ui().RedrawView();
    return;
  }
  if (keep) {
    ReweldShellsSeparately(f);
  } else {
    RebuildFileTopology(f);
  }
  CallService(Services().ResetAnnotationShellRefs, f, keep);
  if (kind == TNearEdgeRepair::CorrectAll) {
    Ui().StatusBusy();
    AutoOrientFacets(f);  // its edge lists are those of the repaired file
  } else {
    BuildBadAndFeatureEdgeLists(f, 0);
  }
  SumFileTotals(f);
  Ui().CalcStatusBar();
  Ui().StatusReady();
  Ui().RedrawView();
}

// ---- New facets ------------------------------------------------------------------------------

void RepairNewPick() {
  ResetInteractionModes();
  g.Pick.Modes.PickModeRepairNew = true;
  Ui().SetMouseCursor(kCursorPanelMeasure);
}

void RepairNewStartAgain() {
  TToolState& t = g.Tools;
  const bool any = t.RepairPicks[0].Picked();
  t.RepairNewCount = 0;
  g.UiState.Repair.NewLabel = "1";
  ForgetPicks();
  Ui().UiStateChanged();
  if (any) Ui().RedrawView();
}

void RepairCreateTriangleAt(int x, int y) {
  int file = 0, shell = 0;
  const TVertex* v = PickVertex(x, y, 10, file, shell);
  if (!v || file != RepairFile()) return;
  RepairAddNewPoint(shell, VertexPosition(*v));
}

void RepairAddNewPoint(int shell, const TVector3& p) {
  TToolState& t = g.Tools;
  const int f = RepairFile();
  if (!ValidFileIndex(f)) return;
  for (int k = 0; k < t.RepairNewCount && k < 3; ++k)
    if (PointsEqual(t.RepairPicks[k].Position, p)) return;  // the same point again
  if (t.RepairNewCount < 0 || t.RepairNewCount > 2) t.RepairNewCount = 0;
  t.RepairPicks[t.RepairNewCount] = {{f, shell}, p};
  g.Pick.Modes.PickModeRepairNew = false;
  ++t.RepairNewCount;
  g.UiState.Repair.NewLabel = std::to_string(t.RepairNewCount + 1);
  if (t.RepairNewCount < 3) {
    Changed();
    return;
  }
  t.MeshEdited = true;
  g.UiState.Repair.NewLabel = "1";
  const TVector3 points[3] = {t.RepairPicks[0].Position, t.RepairPicks[1].Position,
                              t.RepairPicks[2].Position};
  const int last_shell = t.RepairPicks[2].Shell.Shell;
  t.RepairNewCount = 0;
  ForgetPicks();
  TVector3 a = points[1] - points[0], b = points[2] - points[0], n;
  VectorCross(a, b, n);
  TVector3 unit;
  VectorNormalize(n, unit);
  if (unit.X == 0 && unit.Y == 0 && unit.Z == 0) {
    CenteredMessageDlg(kRepairCollinearMessage, TMsgDlgType::Error, mbOK);
    Changed();
    return;
  }
  // The first facet made since the tool opened brings its colour.
  if (t.RepairMaterial == 0) t.RepairMaterial = AddMaterial(1, 1, 1);
  if (CreateFacetFromPoints(f, points, last_shell, t.RepairMaterial)) {
    Ui().CalcStatusBar();
    BuildTriangleStrips();
    AfterGeometryChange(f);
  }
  Changed();
}

// ---- Moving a vertex -------------------------------------------------------------------------

void RepairMovePoint1() {
  ResetInteractionModes();
  TUiState& u = g.UiState;
  const bool any = g.Tools.RepairPicks[0].Picked() || g.Tools.RepairPicks[1].Picked();
  u.Repair.MoveConfirmShown = false;
  u.Repair.MovePoint2Enabled = false;
  Ui().SetMouseCursor(kCursorPanelMeasure);
  g.Tools.RepairMoveCount = 0;
  ForgetPicks();
  g.Pick.Modes.PickModeRepairMove = true;
  Ui().UiStateChanged();
  if (any) Ui().RedrawView();
}

void RepairMovePoint2() {
  ResetInteractionModes();
  TUiState& u = g.UiState;
  const bool any = g.Tools.RepairPicks[1].Picked();
  u.Repair.MoveConfirmShown = false;
  Ui().SetMouseCursor(kCursorPanelMeasure);
  g.Tools.RepairMoveCount = 1;
  g.Tools.RepairPicks[1] = TRepairVertexPick();
  g.Pick.Modes.PickModeRepairMove = true;
  Ui().UiStateChanged();
  if (any) Ui().RedrawView();
}

void RepairPickMovePointAt(int x, int y) {
  int file = 0, shell = 0;
  const TVertex* v = PickVertex(x, y, 10, file, shell);
  if (!v || file != RepairFile()) return;
  RepairAddMovePoint(shell, VertexPosition(*v));
}

void RepairAddMovePoint(int shell, const TVector3& p) {
  TToolState& t = g.Tools;
  TUiState& u = g.UiState;
  if (t.RepairMoveCount < 0 || t.RepairMoveCount > 1) t.RepairMoveCount = 0;
  t.RepairPicks[t.RepairMoveCount] = {{RepairFile(), shell}, p};
  g.Pick.Modes.PickModeRepairMove = false;
  ++t.RepairMoveCount;
  if (t.RepairMoveCount == 1) {
    u.Repair.MoveConfirmShown = false;
    u.Repair.MovePoint2Enabled = true;
  } else {
    t.RepairMoveCount = 1;  // a further target pick replaces the second point
    u.Repair.MoveConfirmShown = true;
    u.FocusRequest = "REP_MoveConfirm";
  }
  Changed();
}

void RepairConfirmMovePoint() {
  TToolState& t = g.Tools;
  TUiState& u = g.UiState;
  if (!t.RepairPicks[0].Picked() || !t.RepairPicks[1].Picked()) return;
  const TRepairVertexPick from = t.RepairPicks[0], to = t.RepairPicks[1];
  u.Repair.MovePoint2Enabled = false;
  t.RepairMoveCount = 0;
  ForgetPicks();
  u.Repair.MoveConfirmShown = false;
  const int f = RepairFile();
  if (!ValidShellIndex(f, from.Shell.Shell)) {
    Changed();
    return;
  }
  // A move that empties the file removes it, and the tool closes from the deletion.
  if (!MoveVertexOnto(f, from.Shell.Shell, from.Position, to.Position)) return;
  SumFileTotals(f);
  u.FocusRequest = "REP_MovePoint1";
  AfterGeometryChange(f);
  Changed();
}

void RepairPartChanged() {
  if (!g.UiState.Tools.Repair) return;
  RepairPageChanged(g.UiState.Repair.Page);
  SetFacetTails(RepairFile());
}

}  // namespace vx
