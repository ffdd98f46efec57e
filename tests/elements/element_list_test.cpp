// The element list model: the tree from the shells' paths, the rows, the selection and the
// display commands.
#include "elements_fixture.h"

#include "elements/custom_views.h"
#include "elements/element_list.h"
#include "model/scene_files.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TPart;

class ElementList : public test::ElementsTest {};

TEST_F(ElementList, NoFilesGiveNoRowsAndTheNarrowestColumn) {
  RebuildElementTree();
  RefreshElementList();
  EXPECT_EQ(ElementRowCount(), 0);
  EXPECT_EQ(g.Scene.List.ColumnWidth, 10);
}

TEST_F(ElementList, TheTreeFollowsThePathsInShellOrder) {
  AddFile("asm", {{"s1", "A+:+"}, {"s2", "A+:+B-:-"}, {"s3", ""}});
  const std::vector<std::string> expected = {"asm", "  A", "    s1", "    B", "  s3"};
  EXPECT_EQ(Rows(), expected) << "B is collapsed: its shell is no row";
  const TVTNode* b = RowNode(RowNamed("B"));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->IsAssembly);
  EXPECT_FALSE(b->Expanded);
  EXPECT_TRUE(RowNode(0)->Expanded) << "file nodes are always expanded after a rebuild";
  EXPECT_FALSE(RowNode(0)->IsAssembly);
  // The widest row: "s1" (2 x 6 pixels) at level 3 gives 12 + 5 x 16.
  EXPECT_EQ(g.Scene.List.ColumnWidth, 12 + 5 * 16);
}

TEST_F(ElementList, ExpandedStatesLiveInThePathMarks) {
  AddFile("asm", {{"s1", "A+:+"}, {"s2", "A+:+B-:-"}, {"s3", ""}});
  TVTNode* b = RowNode(RowNamed("B"));
  b->Expanded = true;
  StoreAssemblyPaths(&g.Scene.ElementTree);
  EXPECT_EQ(Shell(1, 2).Path, "A+:+B+:+");
  EXPECT_EQ(Shell(1, 3).Path, "") << "a shell under its file keeps the empty path";
  b->Expanded = false;
  StoreAssemblyPaths(&g.Scene.ElementTree);
  EXPECT_EQ(Shell(1, 2).Path, "A+:+B-:-");
  // Rebuilding from the stored paths gives the same tree.
  RebuildElementTree();
  RefreshElementList();
  const std::vector<std::string> expected = {"asm", "  A", "    s1", "    B", "  s3"};
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(GetAssemblyPath(RowNode(RowNamed("s3"))), "");
  EXPECT_EQ(GetAssemblyPath(RowNode(RowNamed("B"))), "A+:+B-:-");
}

TEST_F(ElementList, ShowingAShellOpensItsAssemblyAndKeepsTheSelection) {
  AddFile("asm", {{"s1", "A+:+"}, {"s2", "A+:+B-:-"}, {"s3", ""}});
  Select({"s3"});
  ShowShellInList(1, 2, false);
  EXPECT_EQ(Shell(1, 2).Path, "A+:+B+:+") << "the opened assembly is written back";
  const int row = RowNamed("s2");
  ASSERT_GE(row, 0);
  EXPECT_TRUE(RowSelected(row));
  EXPECT_TRUE(RowSelected(RowNamed("s3"))) << "the other selection stays";
  EXPECT_EQ(g.Scene.List.FocusedRow, row);
  EXPECT_EQ(view_.Top, row) << "the row is scrolled to the top";
  ShowShellInList(1, 1, true);
  EXPECT_FALSE(RowSelected(RowNamed("s3"))) << "clear deselects the others";
  EXPECT_EQ(SelectedRowCount(), 1);
  // A file beyond the loaded ones is clamped to the last file.
  ShowShellInList(7, 0, true);
  EXPECT_TRUE(RowSelected(0));
}

