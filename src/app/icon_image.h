// The 256-colour icon image of a published viewer (a DIB of twice the icon's height: header,
// palette, 8-bit colour indices and the AND mask, rows bottom-up) as a picture for the window.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace vx {

// Null when the bytes are not such an image (a square of 1 to 256 pixels, 8 bits a pixel).
QImage IconImageToQImage(const std::vector<uint8_t>& bytes);

}  // namespace vx
