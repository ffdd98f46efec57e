// The Element List menu's commands and the buttons of the element list's function panel.

#include "app/commands/element_list_commands.h"

#include "app/commands/command_rows.h"
#include "app/commands/command_states.h"
#include "elements/custom_views.h"
#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "elements/element_ops.h"
#include "elements/element_order.h"
#include "elements/move_destination.h"
#include "model/hooks.h"

namespace vx {

namespace {

// Every command of the menu and of the list's buttons ends alike: the menu follows the
// selection and the view is redrawn.
void ListChanged(TCommandContext& c) {
  UpdateElementListCommands(c);
  c.Redraw();
}

bool ElementListMenuShown(const TProgramState& p) {
  return rows::Is3D(p) && !p.UiState.ElementListHidden;
}

}  // namespace

void ElementsShowHide(TCommandContext& c, int mode) {
  if (mode == kShowAllElements || mode == kHideAllElements) {
    ShowHideElements(mode);
    return;
  }
  CollectSelectedElements();
  if (mode != kShowOnlySelected || !c.Scene.SelectedShells.empty()) ShowHideElements(mode);
  c.Scene.SelectedShells.clear();
}

void ElementsTransparency(TCommandContext& c, bool on) {
  CollectSelectedElements();
  SetTransparencyOfElements(on);
  c.Scene.SelectedShells.clear();
}

void ElementsNewColour(TCommandContext& c) {
  CollectSelectedElements();
  NewColorOfElements();
  c.Scene.SelectedShells.clear();
}

void DeleteSelectionCommand(TCommandContext& c) {
  const int tool = CurrentToolMode(c.UiState);
  if (!c.Scene.Data3DLoaded || (tool != kToolNone && tool != kToolLayout)) return;
  CollectSelectedElements();
  DeleteSelectedElements(true);
  c.Scene.SelectedShells.clear();
  UpdateElementListCommands(c);
}

void SplitOrCombineSelection(TCommandContext& c) {
  switch (c.UiState.SplitCombineTag) {
    case kSplitCombineSplit:
      SplitIntoShells();
      break;
    case kSplitCombineCombine:
      CombineElements();
      break;
    default:
      break;
  }
  UpdateElementListCommands(c);
}

void RearrangeSelection(TCommandContext& c) {
  StoreListSelection();
  for (int r = 0; r < ElementRowCount(); ++r) {
    if (RowSelected(r) && IsFileNode(RowNode(r))) {
      CenteredMessageDlg(
          "You cant move Files to another File or Assembly.\r\nPlease deselect the File(s) an "
          "try again.",
          TMsgDlgType::Confirmation, mbOK);
      return;
    }
  }
  for (int r = 0; r < ElementRowCount(); ++r)
    if (RowNode(r)->Selected) RowNode(r)->ClearSelection();
  TDestinationDialog dialog;
  dialog.Mode = TDestinationDialog::ReArrangeMode;
  dialog.Caption = "Rearrange Elements - Select new Destination";
  BuildDestinationTree(dialog);
  const auto& choose = ElementDialogs().ChooseDestination;
  if (!choose || !choose(dialog) || dialog.Chosen < 0) return;
  std::string file, path;
  DestinationOf(dialog, file, path);
  MoveElementsTo(file, path);
  UpdateElementListCommands(c);
}

std::vector<TCommandDef> ElementListCommandRows() {
  using namespace rows;
  return {
      {Id::ExpandAll,
       "Expand all",
       {{"MM_EL_ExpandAll", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ExpandAllElements();
         ListChanged(c);
       }},
      {Id::CollapseAll,
       "Collapse all",
       {{"MM_EL_CollapseAll", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         CollapseAllElements();
         ListChanged(c);
       }},
      {Id::PickShell,
       "Pick Element",
       {{"MM_EL_PickShell", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         StartPickShell();
         ListChanged(c);
       }},
      {Id::ActivatePart,
       "Activate selected Part",
       {{"MM_EL_Activate", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ActivatePart();
         ListChanged(c);
       }},
      {Id::HighlightSelection,
       "Highlight selected Elements",
       {{"MM_EL_Highlight", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         HighlightSelectedElements();
         ListChanged(c);
       }},
      {Id::DeleteSelection,
       "Delete selected Elements",
       {{"MM_EL_Delete", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         DeleteSelectionCommand(c);
         ListChanged(c);
       }},
      {Id::SplitCombine,
       "Combine selected Elements",
       {{"MM_EL_SplitCombine", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         SplitOrCombineSelection(c);
         ListChanged(c);
       }},
      {Id::ArrangeSelection,
       "(Re)Arrange selected Elements",
       {{"MM_EL_Arrange", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         RearrangeSelection(c);
         ListChanged(c);
       }},
      {Id::SortList,
       "Sort List...",
       {{"MM_EL_SortList", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ShowSortTreeBox();
         ListChanged(c);
       }},
      {Id::MoveUp,
       "Move Up",
       {{"MM_EL_MoveUp", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         MoveElementUp();
         ListChanged(c);
       }},
      {Id::MoveDown,
       "Move Down",
       {{"MM_EL_MoveDown", P::MenuItem}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         MoveElementDown();
         ListChanged(c);
       }},
      {Id::ElementsShow,
       "Show",
       {{"EList_Function_Show", P::ListButton, 83}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsShowHide(c, kShowSelected);
         ListChanged(c);
       }},
      {Id::ElementsHide,
       "Hide",
       {{"EList_Function_Hide", P::ListButton, 84}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsShowHide(c, kHideSelected);
         ListChanged(c);
       }},
      {Id::ElementsShowOnly,
       "Show only",
       {{"EList_Function_ShowOnly", P::ListButton, 92}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsShowHide(c, kShowOnlySelected);
         ListChanged(c);
       }},
      {Id::ElementsShowAll,
       "Show all",
       {{"EList_Function_ShowAll", P::ListButton, 93}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsShowHide(c, kShowAllElements);
         ListChanged(c);
       }},
      {Id::ElementsHideAll,
       "Hide all",
       {{"EList_Function_HideAll", P::ListButton, 94}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsShowHide(c, kHideAllElements);
         ListChanged(c);
       }},
      {Id::ElementsUndoShowHide,
       "Undo Show/Hide",
       {{"EList_Function_UndoShowHide", P::ListButton, 161}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         UndoShowHide();
         ListChanged(c);
       }},
      {Id::ElementsFindInList,
       "Find in List",
       {{"EList_Function_FindInList", P::ListButton, 109}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         c.Window.ShowFindInList();
         ListChanged(c);
       }},
      {Id::ElementsShade,
       "Shade",
       {{"EList_Function_SM_Shade", P::ListButton, 67}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         SetRenderModeOfElements(kModeShaded);
         ListChanged(c);
       }},
      {Id::ElementsShadeWithEdges,
       "Shade with Edges",
       {{"EList_Function_SM_ShadeWithEdges", P::ListButton, 8}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         SetRenderModeOfElements(kModeShadedEdges);
         ListChanged(c);
       }},
      {Id::ElementsWireFrame,
       "Wire Frame",
       {{"EList_Function_SM_WireFrame", P::ListButton, 10}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         SetRenderModeOfElements(kModeWireFrame);
         ListChanged(c);
       }},
      {Id::ElementsResetShadeMode,
       "Reset Shade Mode",
       {{"EList_Function_SM_Reset", P::ListButton, 126}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         SetRenderModeOfElements(kModeOfView);
         ListChanged(c);
       }},
      {Id::ElementsTransparencyOn,
       "Transparency on",
       {{"EList_Function_TransparencyOn", P::ListButton, 100}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsTransparency(c, true);
         ListChanged(c);
       }},
      {Id::ElementsTransparencyOff,
       "Transparency off",
       {{"EList_Function_TransparencyOff", P::ListButton, 101}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsTransparency(c, false);
         ListChanged(c);
       }},
      {Id::ElementsNewColor,
       "New Color",
       {{"EList_Function_NewColor", P::ListButton, 99}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) {
         ElementsNewColour(c);
         ListChanged(c);
       }},
  };
}

TMenuDef ElementListMenu() {
  using namespace rows;
  return {"MM_ElementList",
          "&Element List",
          {Item(Id::ExpandAll), Item(Id::CollapseAll), Item(Id::PickShell), Item(Id::ActivatePart),
           Item(Id::HighlightSelection), Item(Id::DeleteSelection), Item(Id::SplitCombine),
           Item(Id::ArrangeSelection), Item(Id::SortList), Item(Id::MoveUp), Item(Id::MoveDown)},
          ElementListMenuShown};
}

const std::vector<TCommandId>& ElementListButtonLayout() {
  static const std::vector<TCommandId> buttons = {
      TCommandId::ElementsShow,
      TCommandId::ElementsHide,
      TCommandId::ElementsShowOnly,
      TCommandId::ElementsShowAll,
      TCommandId::ElementsHideAll,
      TCommandId::ElementsUndoShowHide,
      TCommandId::ElementsFindInList,
      TCommandId::ElementsShade,
      TCommandId::ElementsShadeWithEdges,
      TCommandId::ElementsWireFrame,
      TCommandId::ElementsResetShadeMode,
      TCommandId::ElementsTransparencyOn,
      TCommandId::ElementsTransparencyOff,
      TCommandId::ElementsNewColor,
  };
  return buttons;
}

}  // namespace vx
