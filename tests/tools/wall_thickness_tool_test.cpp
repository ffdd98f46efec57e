// The wall-thickness tool: its defaults (in inches too), typed values that are no number or out
// of range refused with their message and field and nothing calculated, Quick Calc on a refined
// copy of a 2 mm box with the source untouched, the copy closed where the source was, Esc at
// either stage leaving the source as it was and no copy, the legend limits, the copy dropped
// when the tool closes or the list empties, and the repair question asked before the page opens.
#include "tools/wall_thickness_tool.h"

#include "model/background_work.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"
#include "tools/repair_tool.h"
#include "tools/tool_services.h"
#include "tools/wall_thickness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace vx {
namespace {

// Scripted answers, with an Esc pressed while the window waits for the work the n-th time it
// processes messages (0: never).
class TEscHooks : public TScriptedHooks {
 public:
  int EscAtCall = 0;
  int Calls = 0;
  std::vector<std::string> Windows;
  void ProcessMessages() override {
    if (++Calls == EscAtCall) EscPresses = 1;
  }
  void RunWallThicknessWindow(const std::string& type_label,
                              const std::function<void()>& work) override {
    Windows.push_back(type_label);
    work();
  }
};

class WallTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  int Source() {
    const int file = test::BuildTestMesh(test::Box({0, 0, 0}, {30, 20, 2}), "plate");
    g.Scene.CurrentFileIndex = file;
    g.Scene.Data3DLoaded = true;
    return file;
  }
  // Every facet's corners, in list order.
  static std::vector<float> Corners(int file) {
    std::vector<float> out;
    for (int s = 1; s <= FileAt(file).ShellCount; ++s)
      for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next)
        for (const TVertex* v : f->Vertex) out.insert(out.end(), {v->X, v->Y, v->Z});
    return out;
  }
  static int OpenEdges(int file) {
    int open = 0;
    for (int s = 1; s <= FileAt(file).ShellCount; ++s)
      for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next)
        for (const TFacet* n : f->Neighbour) open += n ? 0 : 1;
    return open;
  }
  TEscHooks hooks_;
};

TEST_F(WallTool, OpeningSetsTheDefaultsInMillimetresOrInches) {
  const struct {
    int Units;
    const char *Edge, *MinDist, *Max, *Min;
  } rows[] = {{1, " 5.0", "0.50", "5.00", "0.00"}, {2, " 0.2", "0.02", "0.20", "0.00"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Units);
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    Source();
    g.Settings.Units = r.Units;
    g.UiState.Wall.EdgeLength = "7";
    OpenWallThicknessTool();
    const TWallPanelState& w = g.UiState.Wall;
    EXPECT_TRUE(g.UiState.Tools.WallThickness);
    EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelWallThickness);
    EXPECT_EQ(w.EdgeLength, r.Edge);
    EXPECT_EQ(w.MinDist, r.MinDist);
    EXPECT_EQ(w.MaxColor, r.Max);
    EXPECT_EQ(w.MinColor, r.Min);
    EXPECT_EQ(w.Angle, "25.0");
    EXPECT_EQ(w.Iterations, 5);
    EXPECT_EQ(w.SelPanel, "plate");
    EXPECT_EQ(w.Labels[0], r.Min);
    EXPECT_EQ(w.Labels[4], r.Max);
    EXPECT_FALSE(w.DisplayPageShown) << "the calculation page shows";
  }
}

