// The View menu's commands, which the side tool bar, the top tool bar (in 2D) and the view's
// context menu repeat. Camera changes go through the animated transitions in 3D.
#pragma once

#include "model/vector_types.h"

namespace vx {

struct TCommandContext;

void ZoomWindowCommand(TCommandContext& c);
void ZoomOutCommand(TCommandContext& c);
void ZoomFitCommand(TCommandContext& c);
void PreviousViewCommand(TCommandContext& c);
void LoadViewCommand(TCommandContext& c);
void SaveViewCommand(TCommandContext& c);
void StandardViewCommand(TCommandContext& c, const TMatrix4& rotation);
void AlignViewCommand(TCommandContext& c);
// axis: 0 the screen's right, 1 its up, 2 towards the viewer.
void RotateViewCommand(TCommandContext& c, int axis, float angle);

}  // namespace vx
