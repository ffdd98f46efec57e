#include "app/export_preview_rules.h"

#include "publish/picture/picture_layout.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

TPreviewRect Centred(int width, int height) {
  return {(kPreviewAreaWidth - width) / 2, (kPreviewAreaHeight - height) / 2, width, height};
}

}  // namespace

TExportControls ExportPreviewControls(const TExportChoice& choice) {
  TExportControls c;
  const bool print = choice.Mode == TExportMode::Print;
  const bool icon = !print && choice.Type == TPictureType::Icon;
  const TPictureTemplate* t = icon ? nullptr : Template3D(choice.Template);
  const bool custom = t && t->Views == TTemplateViews::Custom;
  const bool single = t && !(t->Layout & (kLayoutColumns | kLayoutRows));

  c.FileInfo = choice.InformationTool || (choice.FileCount == 1 && !icon && single);
  c.Resolution = !print && !icon;
  c.ViewLists = custom;
  c.ViewListsEnabled = custom ? TileCount(t->Layout) : 0;

  // The zoom choice: only a print has one; a 3D print never fills "Zoom all", and neither custom
  // views nor the perspective view have a fixed scale.
  int32_t zoom = print ? choice.ZoomMode : kZoomByZoom;
  if (zoom != kZoomByScale) zoom = kZoomByZoom;
  const bool fixed_scale = print && !custom && !choice.Perspective;
  if (!fixed_scale) zoom = kZoomByZoom;
  c.ZoomMode = zoom;
  c.ZoomAll = false;
  c.ByScaleEnabled = fixed_scale;
  c.ScaleLists = fixed_scale;

  c.ShiftAndZoom = icon || (t && !FixedViewTemplate(*t));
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

float StepPictureZoom(float zoom, float half_size, float scene_size, bool widen) {
  const double v = scene_size != 0 ? static_cast<double>(zoom) * half_size / scene_size : 0;
  if (widen && v < 50) return zoom * 1.03375f;
  if (!widen && v > 0.00001) return zoom * 0.96625f;
  return zoom;
}

}  // namespace vx
