// The 256-colour icon: a square picture of 32 or 48 pixels reduced to its own palette of 256
// colours (an octree of 6 bits a channel), each pixel the nearest palette entry, with a mask
// of the transparent pixels. Its image is the device-independent bitmap Windows icons hold (a
// 40-byte header of twice the height, the palette, the 8-bit colour indices and the 1-bit AND
// mask, rows bottom-up and padded to 4 bytes); an icon file is the 6-byte directory and one
// 16-byte entry in front of it. Plain bytes, no display: published programs and icon files
// both take their icon from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

// A square picture: RGB rows from the top (3 x Size x Size bytes), and per pixel whether it is
// transparent (Size x Size bytes, 1 = transparent; empty: none is).
struct TIconPicture {
  int Size = 0;
  std::vector<uint8_t> Rgb;
  std::vector<uint8_t> Transparent;
};

// The colour of the label bar and the program's mark on it.
inline constexpr uint8_t kIconBarRgb[3] = {58, 110, 165};
inline constexpr int kIconBarRows = 10;

// The bar along the bottom kIconBarRows rows with the program's mark in white, centred; the bar
// is never transparent.
void PaintIconLabelBar(TIconPicture& picture);
// The transparent pixels from a rendering on white and one on black (RGB, rows from the top,
// size x size): transparent exactly where the white one is near white (every channel above 252)
// and the black one near black (every channel below 5): the background. `on_white` empty: the
// white rendering failed, so no pixel is transparent.
std::vector<uint8_t> IconTransparency(int size, const std::vector<uint8_t>& on_white,
                                      const std::vector<uint8_t>& on_black);

// A palette of 256 colours for `pixel_count` RGB pixels: the octree reduction with 6 bits of each
// channel, the leaves' mean colours, unused entries black. Deterministic.
using TIconPalette = std::array<std::array<uint8_t, 3>, 256>;
TIconPalette QuantizePalette(const uint8_t* rgb, size_t pixel_count);
// The palette entry nearest to a colour (the first of equally near ones).
uint8_t NearestPaletteEntry(const TIconPalette& palette, const uint8_t* rgb);

// The bytes of an icon image of rowbytes rules: 40 + 1024 + Size x rowbytes(8) + Size x
// rowbytes(1): 2216 for 32 pixels, 3752 for 48. `shown` (optional) gets the picture as the icon
// shows it: each pixel in its palette colour.
std::vector<uint8_t> IconImageBytes(const TIconPicture& picture, TIconPicture* shown = nullptr);
inline constexpr int IconRowBytes(int size, int bits) { return ((size * bits + 31) / 32) * 4; }
inline constexpr int IconImageSize(int size) {
  return 40 + 1024 + size * IconRowBytes(size, 8) + size * IconRowBytes(size, 1);
}
// An icon file of one image: the directory (reserved 0, type 1, count 1), its entry (width and
// height `size`, no colour count, 8 bits a pixel, the image's length, offset 22), the image.
std::vector<uint8_t> IconFileBytes(int size, const std::vector<uint8_t>& image);
inline constexpr int kIconDirectorySize = 22;

}  // namespace vx
