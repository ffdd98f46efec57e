// The repair tool's page on small files: the typed tolerance (numbers above 0 only, the comma
// as decimal point), its refusal with the message, the focus and nothing changed; the
// shell-relations question asked once when answered No; the picked facets deleted, and the tool
// closed when that empties the file; a vertex moved onto its neighbour; leaving the page asks
// about the shells and rebuilds them on No.
#include "tools/repair_tool.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"
#include "tools/tool_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;
using test::TTriangle;

class RepairTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    SetUiHooks(&hooks_);
    g.Settings.Units = 1;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  // One file of `triangles`, active, with the repair tool open on it.
  int OpenOn(const std::vector<TTriangle>& triangles) {
    const int file = BuildTestMesh(triangles);
    g.Scene.CurrentFileIndex = file;
    g.Scene.Data3DLoaded = true;
    OpenRepairTool();
    return file;
  }
  int Questions() const {
    int n = 0;
    for (const auto& m : hooks_.Messages) n += m.Type == TMsgDlgType::Confirmation ? 1 : 0;
    return n;
  }
  TScriptedHooks hooks_;
};

TEST_F(RepairTool, TheTypedToleranceIsANumberAboveZero) {
  const struct {
    const char* Text;
    bool Ok;
    float Value;
  } rows[] = {{"0.02", true, 0.02f},  {"0,05", true, 0.05f}, {" 0.5 ", true, 0.5f},
              {"1e-3", true, 0.001f}, {"0", false, 0},       {"-0.1", false, 0},
              {"", false, 0},         {"abc", false, 0},     {"0.1mm", false, 0},
              {"1e400", false, 0},    {"inf", false, 0},     {"nan", false, 0},
              {"0x10", false, 0},     {"1,000,5", false, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Text);
    float v = -1;
    EXPECT_EQ(ParseRepairTolerance(r.Text, v), r.Ok);
    if (r.Ok) {
      EXPECT_FLOAT_EQ(v, r.Value);
    }
  }
}

TEST_F(RepairTool, ARefusedToleranceShowsTheMessageFocusesTheFieldAndChangesNothing) {
  const int file = OpenOn(test::Box({0, 0, 0}, {1, 1, 1}));
  for (const char* text : {"abc", "0", "-2"}) {
    SCOPED_TRACE(text);
    hooks_.Messages.clear();
    g.UiState.Repair.Tolerance = text;
    const test::TSceneSnapshot before = test::TakeSceneSnapshot();
    RunNearEdgeRepair(TNearEdgeRepair::ByTolerance);
    ASSERT_EQ(hooks_.Messages.size(), 1u);
    EXPECT_EQ(hooks_.Messages[0].Text, kRepairToleranceMessage);
    EXPECT_EQ(hooks_.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(g.UiState.FocusRequest, "Rep_NearEdges_Tol");
    EXPECT_TRUE(g.Mesh.OperationFailed);
    for (const std::string& p : test::CheckSceneUnchanged(before)) ADD_FAILURE() << p;
    EXPECT_FALSE(g.Tools.MeshEdited);
    g.UiState.FocusRequest.clear();
  }
  EXPECT_SCENE_SOUND(file);
}

TEST_F(RepairTool, AnsweringNoOnceMakesTheFollowingRepairsGlobalWithoutAsking) {
  // Two strips 0.004 apart, two shells: only a global pass joins them.
  std::vector<TTriangle> strips;
  for (int i = 0; i < 3; ++i) {
    const float x0 = 0.01f * static_cast<float>(i), x1 = x0 + 0.01f;
    strips.push_back({TVector3{x0, 0, 0}, TVector3{x1, 0, 0}, TVector3{x1, 0.01f, 0}});
    strips.push_back({TVector3{x0, 0, 0}, TVector3{x1, 0.01f, 0}, TVector3{x0, 0.01f, 0}});
    strips.push_back(
        {TVector3{x0, -0.004f, 0}, TVector3{x0, -0.014f, 0}, TVector3{x1, -0.004f, 0}});
    strips.push_back(
        {TVector3{x1, -0.004f, 0}, TVector3{x0, -0.014f, 0}, TVector3{x1, -0.014f, 0}});
  }
  const int file = OpenOn(strips);
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  hooks_.Answers = {mrYes};
  RunNearEdgeRepair(TNearEdgeRepair::NearBy);
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(hooks_.Messages.back().Text, kKeepShellsBeforeStitch);
  EXPECT_EQ(FileAt(file).ShellCount, 2) << "each shell on its own";
  hooks_.Answers = {mrNo};
  RunNearEdgeRepair(TNearEdgeRepair::CorrectAll);
  EXPECT_EQ(Questions(), 2);
  EXPECT_EQ(FileAt(file).ShellCount, 1) << "all shells together";
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 16 - 6);
  RunNearEdgeRepair(TNearEdgeRepair::NearBy);
  EXPECT_EQ(Questions(), 2) << "the answer No is remembered";
  EXPECT_SCENE_SOUND(file);
  // Leaving does not ask again either, and the file is marked modified.
  CloseRepairTool();
  EXPECT_EQ(Questions(), 2);
  EXPECT_FALSE(g.UiState.Tools.Repair);
  EXPECT_EQ(FileAt(file).Modified, 1);
  // Opened again, the question is back.
  OpenRepairTool();
  hooks_.Answers = {mrYes};
  RunNearEdgeRepair(TNearEdgeRepair::NearBy);
  EXPECT_EQ(Questions(), 3);
}

