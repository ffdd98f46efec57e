// The File menu's output commands that open dialogs of their own: printing and pictures.
#pragma once

namespace vx {

struct TCommandContext;

// File > Print: "Please install a Printer." without a printer, else the export preview dialog
// for the printer; the view is redrawn afterwards.
void PrintCommand(TCommandContext& c);
// File > Create Picture: the export preview dialog for a picture file (JPEG, bitmap, icon).
void CreatePictureCommand(TCommandContext& c);

}  // namespace vx
