// Random sequences of element operations keep the scene whole: every 3D custom view holds one
// state per file and shell, every annotation names an existing file and shell, the element tree
// is the tree of the shells' paths, and the mesh checks of the scene hold. And part stepping.
#include "elements_fixture.h"

#include "display/view_input.h"
#include "elements/custom_views.h"
#include "elements/element_ops.h"
#include "elements/element_order.h"
#include "elements/part_stepping.h"
#include "model/annotations.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace vx {
namespace {

using test::TPart;

class ElementInvariants : public test::ElementsTest {
 protected:
  // The tree a rebuild would make from the paths, as text, against the tree as it stands.
  static std::string TreeText() {
    std::string text;
    for (const TVTNode* n : FlattenTree())
      text += std::to_string(n->Level) + n->Name + "/" + std::to_string(n->FileIndex) + "." +
              std::to_string(n->ShellIndex) + (n->Expanded ? "+" : "-") + "\n";
    return text;
  }
  static void CheckAll(const std::string& step) {
    SCOPED_TRACE(step);
    for (const std::string& p : test::CheckSceneInvariants(0)) ADD_FAILURE() << p;
    for (const TcView& v : g.Scene.CustomViews) {
      if (v.Kind == kViewKind2D) continue;
      ASSERT_EQ(static_cast<int>(v.FileStates.size()), g.Scene.FileCount + 1);
      for (int f = 1; f <= g.Scene.FileCount; ++f)
        EXPECT_EQ(static_cast<int>(v.FileStates[f].size()), g.Scene.Files[f].ShellCount + 1);
    }
    for (const auto& a : g.Scene.Annotations) {
      ASSERT_TRUE(a);
      for (const auto& [file, shell] : {std::pair{a->File1, a->Shell1}, {a->File2, a->Shell2}}) {
        if (file <= 0) continue;
        EXPECT_LE(file, g.Scene.FileCount);
        if (file <= g.Scene.FileCount) {
          EXPECT_LE(shell, g.Scene.Files[file].ShellCount);
        }
      }
    }
    for (const TAnimation& an : g.Scene.Animations)
      for (int v : an.ViewIndices) EXPECT_LT(v, static_cast<int>(g.Scene.CustomViews.size()));
    const std::string tree = TreeText();
    StoreAssemblyPaths(&g.Scene.ElementTree);
    RebuildElementTree();
    RefreshElementList();
    EXPECT_EQ(TreeText(), tree) << "the tree is the tree of the paths";
  }
};

TEST_F(ElementInvariants, RandomEditsKeepTheSceneWhole) {
  std::mt19937 random(2024);
  auto pick = [&random](int n) { return n > 0 ? static_cast<int>(random() % n) : 0; };
  for (int round = 0; round < 12; ++round) {
    ResetProgramState();
    hooks_.Answers.clear();
    const char* paths[] = {"", "A+:+", "A+:+B-:-", "C+:+", "A+:+D+:+"};
    for (int f = 0; f < 3; ++f) {
      std::vector<TPart> parts;
      const int n = 2 + pick(4);
      for (int s = 0; s < n; ++s)
        parts.push_back({"p" + std::to_string(f) + std::to_string(s), paths[pick(5)]});
      AddFile("file" + std::to_string(f), parts);
    }
    for (int v = 0; v < 2; ++v) {
      TcView view;
      CaptureCustomView(view, true);
      g.Scene.CustomViews.push_back(view);
    }
    g.Scene.Animations = {{"a", {0, 1}, {0, 1}}};
    for (int k = 0; k < 4; ++k) {
      auto a = std::make_unique<TAnnotation>();
      a->File1 = 1 + pick(g.Scene.FileCount);
      a->Shell1 = 1 + pick(g.Scene.Files[a->File1].ShellCount);
      g.Scene.Annotations.push_back(std::move(a));
    }
    ShowShellInList(1, 0, true);
    CheckAll("start");
    for (int step = 0; step < 15 && g.Scene.FileCount > 0; ++step) {
      // A random selection of rows.
      for (int r = 0; r < ElementRowCount(); ++r) SetRowSelected(r, pick(4) == 0);
      if (SelectedRowCount() == 0 && ElementRowCount() > 1) SetRowSelected(1, true);
      StoreListSelection();
      const int op = pick(8);
      std::string what;
      switch (op) {
        case 0:
          what = "delete";
          CollectSelectedElements();
          DeleteSelectedElements(false);
          break;
        case 1: {
          what = "move";
          bool files = false;
          for (int r = 0; r < ElementRowCount(); ++r)
            files = files || (RowSelected(r) && IsFileNode(RowNode(r)));
          if (files) break;
          for (int r = 0; r < ElementRowCount(); ++r)
            if (RowNode(r)->Selected) RowNode(r)->ClearSelection();
          MoveElementsTo(pick(2) ? "file0" : "fresh", pick(2) ? "" : "M+:+");
          break;
        }
        case 2:
          what = "combine";
          hooks_.Answers = {mrYes};
          ElementDialogs().ChooseDestination = [](TDestinationDialog& d) {
            return !d.Nodes.empty();
          };
          CombineElements();
          break;
        case 3:
          what = "split";
          hooks_.Answers = {mrYes};
          SplitIntoShells();
          break;
        case 4: {
          what = "sort";
          int tracked = 0;
          SortElementTree(pick(2) ? 0 : 1, pick(2) == 0, 1 + pick(5), 1 + pick(2), pick(2) == 0,
                          tracked);
          RebuildElementTree();
          RefreshElementList();
          break;
        }
        case 5:
          what = "move up or down";
          g.Scene.List.FocusedRow = pick(ElementRowCount());
          if (pick(2)) {
            MoveElementUp();
          } else {
            MoveElementDown();
          }
          break;
        case 6:
          what = "hide and undo";
          CollectSelectedElements();
          ShowHideElements(kHideSelected);
          UndoShowHide();
          break;
        default:
          what = "apply a view";
          if (!g.Scene.CustomViews.empty()) ApplyCustomView(g.Scene.CustomViews[0], false, 0);
          break;
      }
      CheckAll("round " + std::to_string(round) + " step " + std::to_string(step) + ": " + what);
      if (HasFatalFailure()) return;
    }
  }
}

class PartStepping : public test::ElementsTest {};

TEST_F(PartStepping, TheActiveFileWrapsAround) {
  for (const char* name : {"one", "two", "three"}) AddFile(name, {{"a", ""}});
  g.Scene.CurrentFileIndex = 1;
  PreviousPart();
  EXPECT_EQ(g.Scene.CurrentFileIndex, 3);
  NextPart();
  EXPECT_EQ(g.Scene.CurrentFileIndex, 1);
  EXPECT_TRUE(RowSelected(0)) << "the active file's row is shown";
  EXPECT_EQ(g.UiState.Measure.SelPanel, "one");
}

TEST_F(PartStepping, TheInformationToolStepsThroughTheWholeSceneToo) {
  for (const char* name : {"one", "two", "three"}) AddFile(name, {{"a", ""}});
  g.UiState.Tools.Information = true;
  g.Display.InfoFileIndex = 1;
  g.Scene.CurrentFileIndex = 1;
  PreviousPart();
  EXPECT_EQ(g.Display.InfoFileIndex, 0) << "the whole scene";
  EXPECT_EQ(g.Scene.CurrentFileIndex, 1);
  PreviousPart();
  EXPECT_EQ(g.Display.InfoFileIndex, 3);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 3);
  EXPECT_EQ(g.Display.InfoShellIndex, 1) << "a file of one shell shows that shell";
}

