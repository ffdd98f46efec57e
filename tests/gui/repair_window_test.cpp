// The repair tool through the real window: Tools > Repair opens its page (every tab laid out
// cleanly) and Done closes it; a facet picked in the view and inverted turns and shows its back
// face; a box whose top lies 0.004 above its walls is stitched into one closed shell and its
// open edges leave the frame; a typed tolerance that is no number is refused, Del stays in the
// field and Enter runs the repair by tolerance.
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "support/temp_dir.h"
#include "tools/repair_tool.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <string>

namespace vx {
namespace {

using test::DifferentPixels;
using test::LayoutProblems;
using test::Shoot;

class RepairWindow : public test::GuiWindowTest {
 protected:
  void Load(TglRender& w, const std::string& path) {
    const int before = g.Scene.FileCount;
    hooks_.OpenAnswers = {{path}};
    w.Action(QStringLiteral("MM_File_Load"))->trigger();
    Settle();
    ASSERT_EQ(g.Scene.FileCount, before + 1);
  }
  // Facets of the file whose stored normal points towards the inside of its box.
  static int InwardFacets(int file) {
    const TFileSet& fs = FileAt(file);
    int n = 0;
    for (int s = 1; s <= fs.ShellCount; ++s)
      for (const TFacet* f = fs.Shells[s].Facets; f; f = f->Next) {
        const TVector3 sum = VertexPosition(*f->Vertex[0]) + VertexPosition(*f->Vertex[1]) +
                             VertexPosition(*f->Vertex[2]);
        const TVector3 centre = fs.BoxMin + fs.BoxMax;
        const TVector3 out{sum.X / 3 - centre.X / 2, sum.Y / 3 - centre.Y / 2,
                           sum.Z / 3 - centre.Z / 2};
        n += VectorDot(out, f->Normal) < 0 ? 1 : 0;
      }
    return n;
  }
};

// A box 0..1 whose two top facets lie 0.004 higher than the walls' top corners.
std::string WriteLiftedTopBox() {
  const std::string path = test::ProcessTempPath("vx_gui_repair_lifted.stl").string();
  std::ofstream out(path);
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  out << "solid lifted\n";
  for (int q = 0; q < 6; ++q) {
    const int tris[2][3] = {{quads[q][0], quads[q][1], quads[q][2]},
                            {quads[q][0], quads[q][2], quads[q][3]}};
    for (const auto& t : tris) {
      out << "facet normal 0 0 0\nouter loop\n";
      for (int c : t) {
        const float z = (c & 4) ? (q == 1 ? 1.004f : 1.0f) : 0.0f;
        out << "vertex " << ((c & 1) ? 1 : 0) << ' ' << ((c & 2) ? 1 : 0) << ' ' << z << "\n";
      }
      out << "endloop\nendfacet\n";
    }
  }
  out << "endsolid lifted\n";
  return path;
}

TEST_F(RepairWindow, TheMenuItemOpensThePageWithItsTabsUncutAndDoneClosesIt) {
  TglRender w;
  OpenWindow(w);
  QAction* item = w.Action(QStringLiteral("ToolRepair_MI"));
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.Repair);
  EXPECT_TRUE(item->isChecked());
  auto* page = Control<QWidget>(w, "RepairPanel");
  ASSERT_TRUE(page->isVisible());
  auto* tabs = Control<QTabWidget>(w, "Rep_PageControl");
  ASSERT_EQ(tabs->count(), 5);
  for (int i = 0; i < tabs->count(); ++i) {
    SCOPED_TRACE(i);
    tabs->setCurrentIndex(i);
    Settle();
    EXPECT_EQ(static_cast<int>(g.UiState.Repair.Page), i);
    for (const std::string& problem : LayoutProblems(page)) ADD_FAILURE() << problem;
    Shoot(page, QStringLiteral("RepairPanel_") + tabs->tabText(i));
  }
  // The move page shows Confirm once both points are picked.
  RepairAddMovePoint(1, {-1, -1, -1});
  RepairAddMovePoint(1, {1, -1, -1});
  Settle();
  EXPECT_TRUE(Control<QPushButton>(w, "REP_MoveConfirm")->isVisible());
  EXPECT_TRUE(Control<QPushButton>(w, "REP_MovePoint2")->isEnabled());
  for (const std::string& problem : LayoutProblems(page)) ADD_FAILURE() << problem;
  Shoot(page, QStringLiteral("RepairPanel_MoveConfirm"));
  tabs->setCurrentIndex(0);
  Settle();
  EXPECT_FALSE(Control<QPushButton>(w, "REP_MoveConfirm")->isVisible());
  hooks_.Answers = {mrYes};  // keep the shells
  Control<QPushButton>(w, "RepairDone")->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.Repair);
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(hooks_.LastMessage(), kKeepShellsOnLeaving);
  // The item toggles: open, and closed again by the item.
  item->trigger();
  Settle();
  EXPECT_TRUE(page->isVisible());
  hooks_.Answers = {mrYes};
  item->trigger();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.Repair);
}

