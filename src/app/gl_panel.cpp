#include "app/gl_panel.h"

#include "app/glyph_outlines.h"
#include "app/main_window.h"
#include "model/globals.h"
#include "display/trackball.h"
#include "model/services.h"

#include <QAction>
#include <QLinearGradient>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <cstdlib>
#include <QPainter>
#include <QSurfaceFormat>

#include <algorithm>

namespace vx {

TOpenGLPanel::TOpenGLPanel(TglRender* form, QWidget* parent) : QOpenGLWidget(parent), form_(form) {
  setObjectName(QStringLiteral("OpenGLPanel"));
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  setFormat(format);
  setMinimumSize(1, 1);
}

void TOpenGLPanel::initializeGL() {
  gl_ready_ = true;
  CallService(Services().InitFrameContext);
  BuildPanelFontLists(this);
}

bool OpenGLContextAvailable() {
  // The off-screen platform (tests, headless runs) can make a bare context where Mesa allows it,
  // but cannot show an OpenGL widget.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
  QOpenGLContext probe;
  return probe.create();
}

void ApplyPanelSize(TglRender* form, QWidget* panel, int w, int h) {
  TMainFormState& s = form->State();
  s.TrackballWidth = w;
  s.TrackballHeight = h;
  g.Nav.TrackballWidth = w;
  g.Nav.TrackballHeight = h;
  const qreal ratio = panel->devicePixelRatioF();
  g.Viewport = TViewport{0, 0, static_cast<int32_t>(w * ratio), static_cast<int32_t>(h * ratio)};
  g.AspectRatio = h > 0 ? static_cast<double>(w) / h : 1.0;
}

void TOpenGLPanel::ApplySize(int w, int h) { ApplyPanelSize(form_, this, w, h); }

void TViewMouse::Press(QMouseEvent* e) {
  g.Nav.ClickMoved = false;
  g.Nav.MouseDownX = static_cast<int32_t>(e->position().x());
  g.Nav.MouseDownY = static_cast<int32_t>(e->position().y());
}

void TViewMouse::Move(QWidget* panel, QMouseEvent* e) {
  const Qt::MouseButtons b = e->buttons();
  if (!(b & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton))) return;
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  if (std::abs(x - g.Nav.MouseDownX) > 5 || std::abs(y - g.Nav.MouseDownY) > 5) g.Nav.ClickMoved = true;
  MouseDragView(x, y, {(b & Qt::LeftButton) != 0, (b & Qt::MiddleButton) != 0, (b & Qt::RightButton) != 0});
  panel->update();
}

void TViewMouse::Release(QWidget* panel, QMouseEvent*) {
  g.Nav.MouseDragging = g.Nav.PanDragging = g.Nav.ZoomDragging = false;
  g.ViewInMotion = false;
  if (g.Settings.RotScreenCenter && g.CurrentRenderState.Is3D) UpdateRotationCentre();
  panel->update();
}

void TViewMouse::Wheel(QWidget* panel, QWheelEvent* e) {
  MouseWheelZoom(e->angleDelta().y());
  panel->update();
}

TPlainPanel::TPlainPanel(TglRender* form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(QStringLiteral("OpenGLPanel"));
  setMinimumSize(1, 1);
}

void TPlainPanel::paintEvent(QPaintEvent*) {
  if (g.CurrentRenderState.RefreshOnPaint) form_->SetCurrentRenderState();
  g.CurrentRenderState.RefreshOnPaint = 1;
  PaintPanelBackground(form_, this);
}

void TPlainPanel::resizeEvent(QResizeEvent*) { ApplyPanelSize(form_, this, width(), height()); }

void TOpenGLPanel::resizeGL(int w, int h) {
  ApplySize(w, h);
  form_->RedrawView();
}

void TOpenGLPanel::PaintBackground() { PaintPanelBackground(form_, this); }

void PaintPanelBackground(TglRender* /*form*/, QWidget* panel) {
  // Stand-in until the display draws the frame: the background, with its gradient when blended.
  const TRenderState& rs = g.CurrentRenderState;
  const QColor base = QColor::fromRgbF(std::clamp(rs.BackgroundRed, 0.0f, 1.0f),
                                       std::clamp(rs.BackgroundGreen, 0.0f, 1.0f),
                                       std::clamp(rs.BackgroundBlue, 0.0f, 1.0f));
  QPainter p(panel);
  if (rs.BlendBackground) {
    auto shift = [&](float c) { return std::clamp(c + rs.BackgroundTop * 0.5f, 0.0f, 1.0f); };
    QLinearGradient gradient(0, 0, 0, panel->height());
    gradient.setColorAt(0, QColor::fromRgbF(shift(rs.BackgroundRed), shift(rs.BackgroundGreen),
                                            shift(rs.BackgroundBlue)));
    gradient.setColorAt(1, base);
    p.fillRect(panel->rect(), gradient);
  } else {
    p.fillRect(panel->rect(), base);
  }
}

void TOpenGLPanel::paintGL() {
  ++paints_;
  if (g.CurrentRenderState.RefreshOnPaint) form_->SetCurrentRenderState();
  g.CurrentRenderState.RefreshOnPaint = 1;
  float fps = 0;
  if (Services().PaintFrame) {
    fps = Services().PaintFrame(g.Viewport.Width, g.Viewport.Height);
  } else {
    PaintBackground();
  }
  QAction* auto_move = form_->Action(QStringLiteral("MM_Disp_FastMoveAuto"));
  UpdateFastMoveAuto(auto_move && auto_move->isChecked(), fps, g.Settings.FastMoveAutoOn,
                     g.Settings.FastMoveAutoOff, g.FastMoveActive);
}

}  // namespace vx
