#include "app/export_preview_rules.h"

#include "publish/picture/picture_layout.h"

#include "model/constants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vx {

namespace {

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

// A colour of no pen: 0.15 mm.
constexpr int kDefaultPenWidth = 150;

TPreviewRect Centred(int width, int height) {
  return {(kPreviewAreaWidth - width) / 2, (kPreviewAreaHeight - height) / 2, width, height};
}

}  // namespace

const TPictureTemplate* ChosenTemplate(const TExportChoice& choice) {
  if (choice.Mode == TExportMode::Picture && choice.Type == TPictureType::Icon) return nullptr;
  return choice.Templates2D ? Template2D(choice.Template) : Template3D(choice.Template);
}

bool PrintsDrawingLines(const TExportChoice& choice) {
  const TPictureTemplate* t = ChosenTemplate(choice);
  return choice.Mode == TExportMode::Print && choice.Templates2D && t &&
         t->Views != TTemplateViews::Custom;
}

TExportControls ExportPreviewControls(const TExportChoice& choice) {
  TExportControls c;
  const bool print = choice.Mode == TExportMode::Print;
  const bool icon = !print && choice.Type == TPictureType::Icon;
  const TPictureTemplate* t = ChosenTemplate(choice);
  const bool custom = t && t->Views == TTemplateViews::Custom;
  const bool single = t && !(t->Layout & (kLayoutColumns | kLayoutRows));
  const bool lines = PrintsDrawingLines(choice);

  c.FileInfo =
      choice.InformationTool || (choice.FileCount == 1 && !choice.Templates2D && !icon && single);
  c.Resolution = !print && !icon;
  c.ViewLists = custom;
  c.ViewListsEnabled = custom ? TileCount(t->Layout) : 0;

  // The zoom choice: only a print has one; only the drawing's lines fill "Zoom all", and
  // neither custom views nor the perspective view have a fixed scale.
  int32_t zoom = print ? choice.ZoomMode : kZoomByZoom;
  if (lines ? (zoom < kZoomAll || zoom > kZoomByScale) : zoom != kZoomByScale)
    zoom = lines ? kZoomAll : kZoomByZoom;
  const bool fixed_scale = print && !custom && !choice.Perspective;
  if (!fixed_scale) zoom = kZoomByZoom;
  c.ZoomMode = zoom;
  c.ZoomAll = lines;
  c.ByScaleEnabled = fixed_scale;
  c.ScaleLists = fixed_scale;
  c.PenMap = lines;
  c.RenderChoices = !lines;

  c.ShiftAndZoom = icon || (t && !FixedViewTemplate(*t) && zoom != kZoomAll);
  c.ZoomArrows = c.ShiftAndZoom && zoom != kZoomByScale;
  return c;
}

TPreviewGeometry PicturePreviewGeometry(int width, int height, bool free_space) {
  TPreviewGeometry geo;
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A picture smaller than the area is shown at its size.
  geo.Ratio = std::max({1.0, static_cast<double>(width) / kPreviewAreaWidth,
                        static_cast<double>(height) / kPreviewAreaHeight});
  geo.Panel = Centred(RoundToInt(width / geo.Ratio), RoundToInt(height / geo.Ratio));
  geo.Image = {0, 0, geo.Panel.Width, geo.Panel.Height};
  if (free_space) geo.Image.Height = RoundToInt(geo.Image.Height * kFreeSpaceShare);
  return geo;
}

TPreviewGeometry PrintPreviewGeometry(const TPrinterMetrics& m, bool free_space) {
  TPreviewGeometry geo;
  const double pixel = m.DpiX > 0 ? m.DpiY / m.DpiX : 1;
  const double r1 = std::max(m.PhysWidth, 1) / static_cast<double>(kPreviewAreaWidth) * pixel;
  const double r2 = std::max(m.PhysHeight, 1) / static_cast<double>(kPreviewAreaHeight);
  geo.Ratio = std::max(r1, r2);
  geo.Panel =
      Centred(RoundToInt(m.PhysWidth / geo.Ratio * pixel), RoundToInt(m.PhysHeight / geo.Ratio));
  geo.Image.X = RoundToInt(m.OffsetX / geo.Ratio * pixel);
  geo.Image.Width = RoundToInt(m.HorzRes / geo.Ratio * pixel);
  geo.Image.Y = RoundToInt(m.OffsetY / geo.Ratio);
  geo.Image.Height = RoundToInt(m.VertRes / geo.Ratio);
  if (free_space) geo.Image.Height = RoundToInt(geo.Image.Height * kFreeSpaceShare);
  return geo;
}

uint32_t PenColourValue(uint8_t r, uint8_t gr, uint8_t b) {
  const uint32_t v = r + gr * 256u + b * 65536u;
  return v == 0xFFFFFFu ? 0 : v;
}

int PenOfColour(uint32_t value) {
  for (int i = 0; i < 8; ++i) {
    const TByteRGB& c = AciColors[static_cast<size_t>(i)];
    if (PenColourValue(c.R, c.G, c.B) == value) return i;
  }
  return -1;
}

std::vector<int> InitialPenMap(const std::vector<uint32_t>& colour_values, const float pens[8]) {
  std::vector<int> widths(colour_values.size(), 0);
  for (size_t i = 1; i < colour_values.size(); ++i) {
    const int pen = PenOfColour(colour_values[i]);
    widths[i] = pen >= 0 ? RoundToInt(pens[pen] * 1000.0) : kDefaultPenWidth;
  }
  return widths;
}

std::string PenMapRow(int colour, int width_um, bool inch) {
  char row[64];
  std::snprintf(row, sizeof row, "%4d        %.*f ", colour - 1, inch ? 3 : 2,
                width_um / 1000.0 / (inch ? 25.4 : 1.0));
  return std::string(row) + (inch ? "inch" : "mm");
}

bool PenWidthOfEntry(double value, bool inch, int& width_um) {
  if (!(value > 0) || !std::isfinite(value) || value > 1e6) return false;
  width_um = RoundToInt((inch ? value * 25.4 : value) * 1000.0);
  return true;
}

float StepPictureZoom(float zoom, float half_size, float scene_size, bool widen) {
  const double v = scene_size != 0 ? static_cast<double>(zoom) * half_size / scene_size : 0;
  if (widen && v < 50) return zoom * 1.03375f;
  if (!widen && v > 0.00001) return zoom * 0.96625f;
  return zoom;
}

}  // namespace vx
