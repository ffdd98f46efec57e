// The OpenGL panel of the main window: a QOpenGLWidget with a compatibility-profile context.
// A paint refreshes the render state when it is marked for refresh, then draws one frame
// through the frame painter the display binds (Services().PaintFrame); until one is bound it
// only fills the view with the background colours. After the frame the automatic fast-move
// switch follows the frame rate. A resize sets the viewport, the aspect ratio and the trackball
// area; a panel of height 0 keeps an aspect ratio of 1.
#pragma once

#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QWheelEvent>

namespace vx {

class TglRender;

// True when the platform can make an OpenGL context (the off-screen test platform cannot).
bool OpenGLContextAvailable();

// Navigation of the view with the mouse: a drag with the left button turns the view as a
// trackball, the right button pans, the middle button zooms; the wheel zooms in steps (touchpad
// and fine wheels included). Shared by both panels.
class TViewMouse {
 public:
  static void Press(QMouseEvent* e);
  static void Move(QWidget* panel, QMouseEvent* e);
  static void Release(QWidget* panel, QMouseEvent* e);
  static void Wheel(QWidget* panel, QWheelEvent* e);
};

// The panel of a platform without OpenGL: the same size handling and the background, no frame.
class TPlainPanel : public QWidget {
 public:
  TPlainPanel(TglRender* form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override { TViewMouse::Press(e); }
  void mouseMoveEvent(QMouseEvent* e) override { TViewMouse::Move(this, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { TViewMouse::Release(this, e); }
  void wheelEvent(QWheelEvent* e) override { TViewMouse::Wheel(this, e); }

 private:
  TglRender* form_;
};

// Viewport, aspect ratio and trackball area of a w x h panel; the stand-in background.
void ApplyPanelSize(TglRender* form, QWidget* panel, int w, int h);
void PaintPanelBackground(TglRender* form, QWidget* panel);

class TOpenGLPanel : public QOpenGLWidget {
 public:
  TOpenGLPanel(TglRender* form, QWidget* parent);
  int PaintCount() const { return paints_; }
  bool GLReady() const { return gl_ready_; }
  // The size handling of a resize to w x h logical pixels (also used before any context).
  void ApplySize(int w, int h);

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* e) override { TViewMouse::Press(e); }
  void mouseMoveEvent(QMouseEvent* e) override { TViewMouse::Move(this, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { TViewMouse::Release(this, e); }
  void wheelEvent(QWheelEvent* e) override { TViewMouse::Wheel(this, e); }

 private:
  void PaintBackground();
  TglRender* form_;
  int paints_ = 0;
  bool gl_ready_ = false;
};

}  // namespace vx
