// The writers of Create Picture, rows of the writer table (publish/writers.h) that the picture
// command runs with the frame it rendered: a JPEG of the request's quality, a bitmap of 24 bits
// a pixel (both through Qt's image writers), and an icon file around the icon image the command
// made (publish/picture/icon_file.h).
#pragma once

#include "publish/writers.h"

namespace vx {

// Options.FrameRgb (Options.FrameWidth x FrameHeight) as a JPEG of Options.JpegQuality.
TStatus WriteJpegPicture(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                         TWriteReport& report);
// Options.FrameRgb as a BMP of 24 bits a pixel.
TStatus WriteBmpPicture(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                        TWriteReport& report);
// The icon file of Options.Icon, an icon image of Options.FrameWidth pixels a side.
TStatus WriteIconPicture(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                         TWriteReport& report);

}  // namespace vx
