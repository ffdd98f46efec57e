#include "app/glyph_outlines.h"
#include "support/require.h"

#include "app/qt_test_app.h"
#include "display/gl_library.h"
#include "display/offscreen_context.h"
#include "model/globals.h"

#include <QFontInfo>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

class GlyphOutlines : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
  }
};

// Twice the signed area of a contour (positive counter-clockwise, y up).
double Area2(const std::vector<std::array<double, 2>>& c) {
  double a = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& p = c[i];
    const auto& q = c[(i + 1) % c.size()];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return a;
}

TEST_F(GlyphOutlines, LettersHaveContoursWithTheirHoles) {
  const TQtGlyphOutlines& font = AppGlyphOutlines();
  SCOPED_TRACE(QFontInfo(font.TextFont()).family().toStdString());
  struct Row {
    char code;
    size_t contours;  // at least
  } rows[] = {{'A', 2}, {'O', 2}, {'8', 3}, {'l', 1}, {'W', 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    TGlyphOutline out;
    ASSERT_TRUE(font.TextGlyph(static_cast<unsigned char>(r.code), out));
    EXPECT_GE(out.Contours.size(), r.contours);
    EXPECT_TRUE(out.NonZeroWinding);
    for (const auto& contour : out.Contours) {
      EXPECT_GE(contour.size(), 3u);
      for (const auto& p : contour) {
        EXPECT_GT(p[0], -0.2);
        EXPECT_LT(p[0], 1.2);
        EXPECT_GT(p[1], -0.3);
        EXPECT_LT(p[1], 1.1);
      }
    }
    const TGlyphMetrics& m = out.Metrics;
    EXPECT_GT(m.CellIncX, 0.15f);
    EXPECT_LT(m.CellIncX, 1.1f);
    EXPECT_FLOAT_EQ(m.CellIncY, 0.0f);
    EXPECT_GT(m.BlackBoxX, 0.0f);
    EXPECT_LE(m.BlackBoxX, m.CellIncX + 0.1f);
    // Capitals and digits stand on the baseline, about 0.7 em high.
    if (r.code != 'l') {
      EXPECT_NEAR(m.OriginY, m.BlackBoxY, 0.03f);
      EXPECT_GT(m.BlackBoxY, 0.55f);
      EXPECT_LT(m.BlackBoxY, 0.85f);
    }
  }
  // The hole of 'O' runs the other way round from its outer contour.
  TGlyphOutline o;
  ASSERT_TRUE(font.TextGlyph('O', o));
  ASSERT_EQ(o.Contours.size(), 2u);
  EXPECT_LT(Area2(o.Contours[0]) * Area2(o.Contours[1]), 0);

  TGlyphOutline i, w;
  ASSERT_TRUE(font.TextGlyph('i', i));
  ASSERT_TRUE(font.TextGlyph('W', w));
  EXPECT_LT(i.Metrics.CellIncX, w.Metrics.CellIncX);
}

TEST_F(GlyphOutlines, BlanksControlCodesAndCode255DrawNothing) {
  const TQtGlyphOutlines& font = AppGlyphOutlines();
  TGlyphOutline out;
  ASSERT_TRUE(font.TextGlyph(' ', out));
  EXPECT_TRUE(out.Contours.empty());
  EXPECT_GT(out.Metrics.CellIncX, 0.15f);
  EXPECT_LT(out.Metrics.CellIncX, 0.5f);
  for (int code : {0, 9, 13, 31, 127, 0x81, 0x9D}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(font.TextGlyph(code, out));
    EXPECT_TRUE(out.Contours.empty());
  }
  EXPECT_FALSE(font.TextGlyph(255, out));
  EXPECT_FALSE(font.TextGlyph(-1, out));
  EXPECT_FALSE(font.TextGlyph(256, out));
  // Windows-1252 characters above 127.
  for (int code : {0x80, 0xB0, 0xC4, 0xE9}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(font.TextGlyph(code, out));
    EXPECT_FALSE(out.Contours.empty());
  }
}

TEST_F(GlyphOutlines, TheDiameterSignIsTheBoldEmptySet) {
  const TQtGlyphOutlines& font = AppGlyphOutlines();
  EXPECT_GE(font.SymbolFont().weight(), QFont::Bold);
  TGlyphOutline sign;
  ASSERT_TRUE(font.SymbolGlyph(198, sign));
  EXPECT_GE(sign.Contours.size(), 2u);  // a ring (two contours) crossed by a bar
  EXPECT_GT(sign.Metrics.CellIncX, 0.3f);
  TGlyphOutline other;
  EXPECT_FALSE(font.SymbolGlyph(197, other));
}

TEST(GlyphPath, CurvesAreFlattenedWithinTheDeviation) {
  // A circle of radius 0.5 em drawn by a font of em 100, y downwards.
  QPainterPath path;
  path.addEllipse(QPointF(50, -50), 50, 50);
  TGlyphOutline out;
  PathToGlyphOutline(path, 100, 0.005, out);
  ASSERT_EQ(out.Contours.size(), 1u);
  const auto& c = out.Contours[0];
  EXPECT_GE(c.size(), 16u);
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& p = c[i];
    const auto& q = c[(i + 1) % c.size()];
    EXPECT_NEAR(std::hypot(p[0] - 0.5, p[1] - 0.5), 0.5, 1e-3);
    // The chord's midpoint lies within the deviation of the circle.
    const double mx = (p[0] + q[0]) / 2 - 0.5, my = (p[1] + q[1]) / 2 - 0.5;
    EXPECT_LT(0.5 - std::hypot(mx, my), 0.005 + 1e-4);
  }
  EXPECT_FALSE(out.NonZeroWinding);  // an ellipse path keeps Qt's odd-even rule

  PathToGlyphOutline(path, 0, 0.005, out);
  EXPECT_TRUE(out.Contours.empty());
}

