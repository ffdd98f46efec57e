// The wall-thickness tool through the real window: Tools > Wall Thickness Analysis and its tool
// button open and close its page (laid out cleanly on both of its pages); Quick Calc colours the
// sample by its thickness and puts the legend into the view, and Done gives the sample back;
// "At Point" then measures the box where it is clicked; opened over the repair tool it asks the
// repair question first; typed values that are no number or out of range give their message, keep
// their field focused and calculate nothing.
#include "app/dialogs/wall_thickness_window.h"
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/distances.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "tools/repair_tool.h"
#include "tools/wall_thickness_tool.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <string>

namespace vx {
namespace {

using test::DifferentPixels;
using test::LayoutProblems;
using test::Shoot;

class WallWindow : public test::GuiWindowTest {
 protected:
  // Pixels of the legend bar's clear red top and blue bottom in the top-left quarter.
  static int BarPixelsTopLeft(const QImage& frame) {
    int n = 0;
    for (int y = 0; y < frame.height() / 2; ++y)
      for (int x = 0; x < frame.width() / 2; ++x) {
        const QColor c = frame.pixelColor(x, y);
        const bool red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        const bool blue = c.blue() > 200 && c.red() < 80 && c.green() < 80;
        n += red || blue ? 1 : 0;
      }
    return n;
  }
  // Pixels of a strong colour (a channel far above another): the thickness colours and the bar.
  static int VividPixels(const QImage& frame) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QColor c = frame.pixelColor(x, y);
        const int hi = std::max({c.red(), c.green(), c.blue()});
        const int lo = std::min({c.red(), c.green(), c.blue()});
        n += hi > 120 && hi - lo > 100 ? 1 : 0;
      }
    return n;
  }
};

TEST_F(WallWindow, TheMenuItemAndTheButtonOpenAndCloseThePageLaidOutCleanly) {
  TglRender w;
  OpenWindow(w);
  QAction* item = w.Action(QStringLiteral("ToolWallThickness_MI"));
  auto* button = Control<QToolButton>(w, "TBTop_ToolWallthickness");
  ASSERT_TRUE(item->isEnabled());
  ASSERT_TRUE(button->isEnabled());
  item->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.WallThickness);
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(button->isChecked());
  auto* page = Control<QWidget>(w, "WallThicknessPanel");
  ASSERT_TRUE(page->isVisible());
  auto* tabs = Control<QTabWidget>(w, "Wall_PageControl");
  EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("Wall_TabCalculation"));
  EXPECT_EQ(Control<QLineEdit>(w, "Wall_EdgeLength")->text(), QStringLiteral(" 5.0"));
  EXPECT_EQ(Control<QLineEdit>(w, "Wall_Angle")->text(), QStringLiteral("25.0"));
  auto* controls = Control<QWidget>(w, "WallPanelControls");
  for (const std::string& problem : LayoutProblems(controls)) ADD_FAILURE() << problem;
  Shoot(controls, QStringLiteral("WallPanelCalculation"));
  tabs->setCurrentIndex(0);
  Settle();
  for (const std::string& problem : LayoutProblems(controls)) ADD_FAILURE() << problem;
  Shoot(controls, QStringLiteral("WallPanelDisplay"));
  EXPECT_EQ(Control<QLabel>(w, "Wall_LaV4")->text(), QStringLiteral("5.00"));
  EXPECT_EQ(Control<QLabel>(w, "Wall_LaV0")->text(), QStringLiteral("0.00"));
  EXPECT_FALSE(Control<QLabel>(w, "Wall_Image")->pixmap().isNull()) << "the legend's bar";
  EXPECT_FALSE(w.Action(QStringLiteral("MM_File_Save"))->isEnabled())
      << "nothing is saved while the page is open";
  // The button closes it; the button opens it again and Done closes it.
  button->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.WallThickness);
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(item->isChecked());
  button->click();
  Settle();
  EXPECT_TRUE(page->isVisible());
  Control<QPushButton>(w, "Wall_Done")->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.WallThickness);
  EXPECT_FALSE(button->isChecked());
  EXPECT_TRUE(Control<QWidget>(w, "ShellPanel")->isVisible());
}

