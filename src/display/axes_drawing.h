// The coordinate axes of the 3D view: the orientation triad in its own square viewport at the
// bottom-left corner (turns with the view, ignores pan and zoom) and the axes from the model's
// origin along the positive axes as far as the scene box reaches (at least 5 mm). X yellow,
// Y red, Z orange, each labelled at its end with a 10 x 10 letter bitmap. Both restore the
// matrices they push (the triad also the viewport) and leave lighting and the depth test on
// and the unpack alignment at 1. Need a current context.
#pragma once

#include <cstdint>

namespace vx {

// Letter glyphs: rows from the bottom up, two bytes per row, the top bit the leftmost pixel.
extern const uint8_t AxisGlyphX[20];
extern const uint8_t AxisGlyphY[20];
extern const uint8_t AxisGlyphZ[20];

// Side of the triad's square for a viewport of height h starting at y: (h - y) div 5 within
// 50..125 pixels.
int TriadSize(int y, int h);
// Length of an origin axis whose scene box reaches to box_max: box_max, at least 5 mm
// (0.19685039 in inch units, units 2).
float OriginAxisLength(float box_max, int units);

void DrawOrientationTriad();
void DrawOriginAxes();

}  // namespace vx
