// The export preview dialog's rules without widgets: which controls a choice shows, where the
// preview lies, and the zoom arrows' bounds.
#include "app/export_preview_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

struct TControlsCase {
  const char* Name;
  TExportChoice Choice;
  bool FileInfo, Resolution, ViewLists;
  int ViewListsEnabled;
  bool ShiftAndZoom, ZoomArrows, ByScaleEnabled;
  int32_t ZoomMode;
};

TExportChoice Picture(int templ, TPictureType type = TPictureType::Jpeg, int files = 1) {
  TExportChoice c;
  c.Template = templ;
  c.Type = type;
  c.FileCount = files;
  return c;
}
TExportChoice Print(int templ, int32_t zoom, bool perspective = false) {
  TExportChoice c;
  c.Mode = TExportMode::Print;
  c.Template = templ;
  c.ZoomMode = zoom;
  c.Perspective = perspective;
  c.FileCount = 1;
  return c;
}

class ExportControls : public ::testing::TestWithParam<TControlsCase> {};

TEST_P(ExportControls, OfAChoice) {
  const TControlsCase& k = GetParam();
  const TExportControls c = ExportPreviewControls(k.Choice);
  EXPECT_EQ(c.FileInfo, k.FileInfo);
  EXPECT_EQ(c.Resolution, k.Resolution);
  EXPECT_EQ(c.ViewLists, k.ViewLists);
  EXPECT_EQ(c.ViewListsEnabled, k.ViewListsEnabled);
  EXPECT_EQ(c.ShiftAndZoom, k.ShiftAndZoom);
  EXPECT_EQ(c.ZoomArrows, k.ZoomArrows);
  EXPECT_EQ(c.ByScaleEnabled, k.ByScaleEnabled);
  EXPECT_EQ(c.ScaleLists, k.ByScaleEnabled);
  EXPECT_EQ(c.ZoomMode, k.ZoomMode);
  EXPECT_FALSE(c.ZoomAll) << "a 3D print never fills the whole drawing";
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExportControls,
    ::testing::Values(
        //                 file  res    lists  n  shift  arrows scale  zoom
        TControlsCase{"PictureOneView", Picture(0), true, true, false, 0, true, true, false,
                      kZoomByZoom},
        TControlsCase{"PictureFreeSpace", Picture(8), true, true, false, 0, true, true, false,
                      kZoomByZoom},
        TControlsCase{"PictureTwoFilesNoInfo", Picture(0, TPictureType::Jpeg, 2), false, true,
                      false, 0, true, true, false, kZoomByZoom},
        TControlsCase{"PictureTwoViews", Picture(1), false, true, false, 0, true, true, false,
                      kZoomByZoom},
        TControlsCase{"PictureTwoCustomViews", Picture(3), false, true, true, 2, false, false,
                      false, kZoomByZoom},
        TControlsCase{"PictureFourCustomViews", Picture(15), false, true, true, 4, false, false,
                      false, kZoomByZoom},
        TControlsCase{"PictureDefaultViews", Picture(4), false, true, false, 0, false, false, false,
                      kZoomByZoom},
        TControlsCase{"PictureFourViewsFreeSpace", Picture(14), false, true, false, 0, false, false,
                      false, kZoomByZoom},
        TControlsCase{"Icon", Picture(2, TPictureType::Icon), false, false, false, 0, true, true,
                      false, kZoomByZoom},
        TControlsCase{"PrintByZoom", Print(0, kZoomByZoom), true, false, false, 0, true, true, true,
                      kZoomByZoom},
        TControlsCase{"PrintByScaleHidesTheArrows", Print(0, kZoomByScale), true, false, false, 0,
                      true, false, true, kZoomByScale},
        TControlsCase{"PrintZoomAllBecomesByZoom", Print(9, kZoomAll), false, false, false, 0, true,
                      true, true, kZoomByZoom},
        TControlsCase{"PrintCustomViewsHaveNoScale", Print(6, kZoomByScale), false, false, true, 4,
                      false, false, false, kZoomByZoom},
        TControlsCase{"PrintPerspectiveHasNoScale", Print(0, kZoomByScale, true), true, false,
                      false, 0, true, true, false, kZoomByZoom},
        TControlsCase{"PrintDefaultViewsByScale", Print(12, kZoomByScale), false, false, false, 0,
                      false, false, true, kZoomByScale}),
    [](const auto& row) { return std::string(row.param.Name); });

