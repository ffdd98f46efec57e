// The one-shot interaction modes of the view (g.Modes): a command arms one, the next click picks
// instead of turning the view, and a successful pick or any view command ends them all.
#pragma once

namespace vx {

// Clears every mode flag (the 2D move and the running rubber band too) and sets the default
// cursor.
void ResetInteractionModes();
// True when a mode that waits for a click is armed; the 2D move and the rubber band do not count.
bool AnyInteractionModeActive();

// The tool whose code is `tool` is open (g.CurrentRenderState.ToolMode; the repair and layout
// tools also by their own flags).
bool ToolOpen(int tool);

}  // namespace vx
