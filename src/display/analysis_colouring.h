// The colours of the draft-angle and wall-thickness analyses: while one of the two tools shows
// its results, the frame paint draws every shown shell through one of the colouring operations
// below instead of the normal shell drawing, each facet filled in the colour of its result, and
// puts a legend (the colour bar of g.Tools.LegendBitmap with five value labels) into the
// top-left corner of the view.
//
// Results and ranges are the tools': TFacet::AngleClass (1..12, the entries of AnalysisColors;
// any other class is drawn grey) with g.Tools.AngleCalculated, AngleLegendRange and
// AngleDirection; TFacet::WallThickness (1e35: no result, drawn as the maximum) with
// g.Tools.WallCalculated, WallMinColorValue, WallMaxColorValue and WallTwoColours. A tool shows
// its colours by setting its Calculated flag while its Tools item is ticked (the render state's
// ToolMode is then its code) and the view is in a filled mode (shaded, shaded with edges or shaded
// with triangles); the legend follows the tool being open (for the draft angle, the render
// state's AngleAnalysisView too) and the bar the tool built last with the Build... operations.
//
// The colouring draws the facets as stored, without the shells' own transformations; it needs a
// current context, lighting set up and the camera's model-view in place.
#pragma once

#include "display/screen_labels.h"
#include "model/constants.h"
#include "model/display_records.h"

#include <string>

namespace vx {

// ---- Colour bars --------------------------------------------------------------------------
// Each builder replaces g.Tools.LegendBitmap by a new 30 x 255 bar, painted completely.

// Ten bands, AnalysisColors 10 (top) down to 1: the draft-angle scale with direction +1 or -1.
void BuildLegendBands10();
// Nine bands, AnalysisColors 10, 9, 8, 7, 6, 4, 3, 2, 1 from the top: the draft-angle scale with
// direction 0 (the nine classes of that scale).
void BuildLegendBands9();
// Red at the top to yellow at the bottom: the wall thickness's two-colour scale.
void BuildLegendRedYellow();
// Red, yellow, green, cyan, blue from the top: the wall thickness's spectrum.
void BuildLegendRainbow();
// The bar for the draft-angle direction (nine bands for 0, else ten) and for the wall
// thickness's scale.
void BuildDraftAngleLegend(int direction);
void BuildWallThicknessLegend(bool two_colours);

// ---- Colours ------------------------------------------------------------------------------

// The colour of a draft-angle class: AnalysisColors[cls - 1], grey outside 1..12.
TByteRGB AngleClassColour(int cls);
// The colour of a thickness between `low` and `high`: the spectrum from blue (low) through cyan,
// green and yellow to red (high and above), or with two_colours from yellow to red.
void WallThicknessRgb(float value, float low, float high, bool two_colours, double rgb[3]);
// Sets the current colour (glColor4d, alpha 1) for a thickness, by the range and scale of
// g.Tools.
void WallThicknessColour(float value);

// ---- Drawing ------------------------------------------------------------------------------

// What the frame draws its shells with: 1 the draft-angle colours, 2 the wall-thickness colours,
// 0 the normal drawing.
enum : int { kColouringNone = 0, kColouringDraftAngle = 1, kColouringWallThickness = 2 };
int AnalysisColouringChoice(const TRenderState& r);

// Every shown shell, one triangle batch per shell, facets in the colour of their class (a colour
// is sent only when the class changes, also from one shell to the next).
void DrawDraftAngleColouring();
// Every shown shell, each facet in the colour of its thickness.
void DrawWallThicknessColouring();

// The legend of a view `view_height` pixels high: a white box with a black frame, the colour bar
// and five labels ("%4.2f" + suffix, from `high` at the top to `low` at the bottom), placed at
// the centres of five equal fifths of the bar or, with nine_band_labels, of the odd bands of a
// nine-band bar. Labels are 14 pixels high in the main view, else a tenth of the legend's
// height, at most 16.
TLabelBitmap MakeColourLegendBitmap(int view_height, bool main_view, const std::string& suffix,
                                    bool nine_band_labels, float low, float high);
// That legend drawn into the frame with its top-left corner a twentieth of the view's height in
// from the left and the top edge. Nothing is drawn while no colour bar was built.
void DrawColourLegend(bool main_view, const std::string& suffix, bool nine_band_labels, float low,
                      float high);
// The legend of the open analysis tool, as the frame draws it after the annotations.
void DrawAnalysisLegend(bool main_view);

}  // namespace vx
