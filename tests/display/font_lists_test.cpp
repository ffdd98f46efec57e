#include "display/font_lists.h"

#include "display/gl_fixture.h"
#include "display/gl_library.h"
#include "model/globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace vx {
namespace {

using Contour = std::vector<std::array<double, 2>>;

// Clockwise square (the turning sense of a font's outer contours, y up) from lo to hi.
Contour Square(double lo, double hi, bool clockwise = true) {
  if (clockwise) return {{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}};
  return {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
}

TGlyphMetrics Metrics(float advance) {
  TGlyphMetrics m;
  m.BlackBoxX = m.BlackBoxY = 0.5f;
  m.OriginX = 0.1f;
  m.OriginY = 0.6f;
  m.CellIncX = advance;
  return m;
}

// A tiny font: 'A' a square 0.1..0.6 em, 'O' the same square with a hole 0.25..0.45, 'T' a
// triangle, blank only an advance, and the text font's code 216 a square that the symbol
// glyph (a thin triangle in the lower left) replaces.
class HandFont : public TGlyphOutlineSource {
 public:
  float Advance = 0.7f;
  bool OfferSymbol = true;
  mutable std::map<int, int> Asked;

  bool TextGlyph(int code, TGlyphOutline& out) const override {
    ++Asked[code];
    out = TGlyphOutline();
    out.Metrics = Metrics(Advance);
    switch (code) {
      case 'A':
      case 216:
        out.Contours = {Square(0.1, 0.6)};
        return true;
      case 'O':
        out.Contours = {Square(0.1, 0.6), Square(0.25, 0.45, false)};
        return true;
      case ' ':
        out.Metrics = TGlyphMetrics();
        out.Metrics.CellIncX = 0.3f;
        return true;
      default:
        return false;
    }
  }
  bool SymbolGlyph(int index, TGlyphOutline& out) const override {
    if (!OfferSymbol || index != 198) return false;
    out = TGlyphOutline();
    out.Contours = {{{0.1, 0.1}, {0.3, 0.1}, {0.1, 0.3}}};
    out.Metrics = Metrics(0.4f);
    return true;
  }
};

class FontLists : public test::GLContextTest {
 protected:
  static constexpr float kEmPixels = 32;  // 1 em = 32 pixels

  void SetUp() override {
    test::GLContextTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_TEXTURE_2D);
    gl.glDisable(GL_CLIP_PLANE0);
    // Back faces culled, as in the view: a glyph must come out facing the viewer.
    gl.glFrontFace(GL_CCW);
    gl.glCullFace(GL_BACK);
    gl.glEnable(GL_CULL_FACE);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.glClearColor(0, 0, 0, 1);
  }
  void TearDown() override {
    if (g.Display.FontListBase != 0) DeleteFontLists();
    test::GLContextTest::TearDown();
  }

  // Clears and draws `text` from the origin, the model-view scaled to kEmPixels per em under a
  // pixel-exact orthographic projection.
  void Draw(std::string_view text) {
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(0, kWidth, 0, kHeight, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glScalef(kEmPixels, kEmPixels, 1);
    gl.glColor3f(1, 1, 1);
    DrawGLText(text);
    gl.glFinish();
  }
  // Pixel whose centre lies at (x, y) em.
  bool Lit(double x, double y) {
    return ReadPixel(static_cast<int>(x * kEmPixels), static_cast<int>(y * kEmPixels))[0] > 127;
  }
};

TEST_F(FontLists, GlyphFillsItsBoxAndNothingElseHolesStayOpen) {
  HandFont font;
  ASSERT_TRUE(BuildFontLists(&font));
  ASSERT_NE(g.Display.FontListBase, 0u);
  Draw("A");
  EXPECT_TRUE(Lit(0.35, 0.35));
  EXPECT_TRUE(Lit(0.12, 0.58));
  EXPECT_FALSE(Lit(0.05, 0.35));
  EXPECT_FALSE(Lit(0.35, 0.65));
  EXPECT_FALSE(Lit(0.8, 0.35));
  EXPECT_FALSE(Lit(1.2, 0.35));

  Draw("O");
  EXPECT_TRUE(Lit(0.15, 0.35));
  EXPECT_TRUE(Lit(0.5, 0.35));
  EXPECT_FALSE(Lit(0.35, 0.35)) << "the hole is filled";

  // Every list ends by moving on by its cell increment.
  Draw("AA");
  EXPECT_TRUE(Lit(0.35, 0.35));
  EXPECT_FALSE(Lit(0.65, 0.35));
  EXPECT_TRUE(Lit(0.35 + font.Advance, 0.35));
  EXPECT_FALSE(Lit(0.65 + font.Advance, 0.35));
  Draw(" A");
  EXPECT_FALSE(Lit(0.35, 0.35));
  EXPECT_TRUE(Lit(0.35 + 0.3, 0.35));

  // Nothing for an empty text, and the caller's list base survives.
  gl.glListBase(7);
  Draw("");
  EXPECT_FALSE(Lit(0.35, 0.35));
  Draw("A");
  GLint list_base = 0;
  gl.glGetIntegerv(GL_LIST_BASE, &list_base);
  EXPECT_EQ(list_base, 7);
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FontLists, MetricsAndListsOfEveryCode) {
  HandFont font;
  ASSERT_TRUE(BuildFontLists(&font));
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(gl.glIsList(g.Display.FontListBase + code));
  }
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].CellIncX, 0.7f);
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].OriginY, 0.6f);
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics[' '].CellIncX, 0.3f);
  // A code the font does not have: empty list, zero metrics.
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['Q'].CellIncX, 0.0f);
  // 255 is never asked for: an empty list with zero metrics.
  EXPECT_EQ(font.Asked.count(255), 0u);
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics[255].CellIncX, 0.0f);
  EXPECT_EQ(font.Asked['A'], 1);
  Draw(
      "\xff"
      "A");
  EXPECT_TRUE(Lit(0.35, 0.35));
  EXPECT_FALSE(Lit(0.35 + 0.7, 0.35));
}

