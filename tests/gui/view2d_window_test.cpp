// The 2D view and its page through the real window: a drawing built with the drawing's own add
// operations is shown as the load path shows it, then drawn, hidden by layer, selected, edited
// from the panel's buttons with their questions, and saved and loaded back.
#include "app/window/panel_2d.h"
#include "display/projection.h"
#include "display/view_2d.h"
#include "gui/gui_fixture.h"
#include "model/drawing2d.h"
#include "model/globals.h"
#include "model/services.h"
#include "support/dialog_script.h"
#include "support/scene_check.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vx {
namespace {

using test::DifferentPixels;

TVector3 P(float x, float y) { return {x, y, 0}; }

std::vector<TVector3> Loops(const std::vector<std::vector<TVector3>>& loops) {
  std::vector<TVector3> items;
  for (const auto& loop : loops) {
    items.push_back(MakeLoopHeader(static_cast<int32_t>(loop.size())));
    items.insert(items.end(), loop.begin(), loop.end());
  }
  return items;
}

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

class View2DWindow : public test::GuiWindowTest {
 protected:
  // A drawing of 20 x 20 units: a green hatch (0..10) with a square hole (3..7) on layer "0",
  // a red line at y 15 on layer "walls", a white dashed line at y 12 and a text at (0, 19).
  void ShowDrawing(TglRender&) {
    auto d = std::make_unique<TGeometry2D>();
    d->AddLayer2D("0", 1);
    d->AddLayer2D("walls", 1);
    d->LineTypeScale = 1;
    const auto items =
        Loops({{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, {P(3, 3), P(7, 3), P(7, 7), P(3, 7)}});
    d->AddHatchArea2D(static_cast<int>(items.size()), items.data(), 0, kGreen, "0");
    const TVector3 line[2] = {P(0, 15), P(10, 15)};
    d->AddPolyline2D(2, line, 0, nullptr, 0, kRed, 0, "walls", 0);
    const TVector3 dashed[2] = {P(0, 12), P(10, 12)};
    const float pattern[2] = {1, -1};
    d->AddPolyline2D(2, dashed, 2, pattern, 0, kWhite, 0, "0", 0);
    d->AddText2D("AB", P(0, 19), kWhite, 0, "0", 1, 1, 0, 0, 0);
    g.Scene.Drawing2D = std::move(d);
    g.Scene.Data2DLoaded = true;
    MoveImportColorsToColors2D();
    Services().ShowDrawing2D();
    Settle();
  }
  // The frame pixel of drawing point (x, y).
  static QPoint Pixel(TglRender& w, float x, float y) {
    TPickMatrices m;
    GetPickMatrices(m);
    TVector3 win;
    EXPECT_TRUE(ProjectToWindow(m, x, y, 0, win));
    const int h = w.OpenGLPanel()->height();
    return QPoint(static_cast<int>(win.X), h - 1 - static_cast<int>(win.Y));
  }
  static QColor At(const QImage& frame, QPoint p) { return frame.pixelColor(p); }
  static void Click(TglRender& w, const char* name) {
    auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
    Settle();
  }
};

bool Near(const QColor& c, int r, int gr, int b) {
  return std::abs(c.red() - r) < 8 && std::abs(c.green() - gr) < 8 && std::abs(c.blue() - b) < 8;
}

TEST_F(View2DWindow, ShowsTheDrawingWithItsLayersAndKeepsTheHoleEmpty) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  EXPECT_TRUE(g.UiState.ViewChecks.Mode2D) << "the drawing switches the window to 2D";
  auto* layers = w.findChild<QTreeWidget*>(QStringLiteral("LayerListView"));
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->topLevelItemCount(), 2);
  EXPECT_EQ(layers->topLevelItem(1)->text(0), "walls");
  EXPECT_EQ(layers->currentItem(), layers->topLevelItem(0)) << "the first row is focused";

