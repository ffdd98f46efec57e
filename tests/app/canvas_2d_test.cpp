#include "app/canvas_2d.h"

#include "app/qt_test_app.h"
#include "model/drawing2d.h"
#include "model/globals.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vx {
namespace {

TVector3 P(float x, float y) { return {x, y, 0}; }

// A 100 x 80 mm page at 100 dpi with 5 mm margins on the left and the top, 10 mm right and
// bottom.
TPageMetrics2D SmallPage() {
  TPageMetrics2D m;
  m.DpiX = m.DpiY = 100;
  m.PhysicalWidth = 394;  // 100.08 mm
  m.PhysicalHeight = 315;
  m.OffsetX = 20;
  m.OffsetY = 20;
  m.PrintableWidth = 394 - 20 - 39;
  m.PrintableHeight = 315 - 20 - 39;
  return m;
}

TEST(Canvas2DMapping, PageUnitsMarginsAndUnitSwitch) {
  TDraw2DData d(SmallPage());
  // Inch units: a page unit is 1/1000 inch.
  EXPECT_EQ(d.PageUnitsWide(), 3940);
  EXPECT_EQ(d.PageUnitsHigh(), 3150);
  EXPECT_EQ(d.MarginLeft(), 200);
  EXPECT_EQ(d.MarginRight(), 390);
  EXPECT_NEAR(d.PageWidth(), 3.94, 1e-9);
  d.SetInchUnits(true);
  EXPECT_EQ(d.PageUnitsWide(), 10008);  // 1/100 mm
  EXPECT_EQ(d.MarginLeft(), 508);
  EXPECT_NEAR(d.PageWidth(), 100.08, 1e-9);
  d.SetInchUnits(false);
  EXPECT_NEAR(d.PageUnitsWide(), 3940, 1) << "back up to rounding";
  EXPECT_NEAR(d.MarginRight(), 390, 1);
}

struct TMapCase {
  const char* Name;
  TVector3 Point;
  int X, Y;
};

// The drawing box (0, 0) .. (50, 20) fitted to the printable area: wider than high, so the
// printable width limits it, and its centre lands on the page's centre.
class Canvas2DMap : public ::testing::TestWithParam<TMapCase> {};

TEST_P(Canvas2DMap, ModelToDevice) {
  EnsureQtApp();
  TDraw2DData d(SmallPage());
  d.SetInchUnits(true);
  d.SetExtents(0, 0, 50, 20);
  d.ZoomToBox(0, 0, 50, 20);
  const TPaperRect p = d.PrintableRect();
  EXPECT_NEAR(d.Scale(), (p.Right - p.Left) / 50, 1e-9);
  const TPaperRect w = d.Window();
  EXPECT_NEAR((w.Left + w.Right) / 2, d.PageWidth() / 2, 1e-6);
  EXPECT_NEAR((w.Top + w.Bottom) / 2, d.PageHeight() / 2, 1e-6);
  QImage image(394, 315, QImage::Format_RGB32);
  QPainter painter(&image);
  d.SetOutputArea(painter, 394, 315);
  int x = 0, y = 0;
  d.ModelToDevice(GetParam().Point, x, y);
  EXPECT_NEAR(x, GetParam().X, 1) << GetParam().Name;
  EXPECT_NEAR(y, GetParam().Y, 1) << GetParam().Name;
}

// Scale 85.08 / 50 = 1.7016 mm per unit, 3.937 pixels per mm; the box is 85.08 x 34.03 mm,
// centred on the page (50.04, 40.01) mm.
INSTANTIATE_TEST_SUITE_P(Points, Canvas2DMap,
                         ::testing::Values(TMapCase{"lower left", P(0, 0), 30, 224},
                                           TMapCase{"upper right", P(50, 20), 364, 91},
                                           TMapCase{"centre", P(25, 10), 197, 158}),
                         [](const auto& row) {
                           std::string n = row.param.Name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

class Canvas2DDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    image_ = QImage(394, 315, QImage::Format_RGB32);
    image_.fill(Qt::white);
    draw_ = std::make_unique<TDraw2DData>(SmallPage());
    draw_->SetInchUnits(true);
    draw_->SetExtents(0, 0, 80, 60);
    draw_->SetScaleCenter(40, 30, 1);  // 1 mm a unit, the drawing's centre on the page's
  }
  void Draw(const TEntityRecord2D& r) {
    QPainter painter(&image_);
    draw_->SetOutputArea(painter, image_.width(), image_.height());
    draw_->DrawEntity(painter, r);
  }
  int Dark() const {
    int n = 0;
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x) n += qGray(image_.pixel(x, y)) < 128;
    return n;
  }
  QImage image_;
  std::unique_ptr<TDraw2DData> draw_;
};

