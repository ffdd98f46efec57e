// The rubber band over the frame of the main view while a zoom window or a window selection is
// dragged (a rectangle) or selected 2D entities are moved (a line from the start to the mouse):
// stippled cyan (factor 2, pattern 0x1C47, one pixel wide) combined with the frame's pixels by
// XOR, so that the band shows on any colour and drawing it twice at the same place gives the
// frame back. Its kind and corners are g.Display.DrawFlags' (GL window coordinates, y up, in
// logical pixels), set by the view's mouse input (display/view_input.h). GL context needed.
#pragma once

namespace vx {

// One drawing of the band over what the frame holds; nothing for no band. Leaves the depth
// test, blending and lighting off and the projection and model-view replaced.
void DrawRubberBandXor();

}  // namespace vx
