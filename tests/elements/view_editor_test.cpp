// The custom view editor's working list and the destination dialog's tree.
#include "elements_fixture.h"

#include "elements/custom_views.h"
#include "elements/move_destination.h"
#include "elements/view_editor.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TPart;

class ViewEditor : public test::ElementsTest {
 protected:
  void SetUp() override {
    ElementsTest::SetUp();
    AddFile("f", {{"a", ""}});
    const char* names[] = {"ortho", "persp", "plan", "other"};
    for (int i = 0; i < 4; ++i) {
      TcView v;
      CaptureCustomView(v, true);
      v.Name = names[i];
      g.Scene.CustomViews.push_back(v);
    }
    g.Scene.CustomViews[1].EyeDistance = 12;
    g.Scene.CustomViews[2].Kind = kViewKind2D;
    g.Scene.CustomViews[2].FileStates.clear();
    g.Scene.Animations = {{"spin", {0, 1}, {0, 1}}, {"tour", {1, 3}, {0, 2}}, {"rest", {3}, {0}}};
  }
  static std::vector<std::string> Names(const TCViewEditor& e) {
    std::vector<std::string> n;
    for (int r = 0; r < e.RowCount(); ++r) n.push_back(e.Row(r).Name);
    return n;
  }
};

TEST_F(ViewEditor, FiltersListTheirViews) {
  TCViewEditor e;
  const struct {
    int Filter;
    std::vector<std::string> Rows;
    bool Moves;
  } rows[] = {
      {0, {"ortho", "persp", "plan", "other"}, true},
      {1, {"ortho", "persp", "other"}, true},
      {2, {"ortho", "other"}, false},
      {3, {"persp"}, false},
      {4, {"plan"}, true},
      {5, {"ortho", "persp"}, false},  // the animation "spin"
      {6, {"persp", "other"}, false},  // "tour"
  };
  EXPECT_EQ(e.FilterItems().size(), 8u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Filter);
    e.SetFilter(r.Filter);
    EXPECT_EQ(Names(e), r.Rows);
    EXPECT_EQ(e.MoveEnabled(), r.Moves);
  }
  e.SetFilter(0);
  EXPECT_EQ(e.DetailInfo(1), "3D - Perspective Projection");
  EXPECT_EQ(e.DetailInfo(0), "3D - Orthogonal Projection");
  EXPECT_EQ(e.DetailInfo(2), "2D - View");
  EXPECT_EQ(e.RowImage(2), 124);
  EXPECT_EQ(e.AnimationsOf(1), (std::vector<std::string>{"spin", "tour"}));
}

TEST_F(ViewEditor, RenamingTrimsAndCuts) {
  TCViewEditor e;
  e.Rename(0, "   ");
  EXPECT_EQ(e.Row(0).Name, "");
  e.Rename(1, "  " + std::string(60, 'q') + "  ");
  EXPECT_EQ(e.Row(1).Name, std::string(50, 'q'));
  EXPECT_TRUE(e.Changed());
  e.Commit();
  EXPECT_EQ(g.Scene.CustomViews[0].Name, "");
  EXPECT_EQ(g.Scene.CustomViews[1].Name, std::string(50, 'q'));
}

TEST_F(ViewEditor, DeletingAViewOfTwoAnimationsTakesBoth) {
  TCViewEditor e;
  hooks_.Answers = {mrYes};
  ASSERT_TRUE(e.Delete(1));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text,
            "This View is part of an Animation: spin, tour.\r\nTo delete this View the "
            "Animation(s) must be deleted too.\r\n\r\nDo you still want to delete this View?");
  EXPECT_EQ(e.FilterItems().size(), 6u) << "the lost animations leave the filter";
  EXPECT_EQ(g.Scene.CustomViews.size(), 4u) << "nothing changes before OK";
  e.Commit();
  ASSERT_EQ(g.Scene.CustomViews.size(), 3u);
  ASSERT_EQ(g.Scene.Animations.size(), 1u);
  EXPECT_EQ(g.Scene.Animations[0].Name, "rest");
  EXPECT_EQ(g.Scene.CustomViews[g.Scene.Animations[0].ViewIndices[0]].Name, "other");
}

