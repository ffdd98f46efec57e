// The annotation and information tools as their pages drive them: what each measuring mode
// shows, the filter buttons, the options, the deletions and their questions, the background
// text heights, opening and closing, and the information page's texts and shell steps.
#include "tools/annotation_tool.h"

#include "annotation_fixture.h"
#include "display/pick_slots.h"
#include "model/annotations.h"
#include "model/globals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::AnnotationTest;

class AnnotationTool : public AnnotationTest {
 protected:
  static TAnnotation& Add(uint8_t kind) {
    auto a = std::make_unique<TAnnotation>();
    a->Kind = kind;
    a->File1 = a->File2 = a->Shell1 = a->Shell2 = -1;
    a->Text = "text";
    g.Scene.Annotations.push_back(std::move(a));
    return *g.Scene.Annotations.back();
  }
  static TNoteDialog Answer(std::vector<std::string> lines, std::string height, bool ok = true) {
    return [=](std::vector<std::string>& l, std::string& h) {
      l = lines;
      h = height;
      return ok;
    };
  }
};

TEST_F(AnnotationTool, EachModeShowsItsControls) {
  struct Row {
    TMeasureMode mode;
    const char* hint;
    const char* option1;  // "" no options
    bool filters, memo, background, hot_pick, result;
  };
  const Row rows[] = {
      {TMeasureMode::Auto, "Auto Measure", "", true, false, false, true, true},
      {TMeasureMode::Radius, "Measure Radius", "Automatic", false, false, false, true, false},
      {TMeasureMode::Thickness, "Measure Thickness", "Wall Thickness", false, false, false, true,
       false},
      {TMeasureMode::Vertex, "Measure Vertex", "", false, false, false, true, false},
      {TMeasureMode::Box, "Measure Boundary Box", "Boundary of a File", false, false, false, true,
       false},
      {TMeasureMode::Note, "Create Note", "", false, true, false, true, false},
      {TMeasureMode::Background, "Annotate Background", "", false, false, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hint);
    g.Pick.PickRecord[1].Used = true;
    g.Pick.MeasurePickCount = 2;
    g.UiState.Measure.Option1 = false;
    SetMeasureMode(r.mode);
    const TMeasurePanelState& m = g.UiState.Measure;
    EXPECT_EQ(m.Hint, r.hint);
    EXPECT_EQ(m.OptionsShown, *r.option1 != 0);
    if (*r.option1) {
      EXPECT_EQ(m.Option1Caption, r.option1);
      EXPECT_TRUE(m.Option1);
    }
    EXPECT_EQ(m.FilterGroupShown, r.filters);
    EXPECT_EQ(m.ShowBoundsShown, r.filters);
    EXPECT_EQ(m.NoteMemoShown, r.memo);
    EXPECT_EQ(m.BackgroundButtonsShown, r.background);
    EXPECT_EQ(m.HotPickPanelShown, r.hot_pick);
    EXPECT_EQ(m.ResultPanelShown, r.result);
    EXPECT_EQ(g.Pick.MeasurePickCount, 1);
    EXPECT_FALSE(g.Pick.PickRecord[1].Used);
  }
}

TEST_F(AnnotationTool, ManualFiltersReleaseAllOthersAndAutomaticOnesCombine) {
  TMeasurePanelState& m = g.UiState.Measure;
  auto down = [&m] {
    std::string s;
    for (bool f : m.Filters) s += f ? '1' : '0';
    return s;
  };
  ASSERT_EQ(down(), "111100");
  MeasureFilterClick(kFilterEdge);
  EXPECT_EQ(down(), "101100");
  MeasureFilterClick(kFilterPoint);
  EXPECT_EQ(down(), "000010");
  MeasureFilterClick(kFilterRadius3);
  EXPECT_EQ(down(), "000001");
  MeasureFilterClick(kFilterPlane);
  EXPECT_EQ(down(), "100000");
  // A filter change with the second pick pending keeps the first.
  g.Pick.MeasurePickCount = 2;
  g.Pick.PickRecord[1].Used = g.Pick.PickRecord[2].Used = true;
  MeasureFilterClick(kFilterVertex);
  EXPECT_TRUE(g.Pick.PickRecord[1].Used);
  EXPECT_FALSE(g.Pick.PickRecord[2].Used);
}

