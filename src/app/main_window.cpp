// The main window's construction, its status bar and busy lamp, the redraw request, the input
// filter of long work, the window events, help and the close with its save question.

#include "app/main_window.h"
#include "app/panels/element_list_view.h"
#include "app/window/button_rows.h"
#include "app/window/element_list_controller.h"
#include "app/window/full_screen.h"
#include "app/window/tool_panels.h"
#include "app/window/window_commands.h"
#include "elements/element_list.h"

#include "app/caption_panel.h"
#include "app/commands/command_states.h"
#include "app/commands/file_commands.h"
#include "app/commands/help_commands.h"
#include "app/explorer_drop.h"
#include "app/gl_panel.h"
#include "app/help_file.h"
#include "app/resource_images.h"
#include "app/small_controls.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "import/loader.h"
#include "model/dialog_answers.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

namespace vx {

namespace {

bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// The logo's double click opens the about box.
class TLogoDoubleClick : public QObject {
 public:
  TLogoDoubleClick(TglRender& w, QObject* logo) : QObject(logo), w_(&w) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && w_) {
      w_->RunCommand(TCommandId::About);
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QPointer<TglRender> w_;
};

}  // namespace

// ---- Construction ---------------------------------------------------------------------------

TglRender::TglRender(QWidget* parent)
    : QMainWindow(parent),
      command_side_(std::make_unique<TWindowCommandSide>(*this)),
      tool_panels_(std::make_unique<TToolPanels>(*this, panels_)) {
  setObjectName(QStringLiteral("glRender"));
  setWindowTitle(QStringLiteral("Vexlora"));
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  setFont(f);
  setMinimumSize(kMinClientWidth, kMinClientHeight);
  setGeometry(100, 100, 792, 566);

  BuildCommandActions();
  BuildPanels();
  element_list_ = new TElementListController(*this);
  BuildMenus();
  BuildToolBars();
  BuildElementListButtons();
  BuildStatusBar();
  BuildTimers();
  ConnectCommands();

  // Starting state of the commands.
  g.UiState.ViewChecks.Mode2D = false;
  SetStartingCommandStates(g.UiState);
  BindServices();

  // The help page beside the program; a missing page is reported when help is asked for.
  g.Startup.HelpFileName = HelpFilePath(QCoreApplication::applicationDirPath().toStdString());

  // A viewer accepts no dropped files.
  if (!g.Startup.ViewerMode) {
    drop_ = new TExplorerDrop(this);
    drop_->setObjectName(QStringLiteral("ExplorerDropTarget"));
    drop_->AllowFolders = false;
    drop_->SetDestinationControl(this);
    drop_->OnDropped = [this](const std::vector<std::string>& files, int, int, int) {
      ExplorerDropDropped(files);
    };
  }
  new TPopupListEx(this);

  const QScreen* screen = QGuiApplication::primaryScreen();
  if (g.Startup.ViewerMode) {
    ApplyTopButtonWidth(35);
  } else if (screen && screen->geometry().width() >= 1024) {
    ApplyTopButtonWidth(31);
  }

  qApp->installEventFilter(this);
  InitProgramState();
  if (g.Startup.ViewerMode) StartViewer();
  LoadResourceImages(this);
  if (QLabel* logo = panels_.LogoImage) logo->installEventFilter(new TLogoDoubleClick(*this, logo));
  BindOffscreenContext(gl_panel_);
  SyncControls();
  if (g.Startup.ExeCarriesData && !g.Mesh.OperationFailed) {
    timer_free_viewer_loader_->setProperty("vxTag", 1);
    timer_free_viewer_loader_->start();
  }
}

TglRender::~TglRender() {
  qApp->removeEventFilter(this);
  if (QApplication::overrideCursor() && state_.StatusIsBusy) QApplication::restoreOverrideCursor();
  UnbindServices();
  if (full_screen_) {
    // The view goes back into the form, which deletes it with its other children.
    panels_.Splitter->insertWidget(0, full_screen_->Release());
    delete full_screen_;
    g.Display.FullScreenActive = false;
    screen_saver_.Release();
  }
}

void TglRender::ApplyTopButtonWidth(int width) {
  state_.TopButtonWidth = width;
  for (QWidget* button : top_buttons_->Buttons()) button->setMinimumWidth(width);
}

// ---- Status bar, busy lamp, redraw ------------------------------------------------------------

void TglRender::RedrawView() { gl_panel_->update(); }

void TglRender::StatusBusy() {
  panels_.Lamp->setStyleSheet(QStringLiteral("background: #FF0000; border-radius: 7px;"));
  panels_.Lamp->repaint();
  if (!state_.StatusIsBusy) QApplication::setOverrideCursor(Qt::WaitCursor);
  state_.StatusIsBusy = true;
}

void TglRender::StatusReady() {
  panels_.Lamp->setStyleSheet(QStringLiteral("background: #008000; border-radius: 7px;"));
  panels_.Lamp->repaint();
  if (state_.StatusIsBusy) QApplication::restoreOverrideCursor();
  state_.StatusIsBusy = false;
}

void TglRender::SetMouseCursor(int id) { ApplyViewCursor(gl_panel_, id); }

void TglRender::SetProgress(int position) {
  panels_.Progress->setValue(std::clamp(position, 0, 100));
}

void TglRender::StepProgress() {
  QProgressBar* bar = panels_.Progress;
  const int next = bar->value() + 5;
  bar->setValue(next > bar->maximum() ? bar->minimum() : next);
}

void TglRender::StopRotationTimers() {
  timer_rotate_->setProperty("vxTag", 0);
  timer_rotate_->stop();
  // The delayed load of a viewer's carried data stops too, unless it is still to come.
  if (timer_free_viewer_loader_->property("vxTag").toInt() == 0) timer_free_viewer_loader_->stop();
}

void TglRender::StartRotationTimer(int tag, float step_degrees) {
  state_.RotationStep = step_degrees;
  timer_rotate_->setProperty("vxTag", tag);
  timer_rotate_->start();
}

void TglRender::StartSlideShowTimer(TSlideShowTick next, int interval_ms) {
  // The timer's start-up use is over: its handler is the slide show's from here.
  timer_free_viewer_loader_->setProperty("vxTag", 0);
  timer_free_viewer_loader_->setProperty("vxHandler", static_cast<int>(next));
  timer_free_viewer_loader_->setSingleShot(true);
  timer_free_viewer_loader_->start(interval_ms);
}

void TglRender::StopSlideShowTimer() {
  timer_free_viewer_loader_->setProperty("vxTag", 0);
  timer_free_viewer_loader_->stop();
}

void TglRender::StopHighlightTimer() { timer_highlite_->stop(); }

void TglRender::RestartHighlightTimer() { timer_highlite_->start(600); }

void TglRender::RestartHighlightTimer(int interval_ms) { timer_highlite_->start(interval_ms); }

void TglRender::DisableShellNumberButtons() { DisableShowHideUndo(); }

bool TglRender::HighlightRunning() const { return timer_highlite_->isActive(); }

void TglRender::CalcStatusBar() {
  int64_t triangles = 0, vertices = 0;
  if (Is3DMode()) {
    ForEachFile([&](int, const TFileSet& f) {
      triangles += f.FacetTotal;
      vertices += f.VertexTotal;
    });
    UpdateStatusBar(triangles, vertices, g.Scene.FileCount);
  } else {
    UpdateStatusBar(0, 0, 0);
  }
}

void TglRender::UpdateStatusBar(int64_t triangles, int64_t, int files) {
  auto& panel = panels_.StatusBarPanels;
  if (Is3DMode()) {
    panel[0]->setText(QString::fromStdString(StatusTrianglesText(triangles)));
    panel[1]->clear();
    panel[2]->setText(QString::fromStdString(StatusFilesText(files)));
  } else {
    panel[2]->setText(
        QString::fromStdString(StatusResolutionText(g.Settings.Setting2D_Resolution)));
    const int selected =
        g.Scene.Data2DLoaded && g.Scene.Drawing2D ? g.Scene.Drawing2D->CountSelected2D() : 0;
    panel[4]->setText(QString::fromStdString(StatusSelectedText(selected)));
  }
  StatusBarUpdateSelected();
}

void TglRender::StatusBarUpdateSelected() {
  if (Is3DMode()) {
    const int f = g.Scene.CurrentFileIndex;
    panels_.StatusBarPanels[4]->setText(
        ValidFileIndex(f) ? QString::fromStdString(std::string(FileAt(f).Name)) : QString());
  }
  statusBar()->repaint();
}

int TglRender::StatusPanelAt(QPoint p) const {
  for (int i = 0; i < 7; ++i) {
    const QLabel* panel = panels_.StatusBarPanels[i];
    if (panel->isVisible() &&
        QRect(panel->mapTo(statusBar(), QPoint(0, 0)), panel->size()).contains(p))
      return i;
  }
  return -1;
}

void TglRender::StatusBarMouseMove(QPoint p) {
  QStatusBar* bar = statusBar();
  bar->setToolTip(QString());
  if (!Is3DMode() || !g.Scene.Data3DLoaded) return;
  const int panel = StatusPanelAt(p);
  if (panel != state_.LastHintPanel) {
    QToolTip::hideText();
    state_.LastHintPanel = panel;
  }
  const int f = g.Scene.CurrentFileIndex;
  if (panel == 4 && ValidFileIndex(f)) {
    const std::string hint = StatusDimensionsHint(FileAt(f).BoxMin, FileAt(f).BoxMax);
    bar->setToolTip(
        QString::fromStdString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

void TglRender::StatusBarText(const std::string& text) {
  panels_.StatusBarPanels[6]->setText(QString::fromStdString(text));
  panels_.StatusBarPanels[6]->repaint();
}

void TglRender::SetStatusPanel(int panel, const std::string& text) {
  if (panel >= 0 && panel < 7)
    panels_.StatusBarPanels[panel]->setText(QString::fromStdString(text));
}

QString TglRender::StatusPanelText(int panel) const {
  return panel >= 0 && panel < 7 ? panels_.StatusBarPanels[panel]->text() : QString();
}

void TglRender::fProcessMessages() {
  const int load_index = g.Load.LoadFileIndex, current_index = g.Scene.CurrentFileIndex;
  ++pump_depth_;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --pump_depth_;
  g.Load.LoadFileIndex = load_index;
  g.Scene.CurrentFileIndex = current_index;
}

bool TglRender::TakeEscPress() {
  const bool pressed = esc_latched_;
  esc_latched_ = false;
  return pressed;
}

// ---- Render state ---------------------------------------------------------------------------

void TglRender::SetCurrentRenderState() {
  TPendingRotation pending{g.Pick.Nav.PendingRotationAngle, g.Pick.Nav.PendingRotationAxis};
  FillRenderState(RenderInputsFrom(g, HighlightRunning()), pending, g.Display.ViewState,
                  g.Display.CurrentRenderState);
  g.Pick.Nav.PendingRotationAngle = pending.Angle;
}

// ---- Keys and events --------------------------------------------------------------------------

void TglRender::keyPressEvent(QKeyEvent* e) {
  ViewFormKeyDown(e);
  QMainWindow::keyPressEvent(e);
}

bool TglRender::eventFilter(QObject* watched, QEvent* e) {
  if (pump_depth_ > 0 && IsInputEvent(e->type())) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
      esc_latched_ = true;
    return true;
  }
  // The status bar's panels pass their mouse moves on to the bar.
  if (e->type() == QEvent::MouseMove && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w == statusBar() || statusBar()->isAncestorOf(w))
      StatusBarMouseMove(w->mapTo(statusBar(), static_cast<QMouseEvent*>(e)->position().toPoint()));
  }
  // Releasing Shift ends the pick modes wherever the focus is (text fields keep their releases).
  if (e->type() == QEvent::KeyRelease && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this)
    ViewFormKeyUp(static_cast<QKeyEvent*>(e));
  return QMainWindow::eventFilter(watched, e);
}

void TglRender::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // While the viewer reads its carried settings the window may not be minimised: a minimise
  // only brings it to the front.
  if (e->type() == QEvent::WindowStateChange && !state_.MinimizeAllowed && isMinimized()) {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
  }
}

bool TglRender::event(QEvent* e) {
  // A closed menu may have left its fading image over the view: it is redrawn when the fade
  // is over, where the system fades or animates menus.
  if (e->type() == kPopupMenuClosed) {
    if (QApplication::isEffectEnabled(Qt::UI_AnimateMenu) ||
        QApplication::isEffectEnabled(Qt::UI_FadeMenu)) {
      menu_fade_out_timer_->start(300);
    } else {
      state_.RedrawAfterMenu = false;
    }
    return true;
  }
  return QMainWindow::event(e);
}

// ---- Resizing ---------------------------------------------------------------------------------

void TglRender::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FormResize();
}