  const QImage frame = Frame(w);
  if (const char* dir = std::getenv("VX_SHOT_DIR")) {
    frame.save(QString::fromLatin1(dir) + QStringLiteral("/view2d_drawing.png"));
    w.grab().save(QString::fromLatin1(dir) + QStringLiteral("/view2d_window.png"));
  }
  EXPECT_TRUE(Near(At(frame, Pixel(w, 1.5f, 1.5f)), 0, 255, 0)) << "the hatch is filled";
  EXPECT_TRUE(Near(At(frame, Pixel(w, 5, 5)), 0, 0, 0)) << "its hole stays empty";
  EXPECT_TRUE(Near(At(frame, Pixel(w, 5, 15)), 255, 0, 0)) << "the red line";
  // The dashed line: drawn on its dashes (0..1, 2..3, ...), empty in its gaps.
  EXPECT_TRUE(Near(At(frame, Pixel(w, 0.5f, 12)), 255, 255, 255));
  EXPECT_TRUE(Near(At(frame, Pixel(w, 1.5f, 12)), 0, 0, 0));
  EXPECT_TRUE(Near(At(frame, Pixel(w, 4.5f, 12)), 255, 255, 255));
  // The text stands below its insertion point.
  int text = 0;
  const QPoint a = Pixel(w, 0, 19), b = Pixel(w, 2, 17);
  for (int y = a.y(); y <= b.y(); ++y)
    for (int x = a.x(); x <= b.x(); ++x) text += !Near(frame.pixelColor(x, y), 0, 0, 0);
  EXPECT_GT(text, 10) << "the text is drawn";
}

TEST_F(View2DWindow, TheLayerIconHidesALayerAndASelectedEntityStillShowsHighlighted) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  const QImage before = Frame(w);
  const QPoint on_line = Pixel(w, 5, 15);
  auto* layers = w.findChild<QTreeWidget*>(QStringLiteral("LayerListView"));
  const QRect row = layers->visualItemRect(layers->topLevelItem(1));
  // A click on the name does not toggle; one on the icon does.
  QTest::mouseClick(layers->viewport(), Qt::LeftButton, {}, row.center() + QPoint(40, 0));
  EXPECT_TRUE(g.Scene.Drawing2D->IsLayerVisible2D(1));
  QTest::mouseClick(layers->viewport(), Qt::LeftButton, {},
                    QPoint(row.left() + 8, row.center().y()));
  EXPECT_FALSE(g.Scene.Drawing2D->IsLayerVisible2D(1)) << "the icon hides the layer";
  const QImage hidden = Frame(w);
  EXPECT_GT(DifferentPixels(before, hidden), 50);
  EXPECT_TRUE(Near(At(hidden, on_line), 0, 0, 0)) << "the line on the hidden layer is gone";

  // Selected, it is drawn in the highlight at width 3 even on the hidden layer.
  g.Scene.Drawing2D->SelectPolyline2D(0);
  const QImage selected = Frame(w);
  for (int dy : {-1, 0, 1})
    EXPECT_TRUE(Near(At(selected, on_line + QPoint(0, dy)), 255, 64, 0)) << dy;
  EXPECT_TRUE(Near(At(selected, on_line + QPoint(0, 3)), 0, 0, 0));

  // Space on the focused row and the "All" button show it again.
  layers->setFocus();
  layers->setCurrentItem(layers->topLevelItem(1));
  g.Scene.Drawing2D->UnselectAll2D();
  QTest::keyClick(layers, Qt::Key_Space);
  EXPECT_TRUE(g.Scene.Drawing2D->IsLayerVisible2D(1));
  Click(w, "D2DNoLayed");
  EXPECT_FALSE(g.Scene.Drawing2D->IsLayerVisible2D(0));
  Click(w, "D2D_AllLayer");
  EXPECT_TRUE(g.Scene.Drawing2D->IsLayerVisible2D(0) && g.Scene.Drawing2D->IsLayerVisible2D(1));
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0);
}

// The derived dash and arc points are kept between frames and made again after a change; the
// kept ones draw exactly what a fresh derivation draws.
TEST_F(View2DWindow, CachedDashesAndArcsDrawAsFreshOnes) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  const float pattern[4] = {0.5f, -0.3f, 0, -0.3f};
  g.Scene.Drawing2D->AddArc2D(P(11, 9), P(19, 1), P(19, 5), P(19, 5), 4, pattern, 0, kRed, 0, "0");
  const QImage first = Frame(w);
  const int builds = View2DCacheBuilds();
  const QImage again = Frame(w);
  EXPECT_EQ(View2DCacheBuilds(), builds) << "a second frame derives nothing";
  SetView2DCacheEnabled(false);
  EXPECT_EQ(DifferentPixels(again, Frame(w)), 0);
  SetView2DCacheEnabled(true);
  g.Scene.Drawing2D->MoveGeometry2D(false, 0.7f, 0);
  const QImage moved = Frame(w);
  EXPECT_GT(View2DCacheBuilds(), builds) << "a move derives again";
  SetView2DCacheEnabled(false);
  EXPECT_EQ(DifferentPixels(moved, Frame(w)), 0);
  SetView2DCacheEnabled(true);
  g.Scene.Drawing2D->LineTypeScale = 2;
  const QImage rescaled = Frame(w);
  SetView2DCacheEnabled(false);
  EXPECT_EQ(DifferentPixels(rescaled, Frame(w)), 0) << "a new line-type scale derives again";
  SetView2DCacheEnabled(true);
  EXPECT_GT(DifferentPixels(moved, rescaled), 10);
}

