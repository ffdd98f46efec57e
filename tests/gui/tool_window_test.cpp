// The section, transform, drag and explode tools through the real window: their panels lay out
// cleanly, and their controls and mouse drags change the scene and the frame.
#include "app/caption_panel.h"
#include "app/commands/command_table.h"
#include "app/gl_panel.h"
#include "app/small_controls.h"
#include "display/camera.h"
#include "display/pick.h"
#include "elements/element_list.h"
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "tools/drag_transform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace vx {
namespace {

using test::DifferentPixels;
using test::LayoutProblems;
using test::Shoot;
using test::Spin;

class ToolWindow : public test::GuiWindowTest {
 protected:
  // A left-button drag across the view from its centre.
  static void LeftDrag(TglRender& w, int dx, int dy) {
    QWidget* panel = w.OpenGLPanel();
    LeftDrag(w, QPoint(panel->width() / 2, panel->height() / 2), dx, dy);
  }
  // A left-button drag across the view from `from`.
  static void LeftDrag(TglRender& w, QPoint from, int dx, int dy) {
    QWidget* panel = w.OpenGLPanel();
    const int x = from.x(), y = from.y();
    auto send = [panel](QEvent::Type type, int px, int py, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
      const QPointF p(px, py);
      QMouseEvent e(type, p, panel->mapToGlobal(p), button, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(panel, &e);
    };
    send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i) {
      send(QEvent::MouseMove, x + dx * i / 6, y + dy * i / 6, Qt::NoButton, Qt::LeftButton);
      Settle();
    }
    send(QEvent::MouseButtonRelease, x + dx, y + dy, Qt::LeftButton, Qt::NoButton);
    Settle();
  }
  // The first shell of the first file.
  static TShell& FirstShell() { return g.Scene.Files[1].Shells[1]; }
  // Where the view draws shell `shell` of file 1: the mean of the view pixels (a grid of 4)
  // whose ray meets it first, and how many there are; the centre of the view when none.
  static QPointF DrawnCentre(TglRender& w, int shell, int* count = nullptr) {
    QWidget* panel = w.OpenGLPanel();
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < panel->height(); y += 4) {
      for (int x = 0; x < panel->width(); x += 4) {
        TVector3 hit, normal;
        TFacet* facet = nullptr;
        int f = 0, s = 0;
        if (!PickFacet(x, y, hit, normal, facet, f, s, true, false, false) || f != 1 || s != shell)
          continue;
        sx += x;
        sy += y;
        ++n;
      }
    }
    if (count) *count = n;
    if (n == 0) return QPointF(panel->width() / 2.0, panel->height() / 2.0);
    return QPointF(sx / n, sy / n);
  }
  // The element list's row of the first shell, selected.
  static void SelectFirstShellRow() {
    TVirtualTree& tree = g.Scene.ElementTree;
    if (tree.ChildCount() == 0) {
      TVTNode* file = tree.AddChild(1, 0, "box", true, nullptr);
      tree.AddChild(1, 1, "shell", true, file);
    }
    tree.FindByIndex(1, 1)->Selected = true;
  }
};

TEST_F(ToolWindow, EveryToolPanelShowsItsControlsUncutAndApart) {
  TglRender w;
  OpenWindow(w);
  const struct {
    TCommandId Command;
    const char* Panel;
  } rows[] = {{TCommandId::ToolMove, "MovePanel"},       {TCommandId::ToolRotate, "RotPanel"},
              {TCommandId::ToolScale, "ScalePanel"},     {TCommandId::ToolMirror, "MirrorPanel"},
              {TCommandId::ToolExplode, "ExplodePanel"}, {TCommandId::Section, "SectionPanel"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Panel);
    ASSERT_TRUE(w.RunCommand(row.Command));
    Settle();
    auto* panel = Control<TCaptionPanel>(w, row.Panel);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(w.OpenGLPanel()->rect().contains(panel->geometry())) << "within the view";
    for (const std::string& problem : LayoutProblems(panel)) ADD_FAILURE() << problem;
    Shoot(panel, QString::fromLatin1(row.Panel));
  }
  // The explode panel in its rotate mode shows the angle field alone.
  Control<QToolButton>(w, "Explode_SB2")->click();
  Settle();
  EXPECT_FALSE(Control<QLineEdit>(w, "Explode_Dx")->isVisible());
  EXPECT_TRUE(Control<QLineEdit>(w, "Explode_Dy")->isVisible());
  for (const std::string& problem : LayoutProblems(Control<TCaptionPanel>(w, "ExplodePanel")))
    ADD_FAILURE() << problem;
  Shoot(Control<TCaptionPanel>(w, "ExplodePanel"), QStringLiteral("ExplodePanelRotate"));
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolExplode));
  OpenDragTranslatePanel();
  Settle();
  auto* drag = Control<TCaptionPanel>(w, "DragNTransPanel");
  ASSERT_TRUE(drag->isVisible());
  for (const std::string& problem : LayoutProblems(drag)) ADD_FAILURE() << problem;
  Shoot(drag, QStringLiteral("DragNTransPanel"));
}