void TglRender::FormResize() {
  // The window keeps its layout while the full-screen window shows the view.
  if (g.Display.FullScreenActive || !gl_panel_) return;
  // An odd client width loses one pixel; a maximised window keeps the width the screen gives.
  if (EvenClientWidth(width()) != width() &&
      !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    QTimer::singleShot(0, this, [this] {
      if (EvenClientWidth(width()) != width()) resize(EvenClientWidth(width()), height());
    });
  }
  statusBar()->setFixedHeight(StatusBarHeightFor(height()));
  if (panels_.Splitter->count() == 2) {
    // The record holds the width the page wants; the form leaves the view its room.
    TUiState& u = g.UiState;
    u.RightPanelWidth = ClampRightPanelWidth(u.RightPanelWidth, width());
    const QList<int> sizes = panels_.Splitter->sizes();
    if (sizes.value(1) != u.RightPanelWidth) {
      const int total = sizes.value(0) + sizes.value(1);
      if (total > u.RightPanelWidth)
        panels_.Splitter->setSizes({total - u.RightPanelWidth, u.RightPanelWidth});
    }
  }
  panels_.StatusPanel->setFixedHeight(StatusPanelHeightFor(g.UiState.RightPanelWidth));
  tool_panels_->Place(gl_panel_);
}