TEST_F(Canvas2DDraw, AFullCircleIsTheWholeEllipse) {
  TEntityRecord2D r;
  r.Kind = kRecArc;
  r.P1 = P(20, 40);
  r.P2 = P(40, 20);
  r.P3 = r.P4 = P(40, 30);
  draw_->UseLineWeights = false;
  Draw(r);
  int cx = 0, cy = 0, left = 0, top = 0;
  draw_->ModelToDevice(P(30, 30), cx, cy);
  draw_->ModelToDevice(P(20, 40), left, top);
  const int radius = cx - left;
  int hits[4] = {0, 0, 0, 0};  // the four quadrants have their quarter
  for (int y = 0; y < image_.height(); ++y)
    for (int x = 0; x < image_.width(); ++x)
      if (qGray(image_.pixel(x, y)) < 128) ++hits[(x > cx ? 1 : 0) + (y > cy ? 2 : 0)];
  for (int q = 0; q < 4; ++q) EXPECT_GT(hits[q], radius) << q;
}

TEST_F(Canvas2DDraw, ATinyArcIsOnePixel) {
  TEntityRecord2D r;
  r.Kind = kRecArc;
  r.P1 = P(20, 40);
  r.P2 = P(40, 20);
  r.P3 = P(40, 30);
  r.P4 = P(40, 30.01f);
  Draw(r);
  EXPECT_EQ(Dark(), 1);
}

// With a line type the arc is drawn as a polyline of dashes, fewer pixels than solid.
TEST_F(Canvas2DDraw, ADashedArcDrawsItsDashes) {
  TEntityRecord2D r;
  r.Kind = kRecArc;
  r.P1 = P(20, 40);
  r.P2 = P(40, 20);
  r.P3 = r.P4 = P(40, 30);
  draw_->UseLineWeights = false;
  Draw(r);
  const int solid = Dark();
  image_.fill(Qt::white);
  r.Dashes = {2, -2};
  Draw(r);
  EXPECT_GT(Dark(), solid / 3);
  EXPECT_LT(Dark(), solid * 2 / 3);
}

// A hatch with a hole: the loops are filled alternately, the hole stays empty.
TEST_F(Canvas2DDraw, AHatchKeepsItsHole) {
  TEntityRecord2D r;
  r.Kind = kRecArea;
  r.Flags = kRecAreaFilled;
  for (const auto& loop : {std::vector<TVector3>{P(10, 10), P(50, 10), P(50, 50), P(10, 50)},
                           std::vector<TVector3>{P(20, 20), P(40, 20), P(40, 40), P(20, 40)}}) {
    r.Loops.push_back(MakeLoopHeader(4));
    r.Loops.insert(r.Loops.end(), loop.begin(), loop.end());
  }
  Draw(r);
  int x = 0, y = 0;
  draw_->ModelToDevice(P(15, 15), x, y);
  EXPECT_EQ(qGray(image_.pixel(x, y)), 0);
  draw_->ModelToDevice(P(30, 30), x, y);
  EXPECT_EQ(qGray(image_.pixel(x, y)), 255);
}

// A line 1 mm wide at 100 dpi is 4 pixels thick; without line weights 1.
TEST_F(Canvas2DDraw, LineWeightsInMillimetres) {
  TEntityRecord2D r;
  r.Kind = kRecPolyline;
  r.Points = {P(10, 30), P(60, 30)};
  r.Thickness = 1.0f;
  Draw(r);
  int x = 0, y = 0;
  draw_->ModelToDevice(P(30, 30), x, y);
  int thick = 0;
  for (int yy = y - 10; yy <= y + 10; ++yy) thick += qGray(image_.pixel(x, yy)) < 128;
  EXPECT_EQ(thick, 4);
  int x1 = 0, x2 = 0;
  draw_->ModelToDevice(P(10, 30), x1, y);
  draw_->ModelToDevice(P(60, 30), x2, y);
  EXPECT_NEAR(x2 - x1, 50 / 25.4 * 100, 1) << "50 mm at 100 dpi";
}

