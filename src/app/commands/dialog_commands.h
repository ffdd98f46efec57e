// The window's commands that open a dialog: the Options menu's wire-frame angle, background and
// preferences (with what the window applies after the preferences close), the Help menu's tip
// of the day, about box and update check, and the Display menu's smoothing angle; and the
// window's side of them (the logo's double click, the context of off-screen frames, the
// automatic update check of the start).
#pragma once

namespace vx {

class TglRender;
struct TCommandContext;

void RunChangeWireFrameAngle(TCommandContext& c);
void RunBackground(TCommandContext& c);
void RunPreferences(TCommandContext& c);
void RunTipOfTheDay(TCommandContext& c);
void RunAbout(TCommandContext& c);
void RunCheckForUpdate(TCommandContext& c);
void RunRecalcSmoothing(TCommandContext& c);

// Binds what these commands need of the window once it is built: a double click on the logo
// opens the about box; off-screen frames are drawn in the view's OpenGL context (the process's
// window-less context where the view has none).
void InstallDialogCommands(TglRender& w);
// The automatic update check of the start: runs when it is due (and a host is configured).
void StartAutomaticUpdateCheck(TglRender& w);

}  // namespace vx
