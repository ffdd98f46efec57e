#include "import/aci_colors.h"

namespace vx {

namespace {

constexpr std::array<TAciColor, 256> MakeAciColors() {
  std::array<TAciColor, 256> t{};
  const TAciColor named[10] = {{0, 0, 0},     {255, 0, 0},     {255, 255, 0}, {0, 255, 0},
                               {0, 255, 255}, {0, 0, 255},     {255, 0, 255}, {255, 255, 255},
                               {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) t[i] = named[i];
  const int levels[5] = {255, 204, 153, 127, 76};
  for (int i = 10; i < 250; ++i) {
    const int hue = (i - 10) / 10 * 15;  // degrees
    const int k = (i - 10) % 10;
    const int v = levels[k / 2];
    const bool half = k % 2 == 1;
    const int sector = hue / 60;
    const int quarter = hue % 60 / 15;  // fraction f = quarter / 4
    // Channel fractions in quarters for the six hue sectors.
    int q[3] = {0, 0, 0};
    switch (sector) {
      case 0: q[0] = 4; q[1] = quarter; break;
      case 1: q[0] = 4 - quarter; q[1] = 4; break;
      case 2: q[1] = 4; q[2] = quarter; break;
      case 3: q[1] = 4 - quarter; q[2] = 4; break;
      case 4: q[0] = quarter; q[2] = 4; break;
      default: q[0] = 4; q[2] = 4 - quarter; break;
    }
    const int low = half ? v / 2 : 0;
    for (int c = 0; c < 3; ++c)
      t[i][c] = static_cast<uint8_t>(low + (v - low) * q[c] / 4);
  }
  const uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i) t[250 + i] = {greys[i], greys[i], greys[i]};
  return t;
}

}  // namespace

const std::array<TAciColor, 256> AciColors = MakeAciColors();

}  // namespace vx