TEST_F(View2DWindow, DeleteAsksAndDeletesTheSelection) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  hooks_.Messages.clear();
  Click(w, "D2D_BitBtn_Delete");
  EXPECT_EQ(hooks_.LastMessage(), "Nothing is selected.");
  g.Scene.Drawing2D->SelectPolyline2D(0);
  hooks_.Answers = {mrNo};
  Click(w, "D2D_BitBtn_Delete");
  EXPECT_EQ(hooks_.LastMessage(), "Do you really want to delete the selected Elements?");
  EXPECT_EQ(g.Scene.Drawing2D->GetPolylineCount2D(), 2) << "No keeps it";
  hooks_.Answers = {mrYes};
  Click(w, "D2D_BitBtn_Delete");
  EXPECT_EQ(g.Scene.Drawing2D->GetPolylineCount2D(), 1);
  EXPECT_TRUE(Near(At(Frame(w), Pixel(w, 5, 15)), 0, 0, 0));
}

TEST_F(View2DWindow, ColourGivesTheSelectionOrALayerANewColour) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  auto blue = [](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 0, 255));
    d.accept();
    return static_cast<int>(QDialog::Accepted);
  };
  g.Scene.Drawing2D->SelectArea2D(0);
  {
    test::TDialogScript script({{QStringLiteral("ColorDialog"), blue}});
    Click(w, "D2D_BitBtn_Color");
  }
  EXPECT_EQ(QColorDialog::customColor(1), QColor(255, 0, 0)) << "the ten custom colours";
  EXPECT_EQ(QColorDialog::customColor(8), QColor(85, 85, 85));
  EXPECT_TRUE(Near(At(Frame(w), Pixel(w, 1.5f, 1.5f)), 0, 0, 255)) << "the hatch is blue";
  EXPECT_EQ(g.Scene.Drawing2D->CountSelected2D(), 0);
  // Green is no longer used: the table holds red, white and the new blue.
  EXPECT_EQ(g.Scene.Colors2D.size(), 4u);

  // Nothing selected: the focused layer, after its question.
  auto* layers = w.findChild<QTreeWidget*>(QStringLiteral("LayerListView"));
  layers->setCurrentItem(layers->topLevelItem(1));
  hooks_.Answers = {mrYes};
  {
    test::TDialogScript script({{QStringLiteral("ColorDialog"), blue}});
    Click(w, "D2D_BitBtn_Color");
  }
  EXPECT_EQ(hooks_.LastMessage(),
            "Nothing is selected.\r\n\r\nDo you like to change the color of all "
            "Elements\r\nassigned to Layer :walls");
  EXPECT_TRUE(Near(At(Frame(w), Pixel(w, 5, 15)), 0, 0, 255)) << "the line is blue";
}

