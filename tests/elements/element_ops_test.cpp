// Deleting, moving, combining and splitting elements: the files and shells, their custom-view
// states and the annotations on them.
#include "elements_fixture.h"

#include "elements/custom_views.h"
#include "elements/element_ops.h"
#include "elements/move_destination.h"
#include "model/annotations.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

using test::TPart;

class ElementOps : public test::ElementsTest {
 protected:
  // A 3D custom view of the scene as it is, with shell (f, s) marked by a render mode of
  // 100 * f + s, so that the states can be followed.
  static void AddMarkedView() {
    ForEachFileShell([](int f, int s, TShell& sh) { sh.RenderMode = 100 * f + s; });
    TcView v;
    CaptureCustomView(v, true);
    g.Scene.CustomViews.push_back(v);
    ForEachFileShell([](int, int, TShell& sh) { sh.RenderMode = kModeOfView; });
  }
  static int StateMark(int f, int s) {
    return g.Scene.CustomViews.front().FileStates[f][s].RenderMode;
  }
  static TAnnotation& Annotate(int f, int s) {
    auto a = std::make_unique<TAnnotation>();
    a->Kind = kAnnotationNote;
    a->File1 = f;
    a->Shell1 = s;
    g.Scene.Annotations.push_back(std::move(a));
    return *g.Scene.Annotations.back();
  }
  static void ExpectSound() {
    for (const std::string& p : test::CheckSceneInvariants(0)) ADD_FAILURE() << p;
  }
};

TEST_F(ElementOps, DeletingEveryShellOfAFileDeletesTheFile) {
  AddFile("one", {{"a", ""}, {"b", ""}});
  AddFile("two", {{"c", ""}});
  AddMarkedView();
  Annotate(2, 1);
  Select({"one"});
  CollectSelectedElements();
  hooks_.Answers = {mrYes};
  DeleteSelectedElements(true);
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(g.Scene.Files[1].Name, "two");
  EXPECT_EQ(g.Scene.CustomViews.front().FileStates.size(), 2u);
  EXPECT_EQ(StateMark(1, 1), 201) << "file 2's states moved down with it";
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.Annotations[0]->File1, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"two", "  c"}));
  ExpectSound();
  // The last file: an empty scene.
  Select({"c"});
  CollectSelectedElements();
  DeleteSelectedElements(false);
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(ElementRowCount(), 0);
}

TEST_F(ElementOps, NoToTheQuestionDeletesNothing) {
  AddFile("one", {{"a", ""}, {"b", ""}});
  Select({"a"});
  CollectSelectedElements();
  hooks_.Answers = {mrNo};
  DeleteSelectedElements(true);
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 2);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Do you want to delete the selected Elements?");
}

TEST_F(ElementOps, TheLayoutToolDeletesTheActiveFile) {
  AddFile("one", {{"a", ""}, {"b", ""}});
  AddFile("two", {{"c", ""}});
  g.UiState.Tools.RPLayout = true;
  g.Scene.CurrentFileIndex = 2;
  Select({"a"});
  CollectSelectedElements();
  DeleteSelectedElements(false);
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 2) << "file one keeps both shells";
}

TEST_F(ElementOps, MovingTwoShellsIntoANewFileTakesTheirViewsAndAnnotations) {
  AddFile("A", {{"a1", ""}, {"a2", ""}, {"a3", ""}}, 3);
  g.Scene.Files[1].Folder = "/models/";
  AddMarkedView();
  Annotate(1, 3);
  Annotate(1, 1);
  Select({"a1", "a3"});
  MoveElementsTo("B", "");
  ASSERT_EQ(g.Scene.FileCount, 2);
  const TFileSet& b = g.Scene.Files[2];
  EXPECT_EQ(b.Name, "B");
  EXPECT_EQ(b.Folder, "/models/") << "one source file: its folder and save kind";
  EXPECT_EQ(b.SaveKind, 3);
  EXPECT_EQ(b.Modified, 1);
  ASSERT_EQ(b.ShellCount, 2);
  EXPECT_EQ(b.Shells[1].Name, "a1");
  EXPECT_EQ(b.Shells[2].Name, "a3");
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 1);
  EXPECT_EQ(StateMark(2, 1), 101);
  EXPECT_EQ(StateMark(2, 2), 103);
  EXPECT_EQ(StateMark(1, 1), 102);
  EXPECT_EQ(g.Scene.Annotations[0]->File1, 2);
  EXPECT_EQ(g.Scene.Annotations[0]->Shell1, 2);
  EXPECT_EQ(g.Scene.Annotations[1]->Shell1, 1);
  EXPECT_EQ(SelectedRowCount(), 2) << "the moved shells are selected";
  ExpectSound();
}

