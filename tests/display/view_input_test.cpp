#include "display/view_input.h"

#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/spacemouse.h"
#include "model/constants.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "pick_scene.h"
#include "support/counting_hooks.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// The window side as a test double: records every call by name (a call with a subject adds
// it after a colon) and answers the queries from a table by name.
class TScriptedInput : public TViewInputHooks {
 public:
  std::vector<std::string> calls;
  std::map<std::string, int> answers;

  bool Ran(const std::string& name) const {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }

  int MinRubberBandSize() override { return Ask("MinRubberBandSize", 0); }
  bool ApplicationActive() override { return Ask("ApplicationActive", 1) != 0; }
  void StopRotationTimers() override { Log("StopRotationTimers"); }
  void StopHighlightTimer() override { Log("StopHighlightTimer"); }
  void RestartHighlightTimer() override { Log("RestartHighlightTimer"); }
  void StartTimerWheel() override { Log("StartTimerWheel"); }
  void SetStatusPanel(int, const std::string&) override { Log("SetStatusPanel"); }
  void Statusbar_Update_2DXY(int, int) override { Log("Statusbar_Update_2DXY"); }
  void StatusBarUpdateSelected() override { Log("StatusBarUpdateSelected"); }
  void FocusViewOnMouseMove() override { Log("FocusViewOnMouseMove"); }
  void ShowViewPopup(int, int) override { Log("ShowViewPopup"); }
  void LeaveFullScreen() override { Log("LeaveFullScreen"); }
  void MM_View_ZoomFitClick() override {
    Log("MM_View_ZoomFitClick");
    TViewInputHooks::MM_View_ZoomFitClick();
  }
  void StoreListSelection() override { Log("StoreListSelection"); }
  void DeselectShellRow(int, int) override { Log("DeselectShellRow"); }
  void ShowShellInList(int file, int shell, bool clear_selection) override {
    Log(clear_selection ? "ShowShellInList" : "ShowShellInList:keep");
    TViewInputHooks::ShowShellInList(file, shell, clear_selection);
  }
  void RepaintList() override { Log("RepaintList"); }
  void ScrollListToSelected() override { Log("ScrollListToSelected"); }
  void CollectSelectedElements() override { Log("CollectSelectedElements"); }
  void EList_Function_FindInListClick() override { Log("EList_Function_FindInListClick"); }
  void MM_EL_DeleteSelectionClick() override { Log("MM_EL_DeleteSelectionClick"); }
  void RefreshInfoPanel() override { Log("RefreshInfoPanel"); }
  void PlaceRef1KindChanged() override { Log("PlaceRef1KindChanged"); }
  void SetPlaceRefChecked(int ref, bool) override {
    Log("SetPlaceRefChecked:" + std::to_string(ref));
  }
  void DisablePlacementButtons() override { Log("DisablePlacementButtons"); }
  void UpdatePlacementButtons() override { Log("UpdatePlacementButtons"); }
  int GetPlaceRefKind(int ref) override { return Ask("GetPlaceRefKind:" + std::to_string(ref), 0); }
  void RefreshDragReadout() override { Log("RefreshDragReadout"); }
  void DisableUndoButtons() override { Log("DisableUndoButtons"); }
  void RepairCreateTriangle(int, int) override { Log("RepairCreateTriangle"); }
  void RepairPickMovePoint(int, int) override { Log("RepairPickMovePoint"); }
  void AutoColorShells(int, int) override { Log("AutoColorShells"); }
  void AutoColorSurfaces(int, int) override { Log("AutoColorSurfaces"); }
  int HitTestPictureNote(int, int) override { return Ask("HitTestPictureNote", -1); }
  int HitTestAnnotationLabel(int, int) override { return Ask("HitTestAnnotationLabel", -1); }
  int HitTestAnnotationLeader(int, int, int& part) override {
    part = Ask("LeaderPart", 1);
    return Ask("HitTestAnnotationLeader", -1);
  }
  void OpenNoteEditor(int) override { Log("OpenNoteEditor"); }
  void AnnotationDragMove(int, int) override { Log("AnnotationDragMove"); }
  void AnnotationDragStart(int, int, int) override { Log("AnnotationDragStart"); }
  bool HotPickMouseMove(int, int) override { return Ask("HotPickMouseMove", 0) != 0; }
  void HotPickMouseUp() override { Log("HotPickMouseUp"); }
  void ClearHotPickReadout() override { Log("ClearHotPickReadout"); }
  void CreateAnnotation(TAnnotationCreator creator) override {
    static const char* const names[] = {"DimensionFromPicks",
                                        "Radius",
                                        "Thickness",
                                        "Clearance",
                                        "Vertex",
                                        "Point",
                                        "Edge",
                                        "Box",
                                        "Note"};
    Log(std::string("CreateAnnotation:") + names[static_cast<int>(creator)]);
  }
  void Dim_DeleteClick() override { Log("Dim_DeleteClick"); }
  void PickDraftRefPlaneAt(int, int) override { Log("PickDraftRefPlaneAt"); }
  void ApplyDraftRefPlane() override { Log("ApplyDraftRefPlane"); }
  void MeasureThicknessAtPoint(int, int) override { Log("MeasureThicknessAtPoint"); }
  void IndicateSectionAt(int, int) override { Log("IndicateSectionAt"); }
  void KeepExplodePart(int, int, bool) override { Log("KeepExplodePart"); }
  void ShowExplodeValues() override { Log("ShowExplodeValues"); }
  void DragTransformMouse(int, int, bool) override { Log("DragTransformMouse"); }
  void CopyPositionToPickedShell() override { Log("CopyPositionToPickedShell"); }
  void ResetPickedShellPosition() override { Log("ResetPickedShellPosition"); }
  void FinishDragMove(bool) override { Log("FinishDragMove"); }
  void FinishDragRotate(bool) override { Log("FinishDragRotate"); }
  void D2D_SelectClick() override { Log("D2D_SelectClick"); }
  void MoveSelected2D(double, double) override { Log("MoveSelected2D"); }
  void ShowChangeText(int) override { Log("ShowChangeText"); }

 private:
  void Log(const std::string& name) { calls.push_back(name); }
  int Ask(const std::string& name, int fallback) const {
    const auto it = answers.find(name);
    return it == answers.end() ? fallback : it->second;
  }
};