TEST_F(View2DWindow, MoveScaleAndTextFromThePanel) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  // Move without a selection: the origin question; Yes puts the lower-left corner at 0, 0.
  g.Scene.Drawing2D->MoveGeometry2D(false, 5, 7);
  hooks_.Answers = {mrYes};
  Click(w, "D2D_BitBtn_Move");
  EXPECT_EQ(hooks_.LastMessage(),
            "Nothing is selected.\r\n\r\nDo you want to move the Origin to 0,0?");
  TVector3 lo, hi;
  g.Scene.Drawing2D->GetBounds2D(lo, hi);
  EXPECT_NEAR(lo.X, 0, 1e-4);
  EXPECT_NEAR(lo.Y, 0, 1e-4);

  // With a selection, two clicks in the view move it by their distance.
  g.Scene.Drawing2D->SelectPolyline2D(0);
  Click(w, "D2D_BitBtn_Move");
  EXPECT_EQ(g.UiState.D2D_InfoText, "Pick start and end Point");
  const float y0 = g.Scene.Drawing2D->PolylinePoints[0][0].Y;
  const QPoint from = Pixel(w, 5, 15), to = Pixel(w, 5, 18);
  SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
  SendMouse(w, QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_NEAR(g.Scene.Drawing2D->PolylinePoints[0][0].Y - y0, 3, 0.2);
  g.Scene.Drawing2D->UnselectAll2D();

  // Scale the whole drawing from inch to millimetres.
  g.Scene.Drawing2D->GetBounds2D(lo, hi);
  hooks_.Answers = {mrYes};
  {
    test::TDialogScript script({{QStringLiteral("Scale2DBox"), [](QDialog& d) {
                                   d.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
                                   return d.result();
                                 }}});
    Click(w, "D2D_BitBtn_Scale");
  }
  EXPECT_EQ(hooks_.LastMessage(),
            "Nothing is selected.\r\n\r\nDo you want to scale the whole Drawing?");
  TVector3 lo2, hi2;
  g.Scene.Drawing2D->GetBounds2D(lo2, hi2);
  EXPECT_NEAR(hi2.X, hi.X * 25.4f, 0.05f);

  // The text: a pick, the editor, Enter replaces it; an empty text deletes it.
  Click(w, "D2D_BitBtn_Text");
  EXPECT_EQ(g.UiState.D2D_InfoText, "Pick a Text Line");
  EXPECT_TRUE(g.Pick.Modes.Text2DMode);
  g.Scene.Drawing2D->SelectText2D(0);
  g.Pick.Modes.Text2DMode = false;
  Click(w, "D2D_BitBtn_Text");
  TPanel2D& panel = w.Panel2DControl();
  ASSERT_TRUE(panel.ChangeTextPanel()->isVisible());
  EXPECT_EQ(panel.ChangeTextEdit()->text(), "AB");
  if (const char* dir = std::getenv("VX_SHOT_DIR"))
    w.findChild<QWidget*>(QStringLiteral("Panel2D"))
        ->grab()
        .save(QString::fromLatin1(dir) + QStringLiteral("/panel_2d_text.png"));
  panel.ChangeTextEdit()->setText(QStringLiteral("XY"));
  QTest::keyClick(panel.ChangeTextEdit(), Qt::Key_Return);
  EXPECT_EQ(g.Scene.Drawing2D->TextStrings[0], "XY");
  EXPECT_FALSE(panel.ChangeTextPanel()->isVisible());
  g.Scene.Drawing2D->SelectText2D(0);
  Click(w, "D2D_BitBtn_Text");
  panel.ChangeTextEdit()->clear();
  Click(w, "D2D_ChangeText_ok");
  EXPECT_EQ(g.Scene.Drawing2D->GetTextCount2D(), 0) << "an empty text deletes the entity";
}

TEST_F(View2DWindow, SelectByWindowThenDeselect) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  Click(w, "D2D_BitBtn_Select");
  EXPECT_EQ(g.UiState.D2D_InfoText, "Zoom selection Window.");
  const QPoint a = Pixel(w, -0.5f, 15.5f), b = Pixel(w, 10.5f, 14.5f);
  SendMouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(g.Scene.Drawing2D->IsPolylineSelected2D(0));
  EXPECT_EQ(g.Scene.Drawing2D->CountSelected2D(), 1);
  EXPECT_TRUE(Near(At(Frame(w), Pixel(w, 5, 15)), 255, 64, 0));
  Click(w, "D2D_BitBtn_DeSelect");
  EXPECT_EQ(g.Scene.Drawing2D->CountSelected2D(), 0);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Line widths in drawing units become pixels, and "Small Lines" draws every line one pixel
