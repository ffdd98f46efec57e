#include "app/commands/command_states.h"

#include "app/commands/command_context.h"
#include "elements/element_list.h"
#include "model/scene_files.h"

#include <initializer_list>

namespace vx {

namespace {

using Id = TCommandId;

void SetAll(TUiState& s, std::initializer_list<Id> ids, bool on) {
  for (Id id : ids) s.Enabled.Set(id, on);
}

// The tool items of the Tools menu and their top buttons.
constexpr std::initializer_list<Id> kToolCommands = {
    Id::ToolMove,          Id::ToolRotate,        Id::ToolScale,          Id::ToolMirror,
    Id::ToolPainter,       Id::ToolExplode,       Id::ToolAnnotation,     Id::ToolPlacement,
    Id::ToolAngleAnalysis, Id::ToolWallThickness, Id::ToolRPLayout,       Id::ToolRepair,
    Id::ToolInformation,   Id::ToolAnimation,     Id::ToolPropertyEditor, Id::ToolCustomViewEditor};

constexpr std::initializer_list<Id> kElementListMenu = {
    Id::ExpandAll,          Id::CollapseAll,     Id::PickShell,    Id::ActivatePart,
    Id::HighlightSelection, Id::DeleteSelection, Id::SplitCombine, Id::ArrangeSelection,
    Id::SortList,           Id::MoveUp,          Id::MoveDown};

constexpr std::initializer_list<Id> kElementListButtons = {Id::ElementsShow,
                                                           Id::ElementsHide,
                                                           Id::ElementsShowOnly,
                                                           Id::ElementsShowAll,
                                                           Id::ElementsHideAll,
                                                           Id::ElementsUndoShowHide,
                                                           Id::ElementsFindInList,
                                                           Id::ElementsShade,
                                                           Id::ElementsShadeWithEdges,
                                                           Id::ElementsWireFrame,
                                                           Id::ElementsResetShadeMode,
                                                           Id::ElementsTransparencyOn,
                                                           Id::ElementsTransparencyOff,
                                                           Id::ElementsNewColor};

constexpr std::initializer_list<Id> kSaveCommands = {Id::Save, Id::SaveAs, Id::Publish3DPDF,
                                                     Id::PublishExeVxl, Id::PublishButton};

bool SameFile(const TListSelection& sel) {
  if (sel.Rows.empty()) return false;
  for (const TListRowInfo& r : sel.Rows)
    if (r.File != sel.Rows.front().File) return false;
  return true;
}

// Move Up and Move Down for exactly one selected row inside the list.
void SetMoveCommands(TUiState& s, const TListSelection& sel, bool allowed) {
  bool up = false, down = false;
  if (allowed && sel.Rows.size() == 1 && sel.SelectedIndex >= 0 &&
      sel.SelectedIndex < sel.RowCount) {
    up = !sel.Rows.front().FirstChild;
    down = !sel.Rows.front().LastChild;
  }
  s.Enabled.Set(Id::MoveUp, up);
  s.Enabled.Set(Id::MoveDown, down);
}

}  // namespace

void SetStartingCommandStates(TUiState& s) {
  s.Enabled = TCommandSet::All();
  SetAll(s, kSaveCommands, false);
  SetAll(s, kToolCommands, false);
  SetAll(s, kElementListMenu, false);
  SetAll(s, kElementListButtons, false);
  s.Enabled.Set(Id::LoadView, false);
}

void DisableEditCommands(TUiState& s) {
  SetAll(s,
         {Id::CalcSmoothing, Id::ChangeWireFrameAngle, Id::ToolMove, Id::ToolRotate, Id::ToolScale,
          Id::ToolMirror},
         false);
}

void EnableEditCommands(TUiState& s, bool data3d) {
  SetAll(s, {Id::CalcSmoothing, Id::ChangeWireFrameAngle}, true);
  SetAll(s, {Id::ToolMove, Id::ToolRotate, Id::ToolScale, Id::ToolMirror}, data3d);
}

void DisableSaveCommands(TUiState& s) {
  DisableEditCommands(s);
  SetAll(s, kSaveCommands, false);
}

void EnableSaveCommands(TUiState& s, bool data3d) {
  EnableEditCommands(s, data3d);
  if (data3d) SetAll(s, kSaveCommands, true);
}

void EnableToolCommands(TUiState& s, bool enable, const TListSelection& selection, bool data3d,
                        bool data2d, bool mode3d) {
  SetAll(s, kToolCommands, enable);
  SetAll(s,
         {Id::ElementsShow, Id::ElementsHide, Id::ElementsShowOnly, Id::ElementsShade,
          Id::ElementsShadeWithEdges, Id::ElementsWireFrame, Id::ElementsResetShadeMode},
         enable);
  if (!enable) s.Enabled.Set(Id::SplitCombine, false);
  SetAll(s, {Id::ExpandAll, Id::CollapseAll, Id::SortList}, enable);
  s.Enabled.Set(Id::ActivatePart, enable && SameFile(selection));
  SetMoveCommands(s, selection, enable);
  SetAll(s, {Id::ElementsShowAll, Id::ElementsHideAll, Id::ElementsNewColor}, enable);
  if (!enable) s.Enabled.Set(Id::ElementsUndoShowHide, false);
  SetAll(s,
         {Id::ElementsFindInList, Id::ElementsTransparencyOn, Id::ElementsTransparencyOff,
          Id::PickShell, Id::ArrangeSelection, Id::DeleteSelection, Id::HighlightSelection},
         enable);
  const bool save = enable || (data3d && mode3d) || (data2d && !mode3d);
  SetAll(s, {Id::Save, Id::SaveAs, Id::Publish3DPDF, Id::PublishExeVxl}, save);
  s.Enabled.Set(Id::PublishButton, save || data3d || data2d);
}

void UpdateElementListCommands(TUiState& s, const TListSelection& selection, bool data3d) {
  const bool same_file = SameFile(selection);
  const size_t n = selection.Rows.size();
  s.Enabled.Set(Id::ActivatePart, same_file);
  bool arrange = data3d;
  int tag = kSplitCombineNone;
  if (same_file && n == 1) {
    const TListRowInfo& r = selection.Rows.front();
    arrange = !(r.Shell == 0 && !r.Assembly);
    if (r.Shell == 0) {
      tag = kSplitCombineCombine;
    } else if (r.Unsplit) {
      tag = kSplitCombineSplit;
    }
  } else if (same_file) {
    arrange = true;
    tag = kSplitCombineCombine;
  }
  s.Enabled.Set(Id::ArrangeSelection, arrange);
  s.SplitCombineTag = tag;
  if (tag != kSplitCombineNone) s.SplitCombineCaption = tag;
  s.Enabled.Set(Id::SplitCombine, tag != kSplitCombineNone);
  SetMoveCommands(s, selection, true);
}

void UpdateToolToggleButtons(TUiState& s) {
  TToggleButtons& b = s.ToggleButtons;
  if (s.Enabled[Id::ShowAnnotationsButton]) b.AnnotationsMemory = b.AnnotationsDown;
  if (s.Enabled[Id::ShowExplodeButton]) b.ExplodeMemory = b.ExplodeDown;
  const bool no_tool = CurrentToolMode(s) == 0;
  b.AnnotationsDown = no_tool && b.AnnotationsMemory;
  s.Enabled.Set(Id::ShowAnnotationsButton, no_tool);
  s.Enabled.Set(Id::ShowAnnotations, no_tool);
  const bool panels = s.Explode.Visible || s.Transform.AnyVisible();
  const bool explode = no_tool && !panels;
  b.ExplodeDown = explode && b.ExplodeMemory;
  s.Enabled.Set(Id::ShowExplodeButton, explode);
  s.Enabled.Set(Id::ShowExplode, explode);
}

void SetViewerModeEnables(TUiState& s) { SetAll(s, {Id::Print, Id::CreatePicture}, true); }

// ---- Over a command context -----------------------------------------------------------------

TListSelection ElementListSelection() {
  TListSelection sel;
  sel.RowCount = ElementRowCount();
  for (int r = 0; r < sel.RowCount; ++r) {
    if (!RowSelected(r)) continue;
    const TVTNode* n = RowNode(r);
    TListRowInfo info;
    info.File = n->FileIndex;
    info.Shell = IsShellNode(n) ? n->ShellIndex : 0;
    info.Assembly = n->IsAssembly;
    info.Unsplit = IsShellNode(n) && ValidShellIndex(n->FileIndex, n->ShellIndex) &&
                   ShellAt(n->FileIndex, n->ShellIndex).Unsplit;
    if (n->Parent) {
      info.FirstChild = n->Parent->Children.front() == n;
      info.LastChild = n->Parent->Children.back() == n;
    }
    sel.Rows.push_back(info);
  }
  sel.SelectedIndex = sel.Rows.size() == 1 ? FirstSelectedRow() : -1;
  return sel;
}

void EnableToolCommands(TCommandContext& c, bool enable) {
  EnableToolCommands(c.UiState, enable, ElementListSelection(), c.Scene.Data3DLoaded,
                     c.Scene.Data2DLoaded, c.Is3DMode());
  c.Sync();
}

void EnableSaveCommands(TCommandContext& c) {
  EnableSaveCommands(c.UiState, c.Scene.Data3DLoaded);
  c.Sync();
}

void UpdateElementListCommands(TCommandContext& c) {
  UpdateElementListCommands(c.UiState, ElementListSelection(), c.Scene.Data3DLoaded);
  c.Sync();
}

void UpdateToolToggleButtons(TCommandContext& c) {
  UpdateToolToggleButtons(c.UiState);
  c.Sync();
}

void HideAnalysisTools(TCommandContext& c) {
  c.UiState.AnalysisToolsHidden = true;
  c.Sync();
}

}  // namespace vx