// The box of what each list draws, for the view to pass over texts that light no pixel.
TEST_F(FontLists, InkBoxesOfTheCurrentLists) {
  EXPECT_EQ(GlyphInk('A'), nullptr) << "no lists made";
  HandFont font;
  ASSERT_TRUE(BuildFontLists(&font));
  struct TCase {
    int Code;
    float Lo, Hi;  // in x and in y; Lo above Hi: draws nothing
  };
  for (const TCase& c : {TCase{'A', 0.1f, 0.6f}, TCase{'O', 0.1f, 0.6f}, TCase{216, 0.1f, 0.3f},
                         TCase{' ', 1, 0}, TCase{'Q', 1, 0}, TCase{255, 1, 0}}) {
    SCOPED_TRACE(c.Code);
    const TGlyphInk* ink = GlyphInk(c.Code);
    ASSERT_NE(ink, nullptr);
    if (c.Lo > c.Hi) {
      EXPECT_GT(ink->Lo[0], ink->Hi[0]);
      continue;
    }
    for (int k = 0; k < 2; ++k) {
      EXPECT_FLOAT_EQ(ink->Lo[k], c.Lo);
      EXPECT_FLOAT_EQ(ink->Hi[k], c.Hi);
    }
  }
  EXPECT_EQ(GlyphInk(256), nullptr);
  DeleteFontLists();
  EXPECT_EQ(GlyphInk('A'), nullptr) << "the lists are gone";
}

TEST_F(FontLists, Code216DrawsTheSymbolFontsDiameterGlyph) {
  HandFont font;
  ASSERT_TRUE(BuildFontLists(&font));
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics[216].CellIncX, 0.4f);
  Draw("\xd8");
  EXPECT_TRUE(Lit(0.14, 0.14));
  EXPECT_FALSE(Lit(0.5, 0.5)) << "the text font's square is still there";
  Draw(
      "\xd8"
      "A");
  EXPECT_TRUE(Lit(0.35 + 0.4, 0.35));
  DeleteFontLists();

  // Without the symbol glyph the text font's own character stays.
  font.OfferSymbol = false;
  ASSERT_TRUE(BuildFontLists(&font));
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics[216].CellIncX, 0.7f);
  Draw("\xd8");
  EXPECT_TRUE(Lit(0.5, 0.5));
}

TEST_F(FontLists, DeleteGivesBackTheMetricsAndListsOfTheBuildBefore) {
  g.Display.GlyphMetrics['A'].CellIncX = 0.123f;
  HandFont first;
  ASSERT_TRUE(BuildFontLists(&first));
  uint32_t first_base = g.Display.FontListBase;
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].CellIncX, 0.7f);
  DeleteFontLists();
  EXPECT_FALSE(gl.glIsList(first_base + 'A'));
  EXPECT_EQ(g.Display.FontListBase, 0u);
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].CellIncX, 0.123f);

  // The main lists, then a second build (as an off-screen frame makes in its own context) and
  // its deletion: the main lists and their metrics are current again, untouched.
  ASSERT_TRUE(BuildFontLists(&first));
  first_base = g.Display.FontListBase;
  HandFont second;
  second.Advance = 0.9f;
  ASSERT_TRUE(BuildFontLists(&second));
  EXPECT_NE(g.Display.FontListBase, first_base);
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].CellIncX, 0.9f);
  const uint32_t second_base = g.Display.FontListBase;
  DeleteFontLists();
  EXPECT_FALSE(gl.glIsList(second_base + 'A'));
  EXPECT_EQ(g.Display.FontListBase, first_base);
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].CellIncX, 0.7f);
  EXPECT_TRUE(gl.glIsList(first_base + 'A'));
  Draw("AA");
  EXPECT_TRUE(Lit(0.35 + 0.7, 0.35));
  DeleteFontLists();
  EXPECT_FALSE(gl.glIsList(first_base + 'A'));
  g.Display.FontListBase = 0;
}

