// Baseline JPEG pictures of film frames (libjpeg-turbo), as a Motion-JPEG film stores them.
//
// A large frame is cut into bands of whole 16-row blocks, the bands are compressed side by side
// on the worker threads, and their compressed data are joined into one picture with a restart
// marker between bands: every band starts with fresh DC predictions, exactly as a restart
// interval of one band's blocks demands, and all bands share the standard tables. Any decoder
// reads the result as one picture.
#pragma once

#include "publish/avi/avi_frame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Compresses `frame` at `quality` (1..100, clamped) with 4:2:0 colour, into `out` (replaced).
// bands: the most bands to cut the frame into (0: as many as the worker threads can take; 1:
// the picture in one go). False, with the library's message in `error`, when it fails.
bool EncodeJpeg(const TAviFrame& frame, int quality, std::vector<uint8_t>& out, std::string& error,
                int bands = 0);

}  // namespace vx
