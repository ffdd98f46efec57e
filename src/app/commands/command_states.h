// The rules that enable and disable the window's commands as the program's state changes:
// nothing loaded, 3D or 2D data, 3D or 2D mode, a tool open, the element list's selection, the
// published viewer. They only write the window control record (g.UiState); the window shows it.
// The last section runs them over a command context: the rule with the scene's and the element
// list's state, then the controls show the record.
#pragma once

#include "model/state/ui_state.h"

#include <vector>

namespace vx {

struct TCommandContext;

// One selected row of the element list as the command states see it.
struct TListRowInfo {
  int File = 0;
  int Shell = 0;  // 0 for a file or assembly row
  bool Assembly = false;
  bool Unsplit = false;  // the shell still holds all facets of its file as loaded
  bool FirstChild = false, LastChild = false;
};

// The selection of the element list: its selected rows, the list index of the single selected
// row (-1 when not exactly one) and the number of rows.
struct TListSelection {
  std::vector<TListRowInfo> Rows;
  int SelectedIndex = -1;
  int RowCount = 0;
};

// The command states before any rule has run: the save and publish items, every Tools and
// Element List item and tool button, the element list's buttons and Load View disabled.
void SetStartingCommandStates(TUiState& s);

// The edit commands (smoothing, wire-frame angle, the transform tools).
void DisableEditCommands(TUiState& s);
void EnableEditCommands(TUiState& s, bool data3d);
// The save and publish commands together with the edit commands.
void DisableSaveCommands(TUiState& s);
void EnableSaveCommands(TUiState& s, bool data3d);

// All tool commands and the element list commands, then the save commands; `mode3d` is the
// window's mode.
void EnableToolCommands(TUiState& s, bool enable, const TListSelection& selection, bool data3d,
                        bool data2d, bool mode3d);

// The Element List menu by the selection; the split/combine item's action (tag) follows it.
void UpdateElementListCommands(TUiState& s, const TListSelection& selection, bool data3d);

// The two display toggles by the active tool and the transform and explode panels.
void UpdateToolToggleButtons(TUiState& s);

// The published viewer's commands: printing and pictures stay enabled.
void SetViewerModeEnables(TUiState& s);

// ---- Over a command context -----------------------------------------------------------------

// The selected rows of the element list (g.Scene.List) as the rules see them.
TListSelection ElementListSelection();
void EnableToolCommands(TCommandContext& c, bool enable);
void EnableSaveCommands(TCommandContext& c);
void UpdateElementListCommands(TCommandContext& c);
void UpdateToolToggleButtons(TCommandContext& c);
// Hides measuring and analysis for a view-only document.
void HideAnalysisTools(TCommandContext& c);

}  // namespace vx
