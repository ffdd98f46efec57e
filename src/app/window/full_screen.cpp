#include "app/window/full_screen.h"

#include "app/gl_panel.h"
#include "app/main_window.h"
#include "model/annotations.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "tools/tool_pages.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

TFullScreenWindow::TFullScreenWindow(TglRender* form)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form) {
  setObjectName(QStringLiteral("FullScreenWindow"));
  setWindowTitle(form->windowTitle());
  setWindowIcon(form->windowIcon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void TFullScreenWindow::Hold(QWidget* panel) {
  panel_ = panel;
  layout()->addWidget(panel);
}

QWidget* TFullScreenWindow::Release() {
  QWidget* panel = panel_;
  panel_ = nullptr;
  if (panel) {
    layout()->removeWidget(panel);
    panel->setParent(nullptr);
  }
  return panel;
}

void TFullScreenWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      form_->LeaveFullScreen();
      return;
    case Qt::Key_F4:
      form_->RunCommand(TCommandId::FitToScreen);
      return;
    case Qt::Key_F1:
      form_->RunCommand(TCommandId::Help);
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void TFullScreenWindow::closeEvent(QCloseEvent* e) {
  // Alt+F4 ends the program as the main window's close does, with its question about unsaved
  // changes: the view goes back first so that a cancelled close leaves a usable window.
  e->ignore();
  QTimer::singleShot(0, form_, [form = form_] {
    form->LeaveFullScreen();
    form->close();
  });
}

// ---- The main window's side ------------------------------------------------------------------

void TglRender::FullscreenCommand() {
  if (!g.Startup.TrueColorDisplay) {
    CenteredMessageDlg(
        "Unable to switch to fullscreen!\r\nPlease use a higher color resolution to start "
        "fullscreen mode.",
        TMsgDlgType::Error, mbOK);
    return;
  }
  const int tool = CurrentToolMode();
  if (tool != kToolNone && tool != kToolMode2D && tool != kToolSlideShow) {
    CenteredMessageDlg("Please finish all Tools to switch into Fullscreen mode.",
                       TMsgDlgType::Error, mbOK);
    return;
  }
  if (tool == kToolNone) CloseOtherToolPanels(0);
  EnterFullScreen();
}

void TglRender::EnterFullScreen() {
  if (full_screen_ || !gl_panel_) return;
  full_screen_ = new TFullScreenWindow(this);
  QScreen* on = screen();
  full_screen_->setGeometry(on ? on->geometry() : geometry());
  state_.SavedWindowMaximized = isMaximized();
  // From here the view belongs to the full-screen window: the form keeps its layout meanwhile.
  g.Display.FullScreenActive = true;
  full_screen_->Hold(gl_panel_);
  FreePictureTextures();
  full_screen_->showFullScreen();
  // Neither the screen saver nor the monitor's power saving starts while the view fills the
  // screen; without a desktop that offers it nothing changes.
  screen_saver_.Acquire(QStringLiteral("Vexlora"),
                        QStringLiteral("The model is shown full screen."));
  full_screen_->raise();
  full_screen_->activateWindow();
  gl_panel_->setFocus();
  hide();
  SetMouseCursor(g.Input.InputCursorId);
  // The panel makes its context in the new window when it is first shown there; a panel that
  // could not make one sends the view back.
  QTimer::singleShot(0, this, [this] {
    auto* panel = qobject_cast<QOpenGLWidget*>(gl_panel_);
    if (!full_screen_ || !panel || panel->isValid()) return;
    LeaveFullScreen();
    CenteredMessageDlg("Unable to switch to fullscreen!", TMsgDlgType::Error, mbOK);
  });
  RedrawView();
}

void TglRender::LeaveFullScreen() {
  if (!full_screen_) {
    g.Display.FullScreenActive = false;
    return;
  }
  QWidget* panel = full_screen_->Release();
  panels_.Splitter->insertWidget(0, panel);
  panels_.Splitter->setStretchFactor(0, 1);
  full_screen_->hide();
  full_screen_->deleteLater();
  full_screen_ = nullptr;
  g.Display.FullScreenActive = false;
  screen_saver_.Release();
  FreePictureTextures();
  if (state_.SavedWindowMaximized) {
    showMaximized();
  } else {
    showNormal();
  }
  raise();
  activateWindow();
  ShowPanelsOfRecord();  // the right panel at its width again
  FormResize();
  SetMouseCursor(g.Input.InputCursorId);
  RedrawView();
}

}  // namespace vx