TEST_F(RepairWindow, AFacetPickedInTheViewAndInvertedShowsItsBackFace) {
  TglRender w;
  OpenWindow(w);
  const int file = g.Scene.CurrentFileIndex;
  ASSERT_EQ(InwardFacets(file), 0);
  w.Action(QStringLiteral("ToolRepair_MI"))->trigger();
  Settle();
  Control<QTabWidget>(w, "Rep_PageControl")->setCurrentIndex(2);  // the normals
  Settle();
  Control<QToolButton>(w, "REP_Norm_SB1")->click();  // "Triangle"
  Control<QPushButton>(w, "Rep_NormPick")->click();
  Settle();
  const QImage before = Frame(w);
  QWidget* panel = w.OpenGLPanel();
  const QPoint centre(panel->width() / 2, panel->height() / 2);
  SendMouse(w, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
  Settle();
  int picked = 0;
  for (const TFacet* f = FileAt(file).Shells[1].Facets; f; f = f->Next) picked += f->PickMark;
  ASSERT_EQ(picked, 1);
  Control<QPushButton>(w, "Rep_NormInvMarked")->click();
  Settle();
  EXPECT_EQ(InwardFacets(file), 1);
  EXPECT_GT(FileAt(file).BadEdgeTotal, 0) << "its edges now run like their neighbours'";
  const QImage after = Frame(w);
  EXPECT_GT(DifferentPixels(before, after), 200);
  // "Invert All" reverses every facet; "Auto Orientation" makes them all outward again.
  Control<QPushButton>(w, "Rep_NormInvAll")->click();
  Settle();
  EXPECT_EQ(InwardFacets(file), 11);
  Control<QTabWidget>(w, "Rep_PageControl")->setCurrentIndex(0);
  Control<QPushButton>(w, "Rep_AutoOrient")->click();
  Settle();
  EXPECT_EQ(InwardFacets(file), 0);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 0);
  hooks_.Answers = {mrYes};
  Control<QPushButton>(w, "RepairDone")->click();
  Settle();
}

TEST_F(RepairWindow, SearchNearEdgesClosesALiftedTopAndItsOpenEdgesLeaveTheFrame) {
  TglRender w;
  OpenWindow(w);
  Load(w, WriteLiftedTopBox());
  const int file = g.Scene.FileCount;
  g.Scene.CurrentFileIndex = file;
  ASSERT_EQ(FileAt(file).ShellCount, 2);
  ASSERT_EQ(FileAt(file).BadEdgeTotal, 8);
  w.Action(QStringLiteral("ToolRepair_MI"))->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.Repair);
  const QImage before = Frame(w);
  // A tolerance that is no number first: refused, the field focused, nothing changed.
  auto* field = Control<QLineEdit>(w, "Rep_NearEdges_Tol");
  field->clear();
  QTest::keyClicks(field, QStringLiteral("1.2.3"));
  Control<QPushButton>(w, "Rep_NearEdges_ByTol")->click();
  Settle();
  EXPECT_EQ(hooks_.LastMessage(), kRepairToleranceMessage);
  EXPECT_EQ(w.focusWidget(), field);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 8);
  // Del edits the field and reaches no element; Enter runs "By Tolerance" ("," read as "."):
  // each shell on its own, nothing within 0.0001.
  field->setText(QStringLiteral("10,0001"));
  field->setCursorPosition(0);
  QTest::keyClick(field, Qt::Key_Delete);
  Settle();
  EXPECT_EQ(field->text(), QStringLiteral("0,0001"));
  EXPECT_EQ(g.Scene.FileCount, file);
  hooks_.Answers = {mrYes};
  QTest::keyClick(field, Qt::Key_Return);
  Settle();
  EXPECT_EQ(hooks_.LastMessage(), kKeepShellsBeforeStitch);
  EXPECT_EQ(FileAt(file).ShellCount, 2);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 8);
  // "Search Near Edges", all shells together.
  hooks_.Answers = {mrNo};
  Control<QPushButton>(w, "Rep_NearBy")->click();
  Settle();
  EXPECT_EQ(hooks_.LastMessage(), kKeepShellsBeforeStitch);
  EXPECT_EQ(FileAt(file).ShellCount, 1);
  EXPECT_EQ(FileAt(file).BadEdgeTotal, 0);
  const QImage after = Frame(w);
  EXPECT_GT(DifferentPixels(before, after), 50) << "the open edges are no longer drawn";
  Shoot(w.OpenGLPanel(), QStringLiteral("RepairStitched"));
  // The answer No is remembered: leaving asks nothing and keeps the rebuilt shells.
  const size_t asked = hooks_.Messages.size();
  Control<QPushButton>(w, "RepairDone")->click();
  Settle();
  EXPECT_EQ(hooks_.Messages.size(), asked);
  EXPECT_FALSE(g.UiState.Tools.Repair);
  EXPECT_EQ(FileAt(file).ShellCount, 1);
  EXPECT_EQ(FileAt(file).Modified, 1);
}

}  // namespace
}  // namespace vx
