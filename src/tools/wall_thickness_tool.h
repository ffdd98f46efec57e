// The wall-thickness tool (Tools > Wall Thickness Analysis, the page WallThicknessPanel): colours
// the active part by the thickness of its material. "Quick Calc" and "Normal Calc" copy the
// active file, refine the copy (tools/mesh_refine.h) and measure every facet of the copy
// (tools/wall_thickness.h), both behind the progress window with Esc asking "Cancel
// Calculation?"; the copy is drawn in the thickness colours with the legend while the source
// stays untouched. The copy goes again (and the source is active again) when the calculation is
// repeated, the tool closes, another tool opens or the part changes; a cancelled refinement or
// calculation leaves no copy and no result.
//
// Its controls are g.UiState.Wall; the legend range and scale g.Tools.WallMinColorValue,
// WallMaxColorValue and WallTwoColours; the copy g.Tools.WallCopyFile.
#pragma once

#include <string>

namespace vx {

// Tools > Wall Thickness Analysis: opens the page when the item is unticked, else closes it
// (the results are dropped first).
void ToggleWallThicknessTool();
void OpenWallThicknessTool();
void CloseWallThicknessTool();

// "Quick Calc" and "Normal Calc": the typed values checked in order (a value that is no number
// or out of range: its message, the calculation page shown, the field focused, nothing
// calculated), then the calculation.
void WallCalcQuick();
void WallCalcExact();

// "2 Colors" / "Spectrum" chosen (g.UiState.Wall.TwoColors): the legend's bar anew.
void UpdateWallLegendMode();
// The five legend values from the range.
void UpdateWallLegendLabels();
// The typed legend limits (on leaving the field or Enter): False, with the message and the field
// focused, when the value is no number or not below the maximum (above the minimum).
bool ApplyWallMinThickness();
bool ApplyWallMaxThickness();

// "At Point": the next click in the view measures the thickness there.
void StartWallAtPointPick();

// Drops the refined copy and makes the file it was made from active again. Bound to the
// DiscardWallMesh service.
void DiscardWallMesh();

// A typed value: true with it when the text is a number (the first "," read as ".").
bool ParseWallValue(const std::string& text, float& value);

// The texts of the tool.
inline constexpr char kWallAboveZeroMessage[] = "Please enter a numeric Value ( >0 )!";
inline constexpr char kWallAngleMessage[] = "Please enter a numeric Value between 0 and 90!";
inline constexpr char kWallMinMessage[] = "Please enter a numeric Value smaller than Max!";
inline constexpr char kWallMaxMessage[] = "Please enter a numeric Value higher than Min!";
inline constexpr char kWallCalcStatus[] = "Calculate Wall Thickness";

}  // namespace vx