// ---- Help -------------------------------------------------------------------------------------

int TglRender::HelpContext() const {
  THelpInputs in;
  in.ToolMode = CurrentToolMode();
  in.SectionChecked = g.UiState.SectionShown;
  in.MovePanel = !panels_.Floating[kMovePanel]->isHidden();
  in.RotPanel = !panels_.Floating[kRotPanel]->isHidden();
  in.ScalePanel = !panels_.Floating[kScalePanel]->isHidden();
  in.MirrorPanel = !panels_.Floating[kMirrorPanel]->isHidden();
  in.DragNTransPanel = !panels_.Floating[kDragNTransPanel]->isHidden();
  return HelpContextFor(in);
}

// ---- Closing ----------------------------------------------------------------------------------

bool TglRender::AskSaveBeforeClose() {
  if (!g.Scene.Data3DLoaded && !g.Scene.Data2DLoaded) return true;
  if (g.Startup.ViewerMode || g.Startup.SilentMode) return true;
  bool changed = g.Scene.Data2DLoaded;
  ForEachFile([&](int, const TFileSet& f) { changed = changed || f.Modified; });
  if (!changed) return true;
  if (isMinimized()) showNormal();
  auto save = [this] {
    vx::StopAutoRotation();
    CancelZoomInMode();
    ResetInteractionModes();
    SyncControls();
    return SaveSceneForClose && SaveSceneForClose();
  };
  return AskSaveChanges(save) == TCloseDecision::Close;
}

