#include "app/icon_image.h"

namespace vx {

namespace {
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

QImage IconImageToQImage(const std::vector<uint8_t>& b) {
  constexpr size_t kHeader = 40, kPalette = 1024;
  if (b.size() < kHeader + kPalette || U32(&b[0]) != 40) return QImage();
  const uint32_t width = U32(&b[4]), height = U32(&b[8]);
  const unsigned bits = static_cast<unsigned>(b[14]) | static_cast<unsigned>(b[15]) << 8;
  if (bits != 8 || width == 0 || width > 256 || height != 2 * width) return QImage();
  const int size = static_cast<int>(width);
  const size_t row8 = ((width * 8 + 31) / 32) * 4, row1 = ((width + 31) / 32) * 4;
  const size_t colours = kHeader + kPalette, mask = colours + width * row8;
  if (b.size() < mask + width * row1) return QImage();
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    const size_t row = static_cast<size_t>(size - 1 - y);  // rows bottom-up
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = &b[kHeader + 4 * b[colours + row * row8 + static_cast<size_t>(x)]];
      const bool clear = (b[mask + row * row1 + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
      line[x] = qRgba(p[2], p[1], p[0], clear ? 0 : 255);
    }
  }
  return image;
}

}  // namespace vx
