// Choosing the active part on the tool pages through the real window: "Pick a Part" and the next
// click in the view, "Pick a Shell" on the information page, Esc ending the pick, and the
// placement page's "<<" and ">>".
#include "gui_fixture.h"
#include "layout_check.h"

#include "app/commands/command_table.h"
#include "app/gl_panel.h"
#include "app/resource_images.h"
#include "display/pick.h"
#include "display/view_input.h"
#include "model/globals.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace vx {
namespace {

using test::LayoutProblems;
using test::Shoot;

class PartPickWindow : public test::GuiWindowTest {
 protected:
  static void Click(TglRender& w, QPoint p) {
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    Settle();
  }
  static void Press(TglRender& w, const char* button) {
    QTest::mouseClick(Control<QAbstractButton>(w, button), Qt::LeftButton);
    Settle();
  }
  static QString Text(TglRender& w, const char* label) { return Control<QLabel>(w, label)->text(); }
  static QString Name(int file) { return QString::fromStdString(g.Scene.Files[file].Name); }
  // The element under view pixel p, whichever tool is open.
  static bool ElementAt(QPoint p, int& file, int& shell) {
    TVector3 hit, normal;
    TFacet* facet = nullptr;
    return PickFacet(p.x(), p.y(), hit, normal, facet, file, shell, true, false, false) &&
           facet != nullptr;
  }
  // A pixel of the view well inside the picture of shell `shell` of `file` (0: any of its
  // shells): the same element 6 pixels around.
  static bool PixelOn(TglRender& w, int file, int shell, QPoint& found) {
    QWidget* panel = w.OpenGLPanel();
    for (int y = 10; y < panel->height() - 10; y += 4) {
      for (int x = 10; x < panel->width() - 10; x += 4) {
        bool inside = true;
        for (QPoint d : {QPoint(0, 0), QPoint(6, 0), QPoint(-6, 0), QPoint(0, 6), QPoint(0, -6)}) {
          int f = 0, s = 0;
          inside = inside && ElementAt(QPoint(x, y) + d, f, s) && f == file &&
                   (shell == 0 || s == shell);
        }
        if (inside) {
          found = QPoint(x, y);
          return true;
        }
      }
    }
    return false;
  }
  // Loads the boxes as one more file.
  void Load(TglRender& w, const std::string& path) {
    const int before = g.Scene.FileCount;
    hooks_.OpenAnswers = {{path}};
    w.Action(QStringLiteral("MM_File_Load"))->trigger();
    Settle();
    ASSERT_EQ(g.Scene.FileCount, before + 1);
  }
};

// The pages behave alike: "Pick a Part" arms the element pick with its cursor and disables the
// undo buttons, and the next click in the view makes the clicked file the active part, shown on
// the page. What each page does beyond that is the row's check.
TEST_F(PartPickWindow, PickAPartChoosesTheClickedFileOnEveryPage) {
  TglRender w;
  OpenWindow(w);
  Load(w, test::WriteBox("vx_gui_pick_second.stl", 2.0f, 3.0f));
  struct TRow {
    const char* Page;
    TCommandId Tool;
    const char* PickButton;
    const char* SelPanel;
    std::function<void()> Prepare;  // before "Pick a Part"
    std::function<void()> Check;    // after the click in the view
  };
  const TRow rows[] = {
      {"MeasurePanel", TCommandId::ToolAnnotation, "Dim_PickSel", "Dim_SelPanel",
       [&] {
         // In the vertex mode a plain click would make an annotation.
         Press(w, "Dim_SB5");
       },
       [&] { EXPECT_TRUE(g.Scene.Annotations.empty()) << "the click only chose the part"; }},
      {"InfoPanel", TCommandId::ToolInformation, "Info_PickSel", "Info_SelPanel", [] {},
       [&] {
         EXPECT_EQ(g.Display.InfoFileIndex, 2);
         EXPECT_EQ(g.Display.InfoShellIndex, 1) << "a file of one shell shows its shell";
         EXPECT_EQ(Text(w, "Info_FileInfo_La5"), QStringLiteral("12"));
       }},
      {"PlacePanel", TCommandId::ToolPlacement, "Place_PickSel", "Place_SelPanel",
       [&] {
         // Reference 1 picked on the first box, reference 2 the X-Y plane: Translate is ready.
         Press(w, "Place_PickButton1");
         QPoint p;
         ASSERT_TRUE(PixelOn(w, 1, 0, p));
         Click(w, p);
         Control<QComboBox>(w, "Place_CBox2")->setCurrentIndex(9);
         Settle();
         ASSERT_TRUE(g.UiState.Placement.Ref1Ok);
         ASSERT_TRUE(Control<QPushButton>(w, "Place_TranslateButton")->isEnabled());
       },
       [&] {
         // Reference 1 starts again on the new part.
         EXPECT_FALSE(g.UiState.Placement.Ref1Ok);
         EXPECT_FALSE(g.Pick.PickRecord[1].Used);
         EXPECT_FALSE(Control<QPushButton>(w, "Place_TranslateButton")->isEnabled());
         EXPECT_FALSE(Control<QPushButton>(w, "Place_AlignButton")->isEnabled());
         EXPECT_EQ(Control<QLabel>(w, "Place_IM_Ref1OK")->pixmap().toImage(),
                   QPixmap::fromImage(ResourceImages().UncheckedBitmap).toImage());
       }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Page);
    g.Scene.CurrentFileIndex = 1;
    ASSERT_TRUE(w.RunCommand(row.Tool));
    Settle();
    QWidget* page = Control<QWidget>(w, row.Page);
    ASSERT_TRUE(page->isVisible());
    row.Prepare();
    if (HasFatalFailure()) return;
    auto* pick = Control<QToolButton>(w, row.PickButton);
    EXPECT_EQ(pick->toolTip(), QStringLiteral("Pick a Part"));
    EXPECT_FALSE(pick->icon().isNull()) << "the pick glyph";
    g.UiState.Undo.Placement = g.UiState.Undo.Explode = true;
    Press(w, row.PickButton);
    EXPECT_TRUE(g.Pick.Modes.PickModeSelect);
    EXPECT_EQ(g.Pick.PickSelectKind, kPickSelectPart);
    EXPECT_EQ(g.Input.InputCursorId, kCursorPanelPick);
    EXPECT_FALSE(g.UiState.Undo.Placement || g.UiState.Undo.Explode);
    EXPECT_EQ(w.OpenGLPanel()->cursor().pixmap().cacheKey(), ScreenCursor(16).pixmap().cacheKey());

    QPoint p;
    ASSERT_TRUE(PixelOn(w, 2, 0, p)) << "the second box is in view";
    Click(w, p);
    EXPECT_EQ(g.Scene.CurrentFileIndex, 2);
    EXPECT_FALSE(g.Pick.Modes.PickModeSelect) << "one pick";
    EXPECT_EQ(Text(w, row.SelPanel), Name(2));
    row.Check();
    for (const std::string& problem : LayoutProblems(page)) ADD_FAILURE() << problem;
    Shoot(page, QString::fromLatin1(row.Page) + QStringLiteral("PickedPart"));
    ASSERT_TRUE(w.RunCommand(row.Tool));
    Settle();
  }
}

// "Pick a Shell" shows one shell of a file of two; "Pick a Part" on the same file shows the
// whole file again.
TEST_F(PartPickWindow, PickAShellShowsThePickedShellOnTheInformationPage) {
  TglRender w;
  OpenWindow(w);
  Load(w, test::WriteBoxes("vx_gui_pick_two_shells.stl",
                           {{2, -1, -1, 3, 1, 1}, {4, -1, -1, 5, 1, 1}}));
  ASSERT_EQ(g.Scene.Files[2].ShellCount, 2);
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolInformation));
  Settle();
  auto* pick_shell = Control<QToolButton>(w, "Info_PickSelShell");
  EXPECT_EQ(pick_shell->toolTip(), QStringLiteral("Pick a Shell"));
  EXPECT_FALSE(pick_shell->icon().isNull());
  Press(w, "Info_PickSelShell");
  EXPECT_TRUE(g.Pick.Modes.PickModeSelect);
  EXPECT_EQ(g.Pick.PickSelectKind, kPickSelectShell);
  EXPECT_EQ(g.Input.InputCursorId, kCursorPanelPick);
  QPoint p;
  ASSERT_TRUE(PixelOn(w, 2, 2, p));
  Click(w, p);
  EXPECT_EQ(g.Display.InfoFileIndex, 2);
  EXPECT_EQ(g.Display.InfoShellIndex, 2);
  EXPECT_EQ(Text(w, "Info_SelPanel"), Name(2));
  EXPECT_EQ(Text(w, "Info_LA_AllShells"), QStringLiteral(" Sh.: 2 "));
  EXPECT_EQ(Text(w, "Info_FileInfo_La5"), QStringLiteral("12")) << "the facets of one box";
  EXPECT_TRUE(Control<QToolButton>(w, "Info_NextShell")->isEnabled());
  Shoot(Control<QWidget>(w, "InfoPanel"), QStringLiteral("InfoPanelPickedShell"));

  // The page shows the picked shell alone; a click on it now takes its whole file.
  Press(w, "Info_PickSel");
  ASSERT_TRUE(PixelOn(w, 2, 0, p));
  Click(w, p);
  EXPECT_EQ(g.Display.InfoFileIndex, 2);
  EXPECT_EQ(g.Display.InfoShellIndex, 0) << "the whole file of two shells";
  EXPECT_EQ(Text(w, "Info_LA_AllShells"), QStringLiteral(" All Shells"));
  EXPECT_EQ(Text(w, "Info_FileInfo_La5"), QStringLiteral("24"));
}