// The active tool as the window's tool items set it (200: the 2D mode).
void SetTool(int code) {
  TToolChecks& t = g.UiState.Tools;
  t = TToolChecks();
  g.UiState.ViewChecks.Mode2D = code == kToolMode2D;
  t.Painter = code == kToolPainter;
  t.Annotation = code == kToolAnnotation;
  t.Placement = code == kToolPlacement;
  t.Repair = code == kToolRepair;
  t.RPLayout = code == kToolLayout;
  t.AngleAnalysis = code == kToolDraftAngle;
  t.WallThickness = code == kToolWallThickness;
  t.Information = code == kToolInformation;
  t.Explode = code == kToolExplode;
  t.SlideShow = code == kToolSlideShow;
  ASSERT_EQ(CurrentToolMode(g.UiState), code);
}

class ViewInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&ui_);
    SetViewInputHooks(&input_);
    // The views combo belongs to the custom views; the double records its refresh.
    Services().RefreshViewCombo = [this] { input_.calls.push_back("RefreshViewCombo"); };
    // The animated transition belongs to the window's program; here the camera jumps.
    Services().StartViewTransition = [](const TSavedView& v, bool, bool) { JumpToView(v); };
    SetUpTopView(400, 300);
    g.Pick.Nav.TrackballWidth = 400;
    g.Pick.Nav.TrackballHeight = 300;
  }
  void TearDown() override {
    SetViewInputHooks(nullptr);
    SetUiHooks(nullptr);
    Services().ShowShellInList = nullptr;
    Services().RefreshViewCombo = nullptr;
    test::BindServiceDoubles();
    ResetProgramState();
  }
  static TShiftState Held(TViewButton b, bool shift = false, bool ctrl = false) {
    TShiftState s;
    s.Shift = shift;
    s.Ctrl = ctrl;
    s.Left = b == TViewButton::Left;
    s.Right = b == TViewButton::Right;
    s.Middle = b == TViewButton::Middle;
    return s;
  }
  void Click(TViewButton b, int x, int y, int dx = 0, int dy = 0, bool shift = false) {
    OpenGlPanelMouseDown(b, Held(b, shift), x, y);
    if (dx != 0 || dy != 0) OpenGlPanelMouseMove(Held(b, shift), x + dx, y + dy);
    OpenGlPanelMouseUp(b, TShiftState{shift, false, false, false, false, false}, x + dx, y + dy);
  }
  TCountingHooks ui_;
  TScriptedInput input_;
};

TEST_F(ViewInput, PressGoesToTheToolOrTheViewInTheOrderOfTheSteps) {
  struct TRow {
    const char* name;
    int tool;
    TViewButton button;
    bool shift;
    std::function<void(TScriptedInput&)> setup;
    std::vector<std::string> ran, not_ran;
    bool view_click;
    int cursor;  // after the press; -7: left alone (the branch skips the cursor)
  };
  using B = TViewButton;
  const std::vector<TRow> rows = {
      {"no tool, left turns",
       0,
       B::Left,
       false,
       nullptr,
       {"RefreshViewCombo", "StopRotationTimers"},
       {},
       true,
       kCursorRotate},
      {"no tool, right pans", 0, B::Right, false, nullptr, {}, {}, true, kCursorPanelMove},
      {"no tool, middle zooms", 0, B::Middle, false, nullptr, {}, {}, true, kCursorZoom},
      {"slide show keeps the views combo",
       kToolSlideShow,
       B::Left,
       false,
       nullptr,
       {"StopRotationTimers"},
       {"RefreshViewCombo"},
       true,
       kCursorRotate},
      {"repair new-triangle page with Shift",
       kToolRepair,
       B::Left,
       true,
       [](TScriptedInput&) { g.UiState.Repair.Page = TRepairPage::New; },
       {"RepairCreateTriangle"},
       {"RepairPickMovePoint"},
       false,
       -7},
      {"repair move page in its pick mode",
       kToolRepair,
       B::Left,
       false,
       [](TScriptedInput&) {
         g.UiState.Repair.Page = TRepairPage::Move;
         g.Pick.Modes.PickModeRepairMove = true;
       },
       {"RepairPickMovePoint"},
       {"RepairCreateTriangle"},
       false,
       -7},
      {"repair without Shift or mode leaves the view",
       kToolRepair,
       B::Left,
       false,
       [](TScriptedInput&) { g.UiState.Repair.Page = TRepairPage::New; },
       {},
       {"RepairCreateTriangle"},
       true,
       kCursorRotate},
      {"painter part mode colours the part",
       kToolPainter,
       B::Left,
       false,
       [](TScriptedInput&) { g.Pick.Modes.PickModePaintPart = true; },
       {"AutoColorShells"},
       {"AutoColorSurfaces"},
       false,
       -7},
      {"painter surface mode colours the surface",
       kToolPainter,
       B::Left,
       false,
       [](TScriptedInput&) { g.Pick.Modes.PickModePaintSurface = true; },
       {"AutoColorSurfaces"},
       {"AutoColorShells"},
       false,
       -7},
      {"plain painter press skips the cursor only",
       kToolPainter,
       B::Left,
       false,
       nullptr,
       {},
       {"AutoColorShells"},
       true,
       -7},
      {"annotation label drags the label",
       kToolAnnotation,
       B::Left,
       false,
       [](TScriptedInput& h) { h.answers["HitTestAnnotationLabel"] = 0; },
       {"AnnotationDragMove"},
       {"AnnotationDragStart"},
       false,
       kCursorMoveAnnotation},
      {"annotation leader drags the leader",
       kToolAnnotation,
       B::Left,
       false,
       [](TScriptedInput& h) { h.answers["HitTestAnnotationLeader"] = 0; },
       {"AnnotationDragStart"},
       {"AnnotationDragMove"},
       false,
       kCursorMoveAnnotation},
      {"picture note with Dim_SB10 down",
       kToolAnnotation,
       B::Left,
       false,
       [](TScriptedInput& h) {
         g.UiState.Measure.MeasureMode = TMeasureMode::Background;
         h.answers["HitTestPictureNote"] = 0;
         h.answers["HitTestAnnotationLabel"] = 0;
       },
       {},
       {"AnnotationDragMove", "AnnotationDragStart"},
       false,
       kCursorMoveAnnotation},
      {"annotation right press is the view's",
       kToolAnnotation,
       B::Right,
       false,
       [](TScriptedInput& h) { h.answers["HitTestAnnotationLabel"] = 0; },
       {},
       {"AnnotationDragMove"},
       true,
       kCursorPanelMove},
      {"draft angle picked plane with Shift",
       kToolDraftAngle,
       B::Left,
       true,
       [](TScriptedInput&) { g.UiState.DraftAngle.AngleRefPlane = kRefPlanePicked; },
       {"PickDraftRefPlaneAt"},
       {},
       false,
       -7},
      {"draft angle other reference plane",
       kToolDraftAngle,
       B::Left,
       true,
       [](TScriptedInput&) { g.UiState.DraftAngle.AngleRefPlane = 1; },
       {},
       {"PickDraftRefPlaneAt"},
       true,
       -7},
      {"wall thickness point mode",
       kToolWallThickness,
       B::Left,
       false,
       [](TScriptedInput&) { g.Pick.Modes.PickModeWallPoint = true; },
       {"MeasureThicknessAtPoint"},
       {},
       false,
       -7},
      {"section indication with the middle button",
       0,
       B::Middle,
       false,
       [](TScriptedInput&) {
         g.UiState.SectionShown = true;
         g.Pick.Modes.PickModeSection = true;
       },
       {"IndicateSectionAt"},
       {},
       false,
       -7},
      {"a right press ends the section indication",
       0,
       B::Right,
       false,
       [](TScriptedInput&) {
         g.UiState.SectionShown = true;
         g.Pick.Modes.PickModeSection = true;
       },
       {},
       {"IndicateSectionAt"},
       true,
       kCursorPanelMove},
      {"2D Shift press starts the window selection",
       200,
       B::Left,
       true,
       nullptr,
       {"D2D_SelectClick"},
       {},
       true,
       -7},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    SetUpTopView(400, 300);
    input_ = TScriptedInput();
    SetTool(row.tool);
    if (row.setup) row.setup(input_);
    g.Input.InputCursorId = -7;
    OpenGlPanelMouseDown(row.button, Held(row.button, row.shift), 100, 100);
    for (const std::string& name : row.ran) EXPECT_TRUE(input_.Ran(name)) << name;
    for (const std::string& name : row.not_ran) EXPECT_FALSE(input_.Ran(name)) << name;
    EXPECT_EQ(g.Input.ViewClick, row.view_click);
    EXPECT_EQ(g.Input.InputCursorId, row.cursor);
  }
}

