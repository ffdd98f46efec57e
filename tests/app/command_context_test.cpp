// The commands run over a context that a test builds without a main window: the window's side
// is a double that counts what it is asked, the dialogs are answered by the scripted hooks, and
// each command is run as its controls run it (RunCommand), the effect read from the scene and
// the written file.
#include "app/commands/command_context.h"
#include "app/commands/command_states.h"
#include "app/commands/command_table.h"
#include "display/camera.h"
#include "elements/element_services.h"
#include "elements/elements_fixture.h"
#include "import/loader.h"
#include "model/scene_files.h"
#include "publish/vxl/vxl_reader.h"
#include "support/scene_check.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vx {
namespace {

// The window's side of a context with no window: it only counts.
class TCountingWindow : public TCommandWindow {
 public:
  int Redraws = 0, Syncs = 0, StatusUpdates = 0;
  void RedrawView() override { ++Redraws; }
  void SyncControls() override { ++Syncs; }
  void StatusBarUpdateSelected() override { ++StatusUpdates; }
};

class CommandContextTest : public test::ElementsTest {
 protected:
  void SetUp() override {
    test::ElementsTest::SetUp();
    ResetLoadTypeReaders();
    BindNativeSceneReaders();
  }
  void TearDown() override {
    ResetLoadTypeReaders();
    test::ElementsTest::TearDown();
    // The window tests of this program run after these with the services the program's start
    // binds; the element fixture leaves the doubles bound.
    InitDisplayServices();
    InitElementServices();
  }
  // The commands' states as after a load of 3D data.
  void Loaded() { EnableToolCommands(c_, true); }

  TCountingWindow window_;
  TCommandContext c_{g, window_};
};

TEST_F(CommandContextTest, SaveAsWritesTheCurrentFileThatLoadsBackAlike) {
  const int f = AddFile("part", {{"a", ""}, {"b", "Sub+:+"}});
  Loaded();
  const std::string saved = test::ProcessTempPath("vx_context_saved.vxl").string();
  std::filesystem::remove(saved);
  hooks_.SaveAnswers = {{saved, 2}};  // the native file, after the viewer program
  ASSERT_TRUE(RunCommand(TCommandId::SaveAs, c_));
  ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
  EXPECT_EQ(hooks_.SaveRequests[0].Title, "3D File Save as: part");
  ASSERT_TRUE(std::filesystem::exists(saved)) << "the name the dialog was given";
  EXPECT_GT(window_.StatusUpdates, 0) << "the status bar shows the file's new name";
  EXPECT_GT(window_.Syncs, 0);

  // File > Load through the same context reads it back with the same shells and facets.
  const int shells = g.Scene.Files[f].ShellCount;
  const int64_t facets = g.Scene.Files[f].FacetTotal;
  hooks_.DialogAnswers = {{{saved}, 1}};
  ASSERT_TRUE(RunCommand(TCommandId::Load, c_));
  ASSERT_EQ(g.Scene.FileCount, 2);
  const TFileSet& again = g.Scene.Files[2];
  EXPECT_EQ(again.ShellCount, shells);
  EXPECT_EQ(again.FacetTotal, facets);
  EXPECT_EQ(ShellAt(2, 2).Name, "b");
  // A cancelled dialog writes nothing and changes nothing.
  std::filesystem::remove(saved);
  g.Scene.CurrentFileIndex = f;
  ASSERT_TRUE(RunCommand(TCommandId::SaveAs, c_));
  EXPECT_EQ(hooks_.SaveRequests.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(CommandContextTest, CombineAndSplitFollowTheSelectedRows) {
  AddFile("A", {{"a1", ""}, {"a2", ""}, {"a3", ""}});
  AddFile("B", {{"b1", ""}});
  Loaded();
  struct Step {
    std::vector<std::string> Rows;  // selected before the command
    int Answer;                     // to the command's question, if it asks one
    int ShellsOfA;                  // after the command
    int Tag;                        // what the item does next, by the selection left
  };
  const Step steps[] = {
      // Shells of two files: the item is disabled and does nothing.
      {{"a1", "b1"}, mrYes, 3, kSplitCombineNone},
      // The file row: its shells combined into one, after a Yes.
      {{"A"}, mrNo, 3, kSplitCombineCombine},
      // The combined shell stays selected; it holds all facets as loaded, so the item splits.
      {{"A"}, mrYes, 1, kSplitCombineSplit},
      {{"All Facets"}, mrYes, 3, kSplitCombineNone},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Rows.front() + " " + std::to_string(s.ShellsOfA));
    Select(s.Rows);
    UpdateElementListCommands(c_);  // the list's selection-change handler
    hooks_.Answers = {s.Answer};
    const int redraws = window_.Redraws;
    const bool ran = RunCommand(TCommandId::SplitCombine, c_);
    EXPECT_EQ(ran, s.Rows.size() == 1) << "enabled only for rows of one file";
    EXPECT_EQ(g.Scene.Files[1].ShellCount, s.ShellsOfA);
    EXPECT_EQ(g.Scene.Files[2].ShellCount, 1);
    if (ran) {
      EXPECT_GT(window_.Redraws, redraws);
    }
    EXPECT_EQ(c_.UiState.SplitCombineTag, s.Tag);
  }
  for (const std::string& p : test::CheckSceneInvariants(0)) ADD_FAILURE() << p;
}

TEST_F(CommandContextTest, SectionCutsTheShownShellsAndEndsAgain) {
  AddFile("box", {{"a", "", 4}});
  Loaded();
  ASSERT_TRUE(RunCommand(TCommandId::Section, c_));
  EXPECT_TRUE(c_.UiState.SectionShown);
  EXPECT_TRUE(CommandDef(TCommandId::Section).Checked(g)) << "View > Section is ticked";
  const TShell& s = ShellAt(1, 1);
  EXPECT_TRUE(s.SectionSegments || s.SectionContours) << "the plane cuts the box";
  ASSERT_TRUE(RunCommand(TCommandId::Section, c_));
  EXPECT_FALSE(c_.UiState.SectionShown);
  EXPECT_EQ(s.SectionSegments, nullptr);
  EXPECT_EQ(s.SectionContours, nullptr);
}

// What this build does not have stays disabled through a context as through the window.
TEST_F(CommandContextTest, CommandsWithoutAProcedureNeverRun) {
  Loaded();
  for (const TCommandDef& def : CommandTable()) {
    if (def.Built()) continue;
    SCOPED_TRACE(def.Caption);
    c_.UiState.Enabled.Set(def.Id, true);
    EXPECT_FALSE(RunCommand(def.Id, c_));
  }
}

}  // namespace
}  // namespace vx
