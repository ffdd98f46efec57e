// The viewer start settings that the native scene file carries: the display flags, start
// message and start view that a publish sets and a load of native data reads back. A save
// passes its target and gets its failure back through its request and status
// (publish/writers.h), not through here.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// Bits of PublishDisplayFlags.
enum : uint8_t {
  kPublishNoViewerSettings = 0x01,  // a plain save: the viewer uses only the message
  kPublishShadeWithEdges = 0x10,
  kPublishBackfaceNone = 0x20,   // alone: back faces not drawn
  kPublishBackfaceColor = 0x40,  // alone: back-face colour; with 0x20: same colour as the front
  kPublishSmooth = 0x80,
};

struct TPublishState {
  uint8_t PublishDisplayFlags = 0;
  std::string PublishedMessage;  // start message of the viewer, at most 2000 characters
  // -1 slide show, -2 2D master view, 0 3D master view, n >= 1 custom view n, -255 none.
  int32_t PublishStartView = -255;
  // The file the last export command chose (File > Publish 3D-PDF), kept after a cancelled
  // options dialog.
  std::string ExportFileName;
};

}  // namespace vx
