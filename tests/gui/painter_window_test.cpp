// The painter through the real window: Tools > Painter and its tool button open and close its
// page (laid out cleanly); a facet picked in the view and given a colour in the colour dialog
// shows that colour in the next frame, and only then is its file marked modified; "Surfaces"
// colours each side of the sample and "Parts" gives it back one colour; the transparency track bar
// keeps its range; the surface tolerance's "Tol." refuses a typed value that is no number and keeps
// the tolerance.
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/constants.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "support/dialog_script.h"
#include "tools/painter_tool.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <string>

namespace vx {
namespace {

using test::DifferentPixels;
using test::LayoutProblems;
using test::Shoot;
using test::TDialogScript;

class PainterWindow : public test::GuiWindowTest {
 protected:
  static int PickedFacets(int file) {
    int n = 0;
    for (int s = 1; s <= FileAt(file).ShellCount; ++s)
      for (const TFacet* f = FileAt(file).Shells[s].Facets; f; f = f->Next) n += f->PickMark;
    return n;
  }
  // Pixels of a clear red (the lit red of a painted side).
  static int RedPixels(const QImage& frame) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QColor c = frame.pixelColor(x, y);
        n += c.red() > 60 && c.red() > 2 * c.green() && c.red() > 2 * c.blue() ? 1 : 0;
      }
    return n;
  }
  void ClickView(TglRender& w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    Settle();
  }
};

TEST_F(PainterWindow, TheMenuItemAndTheButtonOpenAndCloseThePageLaidOutCleanly) {
  TglRender w;
  OpenWindow(w);
  QAction* item = w.Action(QStringLiteral("ToolPainter_MI"));
  auto* button = Control<QToolButton>(w, "TBTop_ToolPainter");
  ASSERT_TRUE(item->isEnabled());
  ASSERT_TRUE(button->isEnabled());
  item->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.Painter);
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(button->isChecked());
  auto* page = Control<QWidget>(w, "PainterPanel");
  ASSERT_TRUE(page->isVisible());
  for (const std::string& problem : LayoutProblems(page)) ADD_FAILURE() << problem;
  Shoot(page, QStringLiteral("PainterPanel"));
  // The whole page, scrolled or not.
  auto* controls = Control<QWidget>(w, "PainterPanelControls");
  for (const std::string& problem : LayoutProblems(controls)) ADD_FAILURE() << problem;
  Shoot(controls, QStringLiteral("PainterPanelControls"));
  EXPECT_TRUE(Control<QRadioButton>(w, "ChangeColor_RBpicked")->isChecked());
  EXPECT_EQ(Control<QSlider>(w, "Color_Shiness_TB")->value(), 65);
  EXPECT_EQ(Control<QSlider>(w, "Color_Transp_TB")->value(),
            static_cast<int>(g.Display.PaintTransparency * 100 + 0.5f));
  EXPECT_FALSE(w.Action(QStringLiteral("MM_File_Save"))->isEnabled())
      << "nothing is saved while the page is open";
  // The button closes it; the button opens it again and Done closes it.
  button->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.Painter);
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(item->isChecked());
  button->click();
  Settle();
  EXPECT_TRUE(page->isVisible());
  Control<QPushButton>(w, "PainterDone")->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.Painter);
  EXPECT_FALSE(button->isChecked());
  EXPECT_TRUE(Control<QWidget>(w, "ShellPanel")->isVisible());
}

TEST_F(PainterWindow, APaintedFacetShowsItsNewColourAtOnce) {
  TglRender w;
  OpenWindow(w);
  const int file = g.Scene.CurrentFileIndex;
  FileAt(file).Modified = 0;
  Control<QToolButton>(w, "TBTop_ToolPainter")->click();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.Painter);
  // "Change Color" with nothing picked: the message, no dialog.
  test::ClearDialogsRun();
  Control<QPushButton>(w, "ChangeColor_BitBtn")->click();
  Settle();
  EXPECT_EQ(hooks_.LastMessage(), kPainterNothingSelected);
  EXPECT_TRUE(test::DialogsRun().empty());
  EXPECT_EQ(FileAt(file).Modified, 0) << "nothing changed, nothing to save";

  Control<QToolButton>(w, "Color_SB2")->click();  // "Plane"
  Control<QPushButton>(w, "Color_Pick")->click();
  Settle();
  QWidget* panel = w.OpenGLPanel();
  const QPoint centre(panel->width() / 2, panel->height() / 2);
  ClickView(w, centre);
  const int picked = PickedFacets(file);
  ASSERT_GT(picked, 0);
  // A cancelled dialog changes nothing.
  {
    TDialogScript script({{"ColorDialog", [](QDialog&) { return int(QDialog::Rejected); }}});
    Control<QPushButton>(w, "ChangeColor_BitBtn")->click();
    Settle();
  }
  EXPECT_EQ(FileAt(file).Modified, 0);
  EXPECT_EQ(PickedFacets(file), picked);
  const QImage before = Frame(w);
  {
    TDialogScript script({{"ColorDialog", [](QDialog& d) {
                             static_cast<QColorDialog&>(d).setCurrentColor(QColor(255, 0, 0));
                             return int(QDialog::Accepted);
                           }}});
    Control<QPushButton>(w, "ChangeColor_BitBtn")->click();
    Settle();
  }
  EXPECT_EQ(PickedFacets(file), 0) << "the pick is used up";
  EXPECT_EQ(FileAt(file).Modified, 1);
  const QImage after = Frame(w);
  Shoot(panel, QStringLiteral("PainterPainted"));
  EXPECT_GT(DifferentPixels(before, after), 200);
  EXPECT_LT(RedPixels(before), 200) << "only the axes glyph";
  const int red = RedPixels(after);
  EXPECT_GT(red, 5000) << "the picked side is red";
  // Closing the page rebuilds the strips: the colour stays.
  Control<QPushButton>(w, "PainterDone")->click();
  Settle();
  EXPECT_EQ(RedPixels(Frame(w)), red);
}