// The whole road: the system font's outlines in GL lists, drawn under an orthographic view.
TEST_F(GlyphOutlines, DrawnTextFillsTheGlyphBox) {
  TOffscreenFrame frame;
  std::string failure;
  if (!OpenOffscreenView(96, 64, frame, failure)) VX_MISSING(failure);
  ASSERT_TRUE(BuildFontLists(&AppGlyphOutlines()));
  const float em = 48;  // pixels
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_CULL_FACE);
  gl.glClearColor(0, 0, 0, 1);
  auto draw = [&](const char* text) {
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(0, 96, 0, 64, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glTranslatef(4, 8, 0);
    gl.glScalef(em, em, 1);
    gl.glColor3f(1, 1, 1);
    DrawGLText(text);
    gl.glFinish();
  };
  auto lit = [&](double x, double y) {  // em coordinates from the text origin
    uint8_t p[4] = {};
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(static_cast<int>(4 + x * em), static_cast<int>(8 + y * em), 1, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, p);
    return p[0] > 127;
  };
  auto count_lit = [&](double x0, double x1) {
    int n = 0;
    for (double x = x0; x < x1; x += 1 / em) {
      for (double y = -0.1; y < 1.0; y += 1 / em) n += lit(x, y);
    }
    return n;
  };
  const TGlyphMetrics o = g.Display.GlyphMetrics['O'];
  draw("O");
  // Inside the black box only, with the hole open.
  EXPECT_GT(count_lit(o.OriginX, o.OriginX + o.BlackBoxX), 40);
  EXPECT_EQ(count_lit(o.OriginX + o.BlackBoxX + 0.05, 1.8), 0);
  EXPECT_FALSE(lit(o.OriginX + o.BlackBoxX / 2, o.OriginY - o.BlackBoxY / 2));
  EXPECT_FALSE(lit(o.OriginX + o.BlackBoxX / 2, o.OriginY + 0.05));
  // The second character lands one cell increment to the right.
  draw("OO");
  const int first = count_lit(o.OriginX, o.OriginX + o.BlackBoxX);
  // The same glyph at another sub-pixel offset: nearly the same pixel count.
  EXPECT_NEAR(count_lit(o.OriginX + o.CellIncX, o.OriginX + o.CellIncX + o.BlackBoxX), first,
              first * 0.06);
  EXPECT_EQ(count_lit(o.OriginX + o.BlackBoxX + 0.05, o.OriginX + o.CellIncX - 0.05), 0);
  // Code 216 is the diameter sign, not the text font's 'Ø'.
  draw("\xd8");
  const int sign = count_lit(-0.1, 1.5);
  EXPECT_GT(sign, 40);
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics[216].CellIncX, [] {
    TGlyphOutline s;
    AppGlyphOutlines().SymbolGlyph(198, s);
    return s.Metrics.CellIncX;
  }());
  DeleteFontLists();
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
  DeleteOffscreenFrame(frame);
  ReleaseOffscreenContext();
}

}  // namespace
}  // namespace vx