TEST_F(ToolWindow, ThePlacementPageTranslatesThePartOntoAPlaneAndUndoes) {
  TglRender w;
  OpenWindow(w);
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolPlacement));
  Settle();
  auto* page = Control<QWidget>(w, "PlacePanel");
  ASSERT_TRUE(page->isVisible());
  // The controls scroll within the page when the window is low.
  auto* controls = Control<QWidget>(w, "PlacePanelControls");
  for (const std::string& problem : LayoutProblems(controls)) ADD_FAILURE() << problem;
  Shoot(page, QStringLiteral("PlacePanel"));
  Shoot(controls, QStringLiteral("PlacePanelControls"));
  // From the part's minimum corner to the X-Y plane: a corner of a part goes to the plane's
  // origin.
  const TVector3 lo = FirstShell().BoxMin;
  Control<QComboBox>(w, "Place_CBox1")->setCurrentIndex(3);  // "Min Part"
  Control<QComboBox>(w, "Place_CBox2")->setCurrentIndex(9);  // "XY-Plane"
  Settle();
  auto* translate = Control<QPushButton>(w, "Place_TranslateButton");
  ASSERT_TRUE(translate->isEnabled());
  translate->click();
  Settle();
  EXPECT_NEAR(FirstShell().BoxMin.X, 0, 1e-5);
  EXPECT_NEAR(FirstShell().BoxMin.Y, 0, 1e-5);
  EXPECT_NEAR(FirstShell().BoxMin.Z, 0, 1e-5);
  auto* undo = Control<QPushButton>(w, "Place_Undo");
  ASSERT_TRUE(undo->isEnabled());
  undo->click();
  Settle();
  EXPECT_NEAR(FirstShell().BoxMin.Z, lo.Z, 1e-5);
  Control<QPushButton>(w, "PlacementDone")->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.Placement);
}

// Align through the real window: a side face of the box picked as "Triangle" with the mouse,
// "XY-Plane" as reference 2; Align turns the part until that face looks up (or down with
// "Opposite normal Direction"), then Translate takes the face down into z = 0.
class PlacementAlign : public ToolWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(PlacementAlign, TurnsThePickedFaceOntoThePlaneAndTranslatePutsItThere) {
  const bool opposite = GetParam();
  {
    TglRender w;
    OpenWindow(w);
    ASSERT_TRUE(w.RunCommand(TCommandId::ToolPlacement));
    Settle();
    // A pixel of the view over a side face (its normal across z).
    QWidget* panel = w.OpenGLPanel();
    QPoint side(-1, -1);
    for (int y = 8; y < panel->height() && side.x() < 0; y += 8) {
      for (int x = 8; x < panel->width(); x += 8) {
        TVector3 hit, normal;
        TFacet* facet = nullptr;
        int f = 0, s = 0;
        if (PickFacet(x, y, hit, normal, facet, f, s, true, false, false) && facet &&
            std::fabs(facet->Normal.Z) < 1e-3f && std::fabs(facet->Normal.X) < 1e-3f) {
          side = QPoint(x, y);
          break;
        }
      }
    }
    ASSERT_GE(side.x(), 0) << "a face along y is seen";
    Control<QComboBox>(w, "Place_CBox1")->setCurrentIndex(6);  // "Triangle"
    Control<QComboBox>(w, "Place_CBox2")->setCurrentIndex(9);  // "XY-Plane"
    Settle();
    Control<QPushButton>(w, "Place_PickButton1")->click();
    Settle();
    SendMouse(w, QEvent::MouseButtonPress, side, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, side, Qt::LeftButton, Qt::NoButton);
    Settle();
    const TPickSlot& ref1 = g.Pick.PickRecord[1];
    ASSERT_EQ(ref1.Facets.size(), 1u) << "one triangle picked";
    const TFacet* picked = ref1.Facets.front();
    EXPECT_NEAR(std::fabs(picked->Normal.Y), 1, 1e-5);
    auto* align = Control<QPushButton>(w, "Place_AlignButton");
    auto* translate = Control<QPushButton>(w, "Place_TranslateButton");
    ASSERT_TRUE(align->isEnabled());
    EXPECT_FALSE(translate->isEnabled()) << "the normals are not parallel yet";
    Control<QToolButton>(w, opposite ? "Place_Align_SB2" : "Place_Align_SB1")->click();
    const QImage before = Frame(w);
    align->click();
    Settle();
    EXPECT_NEAR(picked->Normal.Z, opposite ? -1 : 1, 1e-5);
    EXPECT_GT(DifferentPixels(before, Frame(w)), 100) << "the part is drawn turned";
    ASSERT_TRUE(translate->isEnabled());
    translate->click();
    Settle();
    EXPECT_NEAR(VertexPosition(*picked->Vertex[0]).Z, 0, 1e-5) << "the face lies in z = 0";
    Control<QPushButton>(w, "PlacementDone")->click();
    Settle();
  }
}