TEST_F(ViewEditor, ReorderingKeepsEveryKeyFrameOnItsView) {
  TCViewEditor e;
  EXPECT_EQ(e.MoveUp(3), 2);
  EXPECT_EQ(e.MoveUp(2), 1);
  EXPECT_EQ(Names(e), (std::vector<std::string>{"ortho", "other", "persp", "plan"}));
  EXPECT_EQ(e.MoveUp(0), 0) << "the first row stays";
  e.Commit();
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"spin", {"ortho", "persp"}}, {"tour", {"persp", "other"}}, {"rest", {"other"}}};
  for (size_t a = 0; a < expected.size(); ++a) {
    SCOPED_TRACE(expected[a].first);
    std::vector<std::string> views;
    for (int v : g.Scene.Animations[a].ViewIndices) views.push_back(g.Scene.CustomViews[v].Name);
    EXPECT_EQ(views, expected[a].second);
  }
}

TEST_F(ViewEditor, NoAnswerLeavesTheWorkingListAsItWas) {
  TCViewEditor e;
  hooks_.Answers = {mrNo};
  EXPECT_FALSE(e.Delete(2));
  EXPECT_FALSE(e.Changed());
  EXPECT_EQ(e.RowCount(), 4);
}

class Destination : public test::ElementsTest {};

TEST_F(Destination, TheTreeOfFilesAndAssemblies) {
  AddFile("one", {{"a", "Frame+:+Sub+:+"}, {"b", "Frame+:+"}});
  AddFile("two", {{"c", "Top+:+"}});
  AddFile("three", {{"d", ""}});
  g.Scene.CurrentFileIndex = 2;
  Select({"Sub"});
  TDestinationDialog d;
  BuildDestinationTree(d);
  std::vector<std::string> texts;
  for (const TDestinationNode& n : d.Nodes) texts.push_back(n.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "Frame", "two", "Top", "three"}))
      << "the selected assembly and the shells are missing";
  EXPECT_EQ(d.Nodes[0].Image, 3);
  EXPECT_EQ(d.Nodes[2].Image, 2) << "the active file";
  EXPECT_EQ(d.Nodes[1].Image, 4);
  EXPECT_EQ(d.Initial, 2);
  EXPECT_EQ(d.Chosen, 0);
  // New assemblies and their names.
  const int first = AddDestinationAssembly(d, 2);
  const int second = AddDestinationAssembly(d, 2);
  EXPECT_EQ(d.Nodes[first].Text, "NewAssembly");
  EXPECT_EQ(d.Nodes[second].Text, "NewAssembly:1");
  EXPECT_EQ(RenameDestinationNode(d, second, "NewAssembly"), "NewAssembly:2")
      << "compared while it still carries its old name";
  EXPECT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(RenameDestinationNode(d, 1, "Renamed"), "Frame") << "tree nodes keep their names";
  EXPECT_EQ(RenameDestinationNode(d, first, "  "), "NewAssembly");
  std::string file, path;
  ChooseDestinationNode(d, second);
  DestinationOf(d, file, path);
  EXPECT_EQ(file, "two");
  EXPECT_EQ(path, "NewAssembly:2+:+");
  // "New File" offers a free name and says so when it had to number it.
  hooks_.Messages.clear();
  AddFile("NewFile", {{"e", ""}});
  const int nf = AddDestinationFile(d);
  EXPECT_EQ(d.Nodes[nf].Text, "NewFile__1");
  EXPECT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(AddDestinationAssembly(d, -1), -1);
}

TEST_F(Destination, GroupModeShowsOneFileAndFollowsTheChoice) {
  AddFile("one", {{"a", "P+:+"}, {"b", "P+:+"}});
  AddFile("two", {{"c", "Q+:+"}});
  TDestinationDialog d;
  d.Mode = TDestinationDialog::GroupMode;
  d.FileFilter = 1;
  d.NameText = "Group";
  BuildDestinationTree(d);
  ASSERT_EQ(d.Nodes.size(), 3u) << "file one, P and the group";
  EXPECT_EQ(d.Nodes[d.Group].Text, "Group");
  EXPECT_EQ(d.Nodes[d.Group].Parent, 0);
  ChooseDestinationNode(d, 1);
  EXPECT_EQ(d.Nodes[d.Group].Parent, 1);
  EXPECT_EQ(DestinationChildren(d, 1), std::vector<int>{d.Group});
}

}  // namespace
}  // namespace vx
