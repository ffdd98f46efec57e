#include "app/gl_panel.h"
#include "display/trackball.h"
#include "display/view_input.h"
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

QMouseEvent Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button,
                  Qt::MouseButtons buttons) {
  return QMouseEvent(type, QPointF(x, y), QPointF(x, y), QPointF(x, y), button, buttons,
                     Qt::NoModifier);
}

TEST(ViewMouse, LeftDragTurnsTheViewAndTheWheelZooms) {
  EnsureQtApp();
  ResetProgramState();
  QWidget panel;
  panel.resize(400, 300);
  g.Pick.Nav.TrackballWidth = 400;
  g.Pick.Nav.TrackballHeight = 300;
  g.Display.ViewState.Rotation = ViewMatrix3D;
  g.Display.ViewState.ZoomFactor = 1.0f;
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
  for (int i = 0; i < 16; ++i)
    change += std::fabs(g.Display.ViewState.Rotation[i] - ViewMatrix3D[i]);
  EXPECT_GT(change, 0.1f);  // a quarter of the view's width turns the model visibly
  EXPECT_FALSE(g.Pick.Nav.MouseDragging);

  // Forward wheel steps zoom in; a touchpad's small steps add up to the same.
  const float before = g.Display.ViewState.ZoomFactor;
  QWheelEvent notch(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  TViewMouse::Wheel(&panel, &notch);
  const float one_notch = g.Display.ViewState.ZoomFactor;
  EXPECT_GT(one_notch, before);
  for (int i = 0; i < 4; ++i) {
    QWheelEvent small(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, 30), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    TViewMouse::Wheel(&panel, &small);
  }
  EXPECT_GT(g.Display.ViewState.ZoomFactor, one_notch);
  ResetProgramState();
}

TEST(ViewMouse, QtButtonsAndModifiersBecomeTheShiftStateAndKeysTheViewKeys) {
  const TShiftState s =
      ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton | Qt::MiddleButton);
  EXPECT_TRUE(s.Shift);
  EXPECT_TRUE(s.Ctrl);
  EXPECT_FALSE(s.Alt);
  EXPECT_TRUE(s.Left);
  EXPECT_TRUE(s.Middle);
  EXPECT_FALSE(s.Right);
  const TShiftState r = ShiftStateOf(Qt::AltModifier, Qt::RightButton);
  EXPECT_TRUE(r.Alt && r.Right && !r.Left && !r.Shift);
  EXPECT_EQ(ViewKeyOf(Qt::Key_Shift), TViewKey::Shift);
  EXPECT_EQ(ViewKeyOf(Qt::Key_Escape), TViewKey::Escape);
  EXPECT_EQ(ViewKeyOf(Qt::Key_Delete), TViewKey::Delete);
  EXPECT_EQ(ViewKeyOf(Qt::Key_F), TViewKey::F);
  EXPECT_EQ(ViewKeyOf(Qt::Key_Backspace), TViewKey::Other);
}

// The panel events reach the switchboard with the press point; a right click that stayed
// within 5 pixels opens the menu through the bound hooks.
TEST(ViewMouse, RightClickReachesTheBoundMenuHook) {
  EnsureQtApp();
  ResetProgramState();
  struct TMenuHooks : TViewInputHooks {
    int menus = 0, x = -1, y = -1;
    void ShowViewPopup(int px, int py) override {
      ++menus;
      x = px;
      y = py;
    }
  } hooks;
  SetViewInputHooks(&hooks);
  QWidget panel;
  QMouseEvent down = Mouse(QEvent::MouseButtonPress, 50, 60, Qt::RightButton, Qt::RightButton);
  TViewMouse::Press(&down);
  QMouseEvent move = Mouse(QEvent::MouseMove, 55, 65, Qt::NoButton, Qt::RightButton);
  TViewMouse::Move(&panel, &move);
  QMouseEvent up = Mouse(QEvent::MouseButtonRelease, 55, 65, Qt::RightButton, Qt::NoButton);
  TViewMouse::Release(&panel, &up);
  EXPECT_EQ(hooks.menus, 1);
  EXPECT_EQ(hooks.x, 55);
  EXPECT_EQ(hooks.y, 65);
  EXPECT_EQ(g.Input.InputMouseDownX, 50);
  SetViewInputHooks(nullptr);
  ResetProgramState();
}

// Without hardware acceleration the run renders in software, unless the environment chose.
TEST(Renderer, SoftwareUnlessAcceleratedOrChosenByTheEnvironment) {
  const QByteArray saved = qgetenv("LIBGL_ALWAYS_SOFTWARE");
  const bool was_set = qEnvironmentVariableIsSet("LIBGL_ALWAYS_SOFTWARE");
  const struct {
    const char* env;  // null: unset
    bool hardware;
    const char* after;
  } rows[] = {{nullptr, false, "1"}, {nullptr, true, nullptr}, {"0", false, "0"}};
  for (const auto& r : rows) {
    if (r.env) {
      qputenv("LIBGL_ALWAYS_SOFTWARE", r.env);
    } else {
      qunsetenv("LIBGL_ALWAYS_SOFTWARE");
    }
    ChooseRenderer(r.hardware);
    EXPECT_EQ(qEnvironmentVariableIsSet("LIBGL_ALWAYS_SOFTWARE"), r.after != nullptr);
    if (r.after) {
      EXPECT_EQ(qgetenv("LIBGL_ALWAYS_SOFTWARE"), QByteArray(r.after));
    }
  }
  if (was_set) {
    qputenv("LIBGL_ALWAYS_SOFTWARE", saved);
  } else {
    qunsetenv("LIBGL_ALWAYS_SOFTWARE");
  }
}

}  // namespace
}  // namespace vx
