// The analysis colours without a context: the four colour bars, the class and thickness colours,
// the legend's box, bar and label places, and when the frame chooses the analysis colours.
#include "display/analysis_colouring.h"

#include "model/globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {
namespace {

class AnalysisLegend : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetLabelTextSource(nullptr);
  }
  void TearDown() override {
    SetLabelTextSource(nullptr);
    ResetProgramState();
  }
  static TByteRGB BarPixel(int x, int y) {
    const uint8_t* p = &g.Tools.LegendBitmap[(static_cast<size_t>(y) * kLegendBitmapWidth + x) * 3];
    return {p[0], p[1], p[2]};
  }
  static bool Same(TByteRGB a, TByteRGB b) { return a.R == b.R && a.G == b.G && a.B == b.B; }
  // The rows at which the bar's colour changes, top to bottom, and the colours of the bands.
  static void Bands(std::vector<int>& edges, std::vector<TByteRGB>& colours) {
    edges.clear();
    colours.assign(1, BarPixel(0, 0));
    for (int y = 1; y < kLegendBitmapHeight; ++y) {
      if (!Same(BarPixel(0, y), BarPixel(0, y - 1))) {
        edges.push_back(y);
        colours.push_back(BarPixel(0, y));
      }
    }
  }
};

TEST_F(AnalysisLegend, TenAndNineBandBars) {
  std::vector<int> edges;
  std::vector<TByteRGB> colours;
  BuildLegendBands10();
  ASSERT_EQ(g.Tools.LegendBitmap.size(), 30u * 255u * 3u);
  Bands(edges, colours);
  EXPECT_EQ(edges, (std::vector<int>{25, 51, 76, 102, 127, 153, 178, 204, 229}));
  ASSERT_EQ(colours.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Same(colours[i], AnalysisColors[9 - i])) << i;

  BuildDraftAngleLegend(0);
  Bands(edges, colours);
  EXPECT_EQ(edges, (std::vector<int>{28, 56, 85, 113, 141, 170, 198, 226}));
  const int entries[] = {10, 9, 8, 7, 6, 4, 3, 2, 1};  // pure green (5) is left out
  ASSERT_EQ(colours.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(Same(colours[i], AnalysisColors[entries[i] - 1])) << i;
  // Every column of a row has the row's colour.
  for (int x = 0; x < kLegendBitmapWidth; ++x) EXPECT_TRUE(Same(BarPixel(x, 254), {0, 0, 255}));
}

TEST_F(AnalysisLegend, GradientBars) {
  struct Row {
    bool two_colours;
    int y;
    TByteRGB colour;
  } rows[] = {
      {true, 0, {255, 1, 0}},      {true, 254, {255, 255, 0}}, {true, 127, {255, 128, 0}},
      {false, 0, {255, 4, 0}},     {false, 62, {255, 255, 0}}, {false, 63, {252, 255, 0}},
      {false, 126, {0, 255, 0}},   {false, 127, {0, 255, 3}},  {false, 190, {0, 255, 255}},
      {false, 191, {0, 252, 255}}, {false, 254, {0, 0, 255}},
  };
  for (const Row& r : rows) {
    BuildWallThicknessLegend(r.two_colours);
    const TByteRGB c = BarPixel(15, r.y);
    SCOPED_TRACE(testing::Message() << r.two_colours << " row " << r.y << ": " << int(c.R) << ","
                                    << int(c.G) << "," << int(c.B));
    EXPECT_TRUE(Same(c, r.colour));
  }
}

TEST_F(AnalysisLegend, ThicknessColours) {
  // Range 0..4, so t = value / 4.
  struct Row {
    float value;
    bool two_colours;
    double r, g, b;
  } rows[] = {
      {-1, false, 0, 0, 1},     {0, false, 0, 0, 1},      {0.5f, false, 0, 0.5, 1},
      {1, false, 0, 1, 1},      {1.5f, false, 0, 1, 0.5}, {2, false, 0, 1, 0},
      {2.5f, false, 0.5, 1, 0}, {3, false, 1, 1, 0},      {3.5f, false, 1, 0.5, 0},
      {4, false, 1, 0, 0},      {9, false, 1, 0, 0},      {1e35f, false, 1, 0, 0},
      {-1, true, 1, 1, 0},      {0, true, 1, 1, 0},       {1, true, 1, 0.75, 0},
      {4, true, 1, 0, 0},       {5, true, 1, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.value << (r.two_colours ? " two colours" : " spectrum"));
    double rgb[3];
    WallThicknessRgb(r.value, 0, 4, r.two_colours, rgb);
    EXPECT_NEAR(rgb[0], r.r, 1e-9);
    EXPECT_NEAR(rgb[1], r.g, 1e-9);
    EXPECT_NEAR(rgb[2], r.b, 1e-9);
  }
}

TEST_F(AnalysisLegend, ClassColoursAndUnclassifiedFacets) {
  EXPECT_TRUE(Same(AngleClassColour(1), {0, 0, 255}));
  EXPECT_TRUE(Same(AngleClassColour(4), {128, 225, 128}));
  EXPECT_TRUE(Same(AngleClassColour(11), {255, 255, 255}));
  EXPECT_TRUE(Same(AngleClassColour(12), {141, 64, 0}));
  for (int cls : {0, 13, 255}) EXPECT_TRUE(Same(AngleClassColour(cls), {128, 128, 128})) << cls;
}

// Records the font heights and the places of the lines written.
class TRecordingText : public TLabelTextSource {
 public:
  int TextWidth(const std::string& line, int) const override {
    return 7 * static_cast<int>(line.size());
  }
  int TextHeight(int font_height) const override { return font_height; }
  void DrawLine(TLabelBitmap&, int x, int y, const std::string& line,
                int font_height) const override {
    lines.push_back({x, y, line, font_height});
  }
  struct Line {
    int x, y;
    std::string text;
    int font;
  };
  mutable std::vector<Line> lines;
};

TEST_F(AnalysisLegend, LegendBoxBarAndLabels) {
  TRecordingText text;
  SetLabelTextSource(&text);
  BuildLegendBands10();
  // A 400-pixel view: a legend 100 high, its bar 94 x 18 at (3, 3), labels 14 high.
  const TLabelBitmap b = MakeColourLegendBitmap(400, true, "", false, 0, 3);
  ASSERT_EQ(b.Height, 100);
  EXPECT_EQ(b.Width, 100 / 5 + 11 + 7 * 4);  // "3.00" is the wider end label
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &b.Rgb[(static_cast<size_t>(y) * b.Width + x) * 3];
    return TByteRGB{p[0], p[1], p[2]};
  };
  EXPECT_TRUE(Same(pixel(0, 0), {0, 0, 0}));
  EXPECT_TRUE(Same(pixel(b.Width - 1, 50), {0, 0, 0}));
  EXPECT_TRUE(Same(pixel(2, 3), {255, 255, 255}));
  EXPECT_TRUE(Same(pixel(3, 3), AnalysisColors[9]));    // the bar's top band
  EXPECT_TRUE(Same(pixel(20, 96), AnalysisColors[0]));  // its last row and column
  EXPECT_TRUE(Same(pixel(21, 96), {255, 255, 255}));
  EXPECT_TRUE(Same(pixel(20, 97), {255, 255, 255}));
  ASSERT_EQ(text.lines.size(), 5u);
  const char* labels[] = {"3.00", "2.25", "1.50", "0.75", "0.00"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text.lines[i].text, labels[i]);
    EXPECT_EQ(text.lines[i].font, 14);
    EXPECT_EQ(text.lines[i].x, b.Width - 3 - 28);
    EXPECT_EQ(text.lines[i].y, (2 * i + 1) * 94 / 10 - 7 + 3);
  }

  // The draft angle with direction 0: from +R at the top to -R, each with a degree sign; the
  // wall thickness's labels sit at the odd bands of nine.
  text.lines.clear();
  MakeColourLegendBitmap(400, true, "\xC2\xB0", false, -3, 3);
  ASSERT_EQ(text.lines.size(), 5u);
  EXPECT_EQ(text.lines[0].text, "3.00\xC2\xB0");
  EXPECT_EQ(text.lines[2].text, "0.00\xC2\xB0");
  EXPECT_EQ(text.lines[4].text, "-3.00\xC2\xB0");
  text.lines.clear();
  MakeColourLegendBitmap(400, true, "", true, 0, 5);
  ASSERT_EQ(text.lines.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(text.lines[i].y, (2 * i + 1) * 94 / 9 - 7 + 3 - 94 / 18) << i;

  // Off-screen frames: a tenth of the legend's height, at most 16.
  struct Row {
    int view_height, font;
  } rows[] = {{1000, 16}, {400, 10}, {600, 15}, {2000, 16}};
  for (const Row& r : rows) {
    text.lines.clear();
    MakeColourLegendBitmap(r.view_height, false, "", false, 0, 1);
    ASSERT_FALSE(text.lines.empty());
    EXPECT_EQ(text.lines[0].font, r.font) << r.view_height;
  }
  // A view too low for a bar gets no legend.
  EXPECT_TRUE(MakeColourLegendBitmap(20, true, "", false, 0, 1).Rgb.empty());
}