TEST_F(ElementOps, MovingAWholeFileRemovesItAndKeepsTheOtherNumbers) {
  AddFile("A", {{"a1", ""}});
  AddFile("B", {{"b1", ""}});
  AddFile("C", {{"c1", ""}});
  AddMarkedView();
  Annotate(3, 1);
  Select({"a1"});
  MoveElementsTo("C", "Sub+:+");
  ASSERT_EQ(g.Scene.FileCount, 2);
  EXPECT_EQ(g.Scene.Files[2].Name, "C");
  ASSERT_EQ(g.Scene.Files[2].ShellCount, 2);
  EXPECT_EQ(g.Scene.Files[2].Shells[2].Path, "Sub+:+");
  EXPECT_EQ(g.Scene.Annotations[0]->File1, 2) << "C moved down one place";
  EXPECT_EQ(g.Scene.Annotations[0]->Shell1, 1);
  EXPECT_EQ(StateMark(2, 2), 101);
  EXPECT_EQ(StateMark(1, 1), 201);
  ExpectSound();
}

TEST_F(ElementOps, MovingFromTwoFilesGivesAFolderlessNativeFile) {
  AddFile("A", {{"a1", ""}, {"a2", ""}}, 3);
  AddFile("B", {{"b1", ""}, {"b2", ""}}, 3);
  Select({"a1", "b1"});
  MoveElementsTo("New", "");
  const TFileSet& n = g.Scene.Files[3];
  EXPECT_EQ(n.Folder, "");
  EXPECT_EQ(n.SaveKind, 2);
  EXPECT_EQ(n.SourceKind, 2);
  EXPECT_EQ(n.ShellCount, 2);
}

TEST_F(ElementOps, AMovedAssemblyKeepsItsInnerStructure) {
  AddFile("A", {{"s1", "Frame+:+Sub+:+"}, {"s2", "Frame+:+Sub+:+Deep-:-"}, {"s3", "Frame+:+"}});
  Select({"Sub"});
  MoveElementsTo("A", "");
  EXPECT_EQ(Shell(1, 1).Path, "Sub+:+");
  EXPECT_EQ(Shell(1, 2).Path, "Sub+:+Deep-:-");
  EXPECT_EQ(Shell(1, 3).Path, "Frame+:+");
}

TEST_F(ElementOps, CombiningAFileGivesAllFacetsInSlotOne) {
  AddFile("A", {{"a1", "X+:+"}, {"a2", ""}, {"a3", ""}});
  AddMarkedView();
  Annotate(1, 3);
  const int facets = g.Scene.Files[1].FacetTotal;
  // The facets keep their records and their order: the shells' in the order of the rows.
  std::vector<const TFacet*> order;
  for (int k = 1; k <= 3; ++k)
    for (const TFacet* f = Shell(1, k).Facets; f; f = f->Next) order.push_back(f);
  Select({"A"});
  hooks_.Answers = {mrYes};
  CombineElements();
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 1);
  const TShell& s = Shell(1, 1);
  std::vector<const TFacet*> combined;
  for (const TFacet* f = s.Facets; f; f = f->Next) combined.push_back(f);
  EXPECT_EQ(combined, order);
  EXPECT_EQ(s.FacetsTail, order.back());
  EXPECT_EQ(s.Name, "All Facets");
  EXPECT_EQ(s.Path, "");
  EXPECT_EQ(s.Unsplit, 1);
  EXPECT_EQ(s.FacetCount, facets);
  EXPECT_EQ(g.Scene.Annotations[0]->Shell1, 1);
  EXPECT_EQ(g.Scene.CustomViews.front().FileStates[1].size(), 2u);
  ExpectSound();
}