TEST_F(PainterWindow, SurfacesAndPartsColourTheSampleAndTheTrackBarsKeepTheirRange) {
  TglRender w;
  OpenWindow(w);
  w.Action(QStringLiteral("ToolPainter_MI"))->trigger();
  Settle();
  const int file = g.Scene.CurrentFileIndex;
  FileAt(file).Modified = 0;
  const QImage before = Frame(w);
  // One file: "Surfaces" colours at once, a colour for each side of the box.
  Control<QPushButton>(w, "ChangeColor_AutoSurfaces")->click();
  Settle();
  EXPECT_TRUE(hooks_.LastMessage().empty()) << hooks_.LastMessage();
  const QImage surfaces = Frame(w);
  Shoot(w.OpenGLPanel(), QStringLiteral("PainterSurfaces"));
  EXPECT_GT(DifferentPixels(before, surfaces), 5000);
  EXPECT_EQ(FileAt(file).Modified, 1);
  // "Parts" gives the part the palette's first colour, the colour the sample was loaded with.
  Control<QPushButton>(w, "ChangeColor_AutoParts")->click();
  Settle();
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0);
  const TFacet* f = FileAt(file).Shells[1].Facets;
  const TSceneMaterial& m = g.Scene.Materials[static_cast<size_t>(f->Material)];
  EXPECT_EQ(m.Red, PaintColors[0].R / 255.0f);
  EXPECT_EQ(m.Green, PaintColors[0].G / 255.0f);
  EXPECT_EQ(m.Blue, PaintColors[0].B / 255.0f);
  EXPECT_EQ(g.Scene.MaterialCount, 1) << "the colours of the surfaces are gone from the table";
  auto* transparency = Control<QSlider>(w, "Color_Transp_TB");
  transparency->setValue(90);
  Settle();
  EXPECT_EQ(transparency->value(), 75);
  EXPECT_FLOAT_EQ(g.Display.PaintTransparency, 0.75f);
  auto* brightness = Control<QSlider>(w, "Color_Shiness_TB");
  brightness->setValue(100);
  Settle();
  EXPECT_FLOAT_EQ(g.Display.MaterialSpecular[0], 1.0f);
  Control<QPushButton>(w, "PainterDone")->click();
  Settle();
}

TEST_F(PainterWindow, ASurfaceToleranceThatIsNoNumberIsRefused) {
  TglRender w;
  OpenWindow(w);
  w.Action(QStringLiteral("ToolPainter_MI"))->trigger();
  Settle();
  const float tolerance = g.Settings.SurfaceTolerance;
  const struct {
    const char* Typed;
    const char* Message;
  } rows[] = {{"abc", "Please enter a numeric Value!"},
              {"400", "Please enter a Value between 0 and 360 degrees"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Typed);
    QString focused;
    bool stayed_open = false;
    {
      TDialogScript script({{"ChangeToleranceBox", [&](QDialog& d) {
                               test::ShowForScript(d);
                               auto* edit = d.findChild<QLineEdit*>(QStringLiteral("CT_Edit"));
                               edit->setText(QString::fromLatin1(r.Typed));
                               d.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
                               QApplication::processEvents();
                               focused =
                                   d.focusWidget() ? d.focusWidget()->objectName() : QString();
                               stayed_open = d.isVisible();
                               d.reject();
                               return d.result();
                             }}});
      Control<QPushButton>(w, "Color_Tol_Su")->click();
      Settle();
    }
    EXPECT_EQ(hooks_.LastMessage(), r.Message);
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(focused, QStringLiteral("CT_Edit"));
    EXPECT_EQ(g.Settings.SurfaceTolerance, tolerance);
  }
  Control<QPushButton>(w, "PainterDone")->click();
  Settle();
}

}  // namespace
}  // namespace vx