// What a press changes on the tool panels goes into the control record, and the window is told.
TEST_F(ViewInput, PanelsShowWhatThePressChanged) {
  const int f = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}), "part");
  const TMouse m = MouseAt(0.2f, 0.1f);
  // The element pick of a tool names the picked part on the panels.
  SetTool(kToolPlacement);
  g.Display.CurrentRenderState.ToolMode = kToolPlacement;
  g.Pick.Modes.PickModeSelect = true;
  int changes = ui_.UiStateChanges;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), m.X, m.Y);
  EXPECT_EQ(g.Scene.CurrentFileIndex, f);
  EXPECT_EQ(g.UiState.Placement.SelPanel, "part");
  EXPECT_EQ(g.UiState.DraftAngle.SelPanel, "part");
  EXPECT_EQ(g.UiState.Measure.SelPanel, "part");
  EXPECT_GT(ui_.UiStateChanges, changes);
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{}, m.X, m.Y);
  // The wall thickness at a point: with both points measured the display page and the
  // readout show.
  SetTool(kToolWallThickness);
  g.Pick.Modes.PickModeWallPoint = true;
  g.Pick.PickRecord[1].RefPointSet = g.Pick.PickRecord[2].RefPointSet = true;
  changes = ui_.UiStateChanges;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), m.X, m.Y);
  EXPECT_TRUE(input_.Ran("MeasureThicknessAtPoint"));
  EXPECT_TRUE(g.UiState.Wall.DisplayPageShown);
  EXPECT_TRUE(g.UiState.Wall.PickedShown);
  EXPECT_GT(ui_.UiStateChanges, changes);
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{}, m.X, m.Y);
  // The explode panel's "Copy Position" asks for the source part on its hint line.
  SetTool(kToolExplode);
  g.UiState.Explode.Visible = true;
  g.UiState.Explode.Mode = TExplodeMode::CopyPosition;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), m.X, m.Y);
  EXPECT_EQ(g.UiState.Explode.HintLabel, "Pick Element to assign new Position");
  EXPECT_TRUE(input_.Ran("KeepExplodePart"));
  EXPECT_EQ(g.Display.ExplodeShellsColour[1], 1);  // the source is marked green
}

TEST_F(ViewInput, ArmedZoomWindowTakesTheLeftPressAndNothingElse) {
  SetTool(kToolAnnotation);
  input_.answers["HitTestAnnotationLabel"] = 0;
  g.Input.ZoomInMode = TZoomInMode::Armed;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), 40, 50);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Drawing);
  EXPECT_EQ(g.Display.DrawFlags.RubberBandKind, 1);
  EXPECT_EQ(g.Display.DrawFlags.RubberBandStart[0], 40);
  EXPECT_EQ(g.Display.DrawFlags.RubberBandStart[1], 250);  // window coordinates, y up
  EXPECT_FALSE(input_.Ran("AnnotationDragMove"));
  // The band follows the mouse inside the view only.
  OpenGlPanelMouseMove(Held(TViewButton::Left), 900, -20);
  EXPECT_EQ(g.Input.RubberBandEndX, 400);
  EXPECT_EQ(g.Input.RubberBandEndY, 0);
}

