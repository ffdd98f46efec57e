// The right panel shows one page at a time: the element list, the 2D page or the panel of one
// tool (the pages of g.UiState.RightPanelMode, model/state/ui_state.h). Every change of page
// goes through ShowRightPanelPage, which sizes the panel for the new page and does the closing
// work of the page that is left, so that a tool shuts down the same way whether its Done
// button, another tool or the element list ends it. The window shows whatever page, width and
// panels the record then names.
//
// The tools open and close in one shape: their toggle ticks the Tools item (the button follows)
// and stores CurrentToolMode into the render state's tool byte; opening stops the automatic
// rotation and the zoom window, closes the transform panels, switches the page, names the
// active file in the panel and redraws; closing (also the Done button) unticks the item and
// switches back to the element list.
#pragma once

#include <cstdint>

namespace vx {

// Leaves old_page for new_page: the width of a wide page that is left is remembered in
// ElementListPanelWidth; a tool page gets the narrow width, fixed, without the custom views, a
// wide page the remembered width; the zoom window and the interaction modes end and the render
// state's tool byte is cleared; then old_page's closing work runs. The caller sets
// RightPanelMode := new_page afterwards. Always true.
bool ShowRightPanelPage(int32_t old_page, int32_t new_page);
// ShowRightPanelPage from the current page, then RightPanelMode := new_page.
void SwitchRightPanelPage(int32_t new_page);
// After a file was opened or the scene cleared in 3D: any page but the element list (a tool's,
// or the 2D page the view left) goes back to the element list; the element list stays as it is.
void RestoreElementListPanel();
// Hides the move (keep 1), rotate (2), scale (3), mirror (4) and drag-and-translate (5) panels
// other than `keep`; the drag-and-translate panel also stays while the build-platform layout
// tool is open. An open explode tool (6) closes unless `keep` is 6.
void CloseOtherToolPanels(int keep);

}  // namespace vx
