// The picture decoder of the display's background pictures (display/picture_textures.h) on
// Qt's image readers. The bytes come from outside: the reader's own checks decide, a picture
// is never decoded above the reader's allocation limit, and a larger one is read scaled down.
#pragma once

#include "display/picture_textures.h"

namespace vx {

class TQtPictureDecoder : public TPictureDecoder {
 public:
  bool ReadSize(std::span<const uint8_t> bytes, bool jpeg, int& width, int& height,
                std::string& error) const override;
  bool Decode(std::span<const uint8_t> bytes, bool jpeg, int max_side, TPicture& out,
              std::string& error) const override;
};

}  // namespace vx