TEST_F(WallTool, TypedValuesThatAreNoNumberOrOutOfRangeAreRefused) {
  const struct {
    bool Exact;
    const char *Edge, *Angle, *MinDist;
    const char* Message;
    const char* Field;
  } rows[] = {
      {false, "abc", "25", "0.5", kWallAboveZeroMessage, "Wall_EdgeLength"},
      {false, "0", "25", "0.5", kWallAboveZeroMessage, "Wall_EdgeLength"},
      {true, "-1", "25", "0.5", kWallAboveZeroMessage, "Wall_EdgeLength"},
      {true, "5", "90", "0.5", kWallAngleMessage, "Wall_Angle"},
      {true, "5", "-0,5", "0.5", kWallAngleMessage, "Wall_Angle"},
      {true, "5", "1e", "0.5", kWallAngleMessage, "Wall_Angle"},
      {true, "5", "12,5", "-0.1", kWallAboveZeroMessage, "Wall_MinDist"},
      {true, "5", "0", "x", kWallAboveZeroMessage, "Wall_MinDist"},
  };
  const int source = Source();
  OpenWallThicknessTool();
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Edge << " " << r.Angle << " " << r.MinDist);
    hooks_.Messages.clear();
    g.UiState.FocusRequest.clear();
    g.UiState.Wall.DisplayPageShown = true;
    g.UiState.Wall.EdgeLength = r.Edge;
    g.UiState.Wall.Angle = r.Angle;
    g.UiState.Wall.MinDist = r.MinDist;
    if (r.Exact) {
      WallCalcExact();
    } else {
      WallCalcQuick();
    }
    ASSERT_EQ(hooks_.Messages.size(), 1u);
    EXPECT_EQ(hooks_.Messages[0].Text, r.Message);
    EXPECT_EQ(hooks_.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(g.UiState.FocusRequest, r.Field);
    EXPECT_FALSE(g.UiState.Wall.DisplayPageShown);
    EXPECT_TRUE(hooks_.Windows.empty()) << "nothing calculated";
    EXPECT_EQ(g.Scene.FileCount, 1);
    EXPECT_EQ(g.Scene.CurrentFileIndex, source);
    EXPECT_FALSE(g.Tools.WallCalculated);
  }
  // "12,5" is read as 12.5 and 0 is a wall angle.
  EXPECT_FLOAT_EQ(g.Tools.WallAngle, 0.0f);
}

TEST_F(WallTool, QuickCalcMeasuresARefinedCopyAndLeavesTheSourceAlone) {
  const int source = Source();
  const std::vector<float> before = Corners(source);
  OpenWallThicknessTool();
  g.UiState.Wall.Iterations = 2;
  g.UiState.Wall.EdgeLength = "6";
  WallCalcQuick();
  ASSERT_EQ(hooks_.Windows, std::vector<std::string>{"Calculate Quick"});
  ASSERT_EQ(g.Scene.FileCount, 2);
  const int copy = g.Tools.WallCopyFile;
  EXPECT_EQ(copy, 2);
  EXPECT_EQ(g.Scene.CurrentFileIndex, copy);
  EXPECT_EQ(FileAt(copy).Name, "Mesh_plate");
  EXPECT_TRUE(g.Tools.WallCalculated);
  EXPECT_TRUE(g.UiState.Wall.DisplayPageShown);
  EXPECT_GT(FileAt(copy).FacetTotal, 12) << "refined";
  EXPECT_EQ(OpenEdges(copy), 0) << "the refined box stays closed";
  int large = 0;
  for (const TFacet* f = FileAt(copy).Shells[1].Facets; f; f = f->Next)
    if (std::fabs(f->Normal.Z) > 0.99f) {
      ++large;
      EXPECT_FLOAT_EQ(f->WallThickness, 2.0f);
    }
  EXPECT_GT(large, 4);
  EXPECT_EQ(Corners(source), before);
  for (const TFacet* f = FileAt(source).Shells[1].Facets; f; f = f->Next)
    EXPECT_EQ(f->WallThickness, 0.0f);

  // Closing the tool drops the copy; the source is active again.
  CloseWallThicknessTool();
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(g.Scene.CurrentFileIndex, source);
  EXPECT_EQ(g.Tools.WallCopyFile, 0);
  EXPECT_FALSE(g.Tools.WallCalculated);
  EXPECT_FALSE(g.UiState.Tools.WallThickness);
}

TEST_F(WallTool, EscAnsweredYesAtEitherStageLeavesTheSourceAndNoCopy) {
  const struct {
    const char* Stage;
    int Iterations;
    bool Exact;
    int Answer;
  } rows[] = {{"refinement", 2, false, mrYes},
              {"quick calculation", 0, false, mrYes},
              {"exact calculation", 0, true, mrYes},
              {"calculation, answered No", 0, false, mrNo}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Stage);
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    hooks_ = TEscHooks();
    const int source = Source();
    const std::vector<float> before = Corners(source);
    OpenWallThicknessTool();
    g.UiState.Wall.Iterations = r.Iterations;
    g.UiState.Wall.EdgeLength = "4";
    hooks_.EscAtCall = 1;  // the first look at the running work: refinement or calculation
    hooks_.Answers = {r.Answer};
    if (r.Exact) {
      WallCalcExact();
    } else {
      WallCalcQuick();
    }
    bool asked = false;
    for (const auto& m : hooks_.Messages) asked = asked || m.Text == "Cancel Calculation?";
    EXPECT_TRUE(asked);
    EXPECT_EQ(Corners(source), before);
    if (r.Answer == mrYes) {
      EXPECT_EQ(g.Scene.FileCount, 1);
      EXPECT_EQ(g.Scene.CurrentFileIndex, source);
      EXPECT_EQ(g.Tools.WallCopyFile, 0);
      EXPECT_FALSE(g.Tools.WallCalculated);
    } else {
      EXPECT_EQ(g.Scene.FileCount, 2);
      EXPECT_TRUE(g.Tools.WallCalculated);
    }
  }
}

