// The window's side of the element list: the list control and the custom views box bound to
// the element list, the dialogs the element commands ask for, the context menus of the view and
// of the list, the find dialog, and the right panel's width.

#include "app/window/element_list_controller.h"

#include "app/commands/command_states.h"
#include "app/commands/element_list_commands.h"
#include "app/dialogs/dialog_support.h"
#include "app/dialogs/element_dialogs.h"
#include "app/dialogs/sort_tree_box.h"
#include "app/main_window.h"
#include "app/panels/custom_views_box.h"
#include "app/panels/element_list_view.h"
#include "app/resource_images.h"
#include "display/camera.h"
#include "display/draw_state.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/view_input.h"
#include "elements/custom_views.h"
#include "elements/element_list.h"
#include "elements/element_menus.h"
#include "elements/element_ops.h"
#include "elements/move_destination.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "tools/tool_pages.h"

#include <QAction>
#include <QCollator>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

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

QIcon Glyph(int index) {
  const QImage& strip = ResourceImages().ImageListToolBar;
  return strip.isNull() || index < 0 ? QIcon() : GlyphIcon(strip, nullptr, index);
}

QAction* Item(QMenu* menu, const char* name, const char* caption, int glyph = -1) {
  QAction* a = menu->addAction(QString::fromLatin1(caption));
  a->setObjectName(QString::fromLatin1(name));
  if (glyph >= 0) a->setProperty("vxGlyph", glyph);
  return a;
}

QAction* Child(QMenu* menu, const char* name) {
  return menu->findChild<QAction*>(QString::fromLatin1(name));
}

// A header line: bold, not clickable.
QAction* Header(QMenu* menu, const QString& text) {
  QAction* a = menu->addAction(text);
  QFont f = a->font();
  f.setBold(true);
  a->setFont(f);
  a->setEnabled(false);
  return a;
}

bool AnyAnalysisToolOn() {
  const TToolChecks& t = g.UiState.Tools;
  return t.Painter || t.Placement || t.Repair || t.Annotation || t.RPLayout || t.AngleAnalysis ||
         t.WallThickness;
}

// The shells of (file, shell) into SelectedShells, `work`, then SelectedShells emptied.
template <class Work>
void OnElement(int file, int shell, Work&& work) {
  g.Scene.SelectedShells.clear();
  if (TVTNode* n = g.Scene.ElementTree.FindByIndex(file, shell)) CollectShellNodes(n);
  work();
  g.Scene.SelectedShells.clear();
}

}  // namespace

TElementListController::TElementListController(TglRender& w) : QObject(&w), w_(w) {
  setObjectName(QStringLiteral("ElementListController"));
}

void TElementListController::Bind() {
  TElementListWidget* list = w_.Panels().ShellList;
  SetElementListView(list);
  // The form's colour dialog with the user's custom colours; without a starting colour it keeps
  // the one it showed last.
  ChooseColour = [this, last = QColor(Qt::white)](const QColor* initial, QColor& chosen) mutable {
    QColor c = initial ? *initial : last;
    if (!vx::ChooseColour(&w_, c)) return false;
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
        &w_);
    box.exec();
    return chosen;
  };
  ChooseDestination = [this](TDestinationDialog& dialog) { return RunMoveShellsBox(&w_, dialog); };
  AskViewName = [this](std::string& name, int& overwrite) {
    return RunEnterCViewNameBox(&w_, name, overwrite);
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
    UpdateElementListCommands(w_.CommandContext());
    if (TransformToolActive()) w_.RedrawView();
  };
  list->OnPressed = [this] {
    PrepareElementListPopup();
    UpdateElementListCommands(w_.CommandContext());
  };
  list->OnContextMenu = [this](const QPoint& global) { ShowElementListPopup(global); };
  list->OnFind = [this] { w_.RunCommand(TCommandId::ElementsFindInList); };
  list->OnActivate = [this] {
    ActivatePart();
    w_.SyncControls();
  };
  list->OnHint = [this] {
    w_.RestartHighlightTimer(1000);
    w_.RedrawView();
  };
  list->OnEditing = [this](bool editing) {
    if (QAction* del = w_.Menu(QStringLiteral("PM_ElementList"))
                           ->findChild<QAction*>(QStringLiteral("PM_ElementList_Delete")))
      del->setShortcut(editing ? QKeySequence() : QKeySequence(Qt::Key_Delete));
  };
  w_.Panels().ChangeSize->setToolTip(QStringLiteral("Change Info Panel Size"));
  connect(w_.Panels().ChangeSize, &QToolButton::clicked, this, [this] { ToggleRightPanelWidth(); });
  connect(w_.Panels().Splitter, &QSplitter::splitterMoved, this, [this] {
    if (!g.UiState.RightPanelResizable) return;
    const int w = w_.Panels().Splitter->sizes().value(1);
    const int snapped = SnappedRightPanelWidth(w, w_.width());
    g.UiState.RightPanelWidth = snapped;
    if (snapped != w) w_.SyncControls();
  });
  BuildMenus();
}