TEST_F(ElementList, TheSelectionNamesEachShellOnceInRowOrder) {
  AddFile("asm", {{"s1", "A+:+"}, {"s2", "A+:+"}, {"s3", ""}});
  Select({"s3", "s2", "A"});
  CollectSelectedElements();
  ASSERT_EQ(g.Scene.SelectedShells.size(), 3u);
  EXPECT_EQ(g.Scene.SelectedShells[0]->Name, "s1");
  EXPECT_EQ(g.Scene.SelectedShells[1]->Name, "s2");
  EXPECT_EQ(g.Scene.SelectedShells[2]->Name, "s3");
  TVector3 lo, hi;
  GetSelectionBounds(lo, hi);
  EXPECT_FLOAT_EQ(lo.X, 0);
  EXPECT_FLOAT_EQ(hi.X, 5) << "three boxes of 1 with gaps of 1";
  g.Scene.SelectedShells.clear();
  GetSelectionBounds(lo, hi);
  EXPECT_FLOAT_EQ(lo.X, 1e20f) << "an empty selection gives the start values";
  EXPECT_FLOAT_EQ(hi.Z, -1e20f);
}

TEST_F(ElementList, ExplodedBoundsFollowThePlacements) {
  AddFile("f", {{"s1", ""}});
  Select({"s1"});
  CollectSelectedElements();
  TShell& s = Shell(1, 1);
  s.Transform.M[12] = 10;
  TVector3 lo, hi;
  GetSelectionBoundsExploded(true, lo, hi);
  EXPECT_FLOAT_EQ(lo.X, 0) << "a placement not in force moves nothing";
  s.HasTransform = 1;
  GetSelectionBoundsExploded(true, lo, hi);
  EXPECT_FLOAT_EQ(lo.X, 10);
  EXPECT_FLOAT_EQ(hi.X, 11);
  GetSelectionBoundsExploded(false, lo, hi);
  EXPECT_FLOAT_EQ(lo.X, 0);
}

TEST_F(ElementList, HidingAnAssemblyAndOneOfItsShellsUndoesInOneStep) {
  AddFile("asm", {{"s1", "A+:+"}, {"s2", "A+:+"}, {"s3", ""}});
  Shell(1, 3).Visible = 0;
  Select({"A", "s2"});
  CollectSelectedElements();
  ShowHideElements(kHideSelected);
  EXPECT_EQ(Shell(1, 1).Visible, 0);
  EXPECT_EQ(Shell(1, 2).Visible, 0);
  EXPECT_TRUE(g.UiState.Enabled[TCommandId::ElementsUndoShowHide]);
  EXPECT_TRUE(g.UiState.CustomViewsBox.PrevViewEnabled);
  UndoShowHide();
  EXPECT_EQ(Shell(1, 1).Visible, 1);
  EXPECT_EQ(Shell(1, 2).Visible, 1);
  EXPECT_EQ(Shell(1, 3).Visible, 0) << "the undo gives back the state before, not all shown";
  EXPECT_FALSE(g.UiState.Enabled[TCommandId::ElementsUndoShowHide]);
  EXPECT_FALSE(g.UiState.CustomViewsBox.PrevViewEnabled);
}