TEST_F(ViewInput, RightClickOpensTheMenuUnlessItMovedOrAToolClaimsIt) {
  struct TRow {
    const char* name;
    int tool;
    bool is_2d;
    int dx;
    bool menu;
  };
  const TRow rows[] = {
      {"still", 0, false, 0, true},
      {"moved by 5 pixels", 0, false, 5, true},
      {"moved by 6 pixels", 0, false, 6, false},
      {"information tool", kToolInformation, false, 0, false},
      {"wall thickness tool", kToolWallThickness, false, 0, false},
      {"layout tool", kToolLayout, false, 0, false},
      {"2D mode", 200, true, 0, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    input_ = TScriptedInput();
    SetTool(row.tool);
    g.UiState.ViewChecks.Mode2D = row.is_2d;
    g.Input.PopupPage = 3;
    Click(TViewButton::Right, 200, 150, row.dx, 0);
    EXPECT_EQ(input_.Ran("ShowViewPopup"), row.menu);
    EXPECT_EQ(g.Input.PopupPage, row.menu ? 0 : 3);
    EXPECT_FALSE(g.Pick.Nav.PanDragging);
  }
}

TEST_F(ViewInput, ZoomWindowCentresAndScalesOrIsDroppedWhenSmall) {
  input_.answers["MinRubberBandSize"] = 10;
  TCamera& c = g.Display.ViewState;
  c.ZoomFactor = 2;
  c.HalfSize = 1;
  c.EyeDistance = 10;
  c.Pan = {};
  // Too small in one direction: dropped, the camera untouched.
  g.Input.ZoomInMode = TZoomInMode::Armed;
  Click(TViewButton::Left, 100, 100, 50, 9);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
  EXPECT_FLOAT_EQ(c.ZoomFactor, 2);
  EXPECT_FALSE(g.Display.PreviousView.Valid);

  // 100 x 50 at (100, 100) in 400 x 300: w/W = 0.25 > h/H = 0.1667, so s = 100.
  g.Input.ZoomInMode = TZoomInMode::Armed;
  Click(TViewButton::Left, 200, 150, -100, -50);  // corners in any order
  // The camera moved there through RestoreView, which stored the view before the zoom.
  ASSERT_TRUE(g.Display.PreviousView.Valid);
  EXPECT_FLOAT_EQ(g.Display.PreviousView.Zoom, 2);
  EXPECT_NEAR(c.ZoomFactor, 2 * 100.0 / 400, 1e-5);
  EXPECT_NEAR(c.Pan.X, -((100 + 50) - 200) * 1 * 2 / 400.0 * 2, 1e-5);
  EXPECT_NEAR(c.Pan.Y, ((100 + 25) - 150) * 1 * 2 / (400.0 / 300) / 300 * 2, 1e-5);

  // A tall window: s = h x aspect.
  c.ZoomFactor = 2;
  c.Pan = {};
  g.Input.ZoomInMode = TZoomInMode::Armed;
  Click(TViewButton::Left, 190, 0, 20, 150);
  EXPECT_NEAR(c.ZoomFactor, 2 * (150 * (400.0 / 300)) / 400, 1e-5);

  // Zooming in on a tiny window stops at the smallest effective zoom.
  input_.answers["MinRubberBandSize"] = 1;
  c.ZoomFactor = 0.0002f;
  g.Input.ZoomInMode = TZoomInMode::Armed;
  Click(TViewButton::Left, 0, 0, 1, 1);
  EXPECT_NEAR(c.ZoomFactor * c.HalfSize / c.EyeDistance, 0.00001, 1e-9);
}

TEST_F(ViewInput, WindowSelectionFillsSlotOneWithTheFacetsInside) {
  SetUpTopView(400, 300);
  const int f = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  EXPECT_SCENE_SOUND(f);
  SetTool(kToolRepair);
  g.UiState.Repair.Page = TRepairPage::Delete;
  g.Input.RepairPickKind = kRepairPickWindow;
  g.Scene.CurrentFileIndex = f;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left, true), 0, 0);
  EXPECT_TRUE(g.Pick.Modes.RubberBandActive);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Drawing);
  OpenGlPanelMouseMove(Held(TViewButton::Left, true), 400, 300);
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{true}, 400, 300);
  EXPECT_FALSE(g.Pick.Modes.RubberBandActive);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
  EXPECT_EQ(g.Display.DrawFlags.RubberBandKind, 0);
  EXPECT_FALSE(g.Pick.PickRecord[1].Facets.empty());  // the facets facing the viewer
  EXPECT_FALSE(g.Display.PreviousView.Valid);         // no zoom
}

TEST_F(ViewInput, WheelStepsFactorsRemaindersAndLimits) {
  g.Settings.WheelZoom = 60;
  TCamera& c = g.Display.ViewState;
  c.HalfSize = 1;
  c.EyeDistance = 10;
  struct TRow {
    const char* name;
    std::vector<int> deltas;
    double factor;
  };
  const TRow rows[] = {
      {"one forward notch", {120}, 1.165},
      {"one backward notch", {-120}, 0.85},
      {"240 makes two steps", {240}, 1.165 * 1.165},
      {"60 makes none", {60}, 1.0},
      {"two halves make one notch", {60, 60}, 1.165},
      {"a turn drops the part", {60, -60, 60}, 1.0},
      {"touchpad eighths", {15, 15, 15, 15, 15, 15, 15, 15}, 1.165},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    c.ZoomFactor = 1;
    g.Input.WheelDelta = 0;
    for (int d : row.deltas) WMMouseWheel(d);
    EXPECT_NEAR(c.ZoomFactor, row.factor, 1e-5);
  }
  EXPECT_TRUE(g.Input.WheelViewStored);
  EXPECT_TRUE(g.Display.PreviousView.Valid);
  // Limits: zoom x half-size / eye distance within [0.00001, 50].
  c.ZoomFactor = 499;
  WMMouseWheel(120);
  EXPECT_NEAR(c.ZoomFactor, 500, 1e-3);
  c.ZoomFactor = 0.00011f;
  WMMouseWheel(-120);
  EXPECT_NEAR(c.ZoomFactor, 0.0001, 1e-9);
  // A huge delta is bounded and ends at the limit.
  c.ZoomFactor = 1;
  g.Input.WheelDelta = 0;
  WMMouseWheel(1 << 30);
  EXPECT_NEAR(c.ZoomFactor, 500, 1e-3);
  EXPECT_LT(g.Input.WheelDelta, 120);
}

TEST_F(ViewInput, WheelIn2DCancelsTheMoveAndResetsTheReadout) {
  g.UiState.ViewChecks.Mode2D = true;
  g.Scene.Data2DLoaded = true;
  g.Pick.Modes.Move2DMode = true;
  g.Input.Move2DStarted = true;
  g.UiState.D2D_InfoText = "Pick";
  WMMouseWheel(120);
  EXPECT_FALSE(g.Pick.Modes.Move2DMode);
  EXPECT_FALSE(g.Input.Move2DStarted);
  EXPECT_TRUE(g.UiState.D2D_InfoText.empty());
  EXPECT_EQ(input_.Count("SetStatusPanel"), 2);
}

