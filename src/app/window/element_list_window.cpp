// The window's side of the element list: the list control and the custom views box bound to
// the element list, the dialogs it asks for, the Element List menu's and the list buttons'
// commands, and the right panel's width.

#include "app/dialogs/cview_editor_box.h"
#include "app/dialogs/dialog_support.h"
#include "app/dialogs/element_dialogs.h"
#include "app/dialogs/sort_tree_box.h"
#include "app/main_window.h"
#include "app/panels/custom_views_box.h"
#include "app/panels/element_list_view.h"
#include "display/camera.h"
#include "display/draw_state.h"
#include "elements/custom_views.h"
#include "elements/element_list.h"
#include "elements/element_ops.h"
#include "elements/element_order.h"
#include "elements/move_destination.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "tools/tool_pages.h"

#include <QAction>
#include <QCollator>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <cassert>

namespace vx {

namespace {

uint32_t ColourValue(const QColor& c) {
  return static_cast<uint32_t>(c.red()) + static_cast<uint32_t>(c.green()) * 256u +
         static_cast<uint32_t>(c.blue()) * 65536u;
}

QColor ColourOfValue(uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// The splitter's widths: 114 to 164 snap to the narrow width; no more than the form's width
// minus 150; odd widths lose a pixel.
int SnappedRightPanelWidth(int w, int form_width) {
  if (w >= 114 && w <= 164) return kNarrowRightPanelWidth;
  w = std::min(w, form_width - 150);
  if (w > 0 && w % 2) --w;
  return w;
}

}  // namespace

TListSelection TglRender::ElementListSelection() const {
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

void TglRender::BindElementList() {
  TElementListWidget* list = panels_.ShellList;
  SetElementListView(list);
  // The form's colour dialog with the user's custom colours; without a starting colour it keeps
  // the one it showed last.
  ChooseColour = [this, last = QColor(Qt::white)](const QColor* initial, QColor& chosen) mutable {
    QColor c = initial ? *initial : last;
    if (!vx::ChooseColour(this, c)) return false;
    last = chosen = c;
    return true;
  };
  AskSortOptions = [this](TSortChoice& choice) {
    bool chosen = false;
    TSortTreeBox box(
        [&](const TSortChoice& c) {
          choice = c;
          chosen = true;
        },
        this);
    box.exec();
    return chosen;
  };
  ChooseDestination = [this](TDestinationDialog& dialog) { return RunMoveShellsBox(this, dialog); };
  AskViewName = [this](std::string& name, int& overwrite) {
    return RunEnterCViewNameBox(this, name, overwrite);
  };
  TElementDialogs& dialogs = ElementDialogs();
  dialogs.ChooseColour = [this](const uint32_t* initial, uint32_t& chosen) {
    if (!ChooseColour) return false;
    const QColor start = initial ? ColourOfValue(*initial) : QColor();
    QColor c;
    if (!ChooseColour(initial ? &start : nullptr, c)) return false;
    chosen = ColourValue(c);
    return true;
  };
  dialogs.AskSortOptions = [this](TSortChoice& c) { return AskSortOptions && AskSortOptions(c); };
  dialogs.ChooseDestination = [this](TDestinationDialog& d) {
    return ChooseDestination && ChooseDestination(d);
  };
  dialogs.AskViewName = [this](std::string& name, int& overwrite) {
    return AskViewName && AskViewName(name, overwrite);
  };
  dialogs.CompareNames = [](const std::string& a, const std::string& b) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(QString::fromStdString(a), QString::fromStdString(b));
  };

  list->OnSelectionChanged = [this] {
    UpdateElementListCommands(ElementListSelection());
    if (TransformToolActive()) RedrawView();
  };
  list->OnPressed = [this] {
    PrepareElementListPopup();
    UpdateElementListCommands(ElementListSelection());
  };
  list->OnContextMenu = [this](const QPoint& global) { ShowElementListPopup(global); };
  list->OnFind = [this] { RunCommand(TCommandId::ElementsFindInList); };
  list->OnActivate = [this] {
    ActivatePart();
    SyncControls();
  };
  list->OnHint = [this] {
    RestartHighlightTimer(1000);
    RedrawView();
  };
  list->OnEditing = [this](bool editing) {
    if (QAction* del = Menu(QStringLiteral("PM_ElementList"))
                           ->findChild<QAction*>(QStringLiteral("PM_ElementList_Delete")))
      del->setShortcut(editing ? QKeySequence() : QKeySequence(Qt::Key_Delete));
  };
  panels_.ChangeSize->setToolTip(QStringLiteral("Change Info Panel Size"));
  connect(panels_.ChangeSize, &QToolButton::clicked, this, [this] { ToggleRightPanelWidth(); });
  connect(panels_.Splitter, &QSplitter::splitterMoved, this, [this] {
    if (!g.UiState.RightPanelResizable) return;
    const int w = panels_.Splitter->sizes().value(1);
    const int snapped = SnappedRightPanelWidth(w, width());
    g.UiState.RightPanelWidth = snapped;
    if (snapped != w) SyncControls();
  });
  BuildElementListMenus();
}

void TglRender::UnbindElementList() {
  SetElementListView(nullptr);
  ElementDialogs() = TElementDialogs();
}

void TglRender::SyncElementListPanel() {
  if (!panels_.CustomViews) return;
  panels_.CustomViews->Sync();
  panels_.ChangeSize->setEnabled(g.UiState.RightPanelResizable);
  // A narrow panel keeps its lists at the narrow width (the panel cuts them).
  panels_.ShellPanel->setMinimumWidth(kNarrowRightPanelWidth - 2);
}

void TglRender::RestartHighlightTimer(int interval_ms) { timer_highlite_->start(interval_ms); }

void TglRender::DisableShellNumberButtons() { DisableShowHideUndo(); }

void TglRender::ToggleRightPanelWidth() {
  int& w = g.UiState.RightPanelWidth;
  if (w == kNarrowRightPanelWidth) {
    w = 2 * kNarrowRightPanelWidth;
  } else if (w < 2 * kNarrowRightPanelWidth + 1) {
    w = kNarrowRightPanelWidth;
  } else {
    w = 2 * kNarrowRightPanelWidth;
  }
  SyncControls();
}

// ---- Commands ---------------------------------------------------------------------------------

void TglRender::ElementListCommand(TCommandId id) {
  using Id = TCommandId;
  switch (id) {
    case Id::ExpandAll:
      ExpandAllElements();
      break;
    case Id::CollapseAll:
      CollapseAllElements();
      break;
    case Id::PickShell:
      StartPickShell();
      break;
    case Id::ActivatePart:
      ActivatePart();
      break;
    case Id::HighlightSelection:
      HighlightSelectedElements();
      break;
    case Id::DeleteSelection:
      DeleteSelectionCommand();
      break;
    case Id::SplitCombine:
      SplitOrCombineSelection();
      break;
    case Id::ArrangeSelection:
      RearrangeSelection();
      break;
    case Id::SortList:
      ShowSortTreeBox();
      break;
    case Id::MoveUp:
      MoveElementUp();
      break;
    case Id::MoveDown:
      MoveElementDown();
      break;
    case Id::ElementsShow:
      ElementsShowHide(kShowSelected);
      break;
    case Id::ElementsHide:
      ElementsShowHide(kHideSelected);
      break;
    case Id::ElementsShowOnly:
      ElementsShowHide(kShowOnlySelected);
      break;
    case Id::ElementsShowAll:
      ElementsShowHide(kShowAllElements);
      break;
    case Id::ElementsHideAll:
      ElementsShowHide(kHideAllElements);
      break;
    case Id::ElementsUndoShowHide:
      UndoShowHide();
      break;
    case Id::ElementsFindInList:
      FindInListCommand();
      break;
    case Id::ElementsShade:
      SetRenderModeOfElements(kModeShaded);
      break;
    case Id::ElementsShadeWithEdges:
      SetRenderModeOfElements(kModeShadedEdges);
      break;
    case Id::ElementsWireFrame:
      SetRenderModeOfElements(kModeWireFrame);
      break;
    case Id::ElementsResetShadeMode:
      SetRenderModeOfElements(kModeOfView);
      break;
    case Id::ElementsTransparencyOn:
      ElementsTransparency(true);
      break;
    case Id::ElementsTransparencyOff:
      ElementsTransparency(false);
      break;
    case Id::ElementsNewColor:
      ElementsNewColour();
      break;
    default:
      assert(false && "not an element list command");
      break;
  }
  UpdateElementListCommands(ElementListSelection());
  RedrawView();
}

void TglRender::ElementsShowHide(int mode) {
  if (mode == kShowAllElements || mode == kHideAllElements) {
    ShowHideElements(mode);
    return;
  }
  CollectSelectedElements();
  if (mode != kShowOnlySelected || !g.Scene.SelectedShells.empty()) ShowHideElements(mode);
  g.Scene.SelectedShells.clear();
}

void TglRender::ElementsTransparency(bool on) {
  CollectSelectedElements();
  SetTransparencyOfElements(on);
  g.Scene.SelectedShells.clear();
}

void TglRender::ElementsNewColour() {
  CollectSelectedElements();
  NewColorOfElements();
  g.Scene.SelectedShells.clear();
}

void TglRender::DeleteSelectionCommand() {
  const int tool = CurrentToolMode();
  if (!g.Scene.Data3DLoaded || (tool != kToolNone && tool != kToolLayout)) return;
  CollectSelectedElements();
  DeleteSelectedElements(true);
  g.Scene.SelectedShells.clear();
  UpdateElementListCommands(ElementListSelection());
}

void TglRender::SplitOrCombineSelection() {
  switch (g.UiState.SplitCombineTag) {
    case kSplitCombineSplit:
      SplitIntoShells();
      break;
    case kSplitCombineCombine:
      CombineElements();
      break;
    default:
      break;
  }
  UpdateElementListCommands(ElementListSelection());
}

void TglRender::RearrangeSelection() {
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
  if (!ChooseDestination || !ChooseDestination(dialog) || dialog.Chosen < 0) return;
  std::string file, path;
  DestinationOf(dialog, file, path);
  MoveElementsTo(file, path);
  UpdateElementListCommands(ElementListSelection());
}

void TglRender::ShowCViewEditor() {
  RestoreElementListPanel();
  g.UiState.Tools.CViewEditor = true;
  SyncControls();
  {
    TCViewEditorBox editor(this);
    editor.exec();
  }
  FillViewCombo(-1);
  g.UiState.Tools.CViewEditor = false;
  ElementListView().Repaint();
  SyncControls();
  RedrawView();
}

void TglRender::FindInListCommand() {
  if (!find_dialog_) {
    auto* box = new TFindElementBox(this);
    box->Text = find_text_;
    box->MatchCase = find_match_case_;
    box->Load();
    box->OnFind = [this, box] {
      find_text_ = box->Text;
      find_match_case_ = box->MatchCase;
      FindInElementList(find_text_, find_match_case_);
      box->close();
    };
    box->setAttribute(Qt::WA_DeleteOnClose);
    find_dialog_ = box;
  }
  find_dialog_->show();
  find_dialog_->raise();
  find_dialog_->activateWindow();
}

}  // namespace vx