void TElementListController::Unbind() {
  SetElementListView(nullptr);
  ElementDialogs() = TElementDialogs();
}

void TElementListController::Sync() {
  if (!w_.Panels().CustomViews) return;
  w_.Panels().CustomViews->Sync();
  w_.Panels().ChangeSize->setEnabled(g.UiState.RightPanelResizable);
  // A narrow panel keeps its lists at the narrow width (the panel cuts them).
  w_.Panels().ShellPanel->setMinimumWidth(kNarrowRightPanelWidth - 2);
}

void TElementListController::ToggleRightPanelWidth() {
  int& w = g.UiState.RightPanelWidth;
  if (w == kNarrowRightPanelWidth) {
    w = 2 * kNarrowRightPanelWidth;
  } else if (w < 2 * kNarrowRightPanelWidth + 1) {
    w = kNarrowRightPanelWidth;
  } else {
    w = 2 * kNarrowRightPanelWidth;
  }
  w_.SyncControls();
}

void TElementListController::ShowFindDialog() {
  if (!find_dialog_) {
    auto* box = new TFindElementBox(&w_);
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

void TElementListController::BuildMenus() {
  QMenu* view = w_.Menu(QStringLiteral("PM_RightMouse"));
  view->clear();
  Item(view, "PM_RM_ElementName", "---");
  Item(view, "PM_RM_ShowHide", "Hide", 84);
  Item(view, "PM_RM_ShowOnly", "Show Only", 92);
  Item(view, "PM_RM_SectionOnOff", "Section On/Off", 162);
  view->addSeparator()->setObjectName(QStringLiteral("PM_RM_N1"));
  QMenu* shade = view->addMenu(QStringLiteral("Shade Mode"));
  shade->setObjectName(QStringLiteral("PM_RM_ShadeMode"));
  shade->menuAction()->setObjectName(QStringLiteral("PM_RM_ShadeMode"));
  const struct {
    const char* Name;
    const char* Caption;
    int Glyph, Mode;
  } modes[] = {{"PM_RM_SM_Shade", "Shade", 67, kModeShaded},
               {"PM_RM_SM_ShadeWithEdges", "Shade With Edges", 8, kModeShadedEdges},
               {"PM_RM_SM_Wireframe", "Wire Frame", 10, kModeWireFrame},
               {"PM_RM_SM_Points", "Points", 13, kModePoints},
               {"PM_RM_SM_Reset", "Reset", 126, kModeOfView}};
  for (const auto& m : modes) {
    const int mode = m.Mode;
    connect(Item(shade, m.Name, m.Caption, m.Glyph), &QAction::triggered, this, [this, mode] {
      if (popup_targets_.empty()) return;
      const auto [f, s] = popup_targets_.front();
      if (ValidShellIndex(f, s)) ShellAt(f, s).RenderMode = mode;
      w_.RedrawView();
    });
  }
  Item(view, "PM_RM_NewColor", "New Color", 99);
  Item(view, "PM_RM_TransparencyOn", "Transparency On", 100);
  Item(view, "PM_RM_TransparencyOff", "Transparency Off", 101);
  view->addSeparator()->setObjectName(QStringLiteral("PM_RM_N2"));
  Item(view, "PM_RM_QuickNote", "Quick Note", 112);
  QMenu* view_cmds = view->addMenu(QStringLiteral("View"));
  view_cmds->setObjectName(QStringLiteral("PM_RM_View"));
  view_cmds->menuAction()->setObjectName(QStringLiteral("PM_RM_View"));
  for (TCommandId id : {TCommandId::FitToScreen, TCommandId::PreviousView})
    view_cmds->addAction(w_.CommandAction(id));
  view_cmds->addSeparator()->setObjectName(QStringLiteral("PM_RM_View_N1"));
  for (TCommandId id :
       {TCommandId::ViewFront, TCommandId::ViewBack, TCommandId::ViewLeft, TCommandId::ViewRight,
        TCommandId::ViewTop, TCommandId::ViewBottom, TCommandId::View3D, TCommandId::AlignView})
    view_cmds->addAction(w_.CommandAction(id));
  QMenu* views = view->addMenu(QStringLiteral("Custom Views"));
  views->setObjectName(QStringLiteral("PM_RM_CustomViews"));
  views->menuAction()->setObjectName(QStringLiteral("PM_RM_CustomViews"));
  view->addAction(w_.CommandAction(TCommandId::Section));
  Item(view, "PM_RM_SwitchTo2D", "Switch to 2D", 124);
  Item(view, "PM_RM_ExitFullscreen", "Exit Fullscreen", 6);
  Item(view, "PM_RM_FindInList", "Find in Element List", 109);
  view->addSeparator()->setObjectName(QStringLiteral("PM_RM_N3"));
  Item(view, "PM_RM_UndoShowHide", "Undo last Show/Hide", 161);
  for (QAction* a : view->findChildren<QAction*>())
    if (a->property("vxGlyph").isValid()) a->setIcon(Glyph(a->property("vxGlyph").toInt()));
  // The menu shows the Section command with its own caption while it is open.
  connect(view, &QMenu::aboutToHide, this, [this] {
    QAction* section = w_.CommandAction(TCommandId::Section);
    section->setVisible(Is3DMode());
    section->setText(QStringLiteral("Section"));
  });

  auto target = [this](auto&& work) {
    return [this, work] {
      if (popup_targets_.empty()) return;
      const auto [f, s] = popup_targets_.front();
      OnElement(f, s, work);
      w_.SyncControls();
    };
  };
  connect(Child(view, "PM_RM_ShowHide"), &QAction::triggered, this,
          target([] { ShowHideElements(kHideSelected); }));
  connect(Child(view, "PM_RM_ShowOnly"), &QAction::triggered, this,
          target([] { ShowHideElements(kShowOnlySelected); }));
  connect(Child(view, "PM_RM_SectionOnOff"), &QAction::triggered, this, target([this] {
            ToggleSectionOfElements();
            w_.RedrawView();
          }));
  connect(Child(view, "PM_RM_NewColor"), &QAction::triggered, this,
          target([] { NewColorOfElements(); }));
  connect(Child(view, "PM_RM_TransparencyOn"), &QAction::triggered, this,
          target([] { SetTransparencyOfElements(true); }));
  connect(Child(view, "PM_RM_TransparencyOff"), &QAction::triggered, this,
          target([] { SetTransparencyOfElements(false); }));
  connect(Child(view, "PM_RM_QuickNote"), &QAction::triggered, this, [this] {
    CallService(Services().QuickNote, popup_x_, popup_y_);
    w_.RedrawView();
  });
  connect(Child(view, "PM_RM_FindInList"), &QAction::triggered, this, [this] {
    if (popup_targets_.empty()) return;
    const auto [f, s] = popup_targets_.front();
    ShowShellInList(f, s, true);
    w_.SyncControls();
  });
  connect(Child(view, "PM_RM_SwitchTo2D"), &QAction::triggered, this,
          [this] { w_.RunCommand(TCommandId::Switch2D3D); });
  connect(Child(view, "PM_RM_ExitFullscreen"), &QAction::triggered, this, [] {
    g.Display.FullScreenActive = false;
    ViewInput().LeaveFullScreen();
  });
  connect(Child(view, "PM_RM_UndoShowHide"), &QAction::triggered, this,
          [this] { w_.RunCommand(TCommandId::ElementsUndoShowHide); });

  // The element list's menu.
  QMenu* list = w_.Menu(QStringLiteral("PM_ElementList"));
  list->clear();
  connect(Item(list, "PM_ElementList_Activate", "Activate Part", 85), &QAction::triggered, this,
          [this] {
            ActivatePart();
            w_.SyncControls();
          });
  connect(Item(list, "PM_ElementList_Show", "Show", 83), &QAction::triggered, this,
          [this] { ElementsShowHide(w_.CommandContext(), kShowSelected); });
  connect(Item(list, "PM_ElementList_Hide", "Hide", 84), &QAction::triggered, this,
          [this] { ElementsShowHide(w_.CommandContext(), kHideSelected); });
  connect(Item(list, "PM_ElementList_ShowOnly", "Show Only", 92), &QAction::triggered, this,
          [this] { ElementsShowHide(w_.CommandContext(), kShowOnlySelected); });
  connect(Item(list, "PM_ElementList_SectionOnOff", "Section On/Off", 162), &QAction::triggered,
          this, [this] {
            CollectSelectedElements();
            ToggleSectionOfElements();
            g.Scene.SelectedShells.clear();
            w_.RedrawView();
          });
  connect(Item(list, "PM_ElementList_SplitInShells", "Split in Shells", 106), &QAction::triggered,
          this, [this] {
            SplitIntoShells();
            w_.SyncControls();
          });
  QAction* del = Item(list, "PM_ElementList_Delete", "Delete", 102);
  del->setShortcut(QKeySequence(Qt::Key_Delete));
  del->setShortcutContext(Qt::WidgetShortcut);
  w_.Panels().ShellList->addAction(del);
  connect(del, &QAction::triggered, this, [this] { DeleteSelectionCommand(w_.CommandContext()); });
  connect(Item(list, "PM_ElementList_Arrange", "(Re)Arrange selected Elements", 108),
          &QAction::triggered, this, [this] { RearrangeSelection(w_.CommandContext()); });
  connect(Item(list, "PM_ElementList_Rename", "Rename"), &QAction::triggered, this, [this] {
    CancelZoomInMode();
    StopAutoRotation();
    TElementListWidget* w = w_.Panels().ShellList;
    int row = g.Scene.List.FocusedRow >= 0 ? g.Scene.List.FocusedRow : FirstSelectedRow();
    if (row < 0) return;
    w->StartRename(row);
  });
  list->addSeparator();
  QMenu* list_shade = list->addMenu(QStringLiteral("Shade Mode"));
  for (const auto& m : modes) {
    const int mode = m.Mode;
    connect(list_shade->addAction(Glyph(m.Glyph), QString::fromLatin1(m.Caption)),
            &QAction::triggered, this, [this, mode] {
              SetRenderModeOfElements(mode);
              w_.RedrawView();
            });
  }
  connect(Item(list, "PM_ElementList_NewColor", "New Color", 99), &QAction::triggered, this,
          [this] { ElementsNewColour(w_.CommandContext()); });
  connect(Item(list, "PM_ElementList_TransparencyOn", "Transparency On", 100), &QAction::triggered,
          this, [this] { ElementsTransparency(w_.CommandContext(), true); });
  connect(Item(list, "PM_ElementList_TransparencyOff", "Transparency Off", 101),
          &QAction::triggered, this, [this] { ElementsTransparency(w_.CommandContext(), false); });
  for (QAction* a : list->findChildren<QAction*>())
    if (a->property("vxGlyph").isValid()) a->setIcon(Glyph(a->property("vxGlyph").toInt()));
  connect(list, &QMenu::aboutToShow, this, [this] { PrepareElementListPopup(); });
}

void TElementListController::PrepareElementListPopup() {
  StoreListSelection();
  CancelZoomInMode();
  list_menu_ = ElementListMenuFor(list_menu_);
  QMenu* list = w_.Menu(QStringLiteral("PM_ElementList"));
  const auto show = [list](const char* name, bool on) {
    if (QAction* a = Child(list, name)) {
      a->setVisible(on);
      a->setEnabled(on);
    }
  };
  if (FirstSelectedRow() >= 0) {
    show("PM_ElementList_Rename", list_menu_.Rename);
    show("PM_ElementList_Show", list_menu_.Show);
    show("PM_ElementList_Hide", list_menu_.Hide);
    show("PM_ElementList_SplitInShells", list_menu_.SplitInShells);
  }
  if (QAction* a = Child(list, "PM_ElementList_SectionOnOff"))
    a->setVisible(list_menu_.SectionOnOff);
  w_.State().RedrawAfterMenu = true;
}

void TElementListController::ShowElementListPopup(const QPoint& global) {
  // A press on empty space chooses the second menu, which has no items and opens nothing.
  const QPoint local = w_.Panels().ShellList->viewport()->mapFromGlobal(global);
  if (!w_.Panels().ShellList->indexAt(local).isValid()) return;
  PrepareElementListPopup();
  w_.Menu(QStringLiteral("PM_ElementList"))->popup(global);
}

QMenu* TElementListController::ShowViewPopup(int x, int y) {
  QMenu* menu = w_.Menu(QStringLiteral("PM_RightMouse"));
  const bool is_3d = Is3DMode(), full = g.Display.FullScreenActive;
  auto item = [menu](const char* name) { return Child(menu, name); };
  QAction* section = w_.CommandAction(TCommandId::Section);
  const QPoint global = w_.OpenGLPanel()->mapToGlobal(QPoint(x, y));
  QMenu* views = w_.Menu(QStringLiteral("PM_RightMouse"))
                     ->findChild<QMenu*>(QStringLiteral("PM_RM_CustomViews"));
  // The custom views and animations of the full-screen menus.
  auto fill_views = [this](QMenu* m) {
    m->clear();
    int position = 0;
    for (const TcView& v : g.Scene.CustomViews) {
      QAction* a = m->addAction(QString::fromStdString(v.Name));
      a->setIcon(QIcon(QPixmap::fromImage(v.Kind == kViewKind2D ? ResourceImages().Bitmap2D
                                                                : ResourceImages().Bitmap3D)));
      const int p = position++;
      connect(a, &QAction::triggered, this, [p] { ApplyViewMenuItem(p); });
    }
    for (const TAnimation& an : g.Scene.Animations) {
      QAction* a = m->addAction(Glyph(74), QString::fromStdString(an.Name));
      const int p = position++;
      connect(a, &QAction::triggered, this, [p] { ApplyViewMenuItem(p); });
    }
  };
  if (!is_3d) {
    if (!full) return nullptr;  // a windowed 2D view has no context menu
    for (QAction* a : menu->actions()) a->setVisible(false);
    item("PM_RM_ElementName")->setText(QStringLiteral(" --- 2D --- "));
    item("PM_RM_ElementName")->setVisible(true);
    item("PM_RM_ExitFullscreen")->setVisible(true);
    menu->popup(global);
    return menu;
  }
  QAction* to_2d = item("PM_RM_SwitchTo2D");
  to_2d->setText(QStringLiteral("Switch to 2D"));
  to_2d->setVisible(g.Scene.Data2DLoaded);
  for (const char* name :
       {"PM_RM_ShowHide", "PM_RM_ShowOnly", "PM_RM_N1", "PM_RM_ShadeMode", "PM_RM_NewColor",
        "PM_RM_TransparencyOn", "PM_RM_TransparencyOff", "PM_RM_N2", "PM_RM_QuickNote", "PM_RM_N3",
        "PM_RM_FindInList", "PM_RM_UndoShowHide"})
    item(name)->setVisible(true);
  section->setText(g.UiState.SectionShown ? QStringLiteral("Section Done")
                                          : QStringLiteral("Section"));
  item("PM_RM_SectionOnOff")->setVisible(g.UiState.SectionShown);
  if (full && views) {
    fill_views(views);
    views->menuAction()->setVisible(!g.Scene.CustomViews.empty());
  }

  g.Pick.Modes.PickModeSelect = true;
  popup_x_ = x;
  popup_y_ = y;
  QMenu* shown = nullptr;
  int f = 0, s = 0;
  const bool hit = PickAndSelectElement(x, y, false, false, f, s);
  if (hit) {
    item("PM_RM_UndoShowHide")
        ->setEnabled(g.UiState.CustomViewsBox.PrevViewEnabled &&
                     g.UiState.RightPanelMode == kRightPanelElementList);
    item("PM_RM_ShowHide")->setEnabled(true);
    popup_targets_ = {{f, s}};
    item("PM_RM_ElementName")
        ->setText(QStringLiteral("   ") + QString::fromStdString(FileAt(f).Name) +
                  QStringLiteral(" - ") + QString::fromStdString(ShellAt(f, s).Name));
    QFont bold = item("PM_RM_ElementName")->font();
    bold.setBold(true);
    item("PM_RM_ElementName")->setFont(bold);
    item("PM_RM_ElementName")->setEnabled(false);
    const bool transparent = ShellAt(f, s).Transparent != 0;
    item("PM_RM_TransparencyOff")->setVisible(transparent);
    item("PM_RM_TransparencyOn")->setVisible(!transparent);
    const bool tools = AnyAnalysisToolOn();
    for (const char* name : {"PM_RM_N3", "PM_RM_FindInList", "PM_RM_UndoShowHide"})
      item(name)->setVisible(!tools);
    const bool note =
        !((g.UiState.Display.Explode && ShellAt(f, s).HasTransform) || g.UiState.Tools.Repair);
    item("PM_RM_N2")->setVisible(note);
    item("PM_RM_QuickNote")->setVisible(note);
    item("PM_RM_QuickNote")->setEnabled(Services().QuickNote.Bound());
    if (full) {
      item("PM_RM_NewColor")->setVisible(false);
      item("PM_RM_QuickNote")->setVisible(false);
      section->setVisible(true);
      item("PM_RM_ExitFullscreen")->setVisible(true);
      item("PM_RM_FindInList")->setVisible(false);
      menu->findChild<QMenu*>(QStringLiteral("PM_RM_View"))->menuAction()->setVisible(true);
    } else {
      for (const char* name : {"PM_RM_SwitchTo2D", "PM_RM_ExitFullscreen"})
        item(name)->setVisible(false);
      section->setVisible(false);
      menu->findChild<QMenu*>(QStringLiteral("PM_RM_View"))->menuAction()->setVisible(false);
      if (views) views->menuAction()->setVisible(false);
    }
    w_.RedrawView();
    menu->popup(global);
    shown = menu;
  } else {
    QMenu* hidden = w_.Menu(QStringLiteral("PM_RightMouse2"));
    hidden->clear();
    popup_targets_.clear();
    int fixed = 0;
    if (full) {
      QMenu* v = hidden->addMenu(QStringLiteral("View"));
      for (TCommandId id : {TCommandId::FitToScreen, TCommandId::PreviousView})
        v->addAction(w_.CommandAction(id));
      v->addSeparator();
      for (TCommandId id : {TCommandId::ViewFront, TCommandId::ViewBack, TCommandId::ViewLeft,
                            TCommandId::ViewRight, TCommandId::ViewTop, TCommandId::ViewBottom,
                            TCommandId::View3D, TCommandId::AlignView})
        v->addAction(w_.CommandAction(id));
      ++fixed;
      if (!g.Scene.CustomViews.empty()) {
        fill_views(hidden->addMenu(QStringLiteral("Custom Views")));
        ++fixed;
      }
      hidden->addAction(section);
      ++fixed;
      if (g.Scene.Data2DLoaded) {
        connect(hidden->addAction(Glyph(124), QStringLiteral(" Switch to 2D")), &QAction::triggered,
                this, [this] { w_.RunCommand(TCommandId::Switch2D3D); });
        ++fixed;
      }
      connect(hidden->addAction(Glyph(6), QStringLiteral(" Exit Fullscreen")), &QAction::triggered,
              this, [] { ViewInput().LeaveFullScreen(); });
      ++fixed;
    }
    if (g.Input.PopupPage > 0) {
      connect(hidden->addAction(QStringLiteral("<<<")), &QAction::triggered, this, [this] {
        if (g.Input.PopupPage > 0) --g.Input.PopupPage;
        QTimer::singleShot(0, this, [this] { ShowViewPopup(popup_x_, popup_y_); });
      });
      ++fixed;
    } else {
      if (g.UiState.Enabled[TCommandId::ElementsUndoShowHide] &&
          g.UiState.RightPanelMode == kRightPanelElementList) {
        connect(hidden->addAction(Glyph(161), QStringLiteral("Undo last Show/Hide")),
                &QAction::triggered, this,
                [this] { w_.RunCommand(TCommandId::ElementsUndoShowHide); });
        ++fixed;
      }
      if (AnyShellHidden()) {
        connect(hidden->addAction(Glyph(93), QStringLiteral("Show all")), &QAction::triggered, this,
                [this] {
                  ShowHideElements(kShowAllElements);
                  w_.SyncControls();
                });
        ++fixed;
      }
    }
    popup_targets_.assign(static_cast<size_t>(fixed), {0, 0});
    const THiddenShellPage page =
        HiddenShellsPage(g.Input.PopupPage, g.UiState.Tools.Repair ? g.Scene.CurrentFileIndex : 0);
    for (const THiddenShellEntry& e : page.Entries) {
      popup_targets_.push_back({e.File, e.Shell});
      if (e.Shell == 0) {
        Header(hidden, QStringLiteral("   ") + QString::fromStdString(FileAt(e.File).Name));
        continue;
      }
      QAction* a =
          hidden->addAction(Glyph(83), QStringLiteral("Show:  ") +
                                           QString::fromStdString(ShellAt(e.File, e.Shell).Name));
      const int f2 = e.File, s2 = e.Shell;
      connect(a, &QAction::triggered, this, [this, f2, s2] {
        OnElement(f2, s2, [] { ShowHideElements(kShowSelected); });
        w_.SyncControls();
      });
      // The shell lights up in the view while the item is hovered.
      connect(a, &QAction::hovered, this, [this, f2, s2] {
        if (!g.UiState.Options.PreHighlight) return;
        g.Scene.HintShells.clear();
        if (TVTNode* n = g.Scene.ElementTree.FindByIndex(f2, s2)) g.Scene.HintShells.push_back(n);
        w_.RestartHighlightTimer(1000);
        w_.RedrawView();
      });
    }
    if (page.More) {
      connect(hidden->addAction(QStringLiteral(">>>")), &QAction::triggered, this, [this] {
        ++g.Input.PopupPage;
        QTimer::singleShot(0, this, [this] { ShowViewPopup(popup_x_, popup_y_); });
      });
    }
    if (full || !page.Entries.empty()) {
      w_.RedrawView();
      hidden->popup(global);
      shown = hidden;
    }
  }
  g.Pick.Modes.PickModeSelect = false;
  if (!AnyInteractionModeActive()) w_.SetMouseCursor(kCursorDefault);
  return shown;
}

}  // namespace vx
