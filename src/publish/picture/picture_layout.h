// The page and picture layouts of Create Picture and Print: the templates (one, two or four
// views, landscape or portrait, optionally with free space under the views), the picture sizes
// the dialog offers, where each view's tile lies, and the size a printed page is rendered at.
// Plain arithmetic, no display: the export preview dialog, the picture and print output and
// their tests share it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vx {

// Bits of a template's layout code.
inline constexpr uint8_t kLayoutColumns = 1;      // two columns
inline constexpr uint8_t kLayoutRows = 2;         // two rows (with kLayoutColumns: 2 x 2)
inline constexpr uint8_t kLayoutSingle = 64;      // one view
inline constexpr uint8_t kLayoutFreeSpace = 128;  // the views take the upper 80 % of the
                                                  // picture, the rest stays white
// The share of a free-space template's picture that its views take.
inline constexpr double kFreeSpaceShare = 0.8;

enum class TPictureOrientation : uint8_t { Landscape = 1, Portrait = 2 };

// What the views of a template show.
enum class TTemplateViews : uint8_t {
  Current,      // the current view
  TurnedUp,     // current; current turned 180 degrees about the screen's up axis
  TurnedRight,  // current; current turned 180 degrees about the screen's right axis
  Custom,       // the custom views chosen in the view lists
  Default,      // front, right, top, isometric, all at one scale
  Rotated,      // current; turned +90, 180, -90 degrees about the screen's right axis
};

struct TPictureTemplate {
  const char* Name;
  TPictureOrientation Orientation;
  uint8_t Layout;
  const char* Line2;  // the info panel's two description lines
  const char* Line3;
  TTemplateViews Views;
};

// The templates of the 3D view, in the order of the dialog's list.
std::span<const TPictureTemplate> Templates3D();
// Template `index` of the 3D list, or null.
const TPictureTemplate* Template3D(int index);

// The templates of the 2D view (one view, or two or four custom views).
std::span<const TPictureTemplate> Templates2D();
const TPictureTemplate* Template2D(int index);
// The entry of Templates3D() whose views a template's views are drawn as: a 3D template's own
// index; a 2D template draws as "Landscape: 1 View" (0) or, with custom views, as
// "Landscape: 2 Custom Views" (3), its own layout placing the views.
int PictureViewsTemplate(const TPictureTemplate& t);

struct TIconTemplate {
  const char* Name;
  int Size;  // pixels a side
  const char* Line2;
  bool LabelBar;  // the bar with the program's mark along the bottom
};
std::span<const TIconTemplate> IconTemplates();

// The number of views (tiles) of a layout code: 1, 2 or 4.
int TileCount(uint8_t layout);
// Whether a template's views stand apart from the shift and zoom controls (their views come
// from custom or default views).
bool FixedViewTemplate(const TPictureTemplate& t);

struct TTileRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TTileRect&) const = default;
};
// The tiles of a picture of width x height in the order the views are numbered: the base tile
// is the picture halved along each split axis (rounded down); the second column is one pixel
// wider when the width is odd and the second row one pixel taller when the height is odd, so
// the tiles cover the picture exactly. Two columns: left, right; two rows: top, bottom; 2 x 2:
// top left, top right, bottom left, bottom right.
std::vector<TTileRect> PictureTiles(int width, int height, uint8_t layout);

// The sizes of the picture choice.
enum class TPictureSizeChoice : uint8_t { Custom, Size640, Size800, Size1024 };
// The smallest custom picture.
inline constexpr int kMinPictureWidth = 100, kMinPictureHeight = 75;
// The largest picture side, whatever the renderer could do.
inline constexpr int kMaxPictureLimit = 10000;
// Above this many pixels the user is asked before the picture is made.
inline constexpr long long kLargePicturePixels = 50000000;
// The height that keeps 4:3 for a width: round(width / 1.3333333).
int AspectHeight(int width);
struct TPictureSize {
  int Width = 0, Height = 0;
  bool operator==(const TPictureSize&) const = default;
};
// The picture size of a choice: the fixed sizes as they are, a custom size clamped to
// kMinPictureWidth x kMinPictureHeight below and to `limit` above; a portrait template swaps
// width and height.
TPictureSize ChosenPictureSize(TPictureSizeChoice choice, int custom_width, int custom_height,
                               int limit, bool portrait);
// The largest side a picture may have: the renderer's largest picture side, at most
// kMaxPictureLimit (and at least kMinPictureWidth).
int PictureSizeLimit(int renderer_max_side);

// The render size of a printed page: the page of page_width x page_height device pixels
// (its printable part) is rendered at most 2000 pixels along an axis, 4000 along an axis the
// layout splits, keeping the page's aspect; the printer stretches the rendering to the page.
// A portrait free-space template renders only the views' share of the page height.
struct TPrintRender {
  int Width = 0, Height = 0;  // the whole layout's render size
  int PageHeight = 0;         // the page height the views take (page_height, or its share)
  double Factor = 1;          // device pixels per rendered pixel
};
TPrintRender PrintRenderSize(int page_width, int page_height, uint8_t layout, bool portrait);

// The scale list of the print ("100:1" ... "1:100") and the factor of entry `index` (1 for an
// index outside the list).
std::span<const char* const> PrintScaleNames();
double PrintScaleFactor(int index);
inline constexpr int kPrintScaleOneToOne = 4;

}  // namespace vx
