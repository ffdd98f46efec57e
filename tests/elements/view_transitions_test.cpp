#include "elements/view_transitions.h"

#include "display/camera.h"
#include "display/standard_views.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

// Counts the frames the transition paints and reports Esc after a given number of them.
struct TFrameHooks : TScriptedHooks {
  int Frames = 0;
  int EscAfter = -1;  // frames before Esc; -1 never
  bool EscPressedSinceLastQuery() override { return EscAfter >= 0 && Frames >= EscAfter; }
};

class ViewTransitions : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
    Services().PaintScene = [this] { ++hooks_.Frames; };
    test::BuildTestMesh(test::Box({-1, -1, -1}, {1, 1, 1}));
    g.Display.Viewport = {0, 0, 400, 300};
    g.Display.AspectRatio = 400.0 / 300.0;
    g.Display.ViewState.Rotation = ViewMatrix3D;
    ZoomToFit();
    FitZoomToViewport(false);
  }
  void TearDown() override {
    Services().PaintScene = nullptr;
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  // A transition from the camera as it is to `rotation`, as the standard views give it.
  static TViewTransition ToRotation(const TMatrix4& rotation, float duration) {
    const TCamera& c = g.Display.ViewState;
    TViewTransition t;
    t.Duration = duration;
    t.StartRotation = c.Rotation;
    t.EndRotation = rotation;
    t.StartZoom = t.EndZoom = c.ZoomFactor;
    t.StartModelOffset = t.EndModelOffset = c.ModelOffset;
    return t;
  }
  TFrameHooks hooks_;
};

TEST_F(ViewTransitions, StepsTwentyFiveASecondRoundedToEven) {
  EXPECT_EQ(TransitionSteps(1.5f), 38);  // 37.5
  EXPECT_EQ(TransitionSteps(0.2f), 5);
  EXPECT_EQ(TransitionSteps(0.0f), 0);
  EXPECT_EQ(TransitionSteps(0.1f), 2);  // 2.5
}

TEST_F(ViewTransitions, WhatCountsAsADifference) {
  const TMatrix4 r0 = ViewMatrix3D;
  const TMatrix4 small = CreateRotationMatrixDeg({0, 0, 1}, 1.5f), big = ViewMatrixTop;
  TMatrix4 r_small;
  MatrixMultiply(r0, small, r_small);
  const struct {
    const char* Name;
    void (*Change)(TViewTransition&, const TMatrix4&, const TMatrix4&);
    bool Needed;
  } rows[] = {
      {"nothing", [](TViewTransition&, const TMatrix4&, const TMatrix4&) {}, false},
      {"a turn under 2 degrees",
       [](TViewTransition& t, const TMatrix4& s, const TMatrix4&) { t.EndRotation = s; }, false},
      {"a real turn",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4& b) { t.EndRotation = b; }, true},
      {"zoom by one percent",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4&) { t.EndZoom = 1.01f; }, true},
      {"zoom by half a percent",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4&) { t.EndZoom = 1.005f; }, false},
      {"pan by 0.2",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4&) { t.EndPan.X = 0.2f; }, true},
      {"pan by 0.05",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4&) { t.EndPan.Y = 0.05f; }, false},
      {"offset by 0.2",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4&) { t.EndModelOffset.Z = 0.2f; },
       true},
      {"into perspective with a turn",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4& b) {
         t.EndRotation = b;
         t.EndEye = 10;
       },
       false},
      {"a moving section",
       [](TViewTransition& t, const TMatrix4&, const TMatrix4&) {
         t.SectionAnimated = true;
         t.SectionEnd = 1;
       },
       true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TViewTransition t;
    t.StartRotation = t.EndRotation = r0;
    r.Change(t, r_small, big);
    EXPECT_EQ(TransitionNeeded(t), r.Needed);
  }
}

TEST_F(ViewTransitions, ShortOrUnanimatedTransitionsJumpToTheEnd) {
  for (const float duration : {0.0f, 0.2f, 1.5f}) {
    for (const bool animate : {false, true}) {
      SCOPED_TRACE(testing::Message() << duration << (animate ? " animated" : ""));
      g.Display.ViewState.Rotation = ViewMatrix3D;
      hooks_.Frames = 0;
      const TViewTransition t = ToRotation(ViewMatrixTop, duration);
      g.Display.TransitionRenderState = g.Display.CurrentRenderState;
      EXPECT_TRUE(RunViewTransition(animate, t));
      const bool played = animate && duration > 0.3f;
      EXPECT_EQ(hooks_.Frames > 0, played);
      for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixTop.M[i]);
      EXPECT_FALSE(g.Display.DrawFlags.AnimationRunning);
    }
  }
}

TEST_F(ViewTransitions, EscStopsInTheEndState) {
  g.Settings.AniTime = 1.5;
  hooks_.EscAfter = 3;
  const TViewTransition t = ToRotation(ViewMatrixTop, 1.5f);
  g.Display.TransitionRenderState = g.Display.CurrentRenderState;
  EXPECT_FALSE(RunViewTransition(true, t));
  EXPECT_EQ(hooks_.Frames, 3);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixTop.M[i]);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.CurrentRenderState.Camera.Rotation.M[i], ViewMatrixTop.M[i]);
}

