// Moving and turning parts with the mouse: the drag-and-translate panel ("Drag'n Trans", the
// whole active part) and the explode tool's drags share one drag. While the mouse moves only the
// preview changes (g.Display.ExplodeOffset for a move, g.Display.DragRotation about
// g.Display.DragRotationCentre for a turn, with g.Display.DrawFlags.Dragging set); the geometry
// or the explode transformations change once, when the button is released (FinishDragMove,
// FinishDragRotate). The panel's controls are g.UiState.DragTranslate. Window thread only.
#pragma once

#include "model/vector_types.h"

namespace vx {

void OpenDragTranslatePanel();
void CloseDragTranslatePanel();
// The three mode buttons: move, rotate, neither.
void DragTranslateModeMove();
void DragTranslateModeRotate();
void DragTranslateModeOff();
// The drag's offset and the box of the active part where it would be after the drag.
void UpdateDragTranslateReadout();

// One step of the drag at window point (x, y): the first call of a drag takes its start, every
// later one the preview. snap (Ctrl held) turns in steps of 5 degrees. The panel is the drag
// panel when it is shown, else the explode panel.
void DragTransformMouse(int x, int y, bool snap);
// The button released after a move or a turn of the drag panel (explode_panel false: the active
// part moves or turns, with its undo record) or of the explode panel.
void FinishDragMove(bool explode_panel);
void FinishDragRotate(bool explode_panel);

// The angle of a snapped turn: to steps of 5 degrees, halves rounded to even, so 7.4 gives 10,
// 2.4 gives 5, -7.4 gives -10 and 2.0 gives 0.
float SnapDragAngle(float angle);

}  // namespace vx