// wide; the arc resolution's dialog changes how finely a circle is drawn.
TEST_F(View2DWindow, SmallLinesAndTheArcResolution) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  g.Scene.Drawing2D->Polylines[0].Width = 0.5f;
  const auto thickness = [&](const QImage& f) {
    const QPoint c = Pixel(w, 5, 15);
    int n = 0;
    for (int y = c.y() - 30; y <= c.y() + 30; ++y) n += Near(f.pixelColor(c.x(), y), 255, 0, 0);
    return n;
  };
  EXPECT_GT(thickness(Frame(w)), 5) << "half a unit is several pixels";
  auto* small = w.findChild<QCheckBox*>(QStringLiteral("D2D_SmallLines"));
  ASSERT_NE(small, nullptr);
  small->click();
  Settle();
  EXPECT_EQ(thickness(Frame(w)), 1);
  small->click();
  Settle();

  g.Scene.Drawing2D->AddArc2D(P(11, 9), P(19, 1), P(19, 5), P(19, 5), 0, nullptr, 0, kRed, 0, "0");
  const QImage fine = Frame(w);
  {
    test::TDialogScript script(
        {{QStringLiteral("ChangeAngleBox"), [](QDialog& d) {
            d.findChild<QSpinBox*>(QStringLiteral("CA_SpinValue"))->setValue(8);
            d.accept();
            return static_cast<int>(QDialog::Accepted);
          }}});
    Click(w, "D2D_BitBtn_Resolution");
  }
  EXPECT_EQ(g.Settings.Setting2D_Resolution, 8);
  const QImage coarse = Frame(w);
  EXPECT_GT(DifferentPixels(fine, coarse), 20) << "the circle has fewer corners";
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// File > Save As in 2D mode writes the drawing to a native file; File > Load brings back the
// same drawing, shown with its layers.
TEST_F(View2DWindow, SavedAsNativeFileTheDrawingLoadsBackEqual) {
  TglRender w;
  OpenWindow(w);
  ShowDrawing(w);
  g.Scene.Drawing2D->SetLayerVisible2D(1, 0);
  const QImage shown = Frame(w);
  const std::string path = test::ProcessTempPath("vx_gui_drawing2d.vxl").string();
  std::filesystem::remove(path);
  hooks_.SaveAnswers = {{path, 2}};  // the native file, after the viewer program
  hooks_.Answers = {mrNo};           // the 3D model is not saved with it
  w.Action("MM_File_SaveAs")->trigger();
  Settle();
  ASSERT_TRUE(std::filesystem::exists(path)) << hooks_.LastMessage();
  const TGeometry2D& before = *g.Scene.Drawing2D;
  const std::vector<int> counts = {before.GetPolylineCount2D(), before.GetAreaCount2D(),
                                   before.GetTextCount2D()};
  const std::vector<TVector3> line = before.PolylinePoints[0];
  const auto rgb_before = [](int c) {
    const TSceneMaterial& m = g.Scene.Colors2D.at(static_cast<size_t>(c));
    return std::array<float, 3>{m.Red, m.Green, m.Blue};
  };
  std::vector<std::array<float, 3>> polyline_colours;
  for (const TPolyline2D& l : before.Polylines) polyline_colours.push_back(rgb_before(l.Color));
  const std::array<float, 3> area_colour = rgb_before(before.Areas[0].Color);

  hooks_.OpenAnswers = {{path}};
  hooks_.Answers = {mrYes};  // replace the drawing
  w.Action("MM_File_Load")->trigger();
  Settle();
  ASSERT_TRUE(g.Scene.Drawing2D);
  const TGeometry2D& after = *g.Scene.Drawing2D;
  EXPECT_NE(&after, &before);
  EXPECT_EQ((std::vector<int>{after.GetPolylineCount2D(), after.GetAreaCount2D(),
                              after.GetTextCount2D()}),
            counts);
  ASSERT_EQ(after.PolylinePoints[0].size(), line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(after.PolylinePoints[0][i].X, line[i].X);
    EXPECT_EQ(after.PolylinePoints[0][i].Y, line[i].Y);
  }
  // Every entity keeps its colour.
  const auto rgb = [](int c) {
    const TSceneMaterial& m = g.Scene.Colors2D.at(static_cast<size_t>(c));
    return std::array<float, 3>{m.Red, m.Green, m.Blue};
  };
  for (size_t i = 0; i < polyline_colours.size(); ++i)
    EXPECT_EQ(rgb(after.Polylines[i].Color), polyline_colours[i]) << i;
  EXPECT_EQ(rgb(after.Areas[0].Color), area_colour);
  EXPECT_EQ(after.TextStrings[0], "AB");
  EXPECT_FALSE(after.IsLayerVisible2D(1)) << "the hidden layer stays hidden";
  auto* layers = w.findChild<QTreeWidget*>(QStringLiteral("LayerListView"));
  EXPECT_EQ(layers->topLevelItemCount(), 2);
  EXPECT_EQ(DifferentPixels(shown, Frame(w)), 0) << "it looks as it did";
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The colour most pixels have.
QRgb Background(const QImage& a) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) ++counts[a.pixel(x, y)];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& p, const auto& q) { return p.second < q.second; })
      ->first;
}