TEST_F(FontLists, WithoutASourceTheListsAreEmpty) {
  for (TGlyphMetrics& m : g.Display.GlyphMetrics) m.CellIncX = 0.5f;
  ASSERT_TRUE(BuildFontLists(nullptr));
  EXPECT_TRUE(gl.glIsList(g.Display.FontListBase + 'A'));
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].CellIncX, 0.0f);
  Draw("AAA");
  EXPECT_FALSE(Lit(0.35, 0.35));
  DeleteFontLists();
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['A'].CellIncX, 0.5f);

  // The bound source is the one BuildFontLists() takes.
  HandFont font;
  SetGlyphOutlineSource(&font);
  ASSERT_TRUE(BuildFontLists());
  SetGlyphOutlineSource(nullptr);
  Draw("A");
  EXPECT_TRUE(Lit(0.35, 0.35));
}

// Outlines that a font file could hold: points that are not numbers, contours of one or two
// points, a contour crossing itself, metrics that are not numbers.
class BrokenFont : public TGlyphOutlineSource {
 public:
  bool TextGlyph(int code, TGlyphOutline& out) const override {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    out = TGlyphOutline();
    out.Metrics.CellIncX = 0.5f;
    switch (code) {
      case 'N':
        out.Contours = {{{0.1, 0.1}, {nan, 0.2}, {0.6, 0.1}, {0.6, 0.6}, {0.1, 0.6}}};
        return true;
      case 'S':
        out.Contours = {{{0.1, 0.1}}, {{0.1, 0.1}, {0.2, 0.2}}};
        return true;
      case 'X':  // a bow tie: a left and a right triangle meeting at (0.35, 0.35)
        out.Contours = {{{0.1, 0.1}, {0.6, 0.6}, {0.6, 0.1}, {0.1, 0.6}}};
        out.NonZeroWinding = false;
        return true;
      case 'M':
        out.Contours = {Square(0.1, 0.6)};
        out.Metrics.CellIncX = std::numeric_limits<float>::infinity();
        return true;
      default:
        return false;
    }
  }
  bool SymbolGlyph(int, TGlyphOutline&) const override { return false; }
};

TEST_F(FontLists, BrokenOutlinesGiveSoundLists) {
  BrokenFont font;
  ASSERT_TRUE(BuildFontLists(&font));
  Draw("N");
  EXPECT_TRUE(Lit(0.35, 0.35));
  Draw("S");
  EXPECT_FALSE(Lit(0.12, 0.12));
  Draw("X");
  EXPECT_TRUE(Lit(0.2, 0.35));
  EXPECT_TRUE(Lit(0.5, 0.35));
  EXPECT_FALSE(Lit(0.35, 0.2));
  EXPECT_FLOAT_EQ(g.Display.GlyphMetrics['M'].CellIncX, 0.0f);
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlyphCodes, AnsiCharactersAndUtf8Text) {
  EXPECT_EQ(AnsiToUnicode('A'), U'A');
  EXPECT_EQ(AnsiToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(AnsiToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(AnsiToUnicode(0x81), char32_t{0x81});
  EXPECT_EQ(AnsiToUnicode(0xB0), U'\u00B0');
  EXPECT_EQ(AnsiToUnicode(216), U'\u00D8');
  EXPECT_EQ(AnsiToUnicode(256), char32_t{0});
  struct Row {
    const char* name;
    std::string utf8, codes;
  } rows[] = {
      {"ascii", "L = 12.5", "L = 12.5"},
      {"degree", "90\xC2\xB0", "90\xB0"},
      {"euro", "\xE2\x82\xAC", "\x80"},
      {"diameter signs", "\xE2\x88\x85 \xE2\x8C\x80 \xC3\x98", "\xD8 \xD8 \xD8"},
      {"outside the set", "\xE4\xB8\xAD", "?"},
      {"broken sequence", "a\xC3", "a?"},
      {"bad continuation", "\xE2\x28\xA1", "?(?"},
      {"overlong 'A'", "\xC1\x81", "??"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(GlyphCodesFromUtf8(r.utf8), r.codes);
  }
}

}  // namespace
}  // namespace vx
