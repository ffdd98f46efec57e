// Pictures without a display: the templates' tiles, the picture sizes, the render size of a
// printed page, the 256-colour icon (its bytes, palette, mask and label bar) and the picture
// writers, whose files ImageMagick reads back.
#include "publish/picture/icon_file.h"
#include "publish/picture/picture_layout.h"
#include "publish/picture/picture_writers.h"
#include "publish/publish_support.h"
#include "publish/write_status.h"
#include "support/require.h"
#include "support/tool_output.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace vx::test {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// ---- Layout -----------------------------------------------------------------------------------

struct TTileCase {
  const char* Name;
  int Width, Height;
  uint8_t Layout;
  std::vector<TTileRect> Tiles;
};

class PictureTiles_ : public ::testing::TestWithParam<TTileCase> {};

TEST_P(PictureTiles_, CoverThePictureExactly) {
  const TTileCase& c = GetParam();
  EXPECT_EQ(PictureTiles(c.Width, c.Height, c.Layout), c.Tiles);
  EXPECT_EQ(static_cast<int>(c.Tiles.size()), TileCount(c.Layout));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PictureTiles_,
    ::testing::Values(
        TTileCase{"FourViewsOdd",
                  1001,
                  751,
                  kLayoutColumns | kLayoutRows,
                  {{0, 0, 500, 375}, {500, 0, 501, 375}, {0, 375, 500, 376}, {500, 375, 501, 376}}},
        TTileCase{"FourViewsEven",
                  800,
                  600,
                  kLayoutColumns | kLayoutRows,
                  {{0, 0, 400, 300}, {400, 0, 400, 300}, {0, 300, 400, 300}, {400, 300, 400, 300}}},
        TTileCase{
            "TwoColumnsOdd", 1001, 600, kLayoutColumns, {{0, 0, 500, 600}, {500, 0, 501, 600}}},
        // Two rows of an odd height: the lower row takes the last line too (none stays white).
        TTileCase{"TwoRowsOdd", 600, 801, kLayoutRows, {{0, 0, 600, 400}, {0, 400, 600, 401}}},
        TTileCase{"Single", 640, 480, kLayoutSingle, {{0, 0, 640, 480}}},
        TTileCase{"FreeSpaceSingle", 600, 640, kLayoutFreeSpace, {{0, 0, 600, 640}}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PictureTemplates, NamesLayoutsAndViewsOfTheList) {
  const auto t = Templates3D();
  ASSERT_EQ(t.size(), 16u);
  EXPECT_STREQ(t[4].Name, "Landscape: 4 default Views");
  EXPECT_EQ(t[4].Views, TTemplateViews::Default);
  EXPECT_EQ(t[8].Layout, kLayoutFreeSpace);
  EXPECT_EQ(t[14].Layout, kLayoutColumns | kLayoutRows | kLayoutFreeSpace);
  EXPECT_EQ(t[14].Views, TTemplateViews::Default);
  EXPECT_STREQ(t[1].Line3, "3D Orientation + 180\xC2\xB0vert.rotated");
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(t[i].Orientation,
              i < 7 ? TPictureOrientation::Landscape : TPictureOrientation::Portrait)
        << t[i].Name;
  EXPECT_EQ(Template3D(16), nullptr);
  EXPECT_EQ(Template3D(-1), nullptr);
  ASSERT_EQ(IconTemplates().size(), 4u);
  EXPECT_EQ(IconTemplates()[3].Size, 48);
  EXPECT_TRUE(IconTemplates()[3].LabelBar);
}

struct TSizeCase {
  const char* Name;
  TPictureSizeChoice Choice;
  int CustomWidth, CustomHeight, Limit;
  bool Portrait;
  TPictureSize Expected;
};

class ChosenSize : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(ChosenSize, FixedCustomClampedAndPortrait) {
  const TSizeCase& c = GetParam();
  EXPECT_EQ(ChosenPictureSize(c.Choice, c.CustomWidth, c.CustomHeight, c.Limit, c.Portrait),
            c.Expected);
}

using C = TPictureSizeChoice;
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChosenSize,
    ::testing::Values(TSizeCase{"Fixed640", C::Size640, 1, 1, 10000, false, {640, 480}},
                      TSizeCase{"Fixed800", C::Size800, 1, 1, 10000, false, {800, 600}},
                      TSizeCase{"Fixed800Portrait", C::Size800, 1, 1, 10000, true, {600, 800}},
                      TSizeCase{"Fixed1024", C::Size1024, 1, 1, 10000, false, {1024, 768}},
                      TSizeCase{"CustomAsTyped", C::Custom, 1001, 751, 10000, false, {1001, 751}},
                      TSizeCase{"CustomTooSmall", C::Custom, 50, 20, 10000, false, {100, 75}},
                      TSizeCase{
                          "CustomAboveTheLimit", C::Custom, 12000, 9000, 4086, false, {4086, 4086}},
                      TSizeCase{"CustomPortrait", C::Custom, 1000, 300, 10000, true, {300, 1000}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PictureSizes, AspectHeightAndTheLimit) {
  EXPECT_EQ(AspectHeight(100), 75);
  EXPECT_EQ(AspectHeight(1001), 751);
  EXPECT_EQ(AspectHeight(1024), 768);
  EXPECT_EQ(AspectHeight(10000), 7500);
  EXPECT_EQ(PictureSizeLimit(16374), 10000) << "never above 10000 a side";
  EXPECT_EQ(PictureSizeLimit(4086), 4086) << "the renderer's own limit";
}

struct TPrintCase {
  const char* Name;
  int Width, Height;
  uint8_t Layout;
  bool Portrait;
  int RenderWidth, RenderHeight, PageHeight;
  double Factor;
};

class PrintRender : public ::testing::TestWithParam<TPrintCase> {};

TEST_P(PrintRender, SizesOfAPage) {
  const TPrintCase& c = GetParam();
  const TPrintRender r = PrintRenderSize(c.Width, c.Height, c.Layout, c.Portrait);
  EXPECT_EQ(r.Width, c.RenderWidth);
  EXPECT_EQ(r.Height, c.RenderHeight);
  EXPECT_EQ(r.PageHeight, c.PageHeight);
  EXPECT_NEAR(r.Factor, c.Factor, 0.0005);
}

// A4 at 600 dpi: 4960 x 7016 printable pixels.
INSTANTIATE_TEST_SUITE_P(
    Pages, PrintRender,
    ::testing::Values(
        TPrintCase{"A4PortraitOneView", 4960, 7016, kLayoutSingle, true, 1414, 2000, 7016, 3.508},
        TPrintCase{"A4LandscapeOneView", 7016, 4960, kLayoutSingle, false, 2000, 1414, 4960, 3.508},
        TPrintCase{"A4LandscapeTwoColumns", 7016, 4960, kLayoutColumns, false, 2829, 2000, 4960,
                   2.48},
        TPrintCase{"A4PortraitFourViews", 4960, 7016, kLayoutColumns | kLayoutRows, true, 2828,
                   4000, 7016, 1.754},
        TPrintCase{"A4PortraitFourViewsFreeSpace", 4960, 7016,
                   kLayoutColumns | kLayoutRows | kLayoutFreeSpace, true, 2828, 3200, 5613, 1.754},
        TPrintCase{"SmallPageAtItsSize", 800, 1000, kLayoutSingle, true, 800, 1000, 1000, 1.0}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PrintScale, ListAndFactors) {
  ASSERT_EQ(PrintScaleNames().size(), 9u);
  EXPECT_STREQ(PrintScaleNames()[kPrintScaleOneToOne], "  1:1");
  EXPECT_EQ(PrintScaleFactor(0), 100);
  EXPECT_EQ(PrintScaleFactor(kPrintScaleOneToOne), 1);
  EXPECT_EQ(PrintScaleFactor(8), 0.01);
  EXPECT_EQ(PrintScaleFactor(9), 1) << "outside the list";
  EXPECT_EQ(PrintScaleFactor(-1), 1);
}

// ---- Icon -------------------------------------------------------------------------------------

TIconPicture Filled(int size, uint8_t r, uint8_t g, uint8_t b) {
  TIconPicture p;
  p.Size = size;
  p.Rgb.resize(static_cast<size_t>(size) * size * 3);
  for (size_t i = 0; i < p.Rgb.size(); i += 3) {
    p.Rgb[i] = r;
    p.Rgb[i + 1] = g;
    p.Rgb[i + 2] = b;
  }
  return p;
}

TEST(IconImage, BytesOfBothSizes) {
  for (int size : {32, 48}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> image = IconImageBytes(Filled(size, 10, 20, 30));
    ASSERT_EQ(image.size(), size == 32 ? 2216u : 3752u);
    EXPECT_EQ(U32(image, 0), 40u);
    EXPECT_EQ(U32(image, 4), static_cast<uint32_t>(size));
    EXPECT_EQ(U32(image, 8), static_cast<uint32_t>(2 * size)) << "colours and mask";
    EXPECT_EQ(U16(image, 12), 1);
    EXPECT_EQ(U16(image, 14), 8);
    EXPECT_EQ(U32(image, 16), 0u);
    EXPECT_EQ(U32(image, 20), image.size() - 40 - 1024);
    EXPECT_EQ(U32(image, 32), 0u);
    EXPECT_EQ(U32(image, 36), 256u);
    // One colour: palette entry 0 (blue, green, red, 0), every index 0, an opaque mask.
    EXPECT_EQ(image[40], 30);
    EXPECT_EQ(image[41], 20);
    EXPECT_EQ(image[42], 10);
    EXPECT_EQ(image[43], 0);
    for (size_t i = 40 + 1024; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << i;
    const std::vector<uint8_t> file = IconFileBytes(size, image);
    ASSERT_EQ(file.size(), size == 32 ? 2238u : 3774u);
    EXPECT_EQ(U16(file, 0), 0);
    EXPECT_EQ(U16(file, 2), 1) << "an icon";
    EXPECT_EQ(U16(file, 4), 1) << "one image";
    EXPECT_EQ(file[6], size);
    EXPECT_EQ(file[7], size);
    EXPECT_EQ(file[8], 0);
    EXPECT_EQ(U16(file, 10), 0);
    EXPECT_EQ(U16(file, 12), 8);
    EXPECT_EQ(U32(file, 14), image.size());
    EXPECT_EQ(U32(file, 18), 22u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin() + 22));
  }
}

TEST(IconImage, RowsAreBottomUpAndTheMaskMostSignificantBitFirst) {
  TIconPicture p = Filled(32, 0, 0, 0);
  // The top left pixel white, and transparent.
  p.Rgb[0] = p.Rgb[1] = p.Rgb[2] = 255;
  p.Transparent.assign(32 * 32, 0);
  p.Transparent[0] = 1;
  p.Transparent[32 * 31 + 31] = 1;  // the bottom right one
  TIconPicture shown;
  const std::vector<uint8_t> image = IconImageBytes(p, &shown);
  const size_t indices = 40 + 1024, mask = indices + 32 * 32;
  const uint8_t white = image[indices + 31 * 32];  // the top row is the last one
  const uint8_t black = image[indices];
  ASSERT_NE(white, black);
  EXPECT_EQ(image[40 + white * 4], 255);
  EXPECT_EQ(image[40 + black * 4], 0);
  EXPECT_EQ(image[mask + 31 * 4], 0x80) << "top row, leftmost pixel";
  EXPECT_EQ(image[mask + 3], 0x01) << "bottom row, rightmost pixel";
  EXPECT_EQ(shown.Transparent[0], 1);
  EXPECT_EQ(shown.Rgb[0], 255);
}

TEST(IconImage, APaletteOfFewColoursIsExactAndAlways256Entries) {
  TIconPicture p = Filled(48, 0, 0, 0);
  const uint8_t colours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {58, 110, 165}, {0, 0, 0}};
  for (int i = 0; i < 48 * 48; ++i) std::memcpy(&p.Rgb[i * 3], colours[i % 5], 3);
  TIconPicture shown;
  IconImageBytes(p, &shown);
  EXPECT_EQ(shown.Rgb, p.Rgb) << "every colour is its own palette entry";
  const TIconPalette palette = QuantizePalette(p.Rgb.data(), 48 * 48);
  int used = 0;
  for (const auto& c : palette)
    for (const auto& k : colours)
      if (c[0] == k[0] && c[1] == k[1] && c[2] == k[2]) ++used;
  EXPECT_GE(used, 5);
}

TEST(IconImage, ManyColoursReduceTo256NearOnes) {
  // 48 x 48 pixels of different colours.
  TIconPicture p;
  p.Size = 48;
  for (int i = 0; i < 48 * 48; ++i) {
    p.Rgb.push_back(static_cast<uint8_t>(i % 256));
    p.Rgb.push_back(static_cast<uint8_t>((i * 7) % 256));
    p.Rgb.push_back(static_cast<uint8_t>(i / 9));
  }
  TIconPicture shown;
  const std::vector<uint8_t> image = IconImageBytes(p, &shown);
  ASSERT_EQ(image.size(), 3752u);
  std::set<std::array<uint8_t, 3>> distinct;
  double error = 0;
  for (int i = 0; i < 48 * 48; ++i) {
    distinct.insert({shown.Rgb[i * 3], shown.Rgb[i * 3 + 1], shown.Rgb[i * 3 + 2]});
    for (int c = 0; c < 3; ++c) error += std::abs(shown.Rgb[i * 3 + c] - p.Rgb[i * 3 + c]);
  }
  EXPECT_LE(distinct.size(), 256u);
  EXPECT_GT(distinct.size(), 128u);
  EXPECT_LT(error / (48 * 48 * 3), 16) << "the palette stays near the picture";
  EXPECT_EQ(IconImageBytes(p), image) << "the same picture gives the same icon";
}

TEST(IconImage, TheLabelBarIsOpaqueWithTheWhiteMark) {
  TIconPicture p = Filled(32, 0, 0, 0);
  p.Transparent.assign(32 * 32, 1);
  PaintIconLabelBar(p);
  int white = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t* c = &p.Rgb[(y * 32 + x) * 3];
      if (y < 22) {
        EXPECT_EQ(c[0], 0);
        EXPECT_EQ(p.Transparent[y * 32 + x], 1);
        continue;
      }
      EXPECT_EQ(p.Transparent[y * 32 + x], 0) << "the bar stays opaque";
      if (c[0] == 255 && c[1] == 255 && c[2] == 255) {
        ++white;
        EXPECT_GE(y, 23) << "the mark lies within rows Size - 9 .. Size - 2";
        EXPECT_LE(y, 30);
      } else {
        EXPECT_TRUE(c[0] == 58 && c[1] == 110 && c[2] == 165) << x << "," << y;
      }
    }
  EXPECT_GT(white, 20);
}

TEST(IconImage, TransparentIsNearWhiteOnWhiteAndNearBlackOnBlack) {
  // Four pixels: background (white / black), a white part, a black part, a grey part.
  const std::vector<uint8_t> on_white = {255, 255, 253, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  const std::vector<uint8_t> on_black = {4, 0, 4, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  EXPECT_EQ(IconTransparency(2, on_white, on_black), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(IconTransparency(2, {}, on_black), (std::vector<uint8_t>{0, 0, 0, 0}))
      << "a failed second rendering makes nothing transparent";
  const std::vector<uint8_t> edge_white = {252, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> edge_black = {0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(IconTransparency(2, edge_white, on_black)[0], 0) << "252 is not near white";
  EXPECT_EQ(IconTransparency(2, on_white, edge_black)[1], 0) << "5 is not near black";
}

// ---- Writers ----------------------------------------------------------------------------------

class PictureWriters : public PublishTest {
 protected:
  TWriteRequest Frame(TWriterId id, int w, int h) {
    TWriteRequest r;
    r.Writer = id;
    r.Source = TWriteSource::Scene;
    r.Options.FrameWidth = w;
    r.Options.FrameHeight = h;
    r.Options.FrameRgb.resize(static_cast<size_t>(w) * h * 3);
    // Left half red, right half blue.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &r.Options.FrameRgb[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = x < w / 2 ? 200 : 0;
        p[1] = 0;
        p[2] = x < w / 2 ? 0 : 200;
      }
    return r;
  }
  std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(PictureWriters, JpegOfTheQualitySetAsImageMagickReadsIt) {
  if (!ToolInstalled("identify")) VX_MISSING("imagemagick is not installed");
  for (int quality : {35, 73, 100}) {
    SCOPED_TRACE(quality);
    TWriteRequest r = Frame(TWriterId::PictureJpeg, 101, 75);
    r.Options.JpegQuality = quality;
    r.Targets = {Path("q" + std::to_string(quality) + ".jpg")};
    TWriteReport report;
    ASSERT_TRUE(RunWriter(g.Scene, r, report).Ok()) << report.Detail;
    EXPECT_EQ(ToolOutput("identify -format '%Q %w %h %m' " + ShellQuoted(r.Target())),
              std::to_string(quality) + " 101 75 JPEG");
    // The left half is red, within what the compression changes.
    int red = 0, green = 0, blue = 0;
    const std::string left =
        ToolOutput("convert " + ShellQuoted(r.Target()) + " -format '%[pixel:p{10,30}]' info:");
    ASSERT_EQ(std::sscanf(left.c_str(), "srgb(%d,%d,%d)", &red, &green, &blue), 3) << left;
    EXPECT_NEAR(red, 200, 8);
    EXPECT_NEAR(green + blue, 0, 16);
  }
}

TEST_F(PictureWriters, BitmapOf24BitsAPixel) {
  TWriteRequest r = Frame(TWriterId::PictureBmp, 101, 75);
  r.Targets = {Path("p.bmp")};
  TWriteReport report;
  ASSERT_TRUE(RunWriter(g.Scene, r, report).Ok()) << report.Detail;
  const std::vector<uint8_t> b = Bytes(r.Target());
  ASSERT_GT(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32(b, 18), 101u);
  EXPECT_EQ(U32(b, 22), 75u);
  EXPECT_EQ(U16(b, 28), 24) << "bits a pixel";
  EXPECT_EQ(U32(b, 30), 0u) << "not compressed";
  if (!ToolInstalled("identify")) VX_MISSING("imagemagick is not installed");
  EXPECT_EQ(ToolOutput("identify -format '%w %h %m %[pixel:p{90,10}]' " + ShellQuoted(r.Target())),
            "101 75 BMP3 srgb(0,0,200)");
}

TEST_F(PictureWriters, IconFileOfTheImageAsImageMagickReadsIt) {
  TWriteRequest r;
  r.Writer = TWriterId::PictureIcon;
  r.Source = TWriteSource::Scene;
  r.Targets = {Path("i.ico")};
  r.Options.FrameWidth = r.Options.FrameHeight = 48;
  r.Options.Icon = IconImageBytes(Filled(48, 0, 200, 0));
  TWriteReport report;
  ASSERT_TRUE(RunWriter(g.Scene, r, report).Ok()) << report.Detail;
  EXPECT_EQ(Bytes(r.Target()).size(), 3774u);
  if (!ToolInstalled("identify")) VX_MISSING("imagemagick is not installed");
  EXPECT_EQ(ToolOutput("identify -format '%w %h %m %[pixel:p{5,5}]' " + ShellQuoted(r.Target())),
            "48 48 ICO srgba(0,200,0,1)");
}

TEST_F(PictureWriters, NothingToWriteOrNowhereToWriteLeavesNoFile) {
  struct TCase {
    const char* Name;
    TWriterId Id;
    bool NoFrame;
    std::string Target;
  };
  const TCase cases[] = {
      {"jpeg without a frame", TWriterId::PictureJpeg, true, Path("none.jpg")},
      {"icon without its image", TWriterId::PictureIcon, true, Path("none.ico")},
      {"bitmap into a missing folder", TWriterId::PictureBmp, false, Path("missing/p.bmp")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWriteRequest r = Frame(c.Id, 20, 10);
    if (c.NoFrame) r.Options.FrameRgb.clear();
    r.Targets = {c.Target};
    TWriteReport report;
    const TStatus s = RunWriter(g.Scene, r, report);
    EXPECT_FALSE(s.Ok());
    EXPECT_EQ(s.Message.rfind(kIoErrorWhileSaving, 0), 0u) << s.Message;
    EXPECT_FALSE(std::filesystem::exists(c.Target));
  }
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(Path("x")).parent_path()))
      << "no temporary file is left";
}

}  // namespace
}  // namespace vx::test
