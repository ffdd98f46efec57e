// The File menu's scene commands: New Scene, Load, the recent files, Save, Save as; and the
// loads of dropped files and of the viewer's carried data. Each stops what runs on the view
// first (rotation, zoom window, pick modes).
#pragma once

#include <string>

namespace vx {

struct TCommandContext;

void LoadCommand(TCommandContext& c);
// File > Save: every loaded file under its own name (Save As for files it cannot rewrite), or
// the drawing in 2D. File > Save ... as: the current file (the drawing in 2D) under a new name.
void SaveCommand(TCommandContext& c);
void SaveAsCommand(TCommandContext& c);
// File > New Scene: the question of what to clear when anything is loaded, then NewScene.
void NewSceneCommand(TCommandContext& c);
int AskNewSceneOptions(TCommandContext& c);
// Clears what `mask` names (kNewScene2D, kNewScene3D, kNewSceneView) of what the mode allows.
void NewScene(TCommandContext& c, int mask);
// A recent file: "File does not exist!" when it is gone, else its load (3D) or 2D import.
void MRULoad(TCommandContext& c, const std::string& path, bool is_3d);
// Runs a load (OpenFile without or with its dialog) inside the load bracket, then refreshes
// the status bar and the view.
void RunLoad(TCommandContext& c, bool show_dialog);
// A load that a command started is running (the window refuses to close meanwhile).
bool LoadRunning(const TCommandContext& c);

}  // namespace vx