// Lit pixels (not the background) of `a` that have no pixel of their colour within one pixel
// in `b`.
int UnmatchedPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  const QRgb background = Background(a);
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb c = a.pixel(x, y);
      if (c == background) continue;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= b.width() || v >= b.height()) continue;
          const QRgb e = b.pixel(u, v);
          found = c == e;
        }
      }
      n += !found;
    }
  }
  return n;
}

int LitPixels(const QImage& a) {
  const QRgb background = Background(a);
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != background;
  return n;
}

// The frame drawn from the kept batches (thinned for the zoom, entities outside the view
// passed over) against the frame drawn entity by entity from freshly derived points, in every
// state of the view: the same but for single pixels of entities a pixel or two across, which
// may light a neighbour instead: at most 8 % of the lit pixels differ (the fixture is made of
// such entities), and all but 0.5 % of the lit pixels of either frame have one of their colour
// next to them in the other. Without thinning, and with smoothed lines (never thinned), the
// frames are the same pixel for pixel.
TEST_F(View2DWindow, TheFastFrameDrawsWhatTheDirectFrameDraws) {
  TglRender w;
  OpenWindow(w);
  auto d = std::make_unique<TGeometry2D>();
  for (const char* layer : {"0", "small", "big"}) d->AddLayer2D(layer, 1);
  d->LineTypeScale = 1;
  constexpr float kPi = 3.14159265f;
  // A grid of entities a pixel or two across at the whole-drawing zoom: circles, half arcs,
  // arc-shaped polylines of many points and short lines.
  for (int i = 0; i < 40; ++i) {
    for (int j = 0; j < 20; ++j) {
      const float x = 5.0f * i, y = 5.0f * j;
      const uint32_t colour = (i + j) % 3 == 0 ? kRed : (i + j) % 3 == 1 ? kGreen : kWhite;
      switch ((i + 2 * j) % 4) {
        case 0:
          d->AddArc2D(P(x - 0.4f, y + 0.4f), P(x + 0.4f, y - 0.4f), P(x + 0.4f, y), P(x + 0.4f, y),
                      0, nullptr, 0, colour, 0, "small");
          break;
        case 1:
          d->AddArc2D(P(x - 1.5f, y + 1.5f), P(x + 1.5f, y - 1.5f), P(x + 1.5f, y),
                      P(x - 1.5f, y - 0.2f), 0, nullptr, 0, colour, 0, "small");
          break;
        case 2: {
          std::vector<TVector3> pts;
          for (int k = 0; k <= 16; ++k)
            pts.push_back(P(x + 1.2f * std::cos(kPi * k / 16), y + 1.2f * std::sin(kPi * k / 16)));
          d->AddPolyline2D(static_cast<int>(pts.size()), pts.data(), 0, nullptr, 0, colour, 0,
                           "small", 0);
          break;
        }
        default: {
          const TVector3 line[2] = {P(x, y), P(x + 2.5f, y + 1)};
          d->AddPolyline2D(2, line, 0, nullptr, 0, colour, 0, "small", 0);
        }
      }
    }
  }
  // Large ones: a circle, a wide closed polyline, a dashed line and a text.
  d->AddArc2D(P(60, 90), P(140, 10), P(140, 50), P(140, 50), 0, nullptr, 0, kGreen, 0, "big");
  const TVector3 square[4] = {P(20, 20), P(80, 20), P(80, 80), P(20, 80)};
  d->AddPolyline2D(4, square, 0, nullptr, 1.5f, kRed, 0, "big", kPolylineClosed);
  const TVector3 across[3] = {P(0, 50), P(100, 60), P(195, 50)};
  const float pattern[2] = {4, -2};
  d->AddPolyline2D(3, across, 2, pattern, 0, kWhite, 0, "big", 0);
  d->AddText2D("PAN", P(150, 95), kWhite, 0, "0", 4, 1, 0, 0, 0);
  // Texts a pixel or less high, some turned.
  for (int i = 0; i < 60; ++i)
    d->AddText2D("T" + std::to_string(i), P(2.5f + 3.3f * i, 2.5f + (i % 7) * 0.13f), kGreen, 0,
                 "small", 0.03f + 0.03f * (i % 5), 1, (i % 3) * 30.0f, 0, 0);
  g.Scene.Drawing2D = std::move(d);
  g.Scene.Data2DLoaded = true;
  MoveImportColorsToColors2D();
  Services().ShowDrawing2D();
  Settle();

  TGeometry2D& drawing = *g.Scene.Drawing2D;
  QWidget* panel = w.OpenGLPanel();
  const QPoint centre(panel->width() / 2, panel->height() / 2);
  struct TStep {
    const char* Name;
    std::function<void()> Apply;
    bool Thinned;
  };
  const std::vector<TStep> steps = {
      {"the whole drawing", [] {}, true},
      {"zoomed in", [] { g.Display.ViewState.ZoomFactor /= 6; }, true},
      {"after a pan with the right button",
       [&] {
         SendMouse(w, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
         SendMouse(w, QEvent::MouseMove, centre + QPoint(7, 3), Qt::NoButton, Qt::RightButton);
         SendMouse(w, QEvent::MouseMove, centre + QPoint(113, 41), Qt::NoButton, Qt::RightButton);
         SendMouse(w, QEvent::MouseButtonRelease, centre + QPoint(113, 41), Qt::RightButton,
                   Qt::NoButton);
       },
       true},
      {"zoomed out again", [] { g.Display.ViewState.ZoomFactor *= 6; }, true},
      {"a selection",
       [&] {
         for (int i = 0; i < drawing.GetPolylineCount2D(); i += 7) drawing.SelectPolyline2D(i);
       },
       true},
      {"a hidden layer", [&] { drawing.SetLayerVisible2D(1, 0); }, true},
      {"a colour edit",
       [&] {
         drawing.SetLayerVisible2D(1, 1);
         drawing.UnselectAll2D();
         for (int i = 0; i < drawing.GetPolylineCount2D(); i += 3)
           drawing.SetPolylineColor2D(i, drawing.GetPolylineColor2D(0));
       },
       true},
      {"a line-type scale", [&] { drawing.LineTypeScale = 3; }, true},
      {"smoothed lines", [] { g.Settings.Use2D_AALines = true; }, false},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Apply();
    Settle();
    SetView2DCacheEnabled(true);
    SetView2DThinning(false);
    const QImage unthinned = Frame(w);
    SetView2DThinning(true);
    Frame(w);  // derives and thins
    const QImage fast = Frame(w);
    const int64_t fast_segments = View2DSegmentsLastFrame();
    const int fast_texts = View2DTextsLastFrame();
    SetView2DCacheEnabled(false);
    const QImage direct = Frame(w);
    const int64_t direct_segments = View2DSegmentsLastFrame();
    const int direct_texts = View2DTextsLastFrame();
    SetView2DCacheEnabled(true);
    const int lit = LitPixels(direct);
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(DifferentPixels(unthinned, direct), 0) << "passing over what lies outside is exact";
    if (drawing.IsLayerVisible2D(1)) {
      EXPECT_LT(fast_texts, direct_texts) << "texts that light no pixel are passed over";
    }
    if (step.Thinned) {
      EXPECT_LT(fast_segments, direct_segments) << "the fast frame sends fewer segments";
      EXPECT_LE(UnmatchedPixels(fast, direct), lit / 200);
      EXPECT_LE(UnmatchedPixels(direct, fast), lit / 200);
      EXPECT_LE(DifferentPixels(fast, direct), lit * 8 / 100) << "of " << lit << " lit pixels";
    } else {
      EXPECT_EQ(DifferentPixels(fast, direct), 0);
    }
    if (const char* dir = std::getenv("VX_SHOT_DIR")) {
      fast.save(QString::fromLatin1(dir) + "/view2d_fast_" + QString::number(&step - &steps[0]) +
                ".png");
      direct.save(QString::fromLatin1(dir) + "/view2d_direct_" +
                  QString::number(&step - &steps[0]) + ".png");
    }
  }
  g.Settings.Use2D_AALines = false;
}

}  // namespace
}  // namespace vx
