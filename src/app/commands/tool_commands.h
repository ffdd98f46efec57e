// The Tools menu's commands and their top tool buttons. Each tool's own procedures are below
// the window (src/tools); the editors that are dialogs run here.
#pragma once

namespace vx {

struct TCommandContext;

// Tools > Custom View Editor: the editor over the element list's page, modally.
void CustomViewEditorCommand(TCommandContext& c);
// Tools > Animation: the animation dialog over the element list's page, modally.
void AnimationToolCommand(TCommandContext& c);
// Tools > Painter: the painter's page opens (saving disabled while it is open) or closes.
void PainterToolCommand(TCommandContext& c);
// Tools > Wall Thickness Analysis: the page opens (saving disabled while it is open) or closes.
void WallThicknessToolCommand(TCommandContext& c);

}  // namespace vx