TEST_F(ViewInput, DragOfTheViewAnAnnotationOrAPart) {
  // A plain press: the drag turns the view.
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), 200, 150);
  for (int x = 200; x <= 260; x += 20) OpenGlPanelMouseMove(Held(TViewButton::Left), x, 150);
  EXPECT_TRUE(g.Input.MouseMovedSinceDown);
  EXPECT_NE(g.Pick.Nav.PendingRotationAngle, 0);
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{}, 260, 150);
  EXPECT_FALSE(g.Pick.Nav.MouseDragging);
  EXPECT_EQ(g.Input.InputCursorId, 0);

  // A label under the press: the label follows.
  g.Pick.Nav.PendingRotationAngle = 0;
  SetTool(kToolAnnotation);
  input_.answers["HitTestAnnotationLabel"] = 0;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), 200, 150);
  input_.calls.clear();
  OpenGlPanelMouseMove(Held(TViewButton::Left), 230, 150);
  EXPECT_TRUE(input_.Ran("AnnotationDragMove"));
  EXPECT_EQ(g.Pick.Nav.PendingRotationAngle, 0);
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{}, 230, 150);

  // A part held on the drag panel follows the left button, Ctrl passed on.
  input_ = TScriptedInput();
  SetTool(kToolNone);
  g.UiState.DragTranslate.Visible = true;
  g.UiState.DragTranslate.Mode = TDragTranslateMode::Move;
  g.Input.HandleDragging = true;
  g.Input.ViewClick = true;
  TShiftState s = Held(TViewButton::Left, false, true);
  OpenGlPanelMouseMove(s, 210, 150);
  EXPECT_TRUE(input_.Ran("DragTransformMouse"));
  EXPECT_EQ(g.Input.InputCursorId, kCursorRPMove);

  // Its release ends the drag with the move when the offset is not zero.
  g.Display.DrawFlags.Dragging = true;
  g.UiState.SectionShown = true;
  int sections = 0;
  Services().UpdateSection = [&](int, int) { ++sections; };
  g.Display.ExplodeOffset = {1, 0, 0};
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{}, 210, 150);
  Services().UpdateSection = nullptr;
  EXPECT_TRUE(input_.Ran("FinishDragMove"));
  EXPECT_FALSE(input_.Ran("FinishDragRotate"));
  EXPECT_EQ(sections, 1);
  EXPECT_FALSE(g.Input.HandleDragging);
  EXPECT_FALSE(g.Display.DrawFlags.Dragging);
  EXPECT_EQ(g.Display.ExplodeOffset.X, 0);
}

TEST_F(ViewInput, AnnotationClickCreatesWhatTheMeasureButtonAsks) {
  using M = TMeasureMode;
  struct TRow {
    const char* name;
    TMeasureMode mode;
    bool option1;
    bool slot1, slot2;
    int dx;
    const char* created;  // null: none
  };
  const TRow rows[] = {
      {"Auto with both picks", M::Auto, true, true, true, 0, "DimensionFromPicks"},
      {"Auto with one pick", M::Auto, true, true, false, 0, nullptr},
      {"radius", M::Radius, true, true, false, 0, "Radius"},
      {"thickness", M::Thickness, true, true, false, 0, "Thickness"},
      {"clearance", M::Thickness, false, true, false, 0, "Clearance"},
      {"vertex", M::Vertex, true, true, false, 0, "Vertex"},
      {"box", M::Box, true, true, false, 0, "Box"},
      {"note", M::Note, true, true, false, 0, "Note"},
      {"note without a pick", M::Note, true, false, false, 0, nullptr},
      {"background pictures create nothing", M::Background, true, true, false, 0, nullptr},
      {"a drag creates nothing", M::Radius, true, true, false, 6, nullptr},
  };
  g.Scene.Data3DLoaded = true;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    input_ = TScriptedInput();
    SetTool(kToolAnnotation);
    g.UiState.Measure.MeasureMode = row.mode;
    g.UiState.Measure.Option1 = row.option1;
    g.Pick.PickRecord[1].Used = row.slot1;
    g.Pick.PickRecord[2].Used = row.slot2;
    Click(TViewButton::Left, 100, 100, row.dx, 0);
    int created = 0;
    for (const std::string& call : input_.calls) created += call.rfind("CreateAnnotation:", 0) == 0;
    EXPECT_EQ(created, row.created ? 1 : 0);
    if (row.created) {
      EXPECT_TRUE(input_.Ran(std::string("CreateAnnotation:") + row.created));
    }
    EXPECT_EQ(input_.Ran("HotPickMouseUp"), row.dx == 0);
  }
}

// The click of "Pick a Part" on the measuring page chooses the part and measures nothing; the
// next plain click measures again.
TEST_F(ViewInput, AClickThatPicksThePartForThePanelMeasuresNothing) {
  const int f = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}), "part");
  const TMouse m = MouseAt(0.2f, 0.1f);
  g.Scene.Data3DLoaded = true;
  g.Scene.CurrentFileIndex = 0;
  SetTool(kToolAnnotation);
  g.UiState.Measure.MeasureMode = TMeasureMode::Vertex;
  g.Pick.PickRecord[1].Used = true;
  g.Pick.Modes.PickModeSelect = true;
  Click(TViewButton::Left, m.X, m.Y, 0, 0);
  EXPECT_EQ(g.Scene.CurrentFileIndex, f);
  EXPECT_EQ(g.UiState.Measure.SelPanel, "part");
  EXPECT_FALSE(input_.Ran("HotPickMouseUp"));
  EXPECT_FALSE(input_.Ran("CreateAnnotation:Vertex"));
  g.Pick.PickRecord[1].Used = true;
  Click(TViewButton::Left, m.X, m.Y, 0, 0);
  EXPECT_TRUE(input_.Ran("CreateAnnotation:Vertex"));
}

TEST_F(ViewInput, ShiftClickTogglesTheElementRow) {
  const int f = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  EXPECT_SCENE_SOUND(f);
  const TMouse m = MouseAt(0.2f, 0.1f);
  struct TRow {
    const char* name;
    bool selected, ctrl;
    const char* expected;
  };
  const TRow rows[] = {
      {"selected: its row is deselected", true, false, "DeselectShellRow"},
      {"not selected: shown alone", false, false, "ShowShellInList"},
      {"not selected, Ctrl: the others stay", false, true, "ShowShellInList:keep"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    input_ = TScriptedInput();
    g.Scene.Files[f].Shells[1].Selected = row.selected;
    OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left, true, row.ctrl), m.X, m.Y);
    EXPECT_TRUE(input_.Ran("StoreListSelection"));
    EXPECT_TRUE(input_.Ran(row.expected));
    EXPECT_EQ(input_.Count("DeselectShellRow") + input_.Count("ShowShellInList") +
                  input_.Count("ShowShellInList:keep"),
              1);
    EXPECT_TRUE(input_.Ran("RepaintList"));
    OpenGlPanelMouseUp(TViewButton::Left, TShiftState{true}, m.X, m.Y);
  }
  // A miss changes nothing.
  input_ = TScriptedInput();
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left, true), 5, 5);
  EXPECT_FALSE(input_.Ran("StoreListSelection"));
}

