// The rules of the export preview dialog (Print and Create Picture) that need no widgets: which
// controls a template, picture type and zoom choice show, the preview's place and size, and the
// page metrics of a printer. The dialog shows and reads; these decide. Tests call them directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct TPictureTemplate;

enum class TExportMode : uint8_t { Print = 1, Picture = 2 };
enum class TPictureType : uint8_t { Jpeg = 0, Bitmap = 1, Icon = 2 };
// How a print fills the page (kept from one print to the next).
enum : int32_t { kZoomAll = 0, kZoomByZoom = 1, kZoomByScale = 2 };

struct TExportChoice {
  TExportMode Mode = TExportMode::Picture;
  int Template = 0;          // of the 3D or 2D list (or of the icon list for icons)
  bool Templates2D = false;  // the window shows the 2D view: the 2D templates apply
  TPictureType Type = TPictureType::Jpeg;
  int32_t ZoomMode = kZoomByZoom;
  bool Perspective = false;      // the 3D view is in perspective
  bool InformationTool = false;  // the information tool is open
  int FileCount = 0;             // loaded files
};

struct TExportControls {
  bool FileInfo = false;           // "Include Fileinfo"
  bool Resolution = true;          // the size radios and the custom size
  bool ViewLists = false;          // "Select Custom Views"
  int ViewListsEnabled = 0;        // how many of the four lists take a choice
  bool ShiftAndZoom = false;       // the picture shift sliders (and the zoom arrows, see below)
  bool ZoomArrows = false;         // the zoom arrows and their label
  bool ZoomAll = false;            // "Zoom all" (a 2D print only)
  bool ByScaleEnabled = false;     // "By Scale" may be chosen
  bool ScaleLists = false;         // the scale and unit lists
  bool PenMap = false;             // "Pen Assignment" and "Print as Black Lines" (a 2D print)
  bool RenderChoices = true;       // anti-aliasing and the transparent background
  int32_t ZoomMode = kZoomByZoom;  // the zoom choice once the rules applied
};
// The controls of a choice (what the dialog shows after a change of template, picture type or
// zoom choice). The zoom choice gives way to "By Zoom" where it is not offered: only a 2D
// print of the current view fills "Zoom all"; custom views and the perspective view have no
// fixed scale. A 2D print of the current view is drawn as lines with the pen map's widths, so
// it offers no anti-aliasing and no background.
TExportControls ExportPreviewControls(const TExportChoice& choice);
// The template of a choice (3D or 2D list), or null (an icon, or no template).
const TPictureTemplate* ChosenTemplate(const TExportChoice& choice);
// Whether a choice is printed as the 2D drawing's lines (a 2D print of the current view).
bool PrintsDrawingLines(const TExportChoice& choice);

// The preview: the picture or sheet of width x height scaled into the 284 x 200 area, centred
// on the area's centre.
inline constexpr int kPreviewAreaWidth = 284, kPreviewAreaHeight = 200;
struct TPreviewRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TPreviewRect&) const = default;
};
struct TPreviewGeometry {
  TPreviewRect Panel;  // the sheet (print) or the picture, inside the area
  TPreviewRect Image;  // the part the views are drawn on, inside the panel
  double Ratio = 1;    // device pixels per preview pixel
};
// A picture of width x height: the panel is the picture and the image fills it (the upper
// share of a free-space template).
TPreviewGeometry PicturePreviewGeometry(int width, int height, bool free_space);

// The page metrics of a printer in device pixels, and its resolution.
struct TPrinterMetrics {
  int OffsetX = 0, OffsetY = 0;       // the printable area's top left corner on the sheet
  int PhysWidth = 0, PhysHeight = 0;  // the sheet
  int HorzRes = 0, VertRes = 0;       // the printable area
  double DpiX = 72, DpiY = 72;
  double PrintableWidthMM() const { return DpiX > 0 ? HorzRes / DpiX * 25.4 : 0; }
  double PrintableHeightMM() const { return DpiY > 0 ? VertRes / DpiY * 25.4 : 0; }
  int MarginRight() const { return PhysWidth - OffsetX - HorzRes; }
  int MarginBottom() const { return PhysHeight - OffsetY - VertRes; }
};
// A print: the panel stands for the sheet and the image for its printable area (the upper
// share of the page for a free-space template).
TPreviewGeometry PrintPreviewGeometry(const TPrinterMetrics& m, bool free_space);

// The grey of a monochrome printer's preview: (77 R + 151 G + 28 B) / 256.
inline uint8_t PrintGrey(uint8_t r, uint8_t gr, uint8_t b) {
  return static_cast<uint8_t>((77 * r + 151 * gr + 28 * b) >> 8);
}

// The zoom arrows: the left one widens the picture (x 1.03375) while the picture's zoom
// relative to the scene stays below 50, the right one narrows it (x 0.96625) while it stays
// above 0.00001. Returns the new zoom.
float StepPictureZoom(float zoom, float half_size, float scene_size, bool widen);

// The pen map of a 2D print: a pen width per drawing colour in thousandths of a millimetre
// (entry i for colour i; entry 0 carries no colour). Colours of the first eight of the
// standard colour numbers take the width of their pen (millimetres); any other colour
// 0.15 mm. A colour's value is its RGB with pure white counting as black.
uint32_t PenColourValue(uint8_t r, uint8_t gr, uint8_t b);
// The pen (0..7) of a colour value, or -1.
int PenOfColour(uint32_t value);
std::vector<int> InitialPenMap(const std::vector<uint32_t>& colour_values, const float pens[8]);
// The pen map's row of colour `colour` (1 on): its number from 0, the width in the unit.
std::string PenMapRow(int colour, int width_um, bool inch);
// A width typed in the unit (millimetres or inches) in thousandths of a millimetre; false
// (nothing changes) unless it is above 0.
bool PenWidthOfEntry(double value, bool inch, int& width_um);

}  // namespace vx
