// File > Publish 3D-PDF: the target, the options dialog, then the document, then its status
// once, and the finished document opened when asked.
#pragma once

#include "app/commands/command_context.h"
#include "publish/pdf3d/pdf3d_options.h"

#include <string>
#include <vector>

namespace vx {

// The command: asks for the target (the save dialog, or the batch mode's name), then the
// options; Cancel in either writes nothing. The status bar tells of the work; a failure is
// shown in one box.
void Publish3DPDF(TCommandContext& c);

// The pictures of the control bar's buttons (PdfTextButtons(language), pdf_document.h): a
// light grey face with a frame of rounded corners, the tool-bar glyph at the left and the
// caption in Arial 14 pixels centred in the rest.
std::vector<TRgbImage> RenderPdfButtonImages(int language);

// The author of the document: the name of the user the program runs as, at most 127 bytes (cut
// between characters).
std::string PdfAuthorName();

}  // namespace vx
