#include "display/trackball.h"

#include "display/pick.h"
#include "display/view_input.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "pick_scene.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vx::test {
namespace {

class Trackball : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
  }
  void TearDown() override { SetUiHooks(nullptr); }
  TScriptedHooks hooks_;
};

double Deg(double rad) { return rad * 180 / M_PI; }

TEST_F(Trackball, TurnsByTheTrackballAngle) {
  g.Pick.Nav.TrackballWidth = 1500;
  g.Pick.Nav.TrackballHeight = 1000;
  // Centre to the right edge: the centre lies on the sphere (z 0.75), the edge on the sheet.
  const double sheet = std::pow(0.75 / std::sqrt(2.0), 2) / 1.0;
  const double chord = std::sqrt(1 + std::pow(0.75 - sheet, 2));
  struct TRow {
    const char* name;
    float p1x, p1y, p2x, p2y;
    double angle;
  };
  const TRow rows[] = {
      {"no move", 0.2f, 0.1f, 0.2f, 0.1f, 0},
      {"centre to the right edge", 0, 0, 1, 0, Deg(2 * std::asin(chord / 1.5)) * 2.5},
      {"left edge to right edge: the chord is clamped", -1, 0, 1, 0, 180 * 2.5},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    TVector3 axis{7, 7, 7};
    float angle = -1;
    TrackballRotate(axis, angle, r.p1x, r.p1y, r.p2x, r.p2y);
    EXPECT_NEAR(angle, r.angle, 1e-3);
    if (r.angle == 0) {
      EXPECT_EQ(axis.X, 7);
    } else {
      EXPECT_GT(axis.Y, 0);  // a move to the right turns about screen up
    }
  }
  // The surface switch: sphere just inside r / sqrt 2, sheet from there on, meeting there.
  const float r = 0.75f, d = r * 0.70710678f;
  EXPECT_NEAR(TrackballProject(d - 1e-4f, 0, r), std::sqrt(r * r - (d - 1e-4f) * (d - 1e-4f)),
              1e-6);
  EXPECT_NEAR(TrackballProject(0, d + 1e-4f, r), (r * r / 2) / (d + 1e-4f), 1e-6);
  EXPECT_NEAR(TrackballProject(d, 0, r), TrackballProject(d - 1e-4f, 0, r), 1e-3);
}

TEST_F(Trackball, LongDragTurnsSmoothlyWithoutFlipping) {
  g.Pick.Nav.TrackballWidth = 400;
  g.Pick.Nav.TrackballHeight = 300;
  g.Display.ViewState.Rotation = TMatrix4();
  const TMouseButtons left{true, false, false};
  MouseDragView(200, 290, left);
  TVector3 last_up{0, 1, 0};
  double total = 0;
  // Up and over the top again and again: every step turns a little about screen x.
  for (int step = 0; step < 400; ++step) {
    const int y = 290 - (step % 28) * 10;
    if (step % 28 == 0) {  // lift the button and start a new drag at the bottom
      g.Pick.Nav.MouseDragging = false;
      MouseDragView(200, y, left);
      continue;
    }
    MouseDragView(200, y, left);
    const float turn = g.Pick.Nav.PendingRotationAngle;
    total += turn;
    ASSERT_LT(std::fabs(g.Pick.Nav.PendingRotationAxis.Y), 1e-5);
    ASSERT_LT(g.Pick.Nav.PendingRotationAxis.X, 0);  // dragging up turns the top away
    ApplyPendingRotation();
    TVector3 up;
    CameraAxisY(g.Display.ViewState.Rotation, up);
    // The picture turns by exactly the step's angle: no jump where the view passes a pole.
    ASSERT_NEAR(Deg(std::acos(std::min(1.0f, VectorDot(up, last_up)))), turn, 0.05)
        << "step " << step;
    last_up = up;
  }
  EXPECT_GT(total, 720);  // several full turns
  EXPECT_EQ(g.Pick.Nav.PendingRotationAngle, 0);
}

TEST_F(Trackball, ZoomDragAndItsLimits) {
  TCamera& c = g.Display.ViewState;
  c.HalfSize = 2;
  c.SceneSize = 4;
  c.ZoomFactor = 2;
  const TMouseButtons middle{false, true, false};
  MouseDragView(100, 100, middle);
  EXPECT_EQ(c.ZoomFactor, 2);
  MouseDragView(100, 90, middle);  // up: out, 1.35 times faster
  EXPECT_NEAR(c.ZoomFactor, 2 * (1 + 10 * 0.0025 * 1.35), 1e-5);
  const float before = c.ZoomFactor;
  MouseDragView(100, 100, middle);  // down: in
  EXPECT_NEAR(c.ZoomFactor, before * (1 - 10 * 0.0025), 1e-5);
  EXPECT_TRUE(c.RotateAboutCentre);
  for (int i = 0; i < 200; ++i) MouseDragView(100, 100 - 50 * (i + 1), middle);
  EXPECT_NEAR(c.ZoomFactor * c.HalfSize / c.SceneSize, 50, 1e-3);
  for (int i = 0; i < 2000; ++i) MouseDragView(100, 50 * (i + 1), middle);
  EXPECT_NEAR(c.ZoomFactor * c.HalfSize / c.SceneSize, 1e-5, 1e-9);
}

