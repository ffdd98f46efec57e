// A picture handed to the film writer: rows from the top down, each `Stride` bytes apart, in
// one of the pixel layouts below. The writer stores every frame as 24-bit colour whatever the
// layout it came in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

enum class TPixelLayout : uint8_t {
  Rgb24,   // red, green, blue
  Rgba32,  // red, green, blue, alpha (alpha ignored)
  Grey8,   // one brightness byte
};

constexpr int BytesPerPixel(TPixelLayout layout) {
  return layout == TPixelLayout::Rgb24 ? 3 : layout == TPixelLayout::Rgba32 ? 4 : 1;
}

struct TAviFrame {
  int Width = 0, Height = 0;
  TPixelLayout Layout = TPixelLayout::Rgb24;
  const uint8_t* Pixels = nullptr;
  size_t Stride = 0;  // bytes from one row to the next; 0: Width x the pixel's bytes
  size_t RowBytes() const {
    return Stride ? Stride : static_cast<size_t>(Width) * BytesPerPixel(Layout);
  }
};

}  // namespace vx
