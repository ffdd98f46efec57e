// The one-shot interaction modes of the view (g.Pick.Modes): a command arms one, the next click
// picks instead of turning the view, and a successful pick or any view command ends them all.
#pragma once

namespace vx {

// The modes a command can arm, one per flag of TInteractionModes (the rubber band is not armed
// by a command but started by the mouse-down handler).
enum class TInteractionMode {
  Select,
  WallPoint,
  Window,
  RepairNew,
  RepairMove,
  AnglePlane,
  Section,
  RPAlign,
  Placement,
  PaintPart,
  PaintSurface,
  Text2D,
  Move2D,
};

// Screen cursor ids the modes show while they wait for the click.
constexpr int kCursorDefault = 0;
constexpr int kCursorMeasure = 14;
constexpr int kCursorPick = 16;
constexpr int kCursorIndicateSection = 17;

// Clears every mode flag (the 2D move and the running rubber band too), empties the 2D panel's
// hint line (g.UiState.D2D_InfoText) and sets the default cursor.
void ResetInteractionModes();
// True when a mode that waits for a click is armed; the 2D move and the rubber band do not count.
bool AnyInteractionModeActive();

// The cursor a mode shows while it waits: 16 for the element select, 17 for the section
// indication, 14 for the other pick modes; -1 for the 2D text and move modes, whose command sets
// its own cursor.
int InteractionModeCursor(TInteractionMode mode);
// What a mode's command does: every mode reset, then the mode's flag set and its cursor shown
// (the 2D modes leave the cursor to the command).
void EnterInteractionMode(TInteractionMode mode);
// The cursor of the armed pick mode, by the priority the view gives them (the 14 modes, then
// the section, then the element select); -1 when none of them is armed.
int ArmedModeCursor();

// The tool whose code is `tool` is open (g.Display.CurrentRenderState.ToolMode; the repair and
// layout tools also by their own flags).
bool ToolOpen(int tool);

}  // namespace vx
