#include "app/resource_images.h"
#include "model/globals.h"
#include "qt_test_app.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx {
namespace {

TEST(ColourFilters, GreyAndLighten) {
  const struct {
    QRgb in;
    int offset;
    QRgb grey;
  } grey_rows[] = {
      {qRgb(30, 60, 90), 20, qRgb(80, 80, 80)},
      {qRgb(250, 250, 250), 20, qRgb(240, 240, 240)},  // capped
      {qRgb(1, 1, 2), 0, qRgb(1, 1, 1)},               // div truncates
  };
  for (const auto& r : grey_rows) EXPECT_EQ(GreyOfColor(r.in, r.offset), r.grey);

  const struct {
    int c, percent, out;
  } lighten_rows[] = {
      {0, 30, 76},                                       // 76.5 to the even neighbour
      {0, 10, 26},                                       // 25.5 to the even neighbour
      {2, 30, 78},                                       // 2 + 75.9
      {100, 0, 100},  {100, 100, 255}, {100, 150, 255},  // percent capped at 100
      {255, 30, 255},
  };
  for (const auto& r : lighten_rows) {
    SCOPED_TRACE(r.c * 1000 + r.percent);
    EXPECT_EQ(qRed(LightenColor(qRgb(r.c, 0, 0), r.percent)), r.out);
  }
}

TEST(ColourFilters, KeyColourAndTransparentPixelsStay) {
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgb(255, 0, 255));
  image.setPixel(1, 0, qRgb(30, 60, 90));
  image.setPixel(2, 0, qRgba(10, 20, 30, 0));
  image.setPixel(3, 0, qRgb(30, 60, 90));
  QImage grey = image;
  GreyBitmap(grey, 20, kTransparentKey);
  EXPECT_EQ(grey.pixel(0, 0), qRgb(255, 0, 255));
  EXPECT_EQ(grey.pixel(1, 0), qRgb(80, 80, 80));
  EXPECT_EQ(grey.pixel(2, 0), qRgba(10, 20, 30, 0));
  EXPECT_EQ(grey.pixel(3, 0), qRgb(80, 80, 80));
  QImage light = image;
  LightenBitmap(light, 30, kTransparentKey);
  EXPECT_EQ(light.pixel(0, 0), qRgb(255, 0, 255));
  EXPECT_EQ(light.pixel(1, 0), qRgb(30 + 68, 60 + 58, 90 + 50));  // 67.5 -> 68, 58.5 -> 58
}

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
  }
};

TEST_F(ResourceTest, EveryResourceIsThere) {
  for (const char* name : {"Toolbar_256",
                           "VEXLORA_LOGO_256",
                           "bmp_checked_16",
                           "bmp_unchecked_16",
                           "2D",
                           "3D",
                           "Video",
                           "LightSun",
                           "LightMask",
                           "SL_Pick_16",
                           "ResetShellPanel",
                           "MOVE",
                           "ROTATE",
                           "ZOOM",
                           "MEASURE_1",
                           "ZOOMWIN",
                           "PICK1",
                           "INDICATESEC",
                           "RPMOVE",
                           "RPROT",
                           "PICKTEXT",
                           "MOVEANNOTATION"}) {
    SCOPED_TRACE(name);
    QImage image = LoadResourceImage(name);
    ASSERT_FALSE(image.isNull());
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) != 0;
    }
    EXPECT_TRUE(drawn);
  }
  EXPECT_TRUE(LoadResourceImage("NoSuchImage").isNull());
}

TEST_F(ResourceTest, StripCellsAreSixteenPixelSquares) {
  QImage strip = LoadResourceImage("Toolbar_256");
  ASSERT_EQ(strip.height(), kGlyphCell);
  ASSERT_EQ(strip.width() % kGlyphCell, 0);
  const int cells = strip.width() / kGlyphCell;
  EXPECT_GE(cells, 163);  // the highest cell the program uses is 162
  for (int k : {0, 1, 99, 162, cells - 1}) {
    SCOPED_TRACE(k);
    QImage cell = StripCell(strip, k);
    ASSERT_EQ(cell.size(), QSize(16, 16));
    EXPECT_EQ(cell, strip.copy(16 * k, 0, 16, 16));
  }
  EXPECT_TRUE(StripCell(strip, cells).isNull());
  EXPECT_TRUE(StripCell(strip, -1).isNull());
}

// For screens scaled to 200 %: the strip drawn again at 32 pixels, through the same filters.
TEST_F(ResourceTest, TheStripComesAtTwiceThePixelsWithItsFilters) {
  const QImage strip = LoadResourceImage("Toolbar_256");
  QImage grey = MakeGreyStrip(strip);
  const QImage twice = DoubleDensityImage(grey);
  ASSERT_EQ(twice.size(), strip.size() * 2);
  EXPECT_EQ(twice.devicePixelRatio(), 2.0);
  QImage expected = LoadResourceImage("Toolbar_256", strip.size() * 2);
  GreyBitmap(expected, 20, kTransparentKey);
  LightenBitmap(expected, 30, kTransparentKey);
  EXPECT_TRUE(twice.convertToFormat(QImage::Format_ARGB32) == expected);
  // The grey copy of the image list (offset 60 only) differs from it.
  QImage list_grey = strip;
  GreyBitmap(list_grey, 60, kTransparentKey);
  EXPECT_FALSE(DoubleDensityImage(list_grey) == twice);

  // Each big cell is the small one's drawing: averaged down, its coverage matches.
  for (int k : {0, 23, 99, 162}) {
    SCOPED_TRACE(k);
    const QImage big = DoubleDensityCell(strip, k);
    ASSERT_EQ(big.size(), QSize(32, 32));
    const QImage down = big.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
    const QImage small = StripCell(strip, k);
    long diff = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        diff += std::abs(qAlpha(down.pixel(x, y)) - qAlpha(small.pixel(x, y)));
    EXPECT_LT(diff / 256, 24) << "mean coverage difference";
  }
  EXPECT_TRUE(DoubleDensityCell(strip, static_cast<int>(strip.width() / kGlyphCell)).isNull());
  // An image that was not drawn from a resource has no bigger drawing.
  QImage plain(16, 16, QImage::Format_ARGB32);
  plain.fill(Qt::red);
  EXPECT_TRUE(DoubleDensityImage(plain).isNull());
}