// The 2D view: its own templates; a print of the current view is the drawing's lines with the
// pen map, and only it fills "Zoom all".
struct TControls2DCase {
  const char* Name;
  TExportChoice Choice;
  bool ViewLists, PenMap, ShiftAndZoom;
  int32_t ZoomMode;
};

TExportChoice In2D(TExportChoice c) {
  c.Templates2D = true;
  return c;
}

class ExportControls2D : public ::testing::TestWithParam<TControls2DCase> {};

TEST_P(ExportControls2D, OfAChoice) {
  const TControls2DCase& k = GetParam();
  const TExportControls c = ExportPreviewControls(k.Choice);
  EXPECT_EQ(c.ViewLists, k.ViewLists);
  EXPECT_EQ(c.PenMap, k.PenMap);
  EXPECT_EQ(c.ZoomAll, k.PenMap) << "only the drawing's lines fill the whole drawing";
  EXPECT_EQ(c.RenderChoices, !k.PenMap) << "lines have no anti-aliasing and no background";
  EXPECT_EQ(c.ShiftAndZoom, k.ShiftAndZoom);
  EXPECT_EQ(c.ZoomMode, k.ZoomMode);
  EXPECT_EQ(c.ByScaleEnabled, k.Choice.Mode == TExportMode::Print && !k.ViewLists);
  EXPECT_FALSE(c.FileInfo) << "the file information is a 3D view's";
  EXPECT_EQ(PrintsDrawingLines(k.Choice), k.PenMap);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExportControls2D,
    ::testing::Values(
        //                                              lists  pens   shift  zoom
        TControls2DCase{"PictureOneView", In2D(Picture(0)), false, false, true, kZoomByZoom},
        TControls2DCase{"PictureFourCustomViews", In2D(Picture(2)), true, false, false,
                        kZoomByZoom},
        TControls2DCase{"PrintZoomAll", In2D(Print(0, kZoomAll)), false, true, false, kZoomAll},
        TControls2DCase{"PrintPortraitByZoom", In2D(Print(3, kZoomByZoom)), false, true, true,
                        kZoomByZoom},
        TControls2DCase{"PrintByScale", In2D(Print(3, kZoomByScale)), false, true, true,
                        kZoomByScale},
        TControls2DCase{"PrintCustomViewsAreViews", In2D(Print(4, kZoomAll)), true, false, false,
                        kZoomByZoom},
        TControls2DCase{"PrintCustomViewsHaveNoScale", In2D(Print(5, kZoomByScale)), true, false,
                        false, kZoomByZoom}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PenMap, ColoursOfThePensTakeTheirWidths) {
  const float pens[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  // Entry 0 carries no colour; red is pen 1, white counts as black (pen 0), an orange has
  // none, blue is pen 5.
  const std::vector<uint32_t> colours = {0, PenColourValue(255, 0, 0),
                                         PenColourValue(255, 255, 255), PenColourValue(255, 127, 0),
                                         PenColourValue(0, 0, 255)};
  EXPECT_EQ(InitialPenMap(colours, pens), (std::vector<int>{0, 200, 100, 150, 600}));
  EXPECT_EQ(PenOfColour(PenColourValue(255, 127, 0)), -1);
}

TEST(PenMap, RowsAndEntriesInTheUnit) {
  struct TCase {
    int Colour, Width;
    bool Inch;
    const char* Row;
  };
  for (const TCase& c : {TCase{1, 150, false, "   0        0.15 mm"},
                         TCase{12, 254, true, "  11        0.010 inch"}})
    EXPECT_EQ(PenMapRow(c.Colour, c.Width, c.Inch), c.Row);
  int width = 0;
  ASSERT_TRUE(PenWidthOfEntry(0.01, true, width));
  EXPECT_EQ(width, 254) << "0.01 inch is 0.254 mm";
  ASSERT_TRUE(PenWidthOfEntry(0.35, false, width));
  EXPECT_EQ(width, 350);
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(PenWidthOfEntry(bad, false, width));
}

TEST(ExportControls, TheInformationToolShowsTheFileInfoEverywhere) {
  TExportChoice c = Picture(4, TPictureType::Jpeg, 3);
  EXPECT_FALSE(ExportPreviewControls(c).FileInfo);
  c.InformationTool = true;
  EXPECT_TRUE(ExportPreviewControls(c).FileInfo);
}

TEST(PreviewGeometry, PicturesFitTheAreaCentred) {
  struct TCase {
    int W, H;
    bool Free;
    TPreviewRect Panel, Image;
  };
  const TCase cases[] = {
      {800, 600, false, {8, 0, 267, 200}, {0, 0, 267, 200}},
      {600, 800, false, {67, 0, 150, 200}, {0, 0, 150, 200}},
      {600, 800, true, {67, 0, 150, 200}, {0, 0, 150, 160}},
      {2840, 1000, false, {0, 50, 284, 100}, {0, 0, 284, 100}},
      // A picture smaller than the area is shown at its own size.
      {100, 75, false, {92, 62, 100, 75}, {0, 0, 100, 75}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    const TPreviewGeometry g = PicturePreviewGeometry(c.W, c.H, c.Free);
    EXPECT_EQ(g.Panel, c.Panel);
    EXPECT_EQ(g.Image, c.Image);
  }
}

TEST(PreviewGeometry, APrintShowsTheSheetWithItsPrintableArea) {
  // A4 at 600 dpi with 1/6 inch margins.
  TPrinterMetrics m;
  m.PhysWidth = 4960;
  m.PhysHeight = 7016;
  m.OffsetX = 100;
  m.OffsetY = 100;
  m.HorzRes = 4760;
  m.VertRes = 6816;
  m.DpiX = m.DpiY = 600;
  EXPECT_EQ(m.MarginRight(), 100);
  EXPECT_EQ(m.MarginBottom(), 100);
  EXPECT_NEAR(m.PrintableWidthMM(), 201.51, 0.01);
  const TPreviewGeometry g = PrintPreviewGeometry(m, false);
  EXPECT_NEAR(g.Ratio, 35.08, 0.001);
  EXPECT_EQ(g.Panel, (TPreviewRect{71, 0, 141, 200}));
  EXPECT_EQ(g.Image, (TPreviewRect{3, 3, 136, 194}));
  EXPECT_EQ(PrintPreviewGeometry(m, true).Image.Height, 155);
  // Pixels twice as wide as high: the sheet is drawn twice as wide as its pixel count says.
  m.DpiX = 300;
  m.PhysWidth = 2480;
  m.OffsetX = 50;
  m.HorzRes = 2380;
  EXPECT_EQ(PrintPreviewGeometry(m, false).Panel, (TPreviewRect{71, 0, 141, 200}));
}

TEST(PictureZoom, ArrowsStopAtTheirBounds) {
  EXPECT_FLOAT_EQ(StepPictureZoom(1.0f, 5, 5, true), 1.03375f);
  EXPECT_FLOAT_EQ(StepPictureZoom(1.0f, 5, 5, false), 0.96625f);
  EXPECT_FLOAT_EQ(StepPictureZoom(50.0f, 5, 5, true), 50.0f) << "no wider than 50";
  EXPECT_FLOAT_EQ(StepPictureZoom(0.00001f, 5, 5, false), 0.00001f) << "no narrower";
  EXPECT_FLOAT_EQ(StepPictureZoom(49.0f, 5, 5, true), 49.0f * 1.03375f);
}

TEST(PrintGrey, WeightsOfAMonochromePrinter) {
  EXPECT_EQ(PrintGrey(255, 255, 255), 255);
  EXPECT_EQ(PrintGrey(255, 0, 0), 76);
  EXPECT_EQ(PrintGrey(0, 255, 0), 150);
  EXPECT_EQ(PrintGrey(0, 0, 255), 27);
}

}  // namespace
}  // namespace vx