// "Pick a Part" and "Pick a Shell" arm the same element pick; only its purpose differs.
TEST_F(PartStepping, ThePickButtonsArmTheElementPickForAPartOrAShell) {
  AddFile("one", {{"a", ""}});
  for (const uint8_t kind : {kPickSelectPart, kPickSelectShell}) {
    SCOPED_TRACE(kind);
    g.Input.ZoomInMode = TZoomInMode::Armed;
    g.UiState.AutoRotation = TAutoRotation::Left;
    g.Pick.PickSelectKind = kind == kPickSelectPart ? kPickSelectShell : kPickSelectPart;
    StartPartPick(kind);
    EXPECT_TRUE(g.Pick.Modes.PickModeSelect);
    EXPECT_EQ(g.Pick.PickSelectKind, kind);
    EXPECT_EQ(g.Input.InputCursorId, kCursorPanelPick);
    EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
    EXPECT_EQ(g.UiState.AutoRotation, TAutoRotation::None);
    g.Pick.Modes.PickModeSelect = false;
  }
}

TEST_F(PartStepping, OneFileWithTheInformationTool) {
  AddFile("one", {{"a", ""}});
  g.UiState.Tools.Information = true;
  g.Display.InfoFileIndex = 0;
  g.Scene.CurrentFileIndex = 1;
  NextPart();
  EXPECT_EQ(g.Display.InfoFileIndex, 0);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 1);
}

TEST_F(PartStepping, AWallResultAsksBeforeLeaving) {
  AddFile("one", {{"a", ""}});
  AddFile("two", {{"b", ""}});
  g.UiState.Tools.WallThickness = true;
  g.Tools.WallCalculated = true;
  g.Scene.CurrentFileIndex = 1;
  hooks_.Answers = {mrNo};
  NextPart();
  EXPECT_EQ(g.Scene.CurrentFileIndex, 1);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Do you want to change to Next Part?");
  // One file without the information tool: the buttons do nothing.
  g.UiState.Tools.WallThickness = false;
  Select({"two"});
  CollectSelectedElements();
  DeleteSelectedElements(false);
  NextPart();
  EXPECT_EQ(g.Scene.CurrentFileIndex, 1);
}

}  // namespace
}  // namespace vx
