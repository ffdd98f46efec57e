// The 3D-PDF writer: the scene as one PDF page with a 3D annotation. The scene goes into its
// IDTF text (idtf_writer.h), the text into the U3D stream (u3d_writer.h), the stream, packed,
// into the document (pdf_document.h) with the toolbar script behind the scene's script lines;
// all of it in memory, so no temporary file is made.
#pragma once

#include "publish/writers.h"

#include <string>
#include <string_view>

namespace vx {

// The row function of TWriterId::Pdf3D: request.Options.Pdf3D holds the choices. The scene
// that cannot be turned into 3D content gives kCannotCreatePdf, a document that cannot be made
// kCannotCreatePdfOpened.
TStatus WritePdf3D(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                   TWriteReport& report);

// The time each stage of a write took, in milliseconds: the IDTF text, the U3D stream, and the
// document (packing the stream, the page, the encryption, the bytes handed to the sink).
struct TPdf3DStageTimes {
  double IdtfMs = 0, U3dMs = 0, PdfMs = 0;
};
TStatus WritePdf3D(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                   TWriteReport& report, TPdf3DStageTimes* times);

// The export of the 3D-PDF command: the writer into request.Target() through a temporary file
// that replaces the target only when the document is complete. Every failure is one of the two
// messages above: a target that exists but cannot be written (read-only, a folder) is not
// touched and gives the second.
TStatus Export3DPDF(const TSceneState& scene, const TWriteRequest& request, TWriteReport& report);

// The toolbar script the document runs in its 3D annotation (CR LF lines).
std::string_view ToolbarScript();
// The whole start script of the document: the scene's material lines (TIdtfReport's
// ScriptPrefix), the control bar flag and captions (PdfScriptSettings), the toolbar script.
std::string Pdf3DStartScript(const std::string& scene_lines, int language, int control_flags);

}  // namespace vx
