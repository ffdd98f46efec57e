// Pictures and printed pages of the 3D view: each view of a template is drawn off-screen
// (display/offscreen_render.h) as one tile of the layout (publish/picture/picture_layout.h),
// with the camera the template gives it; and the 256-colour icon of the current view.
//
// Everything here changes the render state and the off-screen state of the display for its
// frames; the custom views a template shows are put back afterwards, and the window rebuilds
// the render state before its next frame.
#pragma once

#include "display/offscreen_render.h"
#include "publish/picture/icon_file.h"
#include "publish/picture/picture_layout.h"

#include <functional>
#include <vector>

namespace vx {

// What the views of a picture depend on besides the scene and the camera.
struct TPictureViews {
  int Template = -1;  // entry of Templates3D(); -1: the current view alone
  // Print "By Scale": the page shows the model at Scale (model millimetres, or inches with
  // UnitFactor 25.4, to paper millimetres); else the picture follows the screen's zoom.
  bool ByScale = false;
  double Scale = 1;
  double UnitFactor = 1;
  int ShiftH = 50, ShiftV = 50;  // the picture shift sliders, 0..100 (50: none)
  float PictureZoom = 1;         // the picture's zoom factor (the camera's when the dialog opened)
  int Views[4] = {-1, -1, -1, -1};      // custom view of each slot (index of CustomViews), -1 blank
  int PanelWidth = 0, PanelHeight = 0;  // the 3D view of the window
};

// Prepares the render state for view `index` (0-based) of the template, starting from the
// window's (Ui().RefreshRenderState()); aspect: width / height of the whole picture. False when the
// slot is a blank custom view (nothing is drawn there). The viewport and aspect ratio of the tile
// are set by the caller.
bool SetNextPictureTransform(const TPictureViews& views, int index, bool transparent,
                             double aspect);

// One layout to render.
struct TLayoutJob {
  TPictureViews Views;
  uint8_t Layout = kLayoutSingle;
  int Width = 0, Height = 0;              // the output (the tiles' places)
  int RenderWidth = 0, RenderHeight = 0;  // what the layout is rendered at (a print: smaller)
  float RenderScale = 1;                  // the pixel aspect (printer x / y resolution)
  float AreaWidth = 10, AreaHeight = 10;  // the page area (mm) of the whole layout
  double TextScale = 0;                   // label size: 1 / the picture height (0: that)
  bool Transparent = false;               // views on plain white
  bool AntiAlias = false;
  bool BlackLines = false;
  bool FileInfo = false;  // the information labels
  // A preview goes on past a failed tile (it stays white); otherwise the first failure ends
  // the layout.
  bool Preview = false;
};

// Renders each view of the layout and hands its tile (in output coordinates) and picture (at
// its render size) to `place`; blank views are left out. Puts back the display a custom-view
// template changed, clears the off-screen state and, with the section shown, computes the
// section again. False when a rendering failed (not for a preview).
bool RenderPictureLayout(const TLayoutJob& job,
                         const std::function<void(const TTileRect&, TOffscreenImage&)>& place);

// Bits of the icon flags.
enum : int {
  kIconLabelBar = 1,     // the bar with the program's mark along the bottom 10 rows
  kIconAntiAlias = 128,  // an anti-aliased rendering (not for a transparent icon)
};

struct TIconResult {
  std::vector<uint8_t> Bytes;  // the icon image (BuildIconImage) or icon file (MakeIcon)
  TIconPicture Shown;          // the icon as it shows, transparent pixels marked
  bool Rendered = false;       // false: the rendering failed and the icon is white
};
// The current render state as an icon image of size x size (rendered on black and once more
// on white for a transparent icon).
TIconResult BuildIconImage(int size, bool transparent, int flags);
// The current view as an icon file, with the dialog's zoom and shift.
TIconResult MakeIcon(const TPictureViews& views, int size, bool transparent, int flags);
// The icon of a published viewer: the window's current view as a 32 x 32 icon image with the
// label bar, anti-aliased unless transparent. The render state is brought up to date before and
// rebuilt after. Empty when the view could not be rendered (the renderer said why).
std::vector<uint8_t> PublishedViewerIcon(bool transparent);

}  // namespace vx