INSTANTIATE_TEST_SUITE_P(ToolWindow, PlacementAlign, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                           return row.param ? "OppositeNormals" : "SameNormals";
                         });

TEST_F(ToolWindow, SectionCutsTheViewAndFollowsItsSlider) {
  TglRender w;
  OpenWindow(w);
  const QImage whole = Frame(w);
  ASSERT_TRUE(w.RunCommand(TCommandId::Section));
  ASSERT_TRUE(g.UiState.SectionShown);
  ASSERT_TRUE(Control<QWidget>(w, "SectionPanel")->isVisible());
  const QImage cut = Frame(w);
  EXPECT_GT(DifferentPixels(whole, cut), 500) << "half of the box is cut away";
  const float d0 = g.Display.SectionPlane[3];

  auto* track = Control<TOwnTrackBar>(w, "SecTrackBar");
  track->setValue(150);
  ASSERT_TRUE(track->OnMouseUp);
  track->OnMouseUp();
  Settle();
  EXPECT_NE(g.Display.SectionPlane[3], d0) << "the plane follows the slider";
  EXPECT_EQ(g.UiState.Section.TrackPosition, 150);
  EXPECT_GT(DifferentPixels(cut, Frame(w)), 200);

  Control<QPushButton>(w, "SecDone")->click();
  Settle();
  EXPECT_FALSE(g.UiState.SectionShown);
  EXPECT_FALSE(Control<QWidget>(w, "SectionPanel")->isVisible());
  EXPECT_LT(DifferentPixels(whole, Frame(w)), 50) << "the whole box again";
}

// The view fits the scene again after a move, so a lone box looks the same: the scene shows it.
TEST_F(ToolWindow, TheMovePanelMovesTheSelectedShellAndItsUndoBringsItBack) {
  TglRender w;
  OpenWindow(w);
  const TVector3 lo = FirstShell().BoxMin;
  SelectFirstShellRow();
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolMove));
  Settle();
  auto* x = Control<QLineEdit>(w, "Move_x_Edit");
  ASSERT_TRUE(x->hasFocus() || x->isVisible());
  x->selectAll();
  QTest::keyClicks(x, "0a,5");  // the letter is kept out; the comma is the decimal point
  EXPECT_EQ(x->text(), QStringLiteral("0,5"));
  Control<QPushButton>(w, "MoveMoveButton")->click();
  Settle();
  EXPECT_NEAR(FirstShell().BoxMin.X, lo.X + 0.5f, 1e-4);
  EXPECT_NEAR(FirstShell().BoxMin.Y, lo.Y, 1e-4);
  auto* undo = Control<QPushButton>(w, "MoveBitBtnUndo");
  ASSERT_TRUE(undo->isEnabled());
  undo->click();
  Settle();
  EXPECT_NEAR(FirstShell().BoxMin.X, lo.X, 1e-4);
  EXPECT_FALSE(undo->isEnabled());
}

// Rotate, Scale and Mirror from their panels change the selected shell, and Undo (or the copy's
// removal) puts the scene back.
struct TPanelRun {
  TCommandId command;
  const char* field;  // the value typed first (nullptr: none)
  const char* value;
  const char* check;  // a check box ticked first (nullptr: none)
  const char* apply;
  const char* undo;
  std::function<bool()> changed;
};

float ExtentSum(const TShell& s) {
  return (s.BoxMax.X - s.BoxMin.X) + (s.BoxMax.Y - s.BoxMin.Y) + (s.BoxMax.Z - s.BoxMin.Z);
}

