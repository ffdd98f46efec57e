// The Display menu's commands and the tool buttons that repeat them. Most change only the
// window control record and ask for a redraw (the frame reads the record through the render
// state); the rotation about the screen centre and perspective change the camera, the explode
// switch animates the shells.
#pragma once

#include "model/state/ui_state.h"

#include <cstdint>

namespace vx {

struct TCommandContext;

// The shells shown exploded (their placement in force); 0 while the annotations show or the
// explosion display is off.
int CountExplodedShells();

void ToggleRotateScreenCentre(TCommandContext& c);
// Perspective on or off; the rotation about the screen centre is off (and disabled) while it is
// on, and comes back as it was.
void SetPerspectiveView(TCommandContext& c, bool on);
void TogglePerspectiveCommand(TCommandContext& c);
void SetRenderMode(TCommandContext& c, uint8_t mode);
void SetFastMove(TCommandContext& c, TFastMoveMode mode);
void SetBackFaces(TCommandContext& c, TBackFaceChoice choice);
// Bad edges, the absolute coordinate system, the orientation, transparency, black and white
// lines: the check toggles and the view is redrawn.
void ToggleDisplayCheck(TCommandContext& c, bool TDisplayChecks::*check);
void ToggleAnnotationsDisplay(TCommandContext& c);
void ToggleExplodeDisplay(TCommandContext& c);
void ToggleSmoothDisplay(TCommandContext& c);
// Display > Calculate Smoothing: the smoothing angle's dialog.
void RecalcSmoothingCommand(TCommandContext& c);

}  // namespace vx
