// The command table of the main window: for every command its controls (the menu item, the tool
// buttons, the element-list button, the items of the buttons' drop-down menus), caption,
// shortcut, glyph, what it does and when it is ticked and shown. The window builds its menus and
// tool bars from these tables, so every named control exists by construction, and it shows the
// window control record (g.UiState) through them after every change.
//
// A command's enabled state is its bit in g.UiState.Enabled, set by the command-state procedures
// (commands/command_states.h); a command that this build does not have (Built false) stays
// disabled whatever its bit says.
//
// The rows live in one file per menu, commands/<menu>_commands.cpp: mode (3D/2D), file, publish
// (publishing, 3D-PDF, printing, pictures), display, view, animation, tool, element_list,
// options, help. Each file gives its rows (<Menu>CommandRows(), in any order) and its menu's
// layout (<Menu>Menu()), declared in commands/command_rows.h.
//
// Adding a command:
//   1. its id in TCommandId (model/state/commands.h), in its menu's group;
//   2. its row in its menu's file: caption, controls, kind, Execute. Execute takes the
//      TCommandContext and calls one procedure, of that file or below the window; a row without
//      Execute is a command of a later build: its controls exist and stay disabled;
//   3. its item in that file's menu layout, and its buttons in TopBarLayout or SideBarLayout
//      (commands/command_table.cpp) or ElementListButtonLayout
//      (commands/element_list_commands.cpp);
//   4. the rule that enables it (commands/command_states.cpp), unless it is always enabled.
// A new menu: a file with both functions, declared in command_rows.h and listed in CommandTable()
// and MainMenuLayout() (commands/command_table.cpp).
#pragma once

#include "app/commands/command_context.h"
#include "model/globals.h"
#include "model/state/commands.h"

#include <cstdint>
#include <vector>

namespace vx {

enum class TControlKind : uint8_t {
  MenuItem,    // an item of a main-menu menu (the command's action itself)
  TopButton,   // a button of ToolBarTop
  SideButton,  // a button of ToolBarSide
  ListButton,  // a button of the element list's function panel
  PopupItem,   // an item of a tool button's drop-down menu
};

// Whether a control is shown, given the whole program state (nullptr: always).
using TVisibleRule = bool (*)(const TProgramState&);

struct TControlDef {
  const char* Name;
  TControlKind Place;
  int Glyph = -1;  // cell of the tool-bar image strip; -1 none
  TVisibleRule Visible = nullptr;
  const char* Caption = nullptr;  // a button's hint or a popup item's text; null: the command's
};

enum class TCommandKind : uint8_t {
  Plain,
  Check,  // ticked by its Checked rule
  Radio,  // one of an exclusive group (RadioGroup), ticked by its Checked rule
};

struct TCommandDef {
  TCommandId Id;
  const char* Caption;  // the menu caption (with its & mnemonic)
  std::vector<TControlDef> Controls;
  TCommandKind Kind = TCommandKind::Plain;
  bool (*Checked)(const TProgramState&) = nullptr;
  void (*Execute)(TCommandContext&) = nullptr;  // null: not part of this build
  const char* Shortcut = "";
  int RadioGroup = 0;
  // A condition of the command's own besides its enabled bit (nullptr: none).
  bool (*EnabledIf)(const TProgramState&) = nullptr;
  bool Built() const { return Execute != nullptr; }
};

// Every command, in the order of TCommandId.
const std::vector<TCommandDef>& CommandTable();
const TCommandDef& CommandDef(TCommandId id);
// Runs a command as its controls do: nothing when it is not built, its bit is off or its own
// condition fails; the controls show the record afterwards either way. True when it ran.
bool RunCommand(TCommandId id, TCommandContext& c);

// The main menu: each menu by its object name and caption, its items in order. An item is a
// command (its MenuItem control), a separator (named) or a submenu filled at run time (named).
struct TMenuItemDef {
  enum TKind : uint8_t { Command, Separator, Submenu } Kind = Command;
  TCommandId Id = TCommandId::Count;
  const char* Name = nullptr;     // separators and submenus
  const char* Caption = nullptr;  // submenus
  std::vector<TCommandId> Items;  // a submenu built from commands (Fast Move, Back Faces)
  TVisibleRule Visible = nullptr;
};
struct TMenuDef {
  const char* Name;
  const char* Caption;
  std::vector<TMenuItemDef> Items;
  TVisibleRule Visible = nullptr;
};
const std::vector<TMenuDef>& MainMenuLayout();

// The commands of the tool bars and of the element list's function panel, in order.
const std::vector<TCommandId>& TopBarLayout();
const std::vector<TCommandId>& SideBarLayout();
const std::vector<TCommandId>& ElementListButtonLayout();

// The control of `id` at `place`, or null.
const TControlDef* ControlOf(TCommandId id, TControlKind place);

}  // namespace vx