// The estimate of the time left leaves out the time the cancel question stood open: the run
// counts it apart (the answer here takes at least 200 ms; the work waits for it).
TEST_F(WallTool, TheTimeTheCancelQuestionStandsOpenIsCountedApart) {
  class TSlowAnswer : public TEscHooks {
   public:
    std::atomic<bool> Answered{false};
    int MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons,
                   int help_ctx) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const int answer = TEscHooks::MessageDlg(msg, type, buttons, help_ctx);
      Answered = true;
      return answer;
    }
  } hooks;
  hooks.EscAtCall = 1;
  hooks.Answers = {mrNo};
  SetUiHooks(&hooks);
  double question_seconds = 0;
  const TWorkOutcome outcome = RunCancellableWork(
      1,
      [&](TWorkProgress& progress) {
        while (!hooks.Answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        progress.Add(1);
      },
      [&](const TWorkProgress& progress) { question_seconds = progress.QuestionSeconds(); });
  SetUiHooks(&hooks_);
  EXPECT_EQ(outcome, TWorkOutcome::Done);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, "Cancel Calculation?");
  EXPECT_GE(question_seconds, 0.2);
}

TEST_F(WallTool, TheLegendLimitsKeepTheMinimumBelowTheMaximum) {
  Source();
  OpenWallThicknessTool();
  const struct {
    bool Min;
    const char* Text;
    bool Accepted;
  } rows[] = {{true, "5", false},   {true, "abc", false},  {false, "0", false},
              {true, "1,5", true},  {false, "1.5", false}, {false, "4", true},
              {true, "3.99", true}, {false, "3.99", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Min << " " << r.Text);
    hooks_.Messages.clear();
    const float lo = g.Tools.WallMinColorValue, hi = g.Tools.WallMaxColorValue;
    (r.Min ? g.UiState.Wall.MinColor : g.UiState.Wall.MaxColor) = r.Text;
    const bool ok = r.Min ? ApplyWallMinThickness() : ApplyWallMaxThickness();
    EXPECT_EQ(ok, r.Accepted);
    if (!r.Accepted) {
      ASSERT_EQ(hooks_.Messages.size(), 1u);
      EXPECT_EQ(hooks_.Messages[0].Text, r.Min ? kWallMinMessage : kWallMaxMessage);
      EXPECT_EQ(g.UiState.FocusRequest, r.Min ? "Wall_MinColor" : "Wall_MaxColor");
      EXPECT_EQ(g.Tools.WallMinColorValue, lo);
      EXPECT_EQ(g.Tools.WallMaxColorValue, hi);
    }
  }
  EXPECT_FLOAT_EQ(g.Tools.WallMinColorValue, 3.99f);
  EXPECT_FLOAT_EQ(g.Tools.WallMaxColorValue, 4.0f);
  EXPECT_EQ(g.UiState.Wall.Labels[0], "3.99");
  EXPECT_EQ(g.UiState.Wall.Labels[4], "4.00");
}

TEST_F(WallTool, AnEmptiedListClosesTheToolAndDropsTheCopy) {
  Source();
  OpenWallThicknessTool();
  g.UiState.Wall.Iterations = 0;
  WallCalcQuick();
  ASSERT_EQ(g.Scene.FileCount, 2);
  CallService(Services().EndToolsOfEmptyList);
  EXPECT_FALSE(g.UiState.Tools.WallThickness);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
  EXPECT_EQ(g.Scene.FileCount, 1);
}

TEST_F(WallTool, OpenedOverTheRepairToolTheRepairQuestionComesFirst) {
  Source();
  OpenRepairTool();
  ASSERT_TRUE(g.UiState.Tools.Repair);
  hooks_.Messages.clear();
  OpenWallThicknessTool();
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages[0].Text, kKeepShellsOnLeaving);
  EXPECT_FALSE(g.UiState.Tools.Repair);
  EXPECT_TRUE(g.UiState.Tools.WallThickness);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelWallThickness);
}

}  // namespace
}  // namespace vx
