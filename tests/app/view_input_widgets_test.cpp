// The view's input through the real widgets: synthetic Qt events on the main window's panel and
// controls, checked against the camera, the pick state and the cursor.
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/resource_images.h"
#include "display/pick_scene.h"
#include "display/trackball.h"
#include "display/view_input.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vx {
namespace {

class ViewInputWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
    SetSettingsBackend(&store_);
    SetUiHooks(&hooks_);
    window_ = std::make_unique<TglRender>();
    hooks_.SetWindow(window_.get());
    window_->resize(900, 650);
    window_->show();
    QApplication::processEvents();
    // Rotation about the screen centre would re-centre (and clear) the pan after each drag.
    g.UiState.ViewChecks.RotateScreenCenter = false;
    panel_ = window_->OpenGLPanel();
    ASSERT_NE(panel_, nullptr);
    w_ = panel_->width();
    h_ = panel_->height();
    ASSERT_GT(w_, 50);
    ASSERT_GT(h_, 50);
    test::SetUpTopView(w_, h_);
    g.Pick.Nav.TrackballWidth = w_;
    g.Pick.Nav.TrackballHeight = h_;
  }
  void TearDown() override {
    hooks_.SetWindow(nullptr);
    window_.reset();
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    ResetProgramState();
  }
  TViewInputBinding* Binding() const {
    if (auto* p = dynamic_cast<TPlainPanel*>(panel_)) return p->Input();
    if (auto* p = dynamic_cast<TOpenGLPanel*>(panel_)) return p->Input();
    return nullptr;
  }
  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF p(x, y);
    QMouseEvent e(type, p, panel_->mapToGlobal(p), button, buttons, mods);
    QCoreApplication::sendEvent(panel_, &e);
  }
  void Drag(Qt::MouseButton button, int x0, int y0, int x1, int y1,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, x0, y0, button, button, mods);
    for (int i = 1; i <= 4; ++i) {
      Send(QEvent::MouseMove, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, Qt::NoButton, button,
           mods);
    }
    Send(QEvent::MouseButtonRelease, x1, y1, button, Qt::NoButton, mods);
  }
  void Wheel(int delta) {
    const QPointF p(w_ / 2.0, h_ / 2.0);
    QWheelEvent e(p, panel_->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(panel_, &e);
  }
  void Key(QObject* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent e(type, key, mods);
    QCoreApplication::sendEvent(target, &e);
  }

  TMemorySettingsBackend store_;
  TMainWindowHooks hooks_;
  std::unique_ptr<TglRender> window_;
  QWidget* panel_ = nullptr;
  int w_ = 0, h_ = 0;
};

TEST_F(ViewInputWidgets, DragsTurnAndPanTheWheelZoomsAndARightClickOpensTheMenu) {
  // Left drag: a pending trackball turn, applied by the next render-state refresh.
  Drag(Qt::LeftButton, w_ / 2, h_ / 2, w_ / 2 + w_ / 4, h_ / 2);
  EXPECT_NE(g.Pick.Nav.PendingRotationAngle, 0);
  EXPECT_FALSE(g.Pick.Nav.MouseDragging);
  EXPECT_EQ(g.Input.InputCursorId, 0);

  // Right drag pans; being a drag it opens no menu.
  TViewInputBinding* binding = Binding();
  ASSERT_NE(binding, nullptr);
  Drag(Qt::RightButton, 100, 100, 160, 100);
  EXPECT_GT(g.Display.ViewState.Pan.X, 0);
  EXPECT_EQ(binding->LastPopup(), nullptr);

  // A right click on empty space opens the view's menu of hidden shells at the click (a scene
  // whose only shell is hidden).
  test::BuildTestMesh(test::Octahedron({40, 40, 0}));
  ShellAt(1, 1).Visible = false;
  Send(QEvent::MouseButtonPress, 120, 90, Qt::RightButton, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, 120, 90, Qt::RightButton, Qt::NoButton);
  ASSERT_NE(binding->LastPopup(), nullptr);
  EXPECT_EQ(binding->LastPopup()->objectName(), QStringLiteral("PM_RightMouse2"));
  EXPECT_TRUE(binding->LastPopup()->isVisible());
  binding->LastPopup()->close();

  // The wheel: one notch forward at WheelZoom 60.
  g.Settings.WheelZoom = 60;
  g.Display.ViewState.ZoomFactor = 1;
  g.Display.ViewState.HalfSize = 1;
  g.Display.ViewState.EyeDistance = 10;
  g.Input.WheelDelta = 0;
  Wheel(120);
  EXPECT_NEAR(g.Display.ViewState.ZoomFactor, 1.165, 1e-5);
  Wheel(60);
  EXPECT_NEAR(g.Display.ViewState.ZoomFactor, 1.165, 1e-5);
  Wheel(60);
  EXPECT_NEAR(g.Display.ViewState.ZoomFactor, 1.165 * 1.165, 1e-5);
}

