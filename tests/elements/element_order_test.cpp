// Sorting the element list and moving elements up and down: the tree order becomes the shell
// and file order, and everything that names shells or files by number follows.
#include "elements_fixture.h"

#include "elements/custom_views.h"
#include "elements/element_order.h"
#include "model/annotations.h"
#include "model/scene_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace vx {
namespace {

using test::TPart;

class ElementOrder : public test::ElementsTest {
 protected:
  static std::vector<std::string> ShellNames(int f) {
    std::vector<std::string> names;
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) names.push_back(Shell(f, s).Name);
    return names;
  }
  static void Sort(int file, bool all, int kind, int direction, bool rename = false) {
    int tracked = 0;
    SortElementTree(file, all, kind, direction, rename, tracked);
    RebuildElementTree();
    RefreshElementList();
  }
};

TEST_F(ElementOrder, EqualKeysReverseTheOrder) {
  AddFile("f", {{"a", ""}, {"b", ""}, {"c", ""}});
  Sort(1, false, kSortByFacets, kSortDown);
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(g.Scene.Files[1].Modified, 1);
}

TEST_F(ElementOrder, AnAssemblySortsByTheSumOfItsShells) {
  AddFile("f", {{"single", ""}, {"p1", "Asm+:+"}, {"p2", "Asm+:+"}});
  Shell(1, 1).FacetCount = 500;
  Shell(1, 2).FacetCount = 450;
  Shell(1, 3).FacetCount = 450;
  Sort(1, false, kSortByFacets, kSortDown);
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"p2", "p1", "single"}))
      << "the assembly (900) before the single shell (500); its equal shells reversed";
  Sort(1, false, kSortByFacets, kSortUp);
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"single", "p1", "p2"}));
}

TEST_F(ElementOrder, KeysOfLargePartsDoNotWrap) {
  // A 1000 mm cube has a volume of 1e9 mm^3: as 32-bit keys its volume x 1000 and its box
  // volume x 10 would wrap below those of a 10 mm cube.
  AddFile("f", {{"big", "", 1000}, {"small", "", 10}});
  for (const int kind : {kSortByVolume, kSortByBoxVolume}) {
    SCOPED_TRACE(kind);
    Sort(1, false, kind, kSortUp);
    EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"small", "big"}));
    Sort(1, false, kind, kSortDown);
    EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"big", "small"}));
  }
  ComputeSortKeys(&g.Scene.ElementTree, kSortByBoxVolume);
  EXPECT_EQ(RowNode(RowNamed("big"))->SortKey, int64_t{10000000000});
}

TEST_F(ElementOrder, AnAssemblysBoxKeyIsTheBoxAroundItsShells) {
  AddFile("f", {{"a", "Asm+:+", 1}, {"b", "Asm+:+", 1}});
  ComputeSortKeys(&g.Scene.ElementTree, kSortByBoxVolume);
  // The boxes lie at x 0..1 and 2..3: the union is 3 x 1 x 1.
  EXPECT_EQ(RowNode(RowNamed("Asm"))->SortKey, 30);
  EXPECT_EQ(RowNode(RowNamed("a"))->SortKey, 10);
}

TEST_F(ElementOrder, TheSortMatchesRepeatedSelection) {
  // The direct rule: pick the smallest (largest) unplaced key, the last of equal keys first.
  auto reference = [](std::vector<int64_t> keys, int direction) {
    std::vector<int> order, left(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) left[i] = static_cast<int>(i);
    while (!left.empty()) {
      size_t best = 0;
      for (size_t i = 1; i < left.size(); ++i) {
        const int64_t k = keys[left[i]], b = keys[left[best]];
        if (direction == kSortUp ? k <= b : k >= b) best = i;
      }
      order.push_back(left[best]);
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return order;
  };
  std::mt19937 random(17);
  for (int round = 0; round < 50; ++round) {
    TVirtualTree tree;
    std::vector<int64_t> keys;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) {
      TVTNode* c = tree.AddChild(1, i + 1, std::to_string(i), true, nullptr);
      c->SortKey = static_cast<int64_t>(random() % 4);
      keys.push_back(c->SortKey);
    }
    const int direction = round % 2 ? kSortUp : kSortDown;
    SortChildrenByKey(&tree, direction);
    const std::vector<int> expected = reference(keys, direction);
    for (int i = 0; i < n; ++i) EXPECT_EQ(tree.Children[i]->ShellIndex - 1, expected[i]);
  }
}