TCloseDecision AskSaveChanges(const std::function<bool()>& save) {
  const auto saved = [&save] { return save && save(); };
  const uint32_t buttons = mbYes | mbNo | mbCancel;
  if (LoadDialogAnswer(kAskCloseSetting)) {
    // The remembered answer is Yes. When that save fails the user is asked after all, so a
    // failing save can neither lose the changes nor keep the window from closing.
    if (saved()) return TCloseDecision::Close;
    const int answer = CenteredMessageDlg("Save changes?", TMsgDlgType::Confirmation, buttons);
    if (answer == mrNo) return TCloseDecision::Close;
    return answer == mrYes && saved() ? TCloseDecision::Close : TCloseDecision::Stay;
  }
  bool dont_show = false;
  const int answer =
      Ui().MessageDlgWithCheck("Save changes?", TMsgDlgType::Confirmation, buttons, 0, &dont_show);
  if (answer == mrYes) {
    if (dont_show) SaveDialogAnswer(kAskCloseSetting, true);
    return saved() ? TCloseDecision::Close : TCloseDecision::Stay;
  }
  // No and Cancel are never remembered: a remembered No would drop changes unasked.
  return answer == mrNo ? TCloseDecision::Close : TCloseDecision::Stay;
}

bool UpdateCheckInterrupted(double now_seconds, double start_seconds) {
  return start_seconds > 0 && now_seconds - start_seconds < 20.0;
}

void TglRender::closeEvent(QCloseEvent* e) {
  if (LoadRunning(CommandContext()) || g.Load.LoadingFiles) {
    StatusBarText("A file is being loaded: press Esc to cancel it, then close the window.");
    e->ignore();
    return;
  }
  LeaveFullScreen();
  if (!closing_ && !AskSaveBeforeClose()) {
    e->ignore();
    return;
  }
  closing_ = true;
  if (!g.Startup.ViewerMode) {
    TWindowPlacement placement;
    placement.State = isMaximized()   ? TWindowShowState::Maximized
                      : isMinimized() ? TWindowShowState::Minimized
                                      : TWindowShowState::Normal;
    const QRect r = geometry();
    placement.Left = r.left();
    placement.Top = r.top();
    placement.Width = r.width();
    placement.Height = r.height();
    SaveWindowPlacement(placement);
  }
  // An automatic update check cut short by the close must not leave automatic checks off.
  if (UpdateCheckInterrupted(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0,
                             CommandContext().State.UpdateCheckStart))
    SaveAllowOnlineUpdate(true);
  vx::StopAutoRotation();
  CallService(Services().ClearPickSlots, 0);
  ClearListSelectionQuiet();
  if (g.Scene.Data3DLoaded || g.Scene.FileCount > 0) ClearScene();
  if (g.Scene.Data2DLoaded) {
    FreeDrawing2D();
    g.Scene.Data2DLoaded = false;
  }
  // The panel's context (and its glyph lists) goes with the panel; nothing may draw into it now.
  g.Display.GLReady = false;
  e->accept();
}

}  // namespace vx