TEST(Canvas2DRecords, HiddenLayersAreLeftOutAndPointsGetNoWidth) {
  EnsureQtApp();
  g.Scene.Drawing2D = std::make_unique<TGeometry2D>();
  g.Scene.Data2DLoaded = true;
  TGeometry2D& d = *g.Scene.Drawing2D;
  d.AddLayer2D("0", 1);
  d.AddLayer2D("off", 0);
  const TVector3 line[2] = {P(0, 0), P(1, 0)};
  d.AddPolyline2D(2, line, 0, nullptr, 2.5f, 0, 0, "0", 0);
  d.AddPolyline2D(2, line, 0, nullptr, 0, 0, 0, "off", 0);
  d.AddPoint2D(P(1, 1), 0, "0");
  d.AddText2D("T", P(2, 2), 0, 0, "0", 1, 0.8f, 30, 0, 0);
  const TVector3 c[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  d.AddSolid2D(c[0], c[1], c[2], c[3], 0, 0, "0");
  std::vector<TEntityRecord2D> got;
  EXPECT_TRUE(EnumerateEntities2D(&d, 32, [&](TEntityRecord2D& r) { got.push_back(r); }));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].Kind, kRecSolid);
  EXPECT_EQ(got[0].P4.X, 1);  // corner 3 is the fourth point drawn
  EXPECT_EQ(got[0].P4.Y, 1);
  EXPECT_EQ(got[1].Kind, kRecPolyline);
  EXPECT_EQ(got[1].Thickness, 2.5f);
  EXPECT_EQ(got[2].Kind, kRecPoint);
  EXPECT_EQ(got[2].Thickness, 0) << "not the width of the line before it";
  EXPECT_EQ(got[3].Kind, kRecText);
  EXPECT_EQ(got[3].Scale, 30) << "a text's rotation";
  EXPECT_FALSE(EnumerateEntities2D(nullptr, 32, [](TEntityRecord2D&) {}));
  g.Scene.Drawing2D.reset();
  g.Scene.Data2DLoaded = false;
}

// A page of the drawing: how each fill lays a 50 mm line out on the small page, in the pen
// map's width and colour.
struct TPageCase {
  const char* Name;
  TPageFill2D Fill;
  bool Metric;
  double Scale;
  bool Black;
  double LengthMM;       // the line on paper
  double BelowCentreMM;  // its distance below the page's centre (by scale)
};

class Canvas2DPage : public ::testing::TestWithParam<TPageCase> {};

TEST_P(Canvas2DPage, LaysTheDrawingOut) {
  const TPageCase& k = GetParam();
  EnsureQtApp();
  g.Scene.Drawing2D = std::make_unique<TGeometry2D>();
  g.Scene.Data2DLoaded = true;
  TGeometry2D& d = *g.Scene.Drawing2D;
  d.AddLayer2D("0", 1);
  const TVector3 line[2] = {P(0, 20), P(50, 20)};
  d.AddPolyline2D(2, line, 0, nullptr, 0, 0x0000FF, 0, "0", 0);  // red
  MoveImportColorsToColors2D();
  const TPageMetrics2D page = SmallPage();
  QImage image(page.PhysicalWidth, page.PhysicalHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  TDrawingPage2D fill;
  fill.Fill = k.Fill;
  fill.Metric = k.Metric;
  fill.Scale = k.Scale;
  fill.CentreX = 25;
  fill.CentreY = 30;
  fill.HalfWidth = 50;
  fill.HalfHeight = 40;
  fill.BoxMin = P(0, 0);
  fill.BoxMax = P(50, 40);
  fill.PenWidths.assign(g.Scene.Colors2D.size(), 1000);  // 1 mm: 4 pixels at 100 dpi
  fill.BlackLines = k.Black;
  {
    QPainter painter(&image);
    ASSERT_TRUE(DrawDrawingPage2D(painter, page, &d, fill, image.width(), image.height()));
  }
  int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1, red = 0, black = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qGray(c) > 200) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
      red += qRed(c) > 200;
      black += qRed(c) < 60;
    }
  const double px_per_mm = page.DpiX / 25.4;
  EXPECT_NEAR(x1 - x0 + 1, k.LengthMM * px_per_mm, 2);
  EXPECT_EQ(y1 - y0 + 1, 4) << "the pen map's width";
  EXPECT_EQ(red == 0, k.Black);
  EXPECT_EQ(black == 0, !k.Black);
  if (k.BelowCentreMM > 0) {
    EXPECT_NEAR((y0 + y1) / 2.0, page.PhysicalHeight / 2.0 + k.BelowCentreMM * px_per_mm, 2);
  }
  g.Scene.Drawing2D.reset();
  g.Scene.Data2DLoaded = false;
  g.Scene.Colors2D.clear();
}

// The small page's printable area is 85.09 x 65.02 mm: the 50 x 40 box fills its height.
INSTANTIATE_TEST_SUITE_P(
    Fills, Canvas2DPage,
    ::testing::Values(
        TPageCase{"ByScaleOneToOne", TPageFill2D::ByScale, true, 1, false, 50, 10},
        TPageCase{"ByScaleOneToTwoInBlack", TPageFill2D::ByScale, true, 0.5, true, 25, 5},
        TPageCase{"ByScaleInInches", TPageFill2D::ByScale, false, 0.01, false, 12.7, 2.54},
        TPageCase{"AllWithAMargin", TPageFill2D::All, true, 1, false, 50 * 65.02 / 40 * 0.97, 0},
        TPageCase{"ABoxAroundTheCentre", TPageFill2D::Box, true, 1, false, 50 * 65.02 / 80, 0}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace vx