TEST_F(ViewInput, ExplodePickHoldsThePartAndMarksItRed) {
  const int f = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  EXPECT_SCENE_SOUND(f);
  g.Display.CurrentRenderState.ToolMode = kToolExplode;
  SetTool(kToolExplode);
  g.UiState.Explode.Visible = true;
  g.UiState.Explode.Mode = TExplodeMode::Move;
  g.Display.ExplodeShellsColour[0] = 0;
  const TMouse m = MouseAt(0.2f, 0.1f);
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), m.X, m.Y);
  EXPECT_TRUE(g.Input.HandleDragging);
  EXPECT_TRUE(input_.Ran("KeepExplodePart"));
  EXPECT_TRUE(input_.Ran("DisableUndoButtons"));
  EXPECT_TRUE(input_.Ran("ShowExplodeValues"));
  EXPECT_TRUE(input_.Ran("DragTransformMouse"));
  EXPECT_EQ(g.Display.ExplodeShellsColour[0], 1);
  EXPECT_EQ(g.Input.InputCursorId, kCursorRPMove);
  // With "Don't Move/Rotate Parts" down nothing is held.
  input_.calls.clear();
  g.UiState.Explode.Mode = TExplodeMode::DontMove;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), m.X, m.Y);
  EXPECT_FALSE(g.Input.HandleDragging);
  EXPECT_FALSE(input_.Ran("KeepExplodePart"));
}

// With the section's indicate pick armed, a tool's pick on the model comes before it and a
// tool's hold on parts after it, in the order of the press's steps.
TEST_F(ViewInput, TheSectionsIndicatePickSitsBetweenTheToolsPicksAndTheirPartHolds) {
  const int f = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  EXPECT_SCENE_SOUND(f);
  struct TRow {
    const char* Name;
    int Tool;
    bool Shift;
    std::function<void()> Setup;
    const char* ToolStep;
    bool BeforeSection;
  };
  const TRow rows[] = {
      {"repair", kToolRepair, true, [] { g.UiState.Repair.Page = TRepairPage::New; },
       "RepairCreateTriangle", true},
      {"painter", kToolPainter, false, [] { g.Pick.Modes.PickModePaintPart = true; },
       "AutoColorShells", true},
      {"draft angle", kToolDraftAngle, true,
       [] { g.UiState.DraftAngle.AngleRefPlane = kRefPlanePicked; }, "PickDraftRefPlaneAt", true},
      {"wall thickness", kToolWallThickness, true, nullptr, "MeasureThicknessAtPoint", true},
      {"explode", kToolExplode, false,
       [] {
         g.UiState.Explode.Visible = true;
         g.UiState.Explode.Mode = TExplodeMode::Move;
       },
       "KeepExplodePart", false},
      {"build-platform layout", kToolLayout, true, nullptr, "DisableUndoButtons", false},
  };
  const TMouse m = MouseAt(0.2f, 0.1f);
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    g.Pick.Modes = TInteractionModes();
    g.UiState.Explode = TExplodePanelState();
    SetTool(r.Tool);
    if (r.Setup) r.Setup();
    g.UiState.SectionShown = true;
    g.Pick.Modes.PickModeSection = true;
    input_.calls.clear();
    OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left, r.Shift), m.X, m.Y);
    const auto& c = input_.calls;
    const auto tool = std::find(c.begin(), c.end(), r.ToolStep);
    const auto section = std::find(c.begin(), c.end(), "IndicateSectionAt");
    ASSERT_NE(tool, c.end());
    ASSERT_NE(section, c.end());
    EXPECT_EQ(tool < section, r.BeforeSection);
    EXPECT_FALSE(g.Input.ViewClick) << "both take the press";
  }
}

TEST_F(ViewInput, TwoClickMoveOf2DEntities) {
  g.UiState.ViewChecks.Mode2D = true;
  SetTool(200);
  g.Pick.Modes.Move2DMode = true;
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), 100, 100);
  EXPECT_TRUE(g.Input.Move2DStarted);
  EXPECT_EQ(g.Display.DrawFlags.RubberBandKind, 2);
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{}, 100, 100);
  OpenGlPanelMouseMove(TShiftState{}, 150, 80);
  EXPECT_EQ(g.Input.Move2DEnd[0], 150);
  EXPECT_FALSE(input_.Ran("MoveSelected2D"));
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), 150, 80);
  EXPECT_TRUE(input_.Ran("MoveSelected2D"));
  EXPECT_FALSE(g.Input.Move2DStarted);
  EXPECT_FALSE(g.Pick.Modes.Move2DMode);
  EXPECT_EQ(g.Display.DrawFlags.RubberBandKind, 0);
}