TEST_F(ViewTransitions, TheClockPacesTheSteps) {
  // At 25 frames a second every step but the last is painted; at 5 a second steps are skipped
  // so that the transition keeps its length. Both end exactly in the end state.
  const struct {
    double FrameSeconds;
    int MinFrames, MaxFrames;
  } rows[] = {{0.04, 37, 37}, {0.2, 5, 12}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.FrameSeconds);
    double now = 0;
    SetTransitionClock([&now] { return now; });
    Services().PaintScene = [&] {
      ++hooks_.Frames;
      now += r.FrameSeconds;
    };
    hooks_.Frames = 0;
    g.Display.ViewState.Rotation = ViewMatrix3D;
    g.Display.TransitionRenderState = g.Display.CurrentRenderState;
    EXPECT_TRUE(RunViewTransition(true, ToRotation(ViewMatrixTop, 1.5f)));
    EXPECT_GE(hooks_.Frames, r.MinFrames);
    EXPECT_LE(hooks_.Frames, r.MaxFrames);
    for (int i = 0; i < 16; ++i)
      EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixTop.M[i]);
  }
  SetTransitionClock(nullptr);
}

TEST_F(ViewTransitions, OneTransitionAtATime) {
  int nested = 0;
  Services().PaintScene = [&] {
    ++hooks_.Frames;
    if (hooks_.Frames != 3) return;
    // A view command that comes in while the frames let the window work.
    g.Display.TransitionRenderState = g.Display.CurrentRenderState;
    EXPECT_FALSE(RunViewTransition(true, ToRotation(ViewMatrixBottom, 1.0f)));
    GotoStandardView(true, true, ViewMatrixFront);
    AnimateExplosion(true);
    ++nested;
  };
  g.Display.TransitionRenderState = g.Display.CurrentRenderState;
  EXPECT_TRUE(RunViewTransition(true, ToRotation(ViewMatrixTop, 1.0f)));
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(hooks_.Frames, 24);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixTop.M[i]);
  EXPECT_FALSE(g.Display.TransitionRunning);
}

TEST_F(ViewTransitions, ACallbackGetsEveryStepAndMayStop) {
  const TMatrix4 before = g.Display.ViewState.Rotation;
  const TViewTransition t = ToRotation(ViewMatrixTop, 1.0f);  // 25 steps
  int calls = 0;
  g.Display.TransitionRenderState = g.Display.CurrentRenderState;
  EXPECT_TRUE(RunViewTransition(false, t, [&] {
    ++calls;
    return true;
  }));
  EXPECT_EQ(calls, 25) << "with a callback the last step is drawn by it";
  calls = 0;
  EXPECT_FALSE(RunViewTransition(true, t, [&] { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], before.M[i]) << "the camera is kept";
}

TEST_F(ViewTransitions, TheGradientFlagChangesOnlyAtTheEnd) {
  TViewTransition t = ToRotation(ViewMatrixTop, 1.0f);
  const float start[4] = {0.1f, 0.2f, 0.3f, 0.4f}, end[4] = {0.9f, 0.8f, 0.7f, 0.6f};
  for (int i = 0; i < 4; ++i) {
    t.StartBackground[i] = start[i];
    t.EndBackground[i] = end[i];
  }
  t.StartBlend = false;
  t.EndBlend = true;
  g.Display.TransitionRenderState = g.Display.CurrentRenderState;
  bool all_start_colours = true;
  RunViewTransition(false, t, [&] {
    const TRenderState& rs = g.Display.CurrentRenderState;
    all_start_colours =
        all_start_colours && rs.BackgroundRed == start[0] && rs.BlendBackground == 1;
    return true;
  });
  EXPECT_TRUE(all_start_colours);
  EXPECT_FLOAT_EQ(g.Display.CurrentRenderState.BackgroundRed, end[0]);
  EXPECT_FLOAT_EQ(g.Display.CurrentRenderState.BackgroundTop, end[3]);
}

TEST_F(ViewTransitions, NothingHappensIn2D) {
  g.UiState.ViewChecks.Mode2D = true;
  const TMatrix4 before = g.Display.ViewState.Rotation;
  GotoStandardView(true, true, ViewMatrixTop);
  EXPECT_TRUE(RunViewTransition(true, ToRotation(ViewMatrixTop, 1.5f)));
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], before.M[i]);
  EXPECT_EQ(hooks_.Frames, 0);
}

TEST_F(ViewTransitions, AStandardViewResetsThePanAndFitsTheScene) {
  g.Settings.AniTime = 0;
  g.Display.ViewState.Pan = {3, -2, 0};
  g.Display.ViewState.ZoomFactor *= 4;
  GotoStandardView(true, true, ViewMatrixTop);
  EXPECT_FLOAT_EQ(g.Display.ViewState.Pan.X, 0);
  EXPECT_FLOAT_EQ(g.Display.ViewState.Pan.Y, 0);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixTop.M[i]);
  EXPECT_TRUE(g.UiState.ViewChecks.PrevViewEnabled) << "the view before is kept";
  TCamera fitted = g.Display.ViewState;
  FitZoomToViewport(false);
  EXPECT_FLOAT_EQ(g.Display.ViewState.ZoomFactor, fitted.ZoomFactor) << "already fitted";
}

TEST_F(ViewTransitions, AnExplosionWithoutPlacementsJumpsAndKeepsTheMatrices) {
  g.Settings.AniTime = 1.5;
  TShell& shell = g.Scene.Files[1].Shells[1];
  shell.Transform.M[12] = 5;  // a matrix that is not in force
  AnimateExplosion(true);
  EXPECT_EQ(hooks_.Frames, 0);
  EXPECT_FLOAT_EQ(shell.Transform.M[12], 5);
  EXPECT_EQ(shell.HasTransform, 0);
  // With a placement in force the shells move, and come back to their placement.
  shell.HasTransform = 1;
  AnimateExplosion(true);
  EXPECT_GT(hooks_.Frames, 5);
  EXPECT_FLOAT_EQ(shell.Transform.M[12], 5);
  EXPECT_EQ(shell.HasTransform, 1);
}

}  // namespace
}  // namespace vx
