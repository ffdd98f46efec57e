// The writer of the viewer program row: this program's file copied byte for byte, the scene
// data block behind it, the scene's icon image (when one was made) and the trailer
// (published_program.h); or, with zipping, an archive holding that file as its one entry.
//
// Both viewer languages copy the same program: its texts are English. The program copied is the
// stripped copy the build puts beside this program (kViewerProgramName), so a published viewer
// carries no debug information.
#pragma once

#include "publish/writers.h"

#include <string>

namespace vx {

inline constexpr const char* kViewerProgramName = "vexlora-viewer";

// The program file a viewer of `language` copies: g.Startup.ViewerProgramFile when set, else
// kViewerProgramName in the folder of this program.
std::string ViewerProgramPath(int language);

inline constexpr const char* kViewerProgramMissing =
    "Language File not found!\r\nPlease use another language or reinstall Vexlora.";
inline constexpr const char* kViewerProgramUnreadable =
    "Language File not found or cannot read language File!\r\nPlease use another language or "
    "reinstall Vexlora.";

TStatus WriteViewerProgram(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                           TWriteReport& report);

}  // namespace vx
