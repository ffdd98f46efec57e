// The Animation menu's commands: the continuous rotations (Timer_Rotate), the slide show over
// the master view and the custom views (TimerFreeViewerLoader, its handler switched between
// the next slide and the show's start), the submenus that play the animations, filled as the
// menu opens, and playing an animation in the view.
#pragma once

#include "model/state/ui_state.h"

#include <string>
#include <vector>

namespace vx {

struct TCommandContext;
struct TProgramState;

// The run-time parts of the Animation menu as it opens: one item per animation, by name, in
// each of "Play Animation" and "Play Fullscreen Animation"; both submenus are disabled without
// animations.
struct TAnimationMenu {
  bool SubmenusEnabled = false;
  std::vector<std::string> Names;
};
TAnimationMenu BuildAnimationMenu(const TProgramState& p);
// The slide show starts only from the element list's page or the 2D page.
bool SlideShowAllowed(const TProgramState& p);

// "Rotate Left" ... "Rotate Down": the item is ticked and the view turns by 2 degrees a tick,
// left and right about the screen's vertical axis, up and down about its horizontal axis,
// until StopAutoRotation (any view command, pick or tool start; F4).
void StartRotation(TCommandContext& c, TAutoRotation direction);

// "Slide Show": the master view (3D, else 2D) at once, then on every tick (2000 ms) the next
// custom view in the combo's order, after the last one the show starts over. Without custom
// views it says so and does not start.
void StartSlideShow(TCommandContext& c);
// One tick of the show.
void ShowNextSlide(TCommandContext& c);

// Plays animation `index` in the view: 3D mode, the section and the transform panels closed,
// the first key frame set at once, then every move animated; it ends exactly in the last key
// frame's view, or after Esc in the view of the move it stopped. process_messages: the window
// catches up after the first key frame (a full-screen window shows itself first). Nothing
// happens for an index past the animations or without custom views.
void PlayAnimation(TCommandContext& c, int index, bool process_messages);
// An item of the submenus: the full-screen one opens the full-screen view first.
void PlayAnimationClick(TCommandContext& c, int index, bool full_screen);

}  // namespace vx
