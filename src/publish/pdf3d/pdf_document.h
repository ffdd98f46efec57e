// The page of a 3D-PDF around its U3D stream: a landscape Letter page with a notice for
// printing, one 3D annotation over the page (above the control bar when there is one) that
// shows the scene in eight views and runs the toolbar script, the control bar's buttons and
// colour swatches with their scripts, the document information and, with a password, AES-256
// encryption (pdf_encrypt.h).
#pragma once

#include "model/status.h"
#include "publish/pdf3d/pdf3d_options.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

// The failures of a 3D-PDF export as the user is told them: the scene could not be turned into
// the document's 3D content, and the document could not be made or written.
inline constexpr const char* kCannotCreatePdf = "Cannot Create PDF File!";
inline constexpr const char* kCannotCreatePdfOpened =
    "Cannot Create PDF File!\r\nMaybe the specified PDF File is currently opened.";

// The page in points; the control bar's height.
inline constexpr int kPdfPageWidth = 792, kPdfPageHeight = 612, kPdfControlBarHeight = 57;

// A button of the control bar: a picture with its caption and tool-bar glyph (-1: none) at
// (X, Y) from the page's lower left corner, and the function of the toolbar script it calls.
struct TPdfButton {
  const char* Caption;
  int Glyph;
  int X, Y, Width, Height;
  const char* Call;
};
// The control bar's buttons in the order they are made, with the captions of the language
// (0 English, any other German).
std::vector<TPdfButton> PdfTextButtons(int language);

// A colour swatch of the control bar: 14 x 14 points in `Color` ($00BBGGRR) at (X, Y).
struct TPdfSwatch {
  uint32_t Color;
  int X, Y;
  const char* Call;
};
inline constexpr int kPdfSwatchSize = 14;
// The 24 swatches, column by column, the top row first.
std::span<const TPdfSwatch> PdfColorSwatches();

// The script of a button's link: the call in the context of the page's first 3D annotation,
// made only while that annotation is active.
std::string PdfButtonScript(const char* call);
// The lines the program puts between the scene's material lines and the toolbar script: the
// control bar flag and the captions of the viewer's tool buttons and menu items.
std::string PdfScriptSettings(int language, int control_flags);
// The views' names: 0 the default view, 1..6 front, back, left, right, top, bottom, 7 the 3D
// view.
const char* PdfViewName(int index, int language);

// What the page shows of the scene.
struct TPdfContent {
  std::string Title;                     // the document information's title (UTF-8)
  std::span<const uint8_t> DeflatedU3D;  // the U3D stream, packed in the zlib format
  std::string Script;                    // the whole start script of the stream
  // The export names of the nodes of transparent shells, in tree order: they are see-through
  // in the default view.
  std::vector<std::string> TransparentNodes;
};

// Writes the document into `pdf`. A failure of the PDF library (or of the encryption) gives
// an error status; `detail` then says which step failed and the library's error numbers.
TStatus WritePDFDocument(const TPdf3DOptions& options, const TPdfContent& content,
                         std::vector<uint8_t>& pdf, std::string& detail);

}  // namespace vx
