// What the frame paint draws for the transform tools: the marks of the shells that follow the
// running drag (TShell::DrawMark, read by every drawing of the frame) and the mirror plane of
// the mirror panel. A current context is needed for DrawMirrorPlane; MarkDraggedShells only
// writes the scene's marks.
#pragma once

namespace vx {

// Clears every shell's DrawMark; while a drag runs (DrawFlags.Dragging) marks the shells it
// moves: under the placement and build-platform tools every shell of the active part, under the
// explode tool (not in off-screen frames) the picked element with the panel's "Mouse"
// selection, otherwise every shell under a selected row of the element list.
void MarkDraggedShells();

// The mirror plane of the render state's MirrorPlane (1 X-Y, 2 X-Z, 3 Y-Z; 0 none) through
// g.Tools.MirrorCentre: the outline of the scene box in that plane and one diagonal, in yellow,
// through the model. Leaves lighting and the depth test off.
void DrawMirrorPlane();

}  // namespace vx
