#include "publish/picture/picture_layout.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

using O = TPictureOrientation;
using V = TTemplateViews;

constexpr TPictureTemplate kTemplates3D[] = {
    {"Landscape: 1 View", O::Landscape, kLayoutSingle, "1 View", "3D Orientation", V::Current},
    {"Landscape: 2 Views - 1", O::Landscape, kLayoutColumns, "2 Views",
     "3D Orientation + 180\xC2\xB0vert.rotated", V::TurnedUp},
    {"Landscape: 2 Views - 2", O::Landscape, kLayoutColumns, "2 Views",
     "3D Orientation + 180\xC2\xB0hor.rotated", V::TurnedRight},
    {"Landscape: 2 Custom Views", O::Landscape, kLayoutColumns, "2 Views", "Select 2 Custom Views",
     V::Custom},
    {"Landscape: 4 default Views", O::Landscape, kLayoutColumns | kLayoutRows, "4 Views",
     "3 default Views + 3D Orientation", V::Default},
    {"Landscape: 4 rotated Views", O::Landscape, kLayoutColumns | kLayoutRows, "4 Views",
     "4 x 3D Orientation", V::Rotated},
    {"Landscape: 4 Custom Views", O::Landscape, kLayoutColumns | kLayoutRows, "4 Views",
     "Select 4 Custom Views", V::Custom},
    {"Portrait: 1 View", O::Portrait, kLayoutSingle, "1 View", "3D Orientation", V::Current},
    {"Portrait: 1 View + Free Space", O::Portrait, kLayoutFreeSpace, "1 View + Free Space",
     "3D Orientation", V::Current},
    {"Portrait: 2 Views - 1", O::Portrait, kLayoutRows, "2 Views",
     "3D Orientation + 180\xC2\xB0vert.rotated", V::TurnedUp},
    {"Portrait: 2 Views - 2", O::Portrait, kLayoutRows, "2 Views",
     "3D Orientation + 180\xC2\xB0hor.rotated", V::TurnedRight},
    {"Portrait: 2 Custom Views", O::Portrait, kLayoutRows, "2 Views", "Select 2 Custom Views",
     V::Custom},
    {"Portrait: 4 default Views", O::Portrait, kLayoutColumns | kLayoutRows, "4 Views",
     "3 default Views + 3D Orientation", V::Default},
    {"Portrait: 4 rotated Views", O::Portrait, kLayoutColumns | kLayoutRows, "4 Views",
     "4 x 3D Orientation", V::Rotated},
    {"Portrait: 4 Views + Free Space", O::Portrait, kLayoutColumns | kLayoutRows | kLayoutFreeSpace,
     "4 Views + Free Space", "4 x 3D Orientation", V::Default},
    {"Portrait: 4 Custom Views", O::Portrait, kLayoutColumns | kLayoutRows, "4 Views",
     "Select 4 Custom Views", V::Custom},
};

// The templates of the 2D view: one view shows the current view, the others the chosen custom
// views.
constexpr TPictureTemplate kTemplates2D[] = {
    {"Landscape: 1 View", O::Landscape, kLayoutSingle, "1 View", "", V::Current},
    {"Landscape: 2 Custom Views", O::Landscape, kLayoutColumns, "2 Views", "Select 2 Custom Views",
     V::Custom},
    {"Landscape: 4 custom Views", O::Landscape, kLayoutColumns | kLayoutRows, "4 Views",
     "Select 4 Custom Views", V::Custom},
    {"Portrait: 1 View", O::Portrait, kLayoutSingle, "1 View", "", V::Current},
    {"Portrait: 2 Custom Views", O::Portrait, kLayoutRows, "2 Views", "Select 2 Custom Views",
     V::Custom},
    {"Portrait: 4 Custom Views", O::Portrait, kLayoutColumns | kLayoutRows, "4 Views",
     "Select 4 Custom Views", V::Custom},
};

constexpr TIconTemplate kIconTemplates[] = {
    {"Icon 32 x 32", 32, "Icon 32 x 32", false},
    {"Icon 32 x 32 Vexlora", 32, "Icon 32 x 32 + Text Vexlora", true},
    {"Icon 48 x 48", 48, "Icon 48 x 48", false},
    {"Icon 48 x 48 Vexlora", 48, "Icon 48 x 48 + Text Vexlora", true},
};