void RunPanelUntilUndone(TglRender& w, const TPanelRun& run) {
  TShell& shell = g.Scene.Files[1].Shells[1];
  const TVector3 lo = shell.BoxMin, hi = shell.BoxMax;
  TVirtualTree& tree = g.Scene.ElementTree;
  if (tree.ChildCount() == 0) {
    TVTNode* file = tree.AddChild(1, 0, "box", true, nullptr);
    tree.AddChild(1, 1, "shell", true, file);
  }
  tree.FindByIndex(1, 1)->Selected = true;
  ASSERT_TRUE(w.RunCommand(run.command));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  if (run.field) {
    auto* field = w.findChild<QLineEdit*>(QString::fromLatin1(run.field));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, run.value);
  }
  if (run.check) w.findChild<QCheckBox*>(QString::fromLatin1(run.check))->setChecked(true);
  w.findChild<QPushButton*>(QString::fromLatin1(run.apply))->click();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(run.changed());
  auto* undo = w.findChild<QPushButton*>(QString::fromLatin1(run.undo));
  ASSERT_NE(undo, nullptr);
  ASSERT_TRUE(undo->isEnabled());
  undo->click();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 1);
  const TShell& back = g.Scene.Files[1].Shells[1];
  EXPECT_NEAR(back.BoxMin.X, lo.X, 1e-4);
  EXPECT_NEAR(back.BoxMax.Y, hi.Y, 1e-4);
  EXPECT_NEAR(back.BoxMax.Z, hi.Z, 1e-4);
}

TEST_F(ToolWindow, TheRotatePanelTurnsTheSelectedShellUntilUndone) {
  TglRender w;
  OpenWindow(w);
  const float before = ExtentSum(g.Scene.Files[1].Shells[1]);
  RunPanelUntilUndone(w, {TCommandId::ToolRotate, "RotAngle_Edit", "45", nullptr, "RotRotateButton",
                          "RoTBitBtnUndo", [before] {
                            return ExtentSum(g.Scene.Files[1].Shells[1]) > before + 0.5f;
                          }});
}

// The panel starts on "inch => mm".
TEST_F(ToolWindow, TheScalePanelScalesTheSelectedShellUntilUndone) {
  TglRender w;
  OpenWindow(w);
  const float before = ExtentSum(g.Scene.Files[1].Shells[1]);
  RunPanelUntilUndone(
      w,
      {TCommandId::ToolScale, nullptr, nullptr, nullptr, "ScaleScale", "ScaleBitBtnUndo", [before] {
         return std::abs(ExtentSum(g.Scene.Files[1].Shells[1]) - 25.4f * before) < 1e-2f;
       }});
}

// The mirrored copy comes as a file of its own.
TEST_F(ToolWindow, TheMirrorPanelMirrorsACopyOfTheSelectedShellUntilUndone) {
  TglRender w;
  OpenWindow(w);
  RunPanelUntilUndone(
      w, {TCommandId::ToolMirror, nullptr, nullptr, "Mirror_CreateCopy", "MirrorMirror",
          "MirrorBitBtnUndo", [] { return g.Scene.FileCount == 2; }});
}

TEST_F(ToolWindow, DraggingMovesThePartUntilUndone) {
  TglRender w;
  OpenWindow(w);
  const TVector3 lo = FirstShell().BoxMin;

  // Drag and translate under the placement tool: the whole part moves with the mouse, once, on
  // release.
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolPlacement));
  Settle();
  OpenDragTranslatePanel();
  Settle();
  const QImage before = Frame(w);
  LeftDrag(w, 60, 0);
  const TVector3 moved = FirstShell().BoxMin;
  EXPECT_GT(std::abs(moved.X - lo.X) + std::abs(moved.Y - lo.Y) + std::abs(moved.Z - lo.Z), 0.05f);
  EXPECT_GT(DifferentPixels(before, Frame(w)), 200);
  auto* drag_undo = Control<QPushButton>(w, "DragNTransBitBtnUndo");
  ASSERT_TRUE(drag_undo->isEnabled());
  drag_undo->click();
  Settle();
  EXPECT_NEAR(FirstShell().BoxMin.X, lo.X, 1e-4);
  EXPECT_NEAR(FirstShell().BoxMin.Z, lo.Z, 1e-4);
  Control<QPushButton>(w, "DragNTrans_Done")->click();
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolPlacement));
  Settle();
}