TEST_F(AnnotationTool, AMainPlaneAsSecondReferenceIsTheFirstPick) {
  g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
  SetMeasureMode(TMeasureMode::Auto);
  const struct {
    TSecondReference reference;
    TVector3 normal;
  } rows[] = {{TSecondReference::PlaneXY, {0, 0, 1}},
              {TSecondReference::PlaneXZ, {0, 1, 0}},
              {TSecondReference::PlaneYZ, {1, 0, 0}}};
  for (const auto& r : rows) {
    SecondReferenceClick(r.reference);
    const TPickSlot& s = g.Pick.PickRecord[1];
    ASSERT_TRUE(s.Used);
    EXPECT_EQ(s.PickKind, kPickKindPlane);
    EXPECT_EQ(s.PickDirection.X, r.normal.X);
    EXPECT_EQ(s.PickDirection.Z, r.normal.Z);
    EXPECT_EQ(g.Pick.MeasurePickCount, 2);
    // A filter change keeps the plane.
    MeasureFilterClick(kFilterEdge);
    EXPECT_TRUE(g.Pick.PickRecord[1].Used);
  }
  SecondReferenceClick(TSecondReference::ByMouse);
  EXPECT_FALSE(g.Pick.PickRecord[1].Used);
  EXPECT_EQ(g.Pick.MeasurePickCount, 1);
}

TEST_F(AnnotationTool, TheThicknessOptionsNameTheirMeasure) {
  SetMeasureMode(TMeasureMode::Thickness);
  MeasureOptionClick(false);
  EXPECT_EQ(g.UiState.Measure.Hint, "Measure Clearance");
  MeasureOptionClick(true);
  EXPECT_EQ(g.UiState.Measure.Hint, "Measure Thickness");
  SetMeasureMode(TMeasureMode::Radius);
  MeasureOptionClick(false);
  EXPECT_EQ(g.UiState.Measure.Hint, "Measure Radius");
}

TEST_F(AnnotationTool, DeletionsAskFirst) {
  Add(kAnnotationPoint);
  Add(kAnnotationNote);
  Add(kAnnotationPoint);
  g.Scene.ActiveAnnotationIndex = 1;
  hooks_.Answers = {mrNo};
  DeleteActiveAnnotation();
  EXPECT_EQ(g.Scene.Annotations.size(), 3u);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Do you want to delete the selected Annotation?");
  hooks_.Answers = {mrYes};
  DeleteActiveAnnotation();
  ASSERT_EQ(g.Scene.Annotations.size(), 2u);
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, 1) << "the last one remaining";
  EXPECT_EQ(g.Scene.Annotations[1]->Kind, kAnnotationPoint);

  hooks_.Answers = {mrYes};
  DeleteAllAnnotations();
  EXPECT_TRUE(g.Scene.Annotations.empty());
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, -1);
  EXPECT_EQ(hooks_.Messages.back().Text, "Do you want to delete all Annotation ?");
  // Nothing to delete: no question.
  const size_t asked = hooks_.Messages.size();
  DeleteAllAnnotations();
  DeleteActiveAnnotation();
  EXPECT_EQ(hooks_.Messages.size(), asked);
}

TEST_F(AnnotationTool, BackgroundTextHeightsOutsideFourToSixtyAreReplaced) {
  struct Row {
    const char* typed;
    int added, changed;  // the height of a new text, and of a text of height 20 changed
  };
  const Row rows[] = {{"12", 12, 12}, {"4", 4, 4},     {"60", 60, 60},  {"3", 14, 20},
                      {"61", 14, 20}, {"abc", 14, 20}, {"12x", 14, 20}, {"", 14, 20}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    g.Scene.Annotations.clear();
    hooks_.Messages.clear();
    AddBackgroundTextByDialog(Answer({"one", "two"}, r.typed));
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    const TAnnotation& a = *g.Scene.Annotations[0];
    EXPECT_EQ(a.Kind, kAnnotationBackgroundText);
    EXPECT_EQ(a.Text, "one@@two");
    EXPECT_EQ(a.TextSize, r.added);
    g.Scene.Annotations[0]->TextSize = 20;
    g.Scene.ActiveAnnotationIndex = 0;
    ChangeBackgroundTextByDialog(Answer({"three"}, r.typed));
    EXPECT_EQ(a.Text, "three");
    EXPECT_EQ(a.TextSize, r.changed);
    EXPECT_EQ(hooks_.Messages.size(), r.added == 14 && std::string(r.typed) != "14" ? 2u : 0u);
  }
  // Cancelled, or another kind active: nothing changes.
  AddBackgroundTextByDialog(Answer({"x"}, "12", false));
  EXPECT_EQ(g.Scene.Annotations.size(), 1u);
  Add(kAnnotationNote);
  g.Scene.ActiveAnnotationIndex = 1;
  ChangeBackgroundTextByDialog(Answer({"changed"}, "12"));
  EXPECT_EQ(g.Scene.Annotations[1]->Text, "text");
}