TEST_F(ViewInput, KeysOfTheView) {
  TViewKey key = TViewKey::Delete;
  // Full screen: only Esc acts, and it leaves full screen.
  g.Display.FullScreenActive = true;
  FormKeyDown(key, TShiftState{});
  EXPECT_TRUE(input_.calls.empty());
  key = TViewKey::Escape;
  FormKeyDown(key, TShiftState{});
  EXPECT_EQ(input_.calls, std::vector<std::string>{"LeaveFullScreen"});
  g.Display.FullScreenActive = false;

  struct TRow {
    const char* name;
    TViewKey key;
    bool ctrl, is_2d, data3d;
    int tool;
    const char* expected;  // null: nothing of these
  };
  const TRow rows[] = {
      {"Delete deletes the selected elements", TViewKey::Delete, false, false, true, 0,
       "MM_EL_DeleteSelectionClick"},
      {"Delete in the annotation tool deletes the annotation", TViewKey::Delete, false, false, true,
       kToolAnnotation, "Dim_DeleteClick"},
      {"Delete in 2D", TViewKey::Delete, false, true, true, 0, nullptr},
      {"Ctrl+F finds in the list", TViewKey::F, true, false, true, 0,
       "EList_Function_FindInListClick"},
      {"F alone", TViewKey::F, false, false, true, 0, nullptr},
      {"Ctrl+F without 3D data", TViewKey::F, true, false, false, 0, nullptr},
  };
  const std::set<std::string> actions = {"MM_EL_DeleteSelectionClick", "Dim_DeleteClick",
                                         "EList_Function_FindInListClick"};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    input_ = TScriptedInput();
    SetTool(row.tool);
    g.UiState.ViewChecks.Mode2D = row.is_2d;
    g.Scene.Data3DLoaded = row.data3d;
    key = row.key;
    TShiftState s;
    s.Ctrl = row.ctrl;
    FormKeyDown(key, s);
    int acted = 0;
    for (const std::string& c : input_.calls) acted += actions.count(c) ? 1 : 0;
    EXPECT_EQ(acted, row.expected ? 1 : 0);
    if (row.expected) {
      EXPECT_TRUE(input_.Ran(row.expected));
    }
    // The note editor's handler never deletes.
    input_.calls.clear();
    key = row.key;
    FormKeyDown_OnlyCursor_ESC(key, s);
    for (const std::string& c : input_.calls) EXPECT_EQ(actions.count(c), 0u) << c;
  }
  g.UiState.ViewChecks.Mode2D = false;

  // Esc ends the modes and the zoom window.
  input_ = TScriptedInput();
  g.Pick.Modes.PickModeSelect = true;
  g.Input.ZoomInMode = TZoomInMode::Armed;
  key = TViewKey::Escape;
  FormKeyDown(key, TShiftState{});
  EXPECT_FALSE(AnyInteractionModeActive());
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
  EXPECT_TRUE(input_.Ran("StopRotationTimers"));

  // Shift shows the pick cursor without a tool; its release ends the modes unless dragging.
  key = TViewKey::Shift;
  TShiftState shift;
  shift.Shift = true;
  FormKeyDown(key, shift);
  EXPECT_EQ(g.Input.InputCursorId, kCursorPanelPick);
  SetTool(kToolWallThickness);
  FormKeyDown(key, shift);
  EXPECT_EQ(g.Input.InputCursorId, kCursorPanelMeasure);
  SetTool(kToolDraftAngle);
  g.UiState.DraftAngle.AngleRefPlane = 1;
  const int changes = ui_.UiStateChanges;
  FormKeyDown(key, shift);
  EXPECT_TRUE(input_.Ran("ApplyDraftRefPlane"));
  // The three reference-plane combos show a picked plane, and the window is told.
  EXPECT_EQ(g.UiState.DraftAngle.AngleRefPlane, kRefPlanePicked);
  EXPECT_EQ(g.UiState.DraftAngle.DraftRefPlane, kRefPlanePicked);
  EXPECT_EQ(g.UiState.DraftAngle.PartingRefPlane, kRefPlanePicked);
  EXPECT_GT(ui_.UiStateChanges, changes);
  g.Pick.Modes.PickModeWallPoint = true;
  g.Pick.Nav.MouseDragging = true;
  FormKeyUp(TViewKey::Shift, TShiftState{});
  EXPECT_TRUE(g.Pick.Modes.PickModeWallPoint);
  g.Pick.Nav.MouseDragging = false;
  FormKeyUp(TViewKey::Shift, TShiftState{});
  EXPECT_FALSE(g.Pick.Modes.PickModeWallPoint);
}

TEST_F(ViewInput, CursorIdsMapToTheirImagesAndScopes) {
  struct TRow {
    int id;
    TViewCursor::TKind kind;
    bool screen;
    int image;
  };
  const TRow rows[] = {
      {0, TViewCursor::Arrow, true, 0},       {1, TViewCursor::HourGlass, true, 0},
      {12, TViewCursor::Picture, true, 12},   {21, TViewCursor::Picture, true, 21},
      {111, TViewCursor::Picture, false, 11}, {115, TViewCursor::Picture, false, 15},
      {120, TViewCursor::Picture, false, 20}, {14, TViewCursor::Remember, false, 0},
      {118, TViewCursor::Remember, false, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.id);
    const TViewCursor c = ViewCursorFor(row.id);
    EXPECT_EQ(c.Kind, row.kind);
    EXPECT_EQ(c.Screen, row.screen);
    EXPECT_EQ(c.Image, row.image);
  }
  SetMouseCursor(118);
  EXPECT_EQ(g.Input.InputCursorId, 118);
}

TEST_F(ViewInput, PlacementPicksFillTheSlotsByTheirReferenceKinds) {
  const int f1 = BuildTestMesh(Box({-3, -1, 0}, {-1, 1, 1}));
  const int f2 = BuildTestMesh(Box({1, -1, 0}, {3, 1, 1}));
  EXPECT_SCENE_SOUND(f1);
  EXPECT_SCENE_SOUND(f2);
  g.Display.CurrentRenderState.ToolMode = kToolPlacement;
  SetTool(kToolPlacement);
  input_.answers["GetPlaceRefKind:1"] = 1;  // surface points
  input_.answers["GetPlaceRefKind:2"] = 1;
  g.Scene.CurrentFileIndex = f1;
  const TMouse on1 = MouseAt(-2, 0), on2 = MouseAt(2, 0);
  auto shift_click = [&](TMouse m) {
    OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left, true), m.X, m.Y);
    OpenGlPanelMouseUp(TViewButton::Left, TShiftState{true}, m.X, m.Y);
  };
  // The active file's part goes to slot 1 while it is empty.
  shift_click(on1);
  EXPECT_TRUE(g.Pick.PickRecord[1].RefPointSet);
  EXPECT_EQ(g.Pick.PickRecord[1].File, f1);
  EXPECT_FALSE(g.Pick.PickRecord[2].RefPointSet);
  EXPECT_TRUE(input_.Ran("SetPlaceRefChecked:1"));
  EXPECT_FALSE(input_.Ran("UpdatePlacementButtons"));
  EXPECT_FALSE(g.Input.ViewClick);
  // Another file's part goes to slot 2; with both filled the buttons are updated.
  shift_click(on2);
  EXPECT_TRUE(g.Pick.PickRecord[2].RefPointSet);
  EXPECT_EQ(g.Pick.PickRecord[2].File, f2);
  EXPECT_TRUE(input_.Ran("UpdatePlacementButtons"));
  // A reference kind of 9 or above takes no pick.
  input_ = TScriptedInput();
  SetTool(kToolPlacement);
  input_.answers["GetPlaceRefKind:2"] = 9;
  shift_click(on2);
  EXPECT_FALSE(input_.Ran("DisablePlacementButtons"));
  // Without Shift or the pick mode the press is the view's.
  input_ = TScriptedInput();
  SetTool(kToolPlacement);
  OpenGlPanelMouseDown(TViewButton::Left, Held(TViewButton::Left), on1.X, on1.Y);
  EXPECT_TRUE(g.Input.ViewClick);
  EXPECT_FALSE(input_.Ran("DisablePlacementButtons"));
}