TEST_F(Trackball, PanKeepsThePictureAtTheFirstMove) {
  struct TRow {
    const char* name;
    bool perspective;
    float factor;
  };
  const TRow rows[] = {{"parallel", false, 1.0f}, {"perspective", true, 1.5f}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    g.Pick.Nav.TrackballWidth = 400;
    g.Pick.Nav.TrackballHeight = 300;
    TCamera& c = g.Display.ViewState;
    c.ZoomFactor = 1;
    c.HalfSize = 10;
    c.Pan = {3, -2, 0};
    g.UiState.ViewChecks.PerspectiveView = r.perspective;
    const TMouseButtons right{false, false, true};
    MouseDragView(120, 80, right);
    MouseDragView(120, 80, right);
    const float k = 2.0f / 400 * 10 * r.factor;
    EXPECT_NEAR(c.Pan.X, 3, k);
    EXPECT_NEAR(c.Pan.Y, -2, k);
    MouseDragView(130, 70, right);
    EXPECT_NEAR(c.Pan.X - 3, 10 * k, k);
    EXPECT_NEAR(c.Pan.Y + 2, 10 * k, k);
  }
}

// The measuring tool's hover readout stays while a left press has not moved beyond 5 pixels
// (the click may still take the hovered point); any other drag clears it.
TEST_F(Trackball, HoverReadoutStaysUntilTheLeftPressMoves) {
  int cleared = 0;
  Services().ClearHotPickReadout = [&cleared] { ++cleared; };
  struct Row {
    const char* name;
    TMouseButtons buttons;
    bool moved, clears;
  } rows[] = {
      {"left press, not moved", {true, false, false}, false, false},
      {"left press, moved", {true, false, false}, true, true},
      {"right drag", {false, false, true}, false, true},
      {"middle drag", {false, true, false}, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    cleared = 0;
    g.Input.MouseMovedSinceDown = r.moved;
    MouseDragView(10, 10, r.buttons);
    EXPECT_EQ(cleared > 0, r.clears);
  }
  // Through the view's mouse handlers: the move of the press decides.
  g.Pick.Nav = TNavigationState();
  g.Pick.Nav.TrackballWidth = 200;
  g.Pick.Nav.TrackballHeight = 200;
  TShiftState left;
  left.Left = true;
  cleared = 0;
  OpenGlPanelMouseDown(TViewButton::Left, left, 100, 100);
  OpenGlPanelMouseMove(left, 103, 102);
  EXPECT_EQ(cleared, 0);
  OpenGlPanelMouseMove(left, 110, 100);
  EXPECT_GT(cleared, 0);
  OpenGlPanelMouseUp(TViewButton::Left, TShiftState{}, 110, 100);
  test::BindServiceDoubles();
}

// The program's wheel (WMMouseWheel of the view's switchboard) on the trackball's camera.
TEST_F(Trackball, WheelStepsAndFractionsOfANotch) {
  struct TRow {
    const char* name;
    std::vector<int> deltas;
    double factor;
  };
  const double out = 1 + 60 * 0.0025 * 1.1, in = 1 - 60 * 0.0025;
  const TRow rows[] = {
      {"two notches forward", {240}, out * out},
      {"one notch back", {-120}, in},
      {"half a notch does nothing yet", {60}, 1},
      {"two halves make a notch", {60, 60}, out},
      {"eight touchpad steps of 15", {15, 15, 15, 15, 15, 15, 15, 15}, out},
      {"a turn of direction drops the rest", {60, -60, 60}, 1},
      {"one and a half, then a half", {180, 60}, out * out},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    g.Settings.WheelZoom = 60;
    g.UiState.ViewChecks.RotateScreenCenter = false;
    TCamera& c = g.Display.ViewState;
    c.ZoomFactor = 1;
    c.HalfSize = 1;
    c.SceneSize = 1;
    c.EyeDistance = 1;
    for (int d : r.deltas) WMMouseWheel(d);
    EXPECT_NEAR(c.ZoomFactor, r.factor, 1e-5);
    EXPECT_TRUE(g.Input.WheelViewStored);
  }
  // The limits hold under the wheel too (relative to half size and eye distance).
  g.Display.ViewState.ZoomFactor = 49;
  WMMouseWheel(1200);
  EXPECT_NEAR(g.Display.ViewState.ZoomFactor, 50, 1e-4);
}

TEST_F(Trackball, RotationCentreFollowsTheSurface) {
  SetUpTopView();
  g.Pick.Nav.TrackballWidth = 200;
  g.Pick.Nav.TrackballHeight = 200;
  BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  TCamera& c = g.Display.ViewState;
  c.BoxMin = {-1, -1, 0};
  c.BoxMax = {1, 1, 1};
  c.Pan = {0.5f, 0.5f, 0};
  g.Display.CurrentRenderState.Camera = c;
  c.Pan = {0.5f, 0.5f, 0};
  g.Display.CurrentRenderState.Camera.Pan = {};
  // The view centre lies over the top face.
  ASSERT_TRUE(UpdateRotationCentre());
  EXPECT_NEAR(c.RotationCentre.Z, 1, 1e-5);
  EXPECT_NEAR(c.RotationCentre.X, 0, 0.02);
  EXPECT_EQ(c.Pan.X, 0);
  // A hidden shell: the ray through the box gives the middle of its chord.
  g.Scene.Files[1].Shells[1].Visible = 0;
  ASSERT_TRUE(UpdateRotationCentre());
  EXPECT_NEAR(c.RotationCentre.Z, 0.5f, 1e-4);
  // Ray outside the box: nothing changes.
  c.BoxMin = {5, 5, 0};
  c.BoxMax = {6, 6, 1};
  c.RotationCentre = {9, 9, 9};
  c.Pan = {1, 1, 0};
  EXPECT_FALSE(UpdateRotationCentre());
  EXPECT_EQ(c.RotationCentre.X, 9);
  EXPECT_EQ(c.Pan.X, 1);
  // In 2D at once False.
  g.Scene.Files[1].Shells[1].Visible = 1;
  g.UiState.ViewChecks.Mode2D = true;
  EXPECT_FALSE(UpdateRotationCentre());
}

}  // namespace
}  // namespace vx::test