TEST_F(ElementOrder, NamesSortWithoutLetterCaseAndNeverRename) {
  AddFile("f", {{"nut", ""}, {"BOLT", ""}, {"Bolt", ""}, {"axle", ""}});
  Sort(1, false, kSortByName, kSortUp, true);
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"axle", "BOLT", "Bolt", "nut"}))
      << "equal keys in index order, the names kept";
  Sort(1, false, kSortByName, kSortDown);
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"nut", "Bolt", "BOLT", "axle"}));
  Sort(1, false, kSortByFacets, kSortDown, true);
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"Shell 1", "Shell 2", "Shell 3", "Shell 4"}));
}

TEST_F(ElementOrder, SortingTheFilesByNameKeepsWhatNamesThem) {
  AddFile("zeta", {{"z1", ""}, {"z2", ""}});
  AddFile("alpha", {{"a1", ""}});
  g.Scene.CurrentFileIndex = 1;
  auto a = std::make_unique<TAnnotation>();
  a->File1 = 1;
  a->Shell1 = 2;
  g.Scene.Annotations.push_back(std::move(a));
  TcView v;
  CaptureCustomView(v, true);
  v.FileStates[1][2].RenderMode = 77;
  g.Scene.CustomViews.push_back(v);
  Sort(0, true, kSortByName, kSortUp);
  EXPECT_EQ(g.Scene.Files[1].Name, "alpha");
  EXPECT_EQ(g.Scene.Files[2].Name, "zeta");
  EXPECT_EQ(g.Scene.CurrentFileIndex, 2) << "the active file stays active";
  EXPECT_EQ(g.Scene.Annotations[0]->File1, 2);
  EXPECT_EQ(Shell(g.Scene.Annotations[0]->File1, g.Scene.Annotations[0]->Shell1).Name, "z2");
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[2][2].RenderMode, 77);
  EXPECT_EQ(ShellNames(2), (std::vector<std::string>{"z1", "z2"})) << "nothing renamed";
}

TEST_F(ElementOrder, TheFirstShellCannotMoveUp) {
  AddFile("f", {{"a", "Asm+:+"}, {"b", "Asm+:+"}});
  Select({"a"});
  g.Scene.List.FocusedRow = RowNamed("a");
  MoveElementUp();
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "This Element cant be sorted more up.");
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ElementOrder, AShellMovedDownPastAnAssemblyFollowsAllItsShells) {
  AddFile("f", {{"x", ""}, {"p1", "Asm+:+"}, {"p2", "Asm+:+"}, {"y", ""}});
  g.Scene.List.FocusedRow = RowNamed("x");
  MoveElementDown();
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"p1", "p2", "x", "y"}));
  const int row = RowNamed("x");
  EXPECT_TRUE(RowSelected(row)) << "the moved shell is selected in its new place";
  EXPECT_FALSE(g.UiState.Enabled[TCommandId::ElementsUndoShowHide]);
}

TEST_F(ElementOrder, AFileMovedUpTakesItsViewsAndAnnotations) {
  AddFile("one", {{"a", ""}});
  AddFile("two", {{"b", ""}});
  auto a = std::make_unique<TAnnotation>();
  a->File1 = 2;
  a->Shell1 = 1;
  g.Scene.Annotations.push_back(std::move(a));
  TcView v;
  CaptureCustomView(v, true);
  v.FileStates[2][1].RenderMode = 42;
  g.Scene.CustomViews.push_back(v);
  g.Scene.List.FocusedRow = RowNamed("two");
  MoveElementUp();
  EXPECT_EQ(g.Scene.Files[1].Name, "two");
  EXPECT_EQ(g.Scene.Annotations[0]->File1, 1);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[1][1].RenderMode, 42);
  EXPECT_TRUE(RowSelected(RowNamed("two")));
}

TEST_F(ElementOrder, TheSortDialogsChoiceSortsAndShowsTheActiveFile) {
  AddFile("f", {{"b", ""}, {"a", ""}});
  ElementDialogs().AskSortOptions = [](TSortChoice& c) {
    c.Key = kSortByName;
    c.Direction = kSortUp;
    c.FileIndex = g.Scene.CurrentFileIndex;
    return true;
  };
  ShowSortTreeBox();
  EXPECT_EQ(ShellNames(1), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(RowSelected(0));
}

}  // namespace
}  // namespace vx
