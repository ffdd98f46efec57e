// Screen labels: the lines of a text, the bitmap's size and frame, the anchors and the cropping
// at the viewport's edges, the font size of off-screen frames and the information summary.
#include "display/screen_labels.h"

#include "model/globals.h"
#include "model/scene_files.h"
#include "model/text_utils.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Splitting takes the leftmost pair of @ signs first, so in "a@@@b" the third sign starts the next
// line. Two pairs in a row give an empty line between them, and an empty text is one empty line
// rather than none.
TEST(ScreenLabels, TextsSplitAtDoubleAts) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } rows[] = {{"one", {"one"}},           {"a@@b", {"a", "b"}}, {"a@@@b", {"a", "@b"}},
              {"a@@@@b", {"a", "", "b"}}, {"a@@", {"a", ""}},   {"", {""}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(SplitLabelText(r.text), r.lines);
    // Joining must restore the exact text, leftover @ signs and trailing empty lines included.
    EXPECT_EQ(JoinLabelLines(r.lines), r.text);
  }
}

TEST(ScreenLabels, TheBitmapPadsTheTextAndFramesIt) {
  SetLabelTextSource(nullptr);
  const TLabelTextSource& src = LabelTextSource();
  int w = 0, h = 0;
  TextLabelSize("AB", 14, w, h);
  EXPECT_EQ(w, src.TextWidth("AB", 14) + 9);
  EXPECT_EQ(h, 14 + 5);
  // The widest line sets the width, here "BCD", and each line adds the font size to the height: 2
  // x 14 + 5 = 33.
  TextLabelSize("A@@BCD", 14, w, h);
  EXPECT_EQ(w, src.TextWidth("BCD", 14) + 9);
  EXPECT_EQ(h, 2 * 14 + 5);
  const TLabelBitmap b = MakeTextLabelBitmap("AB", 14, kLabelBackColour);
  ASSERT_EQ(b.Width, src.TextWidth("AB", 14) + 9);
  auto pixel = [&](int x, int y) {
    // Three bytes per pixel and no padding between rows. The cast comes before the multiplication
    // so that the offset is computed in size_t.
    const uint8_t* p = b.Rgb.data() + (static_cast<size_t>(y) * b.Width + x) * 3;
    return TLabelColour{p[0], p[1], p[2]};
  };
  auto is = [](TLabelColour c, TLabelColour want) {
    return c.R == want.R && c.G == want.G && c.B == want.B;
  };
  EXPECT_TRUE(is(pixel(0, 0), {0, 0, 0}));
  EXPECT_TRUE(is(pixel(b.Width - 1, b.Height - 1), {0, 0, 0}));
  EXPECT_TRUE(is(pixel(1, 1), kLabelBackColour));
  EXPECT_TRUE(is(pixel(b.Width - 2, b.Height - 2), kLabelBackColour));
  int dark = 0;
  // Leaves out the outer ring of pixels, since the black frame would otherwise count as text.
  for (int y = 1; y < b.Height - 1; ++y)
    for (int x = 1; x < b.Width - 1; ++x) dark += is(pixel(x, y), {0, 0, 0});
  EXPECT_GT(dark, 20) << "the text is written";
}

