// The draft-angle analysis through the real window: Tools > Draft Angle Analysis and its tool
// button open and close its page (laid out cleanly); a reference plane chosen on the Draft page
// colours the sample in its classes; the Angle page shows the legend in the view's top-left
// corner (its frame and colour bar read back) and goes on showing the classes; a value that is no
// number gets the message, its field the focus, and changes nothing.
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/constants.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "tools/draft_angle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace vx {
namespace {

using test::DifferentPixels;
using test::LayoutProblems;
using test::Shoot;

class DraftAngleWindow : public test::GuiWindowTest {
 protected:
  // Pixels whose channel `c` clearly leads (the lit colour of a class).
  static int Leading(const QImage& frame, int c) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QColor p = frame.pixelColor(x, y);
        const int v[3] = {p.red(), p.green(), p.blue()};
        bool lead = v[c] > 60;
        for (int k = 0; k < 3; ++k)
          if (k != c && v[c] < 2 * v[k] + 20) lead = false;
        n += lead;
      }
    return n;
  }
  static std::vector<int> Classes() {
    std::vector<int> out;
    for (int f = 1; f <= g.Scene.FileCount; ++f)
      for (int s = 1; s <= FileAt(f).ShellCount; ++s)
        for (const TFacet* t = FileAt(f).Shells[s].Facets; t; t = t->Next)
          out.push_back(t->AngleClass);
    return out;
  }
};

TEST_F(DraftAngleWindow, TheMenuItemAndTheButtonOpenAndCloseThePageLaidOutCleanly) {
  TglRender w;
  OpenWindow(w);
  QAction* item = w.Action(QStringLiteral("ToolAngleAnalysis_MI"));
  auto* button = Control<QToolButton>(w, "TBTop_ToolAngleAnalysis");
  ASSERT_TRUE(item->isEnabled());
  ASSERT_TRUE(button->isEnabled());
  item->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.AngleAnalysis);
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(button->isChecked());
  auto* page = Control<QWidget>(w, "AnglePanel");
  ASSERT_TRUE(page->isVisible());
  auto* tabs = Control<QTabWidget>(w, "Angle_PageControl");
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    Settle();
    EXPECT_EQ(g.UiState.DraftAngle.Page, i);
    for (const std::string& problem : LayoutProblems(page)) ADD_FAILURE() << problem;
    auto* controls = Control<QWidget>(w, "AnglePanelControls");
    for (const std::string& problem : LayoutProblems(controls)) ADD_FAILURE() << problem;
    Shoot(controls, QStringLiteral("AnglePanel_") + tabs->tabText(i));
  }
  EXPECT_EQ(Control<QComboBox>(w, "Angle_AngleRefPlane")->currentText(), QStringLiteral("Not Set"));
  EXPECT_EQ(Control<QComboBox>(w, "Angle_PartingPrefer")->currentText(), QStringLiteral("Bottom"));
  EXPECT_EQ(Control<QLineEdit>(w, "Angle_DraftTolerance")->text(), QStringLiteral("0.2"));
  // The button closes it; the button opens it again and Done closes it.
  button->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.AngleAnalysis);
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(item->isChecked());
  button->click();
  Settle();
  EXPECT_TRUE(page->isVisible());
  Control<QPushButton>(w, "AngleDone")->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.AngleAnalysis);
  EXPECT_FALSE(button->isChecked());
  EXPECT_TRUE(Control<QWidget>(w, "ShellPanel")->isVisible());
}

TEST_F(DraftAngleWindow, APlaneColoursTheSampleAndTheAnglePageShowsItsLegend) {
  TglRender w;
  OpenWindow(w);
  const QImage plain = Frame(w);
  Control<QToolButton>(w, "TBTop_ToolAngleAnalysis")->click();
  Settle();
  auto* tabs = Control<QTabWidget>(w, "Angle_PageControl");
  tabs->setCurrentIndex(kDraftPageDraft);
  Settle();
  // The walls have no draft to the XY-plane: red; the top and bottom lime and blue.
  Control<QComboBox>(w, "Angle_DraftRefPlane")->setCurrentIndex(kRefPlaneXY);
  Settle();
  ASSERT_TRUE(g.Tools.AngleCalculated);
  EXPECT_EQ(Control<QComboBox>(w, "Angle_AngleRefPlane")->currentIndex(), kRefPlaneXY);
  const QImage draft = Frame(w);
  Shoot(w.OpenGLPanel(), QStringLiteral("DraftAngle_DraftPage"));
  EXPECT_GT(Leading(draft, 0), Leading(plain, 0) + 500) << "red walls";

  // The Angle page: the legend's black frame and its top band (magenta for direction +1) a
  // twentieth of the view's height in from the top-left corner, and the model in class colours.
  tabs->setCurrentIndex(kDraftPageAngle);
  Settle();
  ASSERT_TRUE(g.Tools.AngleCalculated);
  const QImage angle = Frame(w);
  Shoot(w.OpenGLPanel(), QStringLiteral("DraftAngle_AnglePage"));
  const int h = angle.height(), at = h / 20;
  EXPECT_EQ(angle.pixelColor(at, at + 10), QColor(0, 0, 0)) << "the legend's left edge";
  EXPECT_EQ(angle.pixelColor(at + 5, at + 5), QColor(255, 0, 255)) << "the bar's top band";
  const int bar_h = h / 4 - 6;
  EXPECT_EQ(angle.pixelColor(at + 5, at + 3 + bar_h - 2), QColor(0, 0, 255))
      << "the bar's bottom band";
  EXPECT_EQ(angle.pixelColor(at - 3, at + 10), plain.pixelColor(at - 3, at + 10))
      << "nothing left of the legend";
  int classed = 0;
  for (int c : Classes()) classed += c >= 1 && c <= 10;
  EXPECT_EQ(classed, static_cast<int>(Classes().size()));
  EXPECT_GT(DifferentPixels(angle, plain), 1000);
  // Its labels on the page: 0 at the bottom, the range at the top.
  EXPECT_EQ(Control<QLabel>(w, "Angle_AngleLaV4")->text(), QString::fromUtf8(" 3.0\xC2\xB0"));

  // No number: the message, the field focused, nothing changed.
  const std::vector<int> before = Classes();
  auto* value = Control<QLineEdit>(w, "Angle_AngleValue");
  value->setFocus();
  value->selectAll();
  QTest::keyClicks(value, QStringLiteral("1-2"));
  QTest::keyClick(value, Qt::Key_Return);
  Settle();
  EXPECT_EQ(hooks_.LastMessage(), kDraftValueMessage);
  EXPECT_EQ(w.focusWidget(), value);
  EXPECT_EQ(Classes(), before);
  EXPECT_FLOAT_EQ(g.Tools.AngleLegendRange, 3.0f);
  EXPECT_TRUE(g.Tools.AngleCalculated);

  // Leaving the tool: the normal colours again.
  Control<QPushButton>(w, "AngleDone")->click();
  Settle();
  EXPECT_FALSE(g.Tools.AngleCalculated);
  EXPECT_EQ(DifferentPixels(Frame(w), plain), 0);
}

}  // namespace
}  // namespace vx
