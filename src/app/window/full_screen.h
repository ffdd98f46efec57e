// The full-screen window: a frameless top-level window over the whole screen that takes the
// OpenGL panel for as long as it is shown (the panel gets a new rendering context in it, and
// another one when it goes back). The main window is hidden meanwhile. The panel's mouse and
// wheel handling stays its own; the window adds the keys of full-screen mode (Esc leaves, F4
// fits the scene, F1 opens help) and routes a close (Alt+F4) through the main window's own
// close, which asks to save changes.
#pragma once

#include <QWidget>

namespace vx {

class TglRender;

class TFullScreenWindow : public QWidget {
 public:
  explicit TFullScreenWindow(TglRender* form);
  // Takes `panel` into the window (which owns it until Release).
  void Hold(QWidget* panel);
  // Gives the panel back (unparented) and returns it.
  QWidget* Release();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  TglRender* form_;
  QWidget* panel_ = nullptr;
};

}  // namespace vx