// Esc in the view or in the element list ends the pick: the next click picks nothing.
TEST_F(PartPickWindow, EscEndsThePartPick) {
  TglRender w;
  OpenWindow(w);
  Load(w, test::WriteBox("vx_gui_pick_esc.stl", 2.0f, 3.0f));
  g.Scene.CurrentFileIndex = 1;
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolAnnotation));
  Settle();
  QWidget* targets[] = {w.OpenGLPanel(), Control<QWidget>(w, "ShellListView")};
  for (QWidget* target : targets) {
    SCOPED_TRACE(target->objectName().toStdString());
    Press(w, "Dim_PickSel");
    ASSERT_TRUE(g.Pick.Modes.PickModeSelect);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    Settle();
    EXPECT_FALSE(g.Pick.Modes.PickModeSelect);
    EXPECT_EQ(g.Input.InputCursorId, 0);
    QPoint p;
    ASSERT_TRUE(PixelOn(w, 2, 0, p));
    Click(w, p);
    EXPECT_EQ(g.Scene.CurrentFileIndex, 1) << "the click picked nothing";
    EXPECT_EQ(Text(w, "Dim_SelPanel"), Name(1));
  }
}

// "<<" and ">>" of the placement page step through three files, wrapping; each new part shows
// its name and starts reference 1 again.
TEST_F(PartPickWindow, ThePlacementPagesPartButtonsStepThroughTheFiles) {
  TglRender w;
  OpenWindow(w);
  Load(w, test::WriteBox("vx_gui_step_second.stl", 2.0f, 3.0f));
  Load(w, test::WriteBox("vx_gui_step_third.stl", 5.0f, 6.0f));
  g.Scene.CurrentFileIndex = 1;
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolPlacement));
  Settle();
  EXPECT_EQ(Text(w, "Place_SelPanel"), Name(1));
  // Reference 1 as the part's minimum corner: every new part fills it anew.
  Control<QComboBox>(w, "Place_CBox1")->setCurrentIndex(3);
  Control<QComboBox>(w, "Place_CBox2")->setCurrentIndex(9);
  Settle();
  ASSERT_TRUE(Control<QPushButton>(w, "Place_TranslateButton")->isEnabled());
  const struct {
    const char* Button;
    int File;
  } steps[] = {{"Place_NextSel", 2},
               {"Place_NextSel", 3},
               {"Place_NextSel", 1},
               {"Place_PrevSel", 3},
               {"Place_PrevSel", 2}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.Button) + " to " + std::to_string(step.File));
    Press(w, step.Button);
    EXPECT_EQ(g.Scene.CurrentFileIndex, step.File);
    EXPECT_EQ(Text(w, "Place_SelPanel"), Name(step.File));
    EXPECT_EQ(g.Pick.PickRecord[1].File, step.File);
    EXPECT_FLOAT_EQ(g.Pick.PickRecord[1].RefPoint.X, g.Scene.Files[step.File].BoxMin.X);
  }
  // With a picked reference 1 ("Point"), a step leaves it unset and both buttons disabled.
  Control<QComboBox>(w, "Place_CBox1")->setCurrentIndex(0);
  Settle();
  Press(w, "Place_PickButton1");
  QPoint p;
  ASSERT_TRUE(PixelOn(w, 2, 0, p));
  Click(w, p);
  ASSERT_TRUE(g.UiState.Placement.Ref1Ok);
  ASSERT_TRUE(Control<QPushButton>(w, "Place_TranslateButton")->isEnabled());
  Press(w, "Place_NextSel");
  EXPECT_EQ(g.Scene.CurrentFileIndex, 3);
  EXPECT_FALSE(g.UiState.Placement.Ref1Ok);
  EXPECT_FALSE(Control<QPushButton>(w, "Place_TranslateButton")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(w, "Place_AlignButton")->isEnabled());
  EXPECT_EQ(Control<QLabel>(w, "Place_IM_Ref1OK")->pixmap().toImage(),
            QPixmap::fromImage(ResourceImages().UncheckedBitmap).toImage());
  auto* controls = Control<QWidget>(w, "PlacePanelControls");
  for (const std::string& problem : LayoutProblems(controls)) ADD_FAILURE() << problem;
  // The controls keep within the page beside its scroll bar.
  QWidget* view = Control<QScrollArea>(w, "PlacePanelScroll")->viewport();
  for (const char* name : {"Place_NextSel", "Place_AlignButton", "Place_DragNTrans"}) {
    auto* c = Control<QWidget>(w, name);
    EXPECT_LE(c->mapTo(view, QPoint(c->width(), 0)).x(), view->width()) << name;
  }
  Shoot(Control<QWidget>(w, "PlacePanel"), QStringLiteral("PlacePanelStepped"));
}

}  // namespace
}  // namespace vx
