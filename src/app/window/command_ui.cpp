// The main window's menus, tool bars and element-list buttons, built from the command table,
// and the showing of the window control record on them.

#include "app/commands/animation_commands.h"
#include "app/main_window.h"
#include "app/panels/element_list_view.h"
#include "app/resource_images.h"
#include "app/small_controls.h"
#include "app/window/button_rows.h"
#include "app/window/tool_panels.h"
#include "app/window/window_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <cassert>
#include <map>

namespace vx {

namespace {

QString Latin(const char* s) { return QString::fromLatin1(s); }

// A command's glyph: the one of its first button.
int GlyphOf(const TCommandDef& def) {
  for (const TControlDef& c : def.Controls)
    if (c.Glyph >= 0) return c.Glyph;
  return -1;
}

// The name of the command's action: its menu item, else its first control.
const char* ActionName(const TCommandDef& def) {
  for (const TControlDef& c : def.Controls)
    if (c.Place == TControlKind::MenuItem) return c.Name;
  return def.Controls.front().Name;
}

// The hint of a button: its own caption, else the command's without the mnemonic and dots.
QString ButtonHint(const TCommandDef& def, const TControlDef& c) {
  if (c.Caption) return Latin(c.Caption);
  QString text = Latin(def.Caption);
  text.remove(QLatin1Char('&'));
  if (text.endsWith(QStringLiteral("..."))) text.chop(3);
  return text;
}

}  // namespace

void TglRender::BuildCommandActions() {
  const QImage strip = LoadResourceImage(QStringLiteral("Toolbar_256"));
  const QImage grey = MakeGreyStrip(strip);
  std::map<int, QActionGroup*> groups;
  for (const TCommandDef& def : CommandTable()) {
    auto* a = new QAction(Latin(def.Caption), this);
    a->setObjectName(Latin(ActionName(def)));
    a->setCheckable(def.Kind != TCommandKind::Plain);
    if (def.Shortcut[0]) a->setShortcut(QKeySequence(Latin(def.Shortcut)));
    const int glyph = GlyphOf(def);
    if (glyph >= 0) a->setIcon(GlyphIcon(strip, &grey, glyph));
    if (def.Kind == TCommandKind::Radio) {
      QActionGroup*& group = groups[def.RadioGroup];
      if (!group) group = new QActionGroup(this);
      group->addAction(a);
    }
    const TCommandId id = def.Id;
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_[static_cast<size_t>(id)] = a;
    for (const TControlDef& c : def.Controls) {
      control_commands_[Latin(c.Name)] = id;
      if (c.Place != TControlKind::PopupItem) control_actions_[Latin(c.Name)] = a;
    }
  }
}

void TglRender::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  for (const TMenuDef& m : MainMenuLayout()) {
    QMenu* menu = bar->addMenu(Latin(m.Caption));
    menu->setObjectName(Latin(m.Name));
    menu->menuAction()->setObjectName(Latin(m.Name));
    menus_[Latin(m.Name)] = menu;
    control_actions_[Latin(m.Name)] = menu->menuAction();
    menu_entries_.emplace_back(menu->menuAction(), m.Visible);
    for (const TMenuItemDef& item : m.Items) {
      switch (item.Kind) {
        case TMenuItemDef::Command: {
          QAction* a = CommandAction(item.Id);
          menu->addAction(a);
          controls_.push_back({ControlOf(item.Id, TControlKind::MenuItem), item.Id, a});
          break;
        }
        case TMenuItemDef::Separator: {
          QAction* sep = menu->addSeparator();
          sep->setObjectName(Latin(item.Name));
          control_actions_[Latin(item.Name)] = sep;
          menu_entries_.emplace_back(sep, item.Visible);
          break;
        }
        case TMenuItemDef::Submenu: {
          QMenu* sub = menu->addMenu(Latin(item.Caption));
          sub->setObjectName(Latin(item.Name));
          sub->menuAction()->setObjectName(Latin(item.Name));
          menus_[Latin(item.Name)] = sub;
          control_actions_[Latin(item.Name)] = sub->menuAction();
          menu_entries_.emplace_back(sub->menuAction(), item.Visible);
          for (TCommandId id : item.Items) {
            sub->addAction(CommandAction(id));
            controls_.push_back({ControlOf(id, TControlKind::MenuItem), id, CommandAction(id)});
          }
          break;
        }
      }
    }
  }
  // The drop-down menus of the Load, Save and Publish buttons, and the menus of the view and of
  // the element list (filled when they open).
  for (const char* name : {"PM_Load", "PM_Save", "PM_SaveAll", "PM_RightMouse", "PM_RightMouse2",
                           "PM_ElementList", "PM_ElementList2"}) {
    auto* menu = new QMenu(this);
    menu->setObjectName(Latin(name));
    menus_[Latin(name)] = menu;
  }
  // The drop-down items: own actions that run their command and show its state.
  const struct {
    TCommandId Id;
    const char* Menu;
  } popups[] = {{TCommandId::SaveAs, "PM_Save"},
                {TCommandId::PublishExe, "PM_SaveAll"},
                {TCommandId::PublishVxl, "PM_SaveAll"}};
  for (const auto& p : popups) {
    const TControlDef* c = ControlOf(p.Id, TControlKind::PopupItem);
    assert(c);
    QAction* a =
        p.Id == TCommandId::SaveAs ? new QAction(Latin(c->Caption), this) : CommandAction(p.Id);
    a->setObjectName(Latin(c->Name));
    if (a != CommandAction(p.Id)) {
      const TCommandId id = p.Id;
      connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    menus_[Latin(p.Menu)]->addAction(a);
    control_actions_[Latin(c->Name)] = a;
    controls_.push_back({c, p.Id, a});
  }
}

void TglRender::BuildToolBars() {
  // The bars hold their buttons in rows (the side bar in columns), so a small window wraps
  // them instead of hiding some.
  auto build = [this](const char* name, Qt::ToolBarArea area, TControlKind place,
                      const std::vector<TCommandId>& layout, TButtonRows* rows) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(Latin(name));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    addToolBar(area, bar);
    rows->setParent(bar);
    rows->setObjectName(Latin(name) + QStringLiteral("Buttons"));
    bar->addWidget(rows);
    for (TCommandId id : layout) {
      const TControlDef* c = ControlOf(id, place);
      assert(c && "every button of a bar is a control of its command");
      auto* button = new QToolButton(rows);
      button->setObjectName(Latin(c->Name));
      button->setAutoRaise(true);
      button->setIconSize(bar->iconSize());
      button->setDefaultAction(CommandAction(id));
      button->setToolTip(ButtonHint(CommandDef(id), *c));
      // The button is shown, hidden, enabled and disabled through the action that holds it, and
      // that action takes the enabled state of the command's action whenever it changes, so the
      // button is never enabled while its menu item is not.
      auto* holder = new QAction(button);
      connect(holder, &QAction::changed, button, [holder, button] {
        button->setVisible(holder->isVisible());
        button->setEnabled(holder->isEnabled());
      });
      rows->Add(button);
      QAction* command = CommandAction(id);
      holder->setEnabled(command->isEnabled());
      connect(command, &QAction::enabledChanged, holder, &QAction::setEnabled);
      controls_.push_back({c, id, holder});
    }
    return bar;
  };
  top_buttons_ = new TButtonRows(nullptr, Qt::Horizontal);
  top_bar_ = build("ToolBarTop", Qt::TopToolBarArea, TControlKind::TopButton, TopBarLayout(),
                   top_buttons_);
  side_bar_ = build("ToolBarSide", Qt::LeftToolBarArea, TControlKind::SideButton, SideBarLayout(),
                    new TButtonRows(nullptr, Qt::Vertical));
  const struct {
    TCommandId Id;
    const char* Menu;
  } drop_downs[] = {{TCommandId::Load, "PM_Load"},
                    {TCommandId::Save, "PM_Save"},
                    {TCommandId::PublishButton, "PM_SaveAll"}};
  for (const auto& d : drop_downs) {
    const TControlDef* c = ControlOf(d.Id, TControlKind::TopButton);
    auto* button = top_bar_->findChild<QToolButton*>(Latin(c->Name));
    assert(button);
    button->setMenu(Menu(Latin(d.Menu)));
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

void TglRender::BuildElementListButtons() {
  auto* layout = static_cast<QGridLayout*>(panels_.ListFunctions->layout());
  int at = 0;
  for (TCommandId id : ElementListButtonLayout()) {
    const TControlDef* c = ControlOf(id, TControlKind::ListButton);
    assert(c);
    auto* button = new QToolButton(panels_.ListFunctions);
    button->setObjectName(Latin(c->Name));
    button->setAutoRaise(true);
    button->setDefaultAction(CommandAction(id));
    button->setFixedSize(kListButtonSize, kListButtonSize);
    button->setIconSize(QSize(16, 16));
    layout->addWidget(button, at / kListButtonsPerRow, at % kListButtonsPerRow);
    ++at;
    controls_.push_back({c, id, nullptr});
  }
  // The element list keeps the focus after a click: the view takes the wheel back through the
  // list's first button.
  QWidget* show = panels_.ListFunctions->findChild<QToolButton*>(
      QString::fromLatin1(ControlOf(TCommandId::ElementsShow, TControlKind::ListButton)->Name));
  TFocusRule rule;
  rule.Source = panels_.ShellList;
  rule.Applies = [] { return !g.UiState.ViewChecks.Mode2D; };
  rule.Target = show;
  focus_rules_.Add(rule);
}

void TglRender::ConnectCommands() {
  connect(Menu(QStringLiteral("MM_File")), &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });
  connect(Menu(QStringLiteral("PM_Load")), &QMenu::aboutToShow, this, [this] {
    state_.RedrawAfterMenu = true;
    FillRecentFilesMenu(Menu(QStringLiteral("PM_Load")));
  });
  connect(Menu(QStringLiteral("PM_Save")), &QMenu::aboutToShow, this, [this] {
    state_.RedrawAfterMenu = true;
    UpdateFileMenu();
  });
  connect(Menu(QStringLiteral("PM_SaveAll")), &QMenu::aboutToShow, this,
          [this] { state_.RedrawAfterMenu = true; });
  connect(Menu(QStringLiteral("MM_Animation")), &QMenu::aboutToShow, this,
          [this] { FillAnimationMenu(); });
}

void TglRender::FillAnimationMenu() {
  const TAnimationMenu m = BuildAnimationMenu(g);
  const struct {
    const char* Name;
    bool FullScreen;
  } submenus[] = {{"MM_Ani_Animation", false}, {"MM_Ani_FullscreenAnimation", true}};
  for (const auto& sub : submenus) {
    QMenu* menu = Menu(Latin(sub.Name));
    for (QAction* old : menu->actions()) {
      menu->removeAction(old);
      old->deleteLater();
    }
    for (size_t i = 0; i < m.Names.size(); ++i) {
      auto* item = new QAction(QString::fromStdString(m.Names[i]), menu);
      item->setObjectName(Latin(sub.Name) + QStringLiteral("_%1").arg(i));
      item->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, nullptr, 74));
      item->setData(static_cast<int>(i));
      const int index = static_cast<int>(i);
      const bool full_screen = sub.FullScreen;
      connect(item, &QAction::triggered, this, [this, index, full_screen] {
        PlayAnimationClick(CommandContext(), index, full_screen);
      });
      menu->addAction(item);
    }
    menu->setEnabled(m.SubmenusEnabled);
    menu->menuAction()->setEnabled(m.SubmenusEnabled);
  }
  SyncControls();
}