TEST_F(AnnotationTool, OpeningMarksTheFilesAndANoteOpensTheNoteMode) {
  test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  g.Scene.CurrentFileIndex = 1;
  FileAt(1).Modified = 0;
  Add(kAnnotationNote).Text = "a@@b";
  g.Scene.ActiveAnnotationIndex = 0;
  ToggleAnnotationTool();
  EXPECT_TRUE(g.UiState.Tools.Annotation);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelMeasure);
  EXPECT_EQ(g.Display.CurrentRenderState.ToolMode, kToolAnnotation);
  EXPECT_EQ(FileAt(1).Modified, 1);
  EXPECT_EQ(g.UiState.Measure.MeasureMode, TMeasureMode::Note);
  EXPECT_EQ(g.UiState.Measure.NoteMemo, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(g.Pick.MeasurePickCount, 1);
  ToggleAnnotationTool();
  EXPECT_FALSE(g.UiState.Tools.Annotation);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
  EXPECT_EQ(g.Display.CurrentRenderState.ToolMode, kToolNone);
  EXPECT_EQ(g.Pick.MeasurePickCount, 0);
  // The mode is kept for the next opening.
  g.Scene.ActiveAnnotationIndex = -1;
  SetMeasureMode(TMeasureMode::Edge);
  ToggleAnnotationTool();
  EXPECT_EQ(g.UiState.Measure.MeasureMode, TMeasureMode::Edge);
  AnnotationToolDone();
  EXPECT_FALSE(g.UiState.Tools.Annotation);
}

class InformationTool : public AnnotationTest {
 protected:
  // Two files: the first with three shells, the second with one.
  void SetUp() override {
    AnnotationTest::SetUp();
    std::vector<test::TTriangle> t = test::Box({0, 0, 0}, {1, 1, 1});
    for (const auto& u : test::Box({2, 0, 0}, {3, 1, 1})) t.push_back(u);
    for (const auto& u : test::Box({4, 0, 0}, {5, 1, 1})) t.push_back(u);
    test::BuildTestMesh(t, "three");
    test::BuildTestMesh(test::Box({0, 0, 10}, {2, 3, 14}), "one");
    ASSERT_EQ(FileAt(1).ShellCount, 3);
    ASSERT_EQ(FileAt(2).ShellCount, 1);
  }
};

TEST_F(InformationTool, AllFilesOneFileAndOneShell) {
  FileAt(1).Shells[1].Volume = 2000000;
  ToggleInformationTool();
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelInformation);
  EXPECT_EQ(g.Display.CurrentRenderState.ToolMode, kToolInformation);
  const TInformationPanelState& info = g.UiState.Information;
  EXPECT_EQ(g.Display.InfoFileIndex, 0);
  EXPECT_EQ(info.SelPanel, "All Files");
  EXPECT_EQ(info.FileInfo, " Files: 2 ");
  EXPECT_EQ(info.Facets, "48");
  EXPECT_EQ(info.Volume, "  2e+06");
  EXPECT_EQ(info.Size[0], "   5.000");
  EXPECT_EQ(info.Size[2], "  14.000");
  EXPECT_FALSE(info.ShellButtonsEnabled);

  g.Display.InfoFileIndex = 2;
  UpdateInfoFilePanel();
  EXPECT_EQ(info.SelPanel, FileAt(2).Name);
  EXPECT_EQ(info.FileInfo, " Shells: 1 ");
  EXPECT_EQ(info.AllShells, " All Shells");
  EXPECT_EQ(info.Volume, "   24.0");
  EXPECT_EQ(info.Surface, "   52.0");
  EXPECT_EQ(info.Size[1], "   3.000");

  g.Display.InfoFileIndex = 1;
  g.Display.InfoShellIndex = 2;
  UpdateInfoFilePanel();
  EXPECT_EQ(info.AllShells, " Sh.: 2 ");
  EXPECT_EQ(info.Facets, "12");
  EXPECT_EQ(info.Size[0], "   1.000");
  InformationToolDone();
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
  EXPECT_FALSE(g.UiState.Tools.Information);
}

TEST_F(InformationTool, ShellStepsPassThroughAllShells) {
  g.Display.InfoFileIndex = 1;
  g.Display.InfoShellIndex = 0;
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    StepInfoShell(1);
    seen.push_back(g.Display.InfoShellIndex);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
  seen.clear();
  for (int i = 0; i < 5; ++i) {
    StepInfoShell(-1);
    seen.push_back(g.Display.InfoShellIndex);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 3, 2, 1, 0}));
  // A file of one shell does not step.
  g.Display.InfoFileIndex = 2;
  StepInfoShell(1);
  EXPECT_EQ(g.Display.InfoShellIndex, 0);
}

}  // namespace
}  // namespace vx