TEST_F(ViewInput, LayoutRightPressMakesThePickedFileActive) {
  const int f1 = BuildTestMesh(Box({-3, -1, 0}, {-1, 1, 1}));
  const int f2 = BuildTestMesh(Box({1, -1, 0}, {3, 1, 1}));
  EXPECT_SCENE_SOUND(f1);
  EXPECT_SCENE_SOUND(f2);
  g.Scene.Files[f1].Name = "left";
  g.Scene.Files[f2].Name = "right";
  g.Display.CurrentRenderState.ToolMode = kToolLayout;
  SetTool(kToolLayout);
  g.Scene.CurrentFileIndex = f1;
  g.Pick.PickRecord[1].Used = true;
  g.UiState.Layout.AlignEnabled = true;
  const TMouse m = MouseAt(2, 0);
  OpenGlPanelMouseDown(TViewButton::Right, Held(TViewButton::Right), m.X, m.Y);
  EXPECT_EQ(g.Scene.CurrentFileIndex, f2);
  EXPECT_FALSE(g.Pick.PickRecord[1].Used);  // the active file changed: its picks went
  EXPECT_FALSE(g.UiState.Layout.AlignEnabled);
  EXPECT_TRUE(input_.Ran("DisableUndoButtons"));
  EXPECT_TRUE(input_.Ran("ShowShellInList"));
  EXPECT_TRUE(input_.Ran("ScrollListToSelected"));
  // The layout and placement panels show the new active file's name.
  EXPECT_EQ(g.UiState.Layout.SelPanel, "right");
  EXPECT_EQ(g.UiState.Placement.SelPanel, "right");
  // The layout tool keeps the right click: no menu.
  OpenGlPanelMouseUp(TViewButton::Right, TShiftState{}, m.X, m.Y);
  EXPECT_FALSE(input_.Ran("ShowViewPopup"));
}

class TFakeSixAxis : public TSixAxisSource {
 public:
  std::deque<TSixAxisEvent>* events = nullptr;
  bool Open(const std::string&) override { return true; }
  int Fd() const override { return 3; }
  bool Poll(TSixAxisEvent& e) override {
    if (events->empty()) return false;
    e = events->front();
    events->pop_front();
    return true;
  }
  void Close() override {}
};

TEST_F(ViewInput, SpaceMouseScalesByTheTimeBetweenEvents) {
  std::deque<TSixAxisEvent> events;
  auto source = std::make_unique<TFakeSixAxis>();
  source->events = &events;
  T3DConnexionDevice device("Vexlora", std::move(source));
  uint32_t now = 1000;
  std::vector<float> scales;
  std::vector<std::array<double, 3>> moves;
  device.SetOnSensorInput([&] {
    OnSensorInput(device, now);
    scales.push_back(g.Input.MotionScale);
  });
  device.SetOnKeyboardInput([](int key, bool pressed) { OnKeyboardInput(key, pressed); });
  device.OnRotation = [](double x, double y, double z, double a) {
    SpaceMouseOnRotation(x, y, z, a);
  };
  device.OnTranslation = [&](double x, double y, double z, double l) {
    moves.push_back({x, y, z});
    SpaceMouseOnTranslation(x, y, z, l);
  };
  auto motion = [&](int x, unsigned period, uint32_t at) {
    TSixAxisEvent e;
    e.X = x;
    e.Period = period;
    events.push_back(e);
    now = at;
    device.ProcessEvents();
  };
  TCamera& c = g.Display.ViewState;
  c.ZoomFactor = 2;
  c.HalfSize = 1;
  c.Pan = {};
  motion(80, 50, 1000);  // first after rest
  motion(80, 50, 1200);  // 200 ms later, period 50: 4, quartered
  motion(80, 40, 1280);  // 80 ms, period 40
  ASSERT_EQ(scales.size(), 3u);
  EXPECT_FLOAT_EQ(scales[0], 1);
  EXPECT_FLOAT_EQ(scales[1], 1);
  EXPECT_FLOAT_EQ(scales[2], 2);
  EXPECT_NEAR(c.Pan.X, 20 * 2 * 1 * (1 + 1 + 2) / 2000.0, 1e-6);  // 80 units x 0.25
  EXPECT_TRUE(input_.Ran("ClearHotPickReadout"));
  // At rest again: the tick is cleared, the next event counts 1.
  motion(0, 40, 1300);
  EXPECT_EQ(g.Input.LastSensorTick, 0u);
  // Rotation turns the camera.
  TSixAxisEvent turn;
  turn.RY = 100;
  turn.Period = 20;
  events.push_back(turn);
  now = 5000;
  const TMatrix4 before = c.Rotation;
  device.ProcessEvents();
  float change = 0;
  for (int i = 0; i < 16; ++i) change += std::fabs(c.Rotation[i] - before[i]);
  EXPECT_GT(change, 0.01f);
  // A button's release fits the view; the press does not.
  TSixAxisEvent button;
  button.Kind = TSixAxisEvent::Button;
  button.Pressed = true;
  events.push_back(button);
  device.ProcessEvents();
  EXPECT_FALSE(input_.Ran("MM_View_ZoomFitClick"));
  button.Pressed = false;
  events.push_back(button);
  device.ProcessEvents();
  EXPECT_TRUE(input_.Ran("MM_View_ZoomFitClick"));
  // Not during the slide show.
  input_.calls.clear();
  SetTool(kToolSlideShow);
  const float pan = c.Pan.X;
  motion(80, 50, 6000);
  EXPECT_EQ(c.Pan.X, pan);
  events.push_back(button);
  device.ProcessEvents();
  EXPECT_FALSE(input_.Ran("MM_View_ZoomFitClick"));
}

}  // namespace
}  // namespace vx::test
