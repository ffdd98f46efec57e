// The build-platform layout tool (Tools > RP Layout, the page LayoutPanel): the parts of the
// scene are arranged on the active build platform, which the view draws while the tool is open.
// The page chooses the platform (entry 0 of g.Store.PlatformList is the active copy, entries 1..N
// the stored ones, g.Settings.CurrentPlatform the chosen number), edits the list in the platform
// dialog, turns the active part so that a picked face points along an axis, packs all parts onto
// the platform (Auto Position) and puts parts down at the typed height. The moves and turns keep
// the transform undo record (tools/transform_undo.h) for the page's undo button. Annotations are
// not shown while the tool is open, and the section is off. Its controls are g.UiState.Layout.
#pragma once

#include <functional>
#include <string>

namespace vx {

// Tools > RP Layout: opens the page when the item is unticked, else closes it.
void ToggleRPLayoutTool();
void OpenRPLayoutTool();
void CloseRPLayoutTool();

// The combo's platform (g.UiState.Layout.PlatformItem) becomes the active one: entry 0, its
// sizes shown, its part Z0 typed as the height, the view's box taking it in.
void SelectRPPlatform();
// Runs the platform dialog (true on OK: the list and the current platform are the dialog's);
// on OK the combo shows the new list, otherwise the current platform stays as it was. Then
// SelectRPPlatform.
using TRPSystemDialog = std::function<bool()>;
void SetupRPPlatforms(const TRPSystemDialog& run);
// The combo's names from the stored platforms and its item from the current platform.
void FillRPPlatformNames();

// "Ref. Plane": the next click in the view picks the face to align (into pick slot 1).
void StartRPRefPlanePick();
// RP_AlignTo chose another axis: the align button's caption follows.
void RPAlignToChanged(int item);
// "Align to " followed by the chosen axis ("X+" .. "Z-").
std::string RPAlignCaption();
// Turns the active part about its box centre so that the picked face's normal points along the
// chosen axis. Nothing without a picked face or when it points that way already.
void AlignPartToRPAxis();
// Packs every part onto the active platform, each put down at the typed height, and reports
// the parts that fit nowhere (those go beside the platform, side by side).
void AutoPositionParts();
// Puts the active part (all_parts false) or every part down at the typed height.
void SnapPartsToZMin(bool all_parts);

// The texts of the tool.
inline constexpr char kRPZminMessage[] = "Please enter a numeric Value for Zmin!";
// The report of parts that did not fit: the count, then this text.
inline constexpr char kRPNotFitted[] =
    " part(s) did not fit on the platform and were put beside it.";

}  // namespace vx