TEST_F(WallWindow, QuickCalcColoursTheSampleWithItsLegend) {
  TglRender w;
  OpenWindow(w);
  const int source = g.Scene.CurrentFileIndex;
  const QImage original = Frame(w);
  Control<QToolButton>(w, "TBTop_ToolWallthickness")->click();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.WallThickness);
  const QImage before = Frame(w);
  Control<QPushButton>(w, "Wall_CalcQuick")->click();
  Settle();
  ASSERT_TRUE(g.Tools.WallCalculated) << hooks_.LastMessage();
  EXPECT_EQ(g.Scene.FileCount, source + 1);
  EXPECT_EQ(g.Scene.CurrentFileIndex, g.Tools.WallCopyFile);
  EXPECT_EQ(Control<QTabWidget>(w, "Wall_PageControl")->currentWidget()->objectName(),
            QStringLiteral("Wall_TabDisplay"));
  // The sample is a box of edge 2: every facet reads 2.
  for (const TFacet* f = FileAt(g.Tools.WallCopyFile).Shells[1].Facets; f; f = f->Next)
    EXPECT_FLOAT_EQ(f->WallThickness, 2.0f);
  const QImage after = Frame(w);
  Shoot(w.OpenGLPanel(), QStringLiteral("WallQuickCalc"));
  EXPECT_GT(DifferentPixels(before, after), 5000);
  EXPECT_EQ(BarPixelsTopLeft(original), 0);
  EXPECT_GT(BarPixelsTopLeft(after), 200) << "the legend's bar";
  EXPECT_GT(VividPixels(after), VividPixels(before) + 5000) << "the thickness colours";
  Shoot(Control<QWidget>(w, "WallPanelControls"), QStringLiteral("WallPanelResult"));
  // "At Point", then a click on the box: the thickness there, from one side to the other.
  auto* at_point = Control<QPushButton>(w, "Wall_AtPoint");
  ASSERT_TRUE(at_point->isEnabled());
  at_point->click();
  Settle();
  EXPECT_TRUE(g.Pick.Modes.PickModeWallPoint);
  QWidget* panel = w.OpenGLPanel();
  const QPoint centre(panel->width() / 2, panel->height() / 2);
  SendMouse(w, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
  Settle();
  EXPECT_FALSE(g.Pick.Modes.PickModeWallPoint);
  ASSERT_TRUE(g.Pick.PickRecord[1].RefPointSet && g.Pick.PickRecord[2].RefPointSet);
  EXPECT_NEAR(PointDistance(g.Pick.PickRecord[1].RefPoint, g.Pick.PickRecord[2].RefPoint), 2.0,
              1e-4);
  auto* picked = Control<QLabel>(w, "Wall_PickedTh");
  EXPECT_TRUE(picked->isVisible());
  EXPECT_EQ(picked->text(), QStringLiteral("Thickness:   2.000"));
  // Done drops the copy; the sample looks as before.
  Control<QPushButton>(w, "Wall_Done")->click();
  Settle();
  EXPECT_EQ(g.Scene.FileCount, source);
  EXPECT_EQ(g.Scene.CurrentFileIndex, source);
  EXPECT_EQ(DifferentPixels(original, Frame(w)), 0);
}

TEST_F(WallWindow, OpenedOverTheRepairToolItAsksTheRepairQuestionFirst) {
  TglRender w;
  OpenWindow(w);
  w.Action(QStringLiteral("ToolRepair_MI"))->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.Repair);
  hooks_.Messages.clear();
  hooks_.Answers = {mrYes};  // keep the shells
  Control<QToolButton>(w, "TBTop_ToolWallthickness")->click();
  Settle();
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages.front().Text, kKeepShellsOnLeaving);
  EXPECT_FALSE(g.UiState.Tools.Repair);
  EXPECT_TRUE(g.UiState.Tools.WallThickness);
  EXPECT_TRUE(Control<QWidget>(w, "WallThicknessPanel")->isVisible());
  Control<QPushButton>(w, "Wall_Done")->click();
  Settle();
}