TEST_F(AnalysisLegend, TheFrameChoosesTheColouring) {
  struct Row {
    bool angle, wall;
    uint8_t tool, mode;
    int choice;
  } rows[] = {
      {true, false, kToolDraftAngle, kModeShaded, kColouringDraftAngle},
      {true, false, kToolDraftAngle, kModeShadedEdges, kColouringDraftAngle},
      {true, false, kToolDraftAngle, kModeShadedTriangles, kColouringDraftAngle},
      {true, false, kToolDraftAngle, kModeWireFrame, kColouringNone},
      {true, false, kToolDraftAngle, kModeTriangles, kColouringNone},
      {false, false, kToolDraftAngle, kModeShaded, kColouringNone},
      {true, true, kToolWallThickness, kModeShaded, kColouringWallThickness},
      {false, true, kToolWallThickness, kModeShadedEdges, kColouringWallThickness},
      {false, true, kToolDraftAngle, kModeShaded, kColouringNone},
      {true, true, kToolNone, kModeShaded, kColouringNone},
      {false, true, kToolWallThickness, kModeHiddenLine, kColouringNone},
  };
  for (const Row& r : rows) {
    g.Tools.AngleCalculated = r.angle;
    g.Tools.WallCalculated = r.wall;
    TRenderState rs;
    rs.ToolMode = r.tool;
    rs.RenderMode = r.mode;
    EXPECT_EQ(AnalysisColouringChoice(rs), r.choice)
        << int(r.tool) << " mode " << int(r.mode) << " " << r.angle << r.wall;
  }
}

}  // namespace
}  // namespace vx::test