// Y0 is the lower edge with y counted upwards, so a top anchor at 60 puts a label 20 high at 40. A
// start left of or below the viewport is cropped by one more than its distance: -15 crops 16, -5
// crops 6. At -41 the crop of 42 exceeds the width 40 and nothing is drawn. Aspect 2 doubles the
// width only: 300 - 80 = 220.
TEST(ScreenLabels, AnchorsAndCropping) {
  struct Row {
    const char* name;
    TLabelAnchor anchor;
    int x, y;
    float aspect;
    int x0, y0, crop_x, crop_y;
    bool drawn;
  };
  // A 40 x 20 bitmap in a viewport from (0, 0).
  const Row rows[] = {
      {"top left", TLabelAnchor::TopLeft, 50, 60, 1, 50, 40, 0, 0, true},
      {"bottom left", TLabelAnchor::BottomLeft, 50, 60, 1, 50, 60, 0, 0, true},
      {"top right", TLabelAnchor::TopRight, 50, 60, 1, 10, 40, 0, 0, true},
      {"bottom right", TLabelAnchor::BottomRight, 50, 60, 1, 10, 60, 0, 0, true},
      {"centre", TLabelAnchor::Centre, 50, 60, 1, 30, 50, 0, 0, true},
      {"middle left", TLabelAnchor::MiddleLeft, 50, 60, 1, 50, 50, 0, 0, true},
      // 5 pixels right of the edge, 40 wide, centred: starts 15 left of it; 16 columns go.
      {"centre at the left edge", TLabelAnchor::Centre, 5, 60, 1, -15, 50, 16, 0, true},
      {"below the bottom", TLabelAnchor::BottomLeft, 50, -5, 1, 50, -5, 0, 6, true},
      {"wholly left", TLabelAnchor::TopRight, -1, 60, 1, -41, 40, 42, 0, false},
      {"stretched", TLabelAnchor::BottomRight, 300, 60, 2, 220, 60, 0, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLabelPlacement p;
    EXPECT_EQ(PlaceLabelBitmap(r.x, r.y, r.anchor, 40, 20, 0, 0, r.aspect, p), r.drawn);
    // The placement is checked for the undrawn row as well, so it has to be filled in even when
    // the call returns false.
    EXPECT_EQ(p.X0, r.x0);
    EXPECT_EQ(p.Y0, r.y0);
    EXPECT_EQ(p.CropX, r.crop_x);
    EXPECT_EQ(p.CropY, r.crop_y);
  }
}

TEST(ScreenLabels, OffscreenFramesScaleTheFont) {
  ResetProgramState();
  g.Display.Viewport = {0, 0, 800, 600};
  g.Display.LabelFontScale = 1.0f / 400;
  EXPECT_EQ(LabelFontSize(14, true), 14);
  // 14 x 600 / 400 = 21, so the 600 of the viewport counts and not the 800. In the 10 x 10
  // viewport below the same sum gives 0.35, which is raised to 1.
  EXPECT_EQ(LabelFontSize(14, false), 21);
  g.Display.Viewport = {0, 0, 10, 10};
  EXPECT_EQ(LabelFontSize(14, false), 1) << "never below one pixel";
  ResetProgramState();
}

TEST(ScreenLabels, TheInformationSummary) {
  ResetProgramState();
  const int one = BuildTestMesh(Box({0, 0, 0}, {1, 2, 3}), "single");
  std::vector<TTriangle> two = Box({0, 0, 0}, {1, 1, 1});
  // The gap of 2 between the cubes keeps them apart, so the file gets two shells, numbered from 1.
  for (const TTriangle& t : Box({3, 0, 0}, {4, 1, 1})) two.push_back(t);
  const int pair = BuildTestMesh(two, "pair");
  g.Display.InfoFileIndex = one;
  g.Display.InfoShellIndex = 1;
  // A 1 x 2 x 3 box has the volume 6 and the surface 2 x (2 + 3 + 6) = 22. Numbers are padded to
  // eight characters, so the spaces in these strings matter.
  EXPECT_EQ(InfoToolSummary(false), "single@@Volume:   6.000@@Surface:   22.00")
      << "a file of one shell shows its own totals";
  g.Display.InfoFileIndex = pair;
  g.Display.InfoShellIndex = 2;
  ShellAt(pair, 2).Name = "second";
  EXPECT_EQ(InfoToolSummary(false), "pair@@second@@Volume:   1.000@@Surface:    6.00");
  g.Display.InfoFileIndex = 0;
  // File index 0 stands for all files: 6 + 1 + 1 = 8 and 22 + 6 + 6 = 34.
  EXPECT_EQ(InfoToolSummary(false), "all Files@@Volume:   8.000@@Surface:   34.00");
  ResetProgramState();
}

}  // namespace
}  // namespace vx::test