TEST_F(WallWindow, TypedValuesThatAreNoNumberOrOutOfRangeChangeNothing) {
  TglRender w;
  OpenWindow(w);
  const int files = g.Scene.FileCount;
  w.Action(QStringLiteral("ToolWallThickness_MI"))->trigger();
  Settle();
  const struct {
    const char* Field;
    const char* Typed;
    const char* Button;
    const char* Message;
  } rows[] = {{"Wall_EdgeLength", "0", "Wall_CalcQuick", kWallAboveZeroMessage},
              {"Wall_EdgeLength", "-,", "Wall_CalcExact", kWallAboveZeroMessage},
              {"Wall_Angle", "90", "Wall_CalcExact", kWallAngleMessage},
              {"Wall_MinDist", "-1", "Wall_CalcExact", kWallAboveZeroMessage}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Field);
    auto* field = Control<QLineEdit>(w, r.Field);
    const QString kept = field->text();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(r.Typed));
    hooks_.Messages.clear();
    Control<QPushButton>(w, r.Button)->click();
    Settle();
    EXPECT_EQ(hooks_.LastMessage(), r.Message);
    QWidget* focused = w.focusWidget();
    EXPECT_EQ(focused ? focused->objectName() : QString(), QString::fromLatin1(r.Field));
    EXPECT_EQ(g.Scene.FileCount, files);
    EXPECT_FALSE(g.Tools.WallCalculated);
    // The field gets its good value back for the next row.
    field->selectAll();
    QTest::keyClicks(field, kept.trimmed());
  }
  // A minimum not below the maximum is refused on Enter, the field keeps the focus.
  Control<QTabWidget>(w, "Wall_PageControl")->setCurrentIndex(0);
  Settle();
  auto* min = Control<QLineEdit>(w, "Wall_MinColor");
  min->setFocus();
  min->selectAll();
  QTest::keyClicks(min, QStringLiteral("5"));
  hooks_.Messages.clear();
  QTest::keyClick(min, Qt::Key_Return);
  Settle();
  EXPECT_EQ(hooks_.Messages.front().Text, kWallMinMessage);
  EXPECT_EQ(w.focusWidget(), min);
  EXPECT_FLOAT_EQ(g.Tools.WallMinColorValue, 0.0f);
  min->selectAll();
  QTest::keyClicks(min, QStringLiteral("1,5"));
  QTest::keyClick(min, Qt::Key_Return);
  Settle();
  EXPECT_FLOAT_EQ(g.Tools.WallMinColorValue, 1.5f);
  EXPECT_EQ(Control<QLabel>(w, "Wall_LaV0")->text(), QStringLiteral("1.50"));
  Control<QPushButton>(w, "Wall_Done")->click();
  Settle();
}

TEST_F(WallWindow, TheProgressWindowNamesTheCalculationAndTheTimeLeft) {
  TWallThicknessWindow form("Calculate Exact");
  form.show();
  Settle();
  EXPECT_EQ(form.size(), QSize(290, 95));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Wall Thickness"));
  EXPECT_EQ(form.TypeLabel()->text(), QStringLiteral("Calculate Exact"));
  EXPECT_EQ(form.InfoLabel()->text(), QStringLiteral("Calculate new mesh"));
  form.InfoLabel()->setText(QStringLiteral("remaining Time: 00:00:12"));
  Settle();
  for (const std::string& problem : LayoutProblems(&form)) ADD_FAILURE() << problem;
  Shoot(&form, QStringLiteral("WallThicknessWindow"));
}

}  // namespace
}  // namespace vx
