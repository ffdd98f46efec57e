// What the files of the command table share: each menu's rows and layout (one file per menu,
// commands/<menu>_commands.cpp), the rules that show controls, and the short names the rows
// are written with. Only the table's own files include this.
#pragma once

#include "app/commands/command_table.h"
#include "model/globals.h"

#include <utility>
#include <vector>

namespace vx {

// Each menu's rows, in any order (CommandTable() puts them in the order of TCommandId), and its
// layout in the menu bar.
std::vector<TCommandDef> ModeCommandRows();
std::vector<TCommandDef> FileCommandRows();
std::vector<TCommandDef> PublishCommandRows();
std::vector<TCommandDef> DisplayCommandRows();
std::vector<TCommandDef> ViewCommandRows();
std::vector<TCommandDef> AnimationCommandRows();
std::vector<TCommandDef> ToolCommandRows();
std::vector<TCommandDef> ElementListCommandRows();
std::vector<TCommandDef> OptionsCommandRows();
std::vector<TCommandDef> HelpCommandRows();
TMenuDef ModeMenu();
TMenuDef FileMenu();
TMenuDef DisplayMenu();
TMenuDef ViewMenu();
TMenuDef AnimationMenu();
TMenuDef ToolsMenu();
TMenuDef ElementListMenu();
TMenuDef OptionsMenu();
TMenuDef HelpMenu();

namespace rows {

using P = TControlKind;
using K = TCommandKind;
using Id = TCommandId;

// ---- When a control is shown ------------------------------------------------------------------

inline bool Is3D(const TProgramState& p) { return !p.UiState.ViewChecks.Mode2D; }
inline bool Is2D(const TProgramState& p) { return p.UiState.ViewChecks.Mode2D; }
inline bool NotViewer(const TProgramState& p) { return !p.Startup.ViewerMode; }
// Only in 3D, and never in the viewer.
inline bool Editor3D(const TProgramState& p) { return !p.Startup.ViewerMode && Is3D(p); }
// The measuring and analysis tools: gone for a view-only document.
inline bool Analysis3D(const TProgramState& p) {
  if (p.UiState.AnalysisToolsHidden) return false;
  if (p.Startup.ViewerMode && p.Load.ViewOnlyData) return false;
  return Is3D(p);
}
inline bool AnalysisItem(const TProgramState& p) { return !p.UiState.AnalysisToolsHidden; }
inline bool ModeSwitch(const TProgramState& p) { return !p.UiState.ModeSwitchHidden; }

// ---- The items of a menu's layout -------------------------------------------------------------

inline TMenuItemDef Item(TCommandId id) {
  TMenuItemDef item;
  item.Id = id;
  return item;
}
inline TMenuItemDef Separator(const char* name, TVisibleRule visible = nullptr) {
  TMenuItemDef item;
  item.Kind = TMenuItemDef::Separator;
  item.Name = name;
  item.Visible = visible;
  return item;
}
// A submenu: of commands (items), or filled at run time (none).
inline TMenuItemDef Submenu(const char* name, const char* caption,
                            std::vector<TCommandId> items = {}, TVisibleRule visible = nullptr) {
  TMenuItemDef item;
  item.Kind = TMenuItemDef::Submenu;
  item.Name = name;
  item.Caption = caption;
  item.Items = std::move(items);
  item.Visible = visible;
  return item;
}

}  // namespace rows
}  // namespace vx

// A Checked rule written as its expression over the program state `p`.
#define VX_CHECK(expr) [](const TProgramState& p) -> bool { return expr; }
