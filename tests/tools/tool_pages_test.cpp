// The right panel's page switch: the closing work of each page, the width the element list
// keeps across tool pages, the return to the element list and the transform panels.
#include "tools/tool_pages.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "support/counting_hooks.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vx {
namespace {

class ToolPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    BindDoubles();
    SetUiHooks(&hooks_);
  }
  // The needed slots' doubles, and counters on the tools' slots that the page switch calls.
  static void BindDoubles() {
    test::BindServiceDoubles();
    TSceneServices& s = Services();
    auto count = [](const char* name) { ++test::ServiceCalls().Counts[name]; };
    s.LeaveRepairPage = [count](bool) {
      count("LeaveRepairPage");
      return false;
    };
    s.DiscardWallMesh = [count] { count("DiscardWallMesh"); };
    s.CloseExplodeTool = [count] { count("CloseExplodeTool"); };
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    test::BindServiceDoubles();
    ResetProgramState();
  }
  static int Calls(const char* name) { return test::ServiceCalls().Count(name); }
  test::TCountingHooks hooks_;
};

// Leaving each page for the element list: what it closes, clears and asks for.
TEST_F(ToolPages, EachPageDoesItsClosingWork) {
  struct Row {
    const char* name;
    int32_t page;
    std::function<void(TUiState&)> open;          // the page's tool as it stands while open
    std::function<bool(const TUiState&)> closed;  // its state afterwards
    const char* service;                          // called once, or null
  };
  const Row rows[] = {
      {"measure", kRightPanelMeasure, [](TUiState& u) { u.Tools.Annotation = true; },
       [](const TUiState& u) { return !u.Tools.Annotation && g.Pick.MeasurePickCount == 0; },
       nullptr},
      {"repair", kRightPanelRepair, [](TUiState&) {}, [](const TUiState&) { return true; },
       "LeaveRepairPage"},
      {"draft angle", kRightPanelDraftAngle,
       [](TUiState& u) {
         u.Tools.AngleAnalysis = true;
         u.Enabled.Set(TCommandId::CalcSmoothing, false);
         u.Enabled.Set(TCommandId::ChangeWireFrameAngle, false);
         g.Tools.AngleCalculated = true;
       },
       [](const TUiState& u) {
         return !u.Tools.AngleAnalysis && u.Enabled[TCommandId::CalcSmoothing] &&
                u.Enabled[TCommandId::ChangeWireFrameAngle] && !g.Tools.AngleCalculated;
       },
       nullptr},
      {"layout", kRightPanelLayout,
       [](TUiState& u) {
         u.Tools.RPLayout = u.RPLayoutToolActive = true;
         u.DragTranslate.Visible = true;
         u.Enabled.Set(TCommandId::Section, false);
         u.Enabled.Set(TCommandId::ShowAnnotations, false);
         u.Display.Annotations = false;
         u.ToggleButtons.AnnotationsMemory = true;  // shown before the tool opened
       },
       [](const TUiState& u) {
         return !u.Tools.RPLayout && !u.DragTranslate.Visible && u.Enabled[TCommandId::Section] &&
                u.Enabled[TCommandId::ShowAnnotations] && u.Display.Annotations &&
                u.ToggleButtons.AnnotationsDown;
       },
       nullptr},
      {"painter", kRightPanelPainter, [](TUiState& u) { u.Tools.Painter = true; },
       [](const TUiState& u) { return !u.Tools.Painter; }, "EnableSaveCommands"},
      {"information", kRightPanelInformation, [](TUiState& u) { u.Tools.Information = true; },
       [](const TUiState& u) { return !u.Tools.Information; }, nullptr},
      {"placement", kRightPanelPlacement, [](TUiState& u) { u.Tools.Placement = true; },
       [](const TUiState& u) { return !u.Tools.Placement; }, nullptr},
      {"wall thickness", kRightPanelWallThickness,
       [](TUiState& u) { u.Tools.WallThickness = true; },
       [](const TUiState& u) { return !u.Tools.WallThickness; }, "DiscardWallMesh"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    BindDoubles();
    hooks_.Redraws = 0;
    g.UiState.RightPanelMode = r.page;
    g.UiState.Transform.MoveVisible = true;
    g.Pick.MeasurePickCount = 2;
    g.Pick.PickRecord[1].Used = true;
    g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
    r.open(g.UiState);
    SwitchRightPanelPage(kRightPanelElementList);
    EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
    EXPECT_TRUE(r.closed(g.UiState));
    EXPECT_EQ(g.Display.CurrentRenderState.ToolMode, kToolNone);
    EXPECT_TRUE(g.UiState.ElementListMenuEnabled);
    EXPECT_GT(hooks_.Redraws, 0);  // redrawn, or fitted and so redrawn
    if (r.service) {
      EXPECT_EQ(Calls(r.service), 1);
    }
    // Every tool page but the repair, painter and wall-thickness pages closes the transform
    // panels, and all but the draft-angle and information pages drop the picks.
    const bool closes_panels = r.page != kRightPanelRepair && r.page != kRightPanelPainter &&
                               r.page != kRightPanelWallThickness;
    EXPECT_EQ(!g.UiState.Transform.MoveVisible, closes_panels);
    const bool clears_picks = r.page != kRightPanelRepair && r.page != kRightPanelDraftAngle &&
                              r.page != kRightPanelInformation;
    EXPECT_EQ(!g.Pick.PickRecord[1].Used, clears_picks);
  }
}

TEST_F(ToolPages, TheElementListKeepsItsWidthAcrossToolPages) {
  TUiState& u = g.UiState;
  u.RightPanelWidth = 300;
  SwitchRightPanelPage(kRightPanelMeasure);
  EXPECT_EQ(u.RightPanelWidth, kNarrowRightPanelWidth);
  EXPECT_FALSE(u.RightPanelResizable);
  EXPECT_FALSE(u.CustomViewsShown);
  EXPECT_FALSE(u.ElementListMenuEnabled);
  SwitchRightPanelPage(kRightPanelInformation);
  SwitchRightPanelPage(kRightPanelPlacement);
  EXPECT_EQ(u.ElementListPanelWidth, 300);
  SwitchRightPanelPage(kRightPanelElementList);
  EXPECT_EQ(u.RightPanelWidth, 300);
  EXPECT_TRUE(u.RightPanelResizable);
  EXPECT_TRUE(u.CustomViewsShown);
  EXPECT_TRUE(u.ElementListMenuEnabled);
  // The 2D page shares the element list's width.
  u.RightPanelWidth = 250;
  SwitchRightPanelPage(kRightPanel2D);
  EXPECT_EQ(u.RightPanelWidth, 250);
  SwitchRightPanelPage(kRightPanelElementList);
  EXPECT_EQ(u.RightPanelWidth, 250);
}

TEST_F(ToolPages, TheElementListToItselfOnlyEndsTheInteractionModes) {
  g.UiState.RightPanelWidth = 280;
  g.Pick.Modes.PickModeSelect = true;
  g.Input.ZoomInMode = TZoomInMode::Armed;
  g.Pick.PickRecord[1].Used = true;
  g.UiState.Tools.Annotation = true;  // untouched: no page closes
  SwitchRightPanelPage(kRightPanelElementList);
  EXPECT_FALSE(g.Pick.Modes.PickModeSelect);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
  EXPECT_TRUE(g.Pick.PickRecord[1].Used);
  EXPECT_TRUE(g.UiState.Tools.Annotation);
  EXPECT_EQ(g.UiState.RightPanelWidth, 280);
  EXPECT_EQ(hooks_.Redraws, 0);
}

TEST_F(ToolPages, AnOpenedFileOrNewSceneReturnsToTheElementList) {
  g.UiState.Tools.Annotation = true;
  RestoreElementListPanel();  // the element list stays as it is
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
  EXPECT_TRUE(g.UiState.Tools.Annotation);
  EXPECT_EQ(hooks_.Redraws, 0);
  g.UiState.RightPanelMode = kRightPanelMeasure;
  g.UiState.Tools.Annotation = true;
  RestoreElementListPanel();
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
  EXPECT_FALSE(g.UiState.Tools.Annotation);
}

TEST_F(ToolPages, CloseOtherToolPanelsKeepsTheOneNamed) {
  struct Row {
    int keep;
    bool layout_open;
    bool move, rotate, scale, mirror, drag, explode_closed;
  };
  const Row rows[] = {
      {0, false, false, false, false, false, false, true},
      {1, false, true, false, false, false, false, true},
      {4, false, false, false, false, true, false, true},
      {5, false, false, false, false, false, true, true},
      {6, false, false, false, false, false, false, false},
      {0, true, false, false, false, false, true, true},  // the layout tool keeps its drag panel
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("keep " + std::to_string(r.keep) + (r.layout_open ? " with layout" : ""));
    BindDoubles();
    TUiState& u = g.UiState;
    u.Transform = {true, true, true, true};
    u.DragTranslate.Visible = true;
    u.Explode.Visible = true;
    u.Tools.RPLayout = r.layout_open;
    CloseOtherToolPanels(r.keep);
    EXPECT_EQ(u.Transform.MoveVisible, r.move);
    EXPECT_EQ(u.Transform.RotateVisible, r.rotate);
    EXPECT_EQ(u.Transform.ScaleVisible, r.scale);
    EXPECT_EQ(u.Transform.MirrorVisible, r.mirror);
    EXPECT_EQ(u.DragTranslate.Visible, r.drag);
    EXPECT_EQ(Calls("CloseExplodeTool"), r.explode_closed ? 1 : 0);
  }
}

}  // namespace
}  // namespace vx
