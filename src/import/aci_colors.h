// The AutoCAD colour index palette: entry n is the red, green and blue of colour number n.
// 1..7 are the named colours, 8 and 9 greys, 10..249 24 hues at five brightness levels (full
// and half saturation), 250..255 a grey ramp; 0 (by block) is black.
#pragma once

#include <array>
#include <cstdint>

namespace vx {

using TAciColor = std::array<uint8_t, 3>;
extern const std::array<TAciColor, 256> AciColors;

}  // namespace vx
