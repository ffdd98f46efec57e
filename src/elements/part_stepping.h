// Choosing the active part: the tool panels' "<<" (Previous Part) and ">>" (Next Part) make the
// previous or next file active, wrapping around, after the repair and wall-thickness tools have
// settled their work on the file they leave; the information tool steps through the files and
// the whole scene instead. Every open tool panel then shows the new active file. Their pick
// buttons ("Pick a Part", and "Pick a Shell" on the information page) let the next click in the
// view choose it.
#pragma once

#include <cstdint>

namespace vx {

// Arms the element pick of the view for a tool panel: the zoom window and the automatic
// rotation end, the transform undo buttons are disabled, g.Pick.Modes.PickModeSelect is set with
// the pick cursor (116) and g.Pick.PickSelectKind := kind (kPickSelectPart or
// kPickSelectShell). The next left click on an element picks it (the view's press handler); Esc
// or a mode reset ends the mode.
void StartPartPick(uint8_t kind);

void PreviousPart();
void NextPart();
// The open tool panels show the active file and reset their per-file state.
void RefreshToolsForPart();

}  // namespace vx
