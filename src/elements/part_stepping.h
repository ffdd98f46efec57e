// Stepping the active part: the tool panels' "<<" (Previous Part) and ">>" (Next Part) make the
// previous or next file active, wrapping around, after the repair and wall-thickness tools have
// settled their work on the file they leave; the information tool steps through the files and
// the whole scene instead. Every open tool panel then shows the new active file.
#pragma once

namespace vx {

void PreviousPart();
void NextPart();
// The open tool panels show the active file and reset their per-file state.
void RefreshToolsForPart();

}  // namespace vx
