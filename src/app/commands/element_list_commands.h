// The Element List menu's commands and the buttons of the element list's function panel; the
// element list's context menu runs the same procedures. They work on the rows of g.Scene.List
// and the selection they hold, through the element procedures (src/elements).
#pragma once

namespace vx {

struct TCommandContext;

// The selected rows' shells shown, hidden or shown alone (kShowSelected, kHideSelected,
// kShowOnlySelected; Show Only changes nothing without a selection), or every shell shown or
// hidden (kShowAllElements, kHideAllElements).
void ElementsShowHide(TCommandContext& c, int mode);
// The selected rows' shells transparent or not, or given a new colour.
void ElementsTransparency(TCommandContext& c, bool on);
void ElementsNewColour(TCommandContext& c);
// Element List > Delete selected Elements and the list menu's Delete: only without a tool or
// with the build-platform layout.
void DeleteSelectionCommand(TCommandContext& c);
// Element List > Split in Shells / Combine selected Elements, by the item's tag.
void SplitOrCombineSelection(TCommandContext& c);
// Element List > (Re)Arrange selected Elements: the destination dialog, then the move.
void RearrangeSelection(TCommandContext& c);

}  // namespace vx