// A glyph that reaches past its square shows as a stray mark on its neighbour's button.
TEST_F(ResourceTest, EveryGlyphStaysInsideItsCell) {
  ASSERT_FALSE(LoadResourceImage("Toolbar_256").isNull());  // registers the resources
  QFile file(":/vexlora/Toolbar_256");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString strip = QString::fromUtf8(file.readAll());
  static const QRegularExpression kCell(R"re(<g transform="translate\((\d+),0\)">(.*)</g>)re");
  int cells = 0;
  for (auto it = kCell.globalMatch(strip); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const int k = m.captured(1).toInt() / kGlyphCell;
    SCOPED_TRACE(k);
    // The glyph alone, in the middle one of three cells.
    const QString alone =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"16\" "
            "viewBox=\"0 0 48 16\"><g transform=\"translate(16,0)\">%1</g></svg>")
            .arg(m.captured(2));
    QSvgRenderer renderer(alone.toUtf8());
    ASSERT_TRUE(renderer.isValid());
    QImage image(48, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    int outside = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 48; ++x)
        if ((x < 16 || x >= 32) && qAlpha(image.pixel(x, y)) != 0) ++outside;
    EXPECT_EQ(outside, 0);
    ++cells;
  }
  EXPECT_GT(cells, 100);
}

// Equal up to the rounding of the premultiplied form that pixmaps keep: a channel of a pixel
// with alpha a may move by 255 / a.
bool SameGlyph(const QImage& a_in, const QImage& b_in) {
  QImage a = a_in.convertToFormat(QImage::Format_ARGB32);
  QImage b = b_in.convertToFormat(QImage::Format_ARGB32);
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (qAlpha(p) != qAlpha(q)) return false;
      if (qAlpha(p) == 0) continue;
      int tolerance = 255 / qAlpha(p) + 1;
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance) {
        return false;
      }
    }
  }
  return true;
}

bool IsGrey(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      if (qAlpha(p) == 0) continue;
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return false;
    }
  }
  return true;
}

TEST_F(ResourceTest, ButtonsGetTheirGlyphsAndDisabledLooks) {
  QWidget form;
  auto* undo = new QToolButton(&form);
  undo->setObjectName("MoveBitBtnUndo");
  auto* move = new QToolButton(&form);
  move->setObjectName("RP_DialogMove");
  auto* repair = new QToolButton(&form);
  repair->setObjectName("REP_DEL_SB2");
  LoadResourceImages(&form);

  const TResourceImages& r = ResourceImages();
  for (int id = 11; id <= 21; ++id) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(r.Cursors.count(id));
    EXPECT_FALSE(ScreenCursor(id).pixmap().isNull());
  }
  EXPECT_EQ(ScreenCursor(99).shape(), Qt::ArrowCursor);
  EXPECT_EQ(r.AngleDirGlyph1.format(), QImage::Format_RGB888);
  EXPECT_TRUE(IsGrey(r.ImageListToolBarGr));

  QImage strip = LoadResourceImage("Toolbar_256");
  EXPECT_TRUE(SameGlyph(undo->icon().pixmap(16, 16).toImage(), StripCell(strip, 144)));
  QImage disabled = undo->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
  EXPECT_TRUE(SameGlyph(disabled, StripCell(MakeGreyStrip(strip), 144)));
  EXPECT_TRUE(IsGrey(disabled.convertToFormat(QImage::Format_ARGB32)));
  EXPECT_TRUE(SameGlyph(move->icon().pixmap(16, 16).toImage(), StripCell(strip, 48)));
  EXPECT_TRUE(SameGlyph(repair->icon().pixmap(16, 16).toImage(), StripCell(strip, 116)));
}

TEST_F(ResourceTest, LowColourDisplayHasNoDisabledGlyphs) {
  g.Startup.TrueColorDisplay = false;
  QWidget form;
  auto* b = new QPushButton(&form);
  b->setObjectName("BitBtn_Delete");
  LoadAnimationBoxGlyphs(&form);
  QImage strip = LoadResourceImage("Toolbar_256");
  // Qt's own disabled look, not the grey strip.
  QImage disabled = b->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
  EXPECT_FALSE(SameGlyph(disabled, StripCell(MakeGreyStrip(strip), 102)));
  LoadResourceImages(nullptr);
  EXPECT_TRUE(ResourceImages().ImageListToolBarGr.isNull());
}

}  // namespace
}  // namespace vx
