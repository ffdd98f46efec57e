#include "app/gl_panel.h"
#include "display/trackball.h"
#include "model/constants.h"
#include "model/globals.h"
#include "qt_test_app.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

QMouseEvent Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
  return QMouseEvent(type, QPointF(x, y), QPointF(x, y), QPointF(x, y), button, buttons, Qt::NoModifier);
}

TEST(ViewMouse, LeftDragTurnsTheViewAndTheWheelZooms) {
  EnsureQtApp();
  ResetProgramState();
  QWidget panel;
  panel.resize(400, 300);
  g.Nav.TrackballWidth = 400;
  g.Nav.TrackballHeight = 300;
  g.ViewState.Rotation = ViewMatrix3D;
  g.ViewState.ZoomFactor = 1.0f;
  g.Settings.RotScreenCenter = false;

  QMouseEvent down = Mouse(QEvent::MouseButtonPress, 200, 150, Qt::LeftButton, Qt::LeftButton);
  TViewMouse::Press(&down);
  for (int x = 200; x <= 300; x += 10) {
    QMouseEvent move = Mouse(QEvent::MouseMove, x, 150, Qt::NoButton, Qt::LeftButton);
    TViewMouse::Move(&panel, &move);
  }
  QMouseEvent up = Mouse(QEvent::MouseButtonRelease, 300, 150, Qt::LeftButton, Qt::NoButton);
  TViewMouse::Release(&panel, &up);
  ApplyPendingRotation();
  float change = 0;
  for (int i = 0; i < 16; ++i) change += std::fabs(g.ViewState.Rotation[i] - ViewMatrix3D[i]);
  EXPECT_GT(change, 0.1f);  // a quarter of the view's width turns the model visibly
  EXPECT_FALSE(g.Nav.MouseDragging);

  // Forward wheel steps zoom in; a touchpad's small steps add up to the same.
  const float before = g.ViewState.ZoomFactor;
  QWheelEvent notch(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  TViewMouse::Wheel(&panel, &notch);
  const float one_notch = g.ViewState.ZoomFactor;
  EXPECT_GT(one_notch, before);
  for (int i = 0; i < 4; ++i) {
    QWheelEvent small(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, 30), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    TViewMouse::Wheel(&panel, &small);
  }
  EXPECT_GT(g.ViewState.ZoomFactor, one_notch);
  ResetProgramState();
}

}  // namespace
}  // namespace vx