TEST_F(ViewInputWidgets, ZoomWindowOnThePanel) {
  g.Display.ViewState.ZoomFactor = 4;
  g.Display.ViewState.HalfSize = 1;
  g.Display.ViewState.EyeDistance = 10;
  window_->State().MinRubberBandSize = 8;
  // Smaller than the minimum: dropped.
  g.Input.ZoomInMode = TZoomInMode::Armed;
  Drag(Qt::LeftButton, 10, 10, 15, 100);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
  EXPECT_FLOAT_EQ(g.Display.ViewState.ZoomFactor, 4);
  // A quarter of the width: a quarter of the zoom value, around the window's centre.
  g.Input.ZoomInMode = TZoomInMode::Armed;
  Drag(Qt::LeftButton, 0, 0, w_ / 4, 10);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
  EXPECT_EQ(g.Display.DrawFlags.RubberBandKind, 0);
  EXPECT_NEAR(g.Display.ViewState.ZoomFactor, 4.0 * (w_ / 4) / w_, 1e-4);
  EXPECT_GT(g.Display.ViewState.Pan.X, 0);  // the window lay left of the centre
  EXPECT_TRUE(g.Display.PreviousView.Valid);
}

TEST_F(ViewInputWidgets, ElementPickModeSelectsTheClickedElementsFile) {
  const int f1 = test::BuildTestMesh(test::Box({-3, -1, 0}, {-1, 1, 1}));
  const int f2 = test::BuildTestMesh(test::Box({1, -1, 0}, {3, 1, 1}));
  EXPECT_SCENE_SOUND(f1);
  EXPECT_SCENE_SOUND(f2);
  g.Scene.CurrentFileIndex = f1;
  g.Pick.Modes.PickModeSelect = true;
  const test::TMouse m = test::MouseAt(2, 0);
  Send(QEvent::MouseButtonPress, m.X, m.Y, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(g.Scene.CurrentFileIndex, f2);
  EXPECT_FALSE(g.Pick.Modes.PickModeSelect);
  EXPECT_FALSE(g.Input.ViewClick);  // the press was the pick's: a drag now leaves the view alone
  Send(QEvent::MouseMove, m.X + 40, m.Y, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(g.Pick.Nav.PendingRotationAngle, 0);
  Send(QEvent::MouseButtonRelease, m.X + 40, m.Y, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ViewInputWidgets, KeysReachTheFormUnlessTheFocusedControlTakesThem) {
  // Esc on the form ends an armed mode and the zoom window.
  g.Pick.Modes.PickModeWallPoint = true;
  g.Input.ZoomInMode = TZoomInMode::Armed;
  Key(window_.get(), QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_FALSE(g.Pick.Modes.PickModeWallPoint);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);

  // A line edit passes Shift on (the pick cursor shows) but keeps Delete for its text.
  auto* edit = new QLineEdit(window_.get());
  edit->setText(QStringLiteral("abc"));
  edit->setCursorPosition(0);
  Key(edit, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(g.Input.InputCursorId, kCursorPanelPick);
  EXPECT_EQ(panel_->cursor().pixmap().cacheKey(), ScreenCursor(16).pixmap().cacheKey());
  Key(edit, QEvent::KeyPress, Qt::Key_Delete);
  EXPECT_EQ(edit->text(), QStringLiteral("bc"));
  // Releasing Shift ends the modes.
  g.Pick.Modes.PickModeSelect = true;
  Key(edit, QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_FALSE(g.Pick.Modes.PickModeSelect);
  EXPECT_EQ(g.Input.InputCursorId, 0);
  EXPECT_EQ(panel_->cursor().shape(), Qt::ArrowCursor);

  // Full screen: the form acts on Esc only.
  window_->SetMouseCursor(0);
  g.Display.FullScreenActive = true;
  g.Pick.Modes.PickModeSelect = true;
  Key(window_.get(), QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(g.Input.InputCursorId, 0);
  Key(window_.get(), QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_FALSE(g.Display.FullScreenActive);
}

TEST_F(ViewInputWidgets, CursorIdsShowTheProgramsCursors) {
  struct TRow {
    int id, image;
  };
  for (const TRow row : {TRow{111, 11}, TRow{115, 15}, TRow{12, 12}, TRow{21, 21}}) {
    SCOPED_TRACE(row.id);
    window_->SetMouseCursor(row.id);
    EXPECT_EQ(g.Input.InputCursorId, row.id);
    EXPECT_EQ(panel_->cursor().pixmap().cacheKey(), ScreenCursor(row.image).pixmap().cacheKey());
  }
  window_->SetMouseCursor(1);
  EXPECT_EQ(panel_->cursor().shape(), Qt::WaitCursor);
  window_->SetMouseCursor(999);  // only remembered
  EXPECT_EQ(panel_->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(g.Input.InputCursorId, 999);
  window_->SetMouseCursor(0);
  EXPECT_EQ(panel_->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace vx