TEST_F(ElementList, WhichFilesAShowOrHideMarksModified) {
  const struct {
    const char* Name;
    int Mode;
    uint8_t SaveKind;
    bool File2Modified;
  } rows[] = {
      {"show only", kShowOnlySelected, 2, true},
      {"show only of an STL file", kShowOnlySelected, 3, false},
      {"toggle", kToggleVisible, 2, true},
      {"show all", kShowAllElements, 2, false},
      {"hide all", kHideAllElements, 2, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    ResetProgramState();
    AddFile("one", {{"a", ""}, {"b", ""}});
    AddFile("two", {{"c", ""}, {"d", ""}}, r.SaveKind);
    Select({"c"});
    CollectSelectedElements();
    ShowHideElements(r.Mode);
    EXPECT_EQ(g.Scene.Files[1].Modified, 0) << "file 1 holds no selected shell";
    EXPECT_EQ(g.Scene.Files[2].Modified != 0, r.File2Modified);
  }
  // Show only: every other shell of every file is hidden.
  ResetProgramState();
  AddFile("one", {{"a", ""}, {"b", ""}});
  AddFile("two", {{"c", ""}, {"d", ""}});
  Select({"c"});
  CollectSelectedElements();
  ShowHideElements(kShowOnlySelected);
  EXPECT_EQ(Shell(1, 1).Visible + Shell(1, 2).Visible + Shell(2, 2).Visible, 0);
  EXPECT_EQ(Shell(2, 1).Visible, 1);
}

TEST_F(ElementList, TransparencySectionAndDisplayModeOfTheSelection) {
  AddFile("f", {{"a", ""}, {"b", ""}});
  g.UiState.Display.Transparency = false;
  Select({"a"});
  CollectSelectedElements();
  SetTransparencyOfElements(true);
  EXPECT_EQ(Shell(1, 1).Transparent, 1);
  EXPECT_TRUE(g.UiState.Display.Transparency) << "transparency is drawn at all now";
  ToggleSectionOfElements();
  EXPECT_EQ(Shell(1, 1).SectionFlags & 1, 1);
  ToggleSectionOfElements();
  EXPECT_EQ(Shell(1, 1).SectionFlags & 1, 0);
  Select({"a", "b"});
  SetRenderModeOfElements(kModeWireFrame);
  EXPECT_EQ(Shell(1, 1).RenderMode, kModeWireFrame);
  EXPECT_EQ(Shell(1, 2).RenderMode, kModeWireFrame);
  EXPECT_TRUE(g.Scene.SelectedShells.empty());
  SetShellRenderMode(0, 0, kModeOfView);
  EXPECT_EQ(Shell(1, 2).RenderMode, kModeOfView);
}

TEST_F(ElementList, ANewColourStartsOnTheOnlyShellsColour) {
  AddFile("f", {{"a", ""}, {"b", ""}});
  const int red = AddMaterial(1, 0, 0);
  for (TFacet* f = Shell(1, 1).Facets; f; f = f->Next) f->Material = red;
  std::vector<bool> had_initial;
  uint32_t initial_seen = 0;
  ElementDialogs().ChooseColour = [&](const uint32_t* initial, uint32_t& chosen) {
    had_initial.push_back(initial != nullptr);
    if (initial) initial_seen = *initial;
    chosen = 0x00FF00;  // green
    return true;
  };
  Select({"a"});
  CollectSelectedElements();
  NewColorOfElements();
  EXPECT_EQ(initial_seen, 0x0000FFu) << "red as red + green x 256 + blue x 65536";
  Select({"a", "b"});
  CollectSelectedElements();
  NewColorOfElements();
  EXPECT_EQ(had_initial, (std::vector<bool>{true, false}));
  for (int s = 1; s <= 2; ++s) {
    const TSceneMaterial& m = g.Scene.Materials[Shell(1, s).Facets->Material];
    EXPECT_EQ(m.Green, 1.0f);
    EXPECT_EQ(m.Red, 0.0f);
  }
  EXPECT_EQ(g.Scene.MaterialCount, 1) << "the colours no facet uses are dropped";
  // Cancelled: nothing changes.
  ElementDialogs().ChooseColour = [](const uint32_t*, uint32_t&) { return false; };
  const int before = Shell(1, 1).Facets->Material;
  NewColorOfElements();
  EXPECT_EQ(Shell(1, 1).Facets->Material, before);
}

TEST_F(ElementList, ActivatingAnAssemblyRowActivatesItsFile) {
  AddFile("one", {{"a", ""}});
  AddFile("two", {{"b", "Asm+:+"}});
  g.Scene.CurrentFileIndex = 1;
  Select({"Asm"});
  ActivatePart();
  EXPECT_EQ(g.Scene.CurrentFileIndex, 2);
}

TEST_F(ElementList, ExpandAndCollapseAllKeepTheSelection) {
  AddFile("f", {{"a", "A-:-"}, {"b", "A-:-B-:-"}});
  Select({"A"});
  ExpandAllElements();
  EXPECT_EQ(Shell(1, 2).Path, "A+:+B+:+");
  EXPECT_EQ(ElementRowCount(), 5);
  EXPECT_TRUE(RowSelected(RowNamed("A")));
  CollapseAllElements();
  EXPECT_EQ(Shell(1, 2).Path, "A-:-B-:-");
  EXPECT_EQ(ElementRowCount(), 1) << "the file collapses too";
}

TEST_F(ElementList, ARebuildLeavesNoNodeBehind) {
  AddFile("f", {{"a", ""}, {"b", ""}});
  Select({"a"});
  CollectSelectedElements();
  g.Scene.HintShells = g.Scene.SelectedShells;
  g.Scene.ExplodePickedNode = g.Scene.SelectedShells.front();
  const uint64_t generation = g.Scene.List.TreeGeneration;
  RebuildElementTree();
  EXPECT_TRUE(g.Scene.SelectedShells.empty());
  EXPECT_TRUE(g.Scene.HintShells.empty());
  EXPECT_EQ(g.Scene.ExplodePickedNode, nullptr);
  EXPECT_EQ(ElementRowCount(), 0);
  EXPECT_GT(g.Scene.List.TreeGeneration, generation);
}

}  // namespace
}  // namespace vx