// ---- Controls by name ---------------------------------------------------------------------

QAction* TglRender::Action(const QString& name) const {
  auto it = control_actions_.find(name);
  return it != control_actions_.end() ? it->second : nullptr;
}

QMenu* TglRender::Menu(const QString& name) const {
  auto it = menus_.find(name);
  return it != menus_.end() ? it->second : nullptr;
}

bool TglRender::CommandAvailable(const QString& name) const {
  auto it = control_commands_.find(name);
  return it != control_commands_.end() && CommandDef(it->second).Built();
}

bool TglRender::CommandEnabled(const QString& name) const {
  auto it = control_commands_.find(name);
  return it != control_commands_.end() && g.UiState.Enabled[it->second];
}

bool TglRender::ControlShown(const QString& name) const {
  for (const TControlView& c : controls_)
    if (name == Latin(c.Def->Name)) return c.Visibility ? c.Visibility->isVisible() : true;
  const QAction* a = Action(name);
  return a && a->isVisible();
}

bool TglRender::RunCommand(TCommandId id) { return vx::RunCommand(id, CommandContext()); }

TCommandContext& TglRender::CommandContext() { return command_side_->Context(); }

void TglRender::SyncControls() {
  if (syncing_) return;
  syncing_ = true;
  for (const TCommandDef& def : CommandTable()) {
    QAction* a = CommandAction(def.Id);
    a->setEnabled(def.Built() && g.UiState.Enabled[def.Id] && (!def.EnabledIf || def.EnabledIf(g)));
    if (def.Checked) a->setChecked(def.Checked(g));
  }
  for (const TControlView& c : controls_) {
    if (!c.Visibility) continue;
    c.Visibility->setVisible(!c.Def->Visible || c.Def->Visible(g));
    if (c.Visibility != CommandAction(c.Command) && c.Def->Place == TControlKind::PopupItem)
      c.Visibility->setEnabled(CommandAction(c.Command)->isEnabled());
  }
  for (const auto& [entry, visible] : menu_entries_) entry->setVisible(!visible || visible(g));
  side_bar_->setVisible(Is3DMode());
  ShowPanelsOfRecord();
  tool_panels_->ShowPages();

  // Run-time captions and glyphs.
  QAction* to_2d = CommandAction(TCommandId::Switch2D3D);
  const bool is_3d = Is3DMode();
  to_2d->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, &ResourceImages().ImageListToolBarGr,
                           is_3d ? 81 : 82));
  to_2d->setText(is_3d ? QStringLiteral("Switch to 2D") : QStringLiteral("Switch to 3D"));
  to_2d->setToolTip(to_2d->text());
  QAction* split = CommandAction(TCommandId::SplitCombine);
  const bool splits = g.UiState.SplitCombineCaption == kSplitCombineSplit;
  split->setText(splits ? QStringLiteral("Split in Shells")
                        : QStringLiteral("Combine selected Elements"));
  split->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, nullptr, splits ? 106 : 107));
  split->setData(g.UiState.SplitCombineTag);
  syncing_ = false;
}

}  // namespace vx