TEST_F(RepairTool, LeavingThePageAsksAboutTheShellsAndNoRebuildsThem) {
  std::vector<TTriangle> two = test::Box({0, 0, 0}, {1, 1, 1});
  for (const TTriangle& t : test::Box({3, 0, 0}, {4, 1, 1})) two.push_back(t);
  const int file = OpenOn(two);
  hooks_.Answers = {mrNo};
  CloseRepairTool();
  ASSERT_EQ(Questions(), 1);
  EXPECT_EQ(hooks_.Messages.back().Text, kKeepShellsOnLeaving);
  EXPECT_EQ(FileAt(file).ShellCount, 2);
  EXPECT_EQ(FileAt(file).Modified, 1);
  EXPECT_FALSE(g.UiState.Repair.Visible);
  EXPECT_SCENE_SOUND(file);
}

TEST_F(RepairTool, DeleteAndInvertMarkedDoNothingWithoutAPick) {
  const int file = OpenOn(test::Box({0, 0, 0}, {1, 1, 1}));
  const test::TSceneSnapshot before = test::TakeSceneSnapshot();
  RepairDeleteMarked();
  RepairInvertMarked();
  for (const std::string& p : test::CheckSceneUnchanged(before)) ADD_FAILURE() << p;
  // One picked facet goes.
  FileAt(file).Shells[1].Facets->PickMark = 1;
  RepairDeleteMarked();
  EXPECT_EQ(FileAt(file).FacetTotal, 11);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 3);
  EXPECT_TRUE(g.UiState.Tools.Repair);
  EXPECT_SCENE_SOUND(file);
}

TEST_F(RepairTool, AFileEmptiedByDeletionsGoesAndTheToolCloses) {
  // Two files, the second repaired: its facets all picked and deleted.
  BuildTestMesh(test::Box({5, 0, 0}, {6, 1, 1}), "kept");
  const int file = OpenOn(test::Box({0, 0, 0}, {1, 1, 1}));
  ASSERT_EQ(g.Scene.FileCount, 2);
  for (TFacet* f = FileAt(file).Shells[1].Facets; f; f = f->Next) f->PickMark = 1;
  RepairDeleteMarked();
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_FALSE(g.UiState.Tools.Repair);
  EXPECT_FALSE(g.UiState.Repair.Visible);
  EXPECT_EQ(Questions(), 0) << "no question about a file that is gone";
  EXPECT_EQ(FileAt(1).Modified, 0) << "the other file is left alone";
  EXPECT_SCENE_SOUND(0);
}

TEST_F(RepairTool, AVertexMovedOntoItsNeighbourAndAMoveThatEmptiesTheFile) {
  const int file = OpenOn(test::Octahedron());
  RepairPageChanged(TRepairPage::Move);
  RepairMovePoint1();
  RepairAddMovePoint(1, {0, 0, 1});
  EXPECT_TRUE(g.UiState.Repair.MovePoint2Enabled);
  EXPECT_FALSE(g.UiState.Repair.MoveConfirmShown);
  RepairMovePoint2();
  RepairAddMovePoint(1, {1, 0, 0});
  EXPECT_TRUE(g.UiState.Repair.MoveConfirmShown);
  RepairConfirmMovePoint();
  EXPECT_EQ(FileAt(file).FacetTotal, 6);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 0);
  EXPECT_FALSE(g.UiState.Repair.MoveConfirmShown);
  EXPECT_SCENE_SOUND(file);
  CloseRepairTool();
  // A single facet: moving one corner onto another removes it, the file and the tool go.
  ResetProgramState();
  test::BindServiceDoubles();
  InitToolServices();
  OpenOn({{TVector3{0, 0, 0}, TVector3{1, 0, 0}, TVector3{0, 1, 0}}});
  RepairPageChanged(TRepairPage::Move);
  RepairAddMovePoint(1, {0, 0, 0});
  RepairAddMovePoint(1, {1, 0, 0});
  RepairConfirmMovePoint();
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_FALSE(g.UiState.Tools.Repair);
}

TEST_F(RepairTool, ThreePickedPointsMakeAFacetAndOnALineTheMessage) {
  std::vector<TTriangle> box = test::Box({0, 0, 0}, {1, 1, 1});
  const TTriangle gone = box[0];
  box.erase(box.begin());
  const int file = OpenOn(box);
  RepairPageChanged(TRepairPage::New);
  RepairAddNewPoint(1, gone[0]);
  RepairAddNewPoint(1, gone[0]);  // the same point again does not count
  EXPECT_EQ(g.UiState.Repair.NewLabel, "2");
  RepairAddNewPoint(1, gone[1]);
  EXPECT_EQ(g.UiState.Repair.NewLabel, "3");
  RepairAddNewPoint(1, gone[2]);
  EXPECT_EQ(g.UiState.Repair.NewLabel, "1");
  EXPECT_EQ(FileAt(file).FacetTotal, 12);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 0);
  EXPECT_SCENE_SOUND(file);
  const TVector3 line[3] = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}};
  for (const TVector3& p : line) RepairAddNewPoint(1, p);
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages.back().Text, kRepairCollinearMessage);
  EXPECT_EQ(FileAt(file).FacetTotal, 12);
}

}  // namespace
}  // namespace vx
