// The explode tool ("Assembly Explode"): the elements of an assembly are pulled apart for
// presentation by a display transformation per shell (TShell::Transform with HasTransform),
// never by changing geometry. Elements are moved or turned (typed values or a mouse drag),
// given the position of another element, or reset one by one or all at once; each step is the
// transform undo record's kind 6 or 7. The panel (ExplodePanel) floats at the right edge of the
// view while the right panel keeps the element list; its controls are g.UiState.Explode.
// Window thread only.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

namespace vx {

// The Tools item, its button and "Close": opens or closes the tool. Closing while anything is
// exploded asks "Do you want to save this Exploration in a Custom View?" and leaves the
// explosion shown (annotations off).
void ToggleExplodeTool();
void OpenExplodeTool();
// Closes the tool as its Tools item would, when it is open.
void CloseExplodeTool();

void ExplodeSelectionModeChanged();
void SetExplodeModeMove();
void SetExplodeModeRotate();
void SetExplodeModeCopyPosition();
void SetExplodeModeResetPosition();
void SetExplodeModeNone();

// The offset being dragged or typed into the panel's three fields.
void ShowExplodeValues();
// "Move" / "Rotate" of the panel (or Enter in its last field): the typed move or turn.
void ApplyExplodeValues();
// Enter in field 0 (x), 1 (y) or 2 (z): in move mode x and y hand the focus on and z applies; in
// rotate mode the y field (the angle) applies.
void ExplodeFieldEntered(int field);
// The move in g.Display.ExplodeOffset, or the turn in g.Display.DragRotation, composed after the
// transformations of the picked element ("Mouse") or of the elements selected in the element
// list; "Nothing is selected..." when there are none.
void ExplodeMoveSelection();
void ExplodeRotateSelection();
void ResetAllExplodePositions();
// The element picked at the last mouse-down back at its own place.
void ResetPickedShellPosition();
// The picked element takes the reference's transformation.
void CopyPositionToPickedShell();
// The element picked at a mouse-down of the tool; with only it alone is marked.
void KeepExplodePart(int file, int shell, bool only);

// A shell's explode transformation: a matrix within 1e-6 of the identity becomes the exact
// identity and clears HasTransform, any other sets it.
void SetExplodeTransform(TShell& shell, const TMatrix4& m);

}  // namespace vx