// The explode tool moves each picked shell by its display transformation only: two shells
// dragged away from each other are drawn apart, Undo brings the last one back and Reset All the
// other.
TEST_F(ToolWindow, ExplodingTwoShellsDrawsThemApartUntilUndoneAndReset) {
  TglRender w;
  OpenWindow(w);
  // A scene of one file with two boxes side by side along x.
  hooks_.OpenAnswers = {{test::WriteBoxes("vx_gui_explode_two_shells.stl",
                                          {{-4, -1, -1, -2, 1, 1}, {2, -1, -1, 4, 1, 1}})}};
  w.Action(QStringLiteral("MM_File_Load"))->trigger();
  Settle();
  ASSERT_EQ(g.Scene.FileCount, 2);
  DeleteFileSet(1, true);
  RefreshElementList();
  ZoomToFit();
  Settle();
  ASSERT_EQ(g.Scene.FileCount, 1);
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  const int left = g.Scene.Files[1].Shells[1].BoxMin.X < 0 ? 1 : 2;
  const int right = 3 - left;
  const TVector3 left_lo = g.Scene.Files[1].Shells[left].BoxMin;

  const QImage before = Frame(w);
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolExplode));
  Settle();
  const QImage unexploded = Frame(w);
  int seen_left = 0, seen_right = 0;
  const QPointF left0 = DrawnCentre(w, left, &seen_left);
  const QPointF right0 = DrawnCentre(w, right, &seen_right);
  ASSERT_GT(seen_left, 20);
  ASSERT_GT(seen_right, 20);
  ASSERT_LT(left0.x(), right0.x()) << "the view shows the boxes side by side";

  // Each box dragged outwards on the screen.
  LeftDrag(w, left0.toPoint(), -50, 0);
  LeftDrag(w, right0.toPoint(), 50, 0);
  const TShell& l = g.Scene.Files[1].Shells[left];
  const TShell& r = g.Scene.Files[1].Shells[right];
  ASSERT_TRUE(l.HasTransform);
  ASSERT_TRUE(r.HasTransform);
  EXPECT_NEAR(l.BoxMin.X, left_lo.X, 1e-4) << "the geometry stays";
  // The centres as drawn (through the explode matrices) are further apart in the model...
  auto centre = [](const TShell& s) {
    TVector3 c, moved;
    VectorMidpoint(s.BoxMin, s.BoxMax, c);
    VectorTransform(c, s.Transform, moved);
    return moved;
  };
  TVector3 apart;
  VectorSubtract(centre(r), centre(l), apart);
  EXPECT_GT(VectorLength(apart), 6.3f) << "6 before";
  // ...and in the frame.
  const QImage exploded = Frame(w);
  EXPECT_GT(DifferentPixels(unexploded, exploded), 400);
  const QPointF left1 = DrawnCentre(w, left), right1 = DrawnCentre(w, right);
  EXPECT_LT(left1.x(), left0.x() - 20);
  EXPECT_GT(right1.x(), right0.x() + 20);

  auto* undo = Control<QPushButton>(w, "ExplodeBitBtnUndo");
  ASSERT_TRUE(undo->isEnabled());
  undo->click();
  Settle();
  EXPECT_FALSE(r.HasTransform) << "Undo takes back the last drag";
  EXPECT_TRUE(l.HasTransform);
  EXPECT_NEAR(DrawnCentre(w, right).x(), right0.x(), 2);
  // A typed offset moves the picked box; Reset All puts every box back and clears the fields.
  auto* dx = Control<QLineEdit>(w, "Explode_Dx");
  dx->selectAll();
  QTest::keyClicks(dx, QStringLiteral("2"));
  Control<QPushButton>(w, "Explode_MoveRotate")->click();
  Settle();
  ASSERT_TRUE(r.HasTransform) << "the typed offset moves the picked box";
  Control<QPushButton>(w, "Explode_ResetAll")->click();
  Settle();
  EXPECT_FALSE(l.HasTransform);
  EXPECT_FALSE(r.HasTransform);
  for (const char* field : {"Explode_Dx", "Explode_Dy", "Explode_Dz"})
    EXPECT_EQ(Control<QLineEdit>(w, field)->text(), QStringLiteral("   0.00")) << field;
  Shoot(Control<TCaptionPanel>(w, "ExplodePanel"), QStringLiteral("ExplodePanelAfterResetAll"));
  EXPECT_NEAR(DrawnCentre(w, left).x(), left0.x(), 2);
  // The last picked box stays marked while the tool is open; closed, the view is as it was.
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolExplode));
  Settle();
  const QImage reset = Frame(w);
  EXPECT_LT(DifferentPixels(before, reset), 50);
  if (const char* dir = std::getenv("VX_SHOT_DIR")) {
    exploded.save(QString::fromLatin1(dir) + "/ExplodedTwoShells.png");
    reset.save(QString::fromLatin1(dir) + "/ExplodeResetTwoShells.png");
  }
}

}  // namespace
}  // namespace vx