constexpr const char* kScaleNames[] = {"100:1", " 10:1", "  5:1", "  2:1", "  1:1",
                                       "  1:2", "  1:5", " 1:10", "1:100"};
constexpr double kScaleFactors[] = {100, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.01};

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

std::span<const TPictureTemplate> Templates3D() { return kTemplates3D; }

const TPictureTemplate* Template3D(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kTemplates3D))) return nullptr;
  return &kTemplates3D[index];
}

std::span<const TPictureTemplate> Templates2D() { return kTemplates2D; }

const TPictureTemplate* Template2D(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kTemplates2D))) return nullptr;
  return &kTemplates2D[index];
}

int PictureViewsTemplate(const TPictureTemplate& t) {
  for (size_t i = 0; i < std::size(kTemplates3D); ++i)
    if (&kTemplates3D[i] == &t) return static_cast<int>(i);
  return t.Views == TTemplateViews::Custom ? 3 : 0;
}

std::span<const TIconTemplate> IconTemplates() { return kIconTemplates; }

int TileCount(uint8_t layout) {
  return ((layout & kLayoutColumns) ? 2 : 1) * ((layout & kLayoutRows) ? 2 : 1);
}

bool FixedViewTemplate(const TPictureTemplate& t) {
  return t.Views == TTemplateViews::Custom || t.Views == TTemplateViews::Default;
}

std::vector<TTileRect> PictureTiles(int width, int height, uint8_t layout) {
  const bool columns = (layout & kLayoutColumns) != 0, rows = (layout & kLayoutRows) != 0;
  const int base_w = columns ? width / 2 : width, base_h = rows ? height / 2 : height;
  std::vector<TTileRect> tiles;
  for (int row = 0; row < (rows ? 2 : 1); ++row) {
    for (int col = 0; col < (columns ? 2 : 1); ++col) {
      TTileRect t;
      t.X = col * base_w;
      t.Y = row * base_h;
      t.Width = col == 1 ? width - base_w : base_w;
      t.Height = row == 1 ? height - base_h : base_h;
      tiles.push_back(t);
    }
  }
  return tiles;
}

int AspectHeight(int width) { return RoundToInt(width / 1.3333333); }

int PictureSizeLimit(int renderer_max_side) {
  return std::clamp(renderer_max_side, kMinPictureWidth, kMaxPictureLimit);
}

TPictureSize ChosenPictureSize(TPictureSizeChoice choice, int custom_width, int custom_height,
                               int limit, bool portrait) {
  TPictureSize s;
  switch (choice) {
    case TPictureSizeChoice::Size640:
      s = {640, 480};
      break;
    case TPictureSizeChoice::Size800:
      s = {800, 600};
      break;
    case TPictureSizeChoice::Size1024:
      s = {1024, 768};
      break;
    case TPictureSizeChoice::Custom:
      s = {std::clamp(custom_width, kMinPictureWidth, std::max(limit, kMinPictureWidth)),
           std::clamp(custom_height, kMinPictureHeight, std::max(limit, kMinPictureHeight))};
      break;
  }
  if (portrait) std::swap(s.Width, s.Height);
  return s;
}

TPrintRender PrintRenderSize(int page_width, int page_height, uint8_t layout, bool portrait) {
  TPrintRender r;
  const int limit_x = (layout & kLayoutColumns) ? 4000 : 2000;
  const int limit_y = (layout & kLayoutRows) ? 4000 : 2000;
  const double w = std::max(page_width, 1), h0 = std::max(page_height, 1);
  r.Factor = std::max(w / std::min(w, static_cast<double>(limit_x)),
                      h0 / std::min(h0, static_cast<double>(limit_y)));
  double h = h0;
  if (portrait && (layout & kLayoutFreeSpace)) h = std::max(1, RoundToInt(h * kFreeSpaceShare));
  r.PageHeight = static_cast<int>(h);
  const double q = w / h;
  if (q <= 1) {
    r.Width = RoundToInt(h * q / r.Factor);
    r.Height = RoundToInt(h / r.Factor);
  } else {
    r.Width = RoundToInt(w / r.Factor);
    r.Height = RoundToInt(w / q / r.Factor);
  }
  r.Width = std::max(r.Width, 1);
  r.Height = std::max(r.Height, 1);
  return r;
}

std::span<const char* const> PrintScaleNames() { return kScaleNames; }

double PrintScaleFactor(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kScaleFactors))) return 1;
  return kScaleFactors[index];
}

}  // namespace vx