TEST_F(ElementOps, CombiningWeldsSharedCornersOnce) {
  AddFile("A", {{"a", ""}, {"b", ""}});
  // Two boxes that share a face: b is moved against a.
  for (TVertex* v = Shell(1, 2).Vertices; v; v = v->Next) v->X -= 1;
  const int vertices = Shell(1, 1).VertexCount + Shell(1, 2).VertexCount;
  Select({"a", "b"});
  CollectSelectedElements();
  CombineShells(1, 1, "ab", "");
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 1);
  EXPECT_EQ(Shell(1, 1).VertexCount, vertices - 4) << "the four shared corners are one each";
  ExpectSound();
}

TEST_F(ElementOps, CombiningAnAssemblyUnderACollapsedParentOpensTheParent) {
  AddFile("A", {{"s1", "P-:-Q+:+"}, {"s2", "P-:-Q+:+"}, {"s3", "P-:-"}});
  ShowShellInList(1, 1, true);
  Select({"Q"});
  RowNode(RowNamed("P"))->Expanded = false;  // collapsed again, the rows as they were
  hooks_.Answers = {mrYes};
  CombineElements();
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  EXPECT_EQ(Shell(1, 1).Name, "Q");
  EXPECT_EQ(Shell(1, 1).Path, "P+:+");
}

TEST_F(ElementOps, SeveralRowsCombineThroughTheGroupDialog) {
  AddFile("A", {{"s1", "P+:+"}, {"s2", "P+:+"}, {"s3", ""}});
  int asked = 0;
  ElementDialogs().ChooseDestination = [&](TDestinationDialog& d) {
    ++asked;
    EXPECT_EQ(d.Mode, TDestinationDialog::GroupMode);
    EXPECT_EQ(d.NameText, "Group");
    // The tree: the file and the assembly P, the group node under the file at first.
    EXPECT_EQ(d.Nodes[d.Group].Parent, 0);
    ChooseDestinationNode(d, 1);
    d.NameText = "G";
    return true;
  };
  Select({"s1", "s3"});
  CombineElements();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  EXPECT_EQ(Shell(1, 1).Name, "G");
  EXPECT_EQ(Shell(1, 1).Path, "P+:+");
  ExpectSound();
}

TEST_F(ElementOps, CombiningAcrossFilesIsRefused) {
  AddFile("A", {{"a", ""}});
  AddFile("B", {{"b", ""}});
  Select({"a", "b"});
  CombineElements();
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text,
            "You can only combine Shells of one File.\r\n\r\nPlease select only Shells of one "
            "File.");
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 1);
}

TEST_F(ElementOps, SplittingACombinedShellGivesItsPiecesBack) {
  AddFile("A", {{"a", ""}, {"b", ""}});
  Select({"A"});
  hooks_.Answers = {mrYes, mrYes};
  CombineElements();
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 1);
  Select({"All Facets"});
  SplitIntoShells();
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  EXPECT_EQ(Shell(1, 1).Path, "All Facets+:+");
  EXPECT_EQ(Shell(1, 1).Unsplit, 0);
  ExpectSound();
  // A shell that was never combined is not split.
  Select({"Shell 1"});
  hooks_.Answers = {mrYes};
  SplitIntoShells();
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 2);
}

TEST_F(ElementOps, AFreshShellKeepsItsPlacement) {
  AddFile("A", {{"a", ""}});
  TShell& s = Shell(1, 1);
  s.HasTransform = 1;
  s.Transform.M[12] = 3;
  s.Name = "x";
  s.Visible = 0;
  FreeShellData(1, 1);
  InitShell(1, 1);
  EXPECT_EQ(s.HasTransform, 1);
  EXPECT_FLOAT_EQ(s.Transform.M[12], 3);
  EXPECT_EQ(s.Name, "");
  EXPECT_EQ(s.Visible, 1);
  EXPECT_EQ(s.RenderMode, kModeOfView);
}

}  // namespace
}  // namespace vx
