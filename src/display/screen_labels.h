// Text in the 3D view's window space (measure labels, the information tool's dimensions and
// totals, the slide-show caption, the file name of exported pictures, background texts): each
// label is painted into a 24-bit bitmap (black text on its background colour inside a 1-pixel
// black frame) and copied into the frame with glDrawPixels at a window point given by an anchor.
//
// The text itself comes from a TLabelTextSource: the window binds one that draws with the
// system's "Arial" (Qt); without one a plain built-in face of blocks stands in, with the same
// size rules, so that the display draws and measures labels on its own (tests, headless runs).
//
// Window coordinates here are GL's: x to the right, y upwards from the bottom-left of the
// viewport (g.Display.Viewport, logical pixels); the drawing needs a current context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Which point of the bitmap the given window point is.
enum class TLabelAnchor : int {
  TopLeft = 1,
  BottomLeft = 2,
  TopRight = 3,
  BottomRight = 4,
  Centre = 5,
  MiddleLeft = 6,
};

// Colours as red, green, blue bytes.
struct TLabelColour {
  uint8_t R = 0, G = 0, B = 0;
};
inline constexpr TLabelColour kLabelBackColour{255, 255, 225};
inline constexpr TLabelColour kSelectedLabelBackColour{255, 255, 17};
inline constexpr TLabelColour kHoverLabelBackColour{17, 255, 255};

// A label bitmap: RGB bytes, rows from the top, no padding.
struct TLabelBitmap {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
};

class TLabelTextSource {
 public:
  virtual ~TLabelTextSource() = default;
  // Width in pixels of one line in the label font of cell height font_height.
  virtual int TextWidth(const std::string& line, int font_height) const = 0;
  // Height in pixels of a line of the font.
  virtual int TextHeight(int font_height) const = 0;
  // Draws one line in black with its cell's top-left corner at (x, y) (y downwards) into the
  // bitmap, clipped to it.
  virtual void DrawLine(TLabelBitmap& bitmap, int x, int y, const std::string& line,
                        int font_height) const = 0;
};

// The source in use; null returns to the built-in face. The caller keeps it alive.
void SetLabelTextSource(const TLabelTextSource* source);
const TLabelTextSource& LabelTextSource();

// The label of `text` (lines split at "@@") at `font_height`: width the widest line plus
// round(9/14 of the height), height the line height times the lines plus round(5/14); each line
// centred, starting round(2/14) below the top and font_height apart.
TLabelBitmap MakeTextLabelBitmap(const std::string& text, int font_height, TLabelColour back);
// Only the size of that bitmap.
void TextLabelSize(const std::string& text, int font_height, int& width, int& height);

// Where a w x h bitmap anchored at (x, y) lies in a viewport starting at (vx, vy) with
// pixel_aspect: the bottom-left pixel x0, y0 and the columns (dx) and rows (dy) cropped off at
// the left and bottom edges; false when nothing of it remains.
struct TLabelPlacement {
  int X0 = 0, Y0 = 0, CropX = 0, CropY = 0;
};
bool PlaceLabelBitmap(int x, int y, TLabelAnchor anchor, int w, int h, int vx, int vy,
                      float pixel_aspect, TLabelPlacement& placement);

// Copies the bitmap into the frame at (x, y) by the anchor (stretched by g.Display.PixelAspect).
// Leaves the depth test and lighting on, the pixel zoom 1 and the matrices as they were.
void DrawBitmapAt(int x, int y, TLabelAnchor anchor, const TLabelBitmap& bitmap);
void DrawTextLabel(const std::string& text, int x, int y, int font_height, TLabelAnchor anchor,
                   TLabelColour back);

// The label font size of a frame: `base` in the main view, else max(1, round(base x the
// viewport's height x g.Display.LabelFontScale)).
int LabelFontSize(int base, bool main_view);

// The three overlays of the frame: the only loaded file's path at the bottom right (export
// labels of off-screen frames); the information tool's box dimensions and totals; the slide
// show's caption.
void DrawFileNameLabel(bool main_view);
void DrawInfoToolLabels(bool main_view, bool full_path);
void DrawSlideShowCaption();

// The summary text of the information tool's label (name, volume and surface joined by "@@").
std::string InfoToolSummary(bool full_path);

}  // namespace vx
