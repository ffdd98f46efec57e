// The state of the main window's controls that the display and the tools act on: which view
// and display checks are ticked, which tool panels show, the pick panel's choices. The window
// writes it when a control changes; nothing below the window reads a widget.
#pragma once

#include "model/display_records.h"
#include "model/pick_records.h"

#include <string>

namespace vx {

struct TUiState {
  TViewChecks ViewChecks;
  TToolPanelState ToolPanels;
  TPickPanelState PickPanel;
  bool SectionShown = false;        // the section view is on (View > Section ticked)
  bool RepairToolActive = false;    // the repair tool is open (its menu item ticked)
  bool RPLayoutToolActive = false;  // the build-platform layout tool is open
  std::string D2D_InfoText;         // hint line of the 2D panel
};

}  // namespace vx
