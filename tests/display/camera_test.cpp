#include "display/camera.h"

#include "display/view_input.h"

#include "display/projection.h"
#include "display/standard_views.h"
#include "display/visibility.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/shell_edit.h"
#include "support/counting_hooks.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vx {
namespace {

struct TBoxShell {
  TVector3 min, max;
  bool visible = true;
  int file = 1;
  TVector3 shift{};  // a translation as the shell's own transformation, when not zero
};

void MakeScene(const std::vector<TBoxShell>& shells) {
  for (const TBoxShell& b : shells) {
    if (g.Scene.FileCount < b.file) {
      g.Scene.FileCount = b.file;
      g.Scene.Files.resize(b.file + 1);
    }
    TFileSet& f = g.Scene.Files[b.file];
    f.Shells.emplace_back();
    f.ShellCount = static_cast<int32_t>(f.Shells.size()) - 1;
    TShell& s = f.Shells.back();
    s.BoxMin = b.min;
    s.BoxMax = b.max;
    s.Visible = b.visible;
    if (b.shift.X != 0 || b.shift.Y != 0 || b.shift.Z != 0) {
      s.HasTransform = 1;
      CreateTranslationMatrix(b.shift, s.Transform);
    }
  }
  g.Scene.CurrentFileIndex = g.Scene.FileCount > 0 ? 1 : 0;
}

void ExpectVector(const TVector3& a, const TVector3& b) {
  EXPECT_FLOAT_EQ(a.X, b.X);
  EXPECT_FLOAT_EQ(a.Y, b.Y);
  EXPECT_FLOAT_EQ(a.Z, b.Z);
}

class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks);
    ResetCamera();
    SetViewport(600, 480);
    // The animated transition belongs to the window's program; here the camera jumps.
    Services().StartViewTransition = [](const TSavedView& v, bool, bool) { JumpToView(v); };
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    test::BindServiceDoubles();
  }
  static void SetViewport(int w, int h) {
    g.Display.Viewport = {0, 0, w, h};
    g.Display.AspectRatio = static_cast<double>(w) / h;
  }
  test::TCountingHooks hooks;
};

const TVector3 kHugeMin{-1e20f, -1e20f, -1e20f};
const TVector3 kHugeMax{1e20f, 1e20f, 1e20f};

TEST_F(Camera, ZoomToFitTakesTheBoxOfTheShownShells) {
  const TVector3 lo{0, 0, 0}, hi{2, 4, 6};
  struct Row {
    const char* name;
    std::vector<TBoxShell> shells;
    bool explode;
    uint8_t tool;
    TVector3 box_min, box_max;
    float scene_size;
  } rows[] = {
      {"nothing loaded", {}, false, kToolNone, {-5, -5, -5}, {5, 5, 5}, 10},
      {"one shell", {{lo, hi}}, false, kToolNone, lo, hi, 6},
      {"hidden shell counts for the size only",
       {{lo, hi}, {{10, 0, 0}, {30, 1, 1}, false}},
       false,
       kToolNone,
       lo,
       hi,
       30},
      {"all hidden frames everything",
       {{lo, hi, false}, {{-2, 0, 0}, {0, 1, 1}, false}},
       false,
       kToolNone,
       {-2, 0, 0},
       hi,
       6},
      // A shell without vertices keeps the inverted start box; it must not stretch the fit.
      {"empty shell is skipped", {{lo, hi}, {kHugeMax, kHugeMin}}, false, kToolNone, lo, hi, 6},
      {"own transform ignored without explode",
       {{lo, hi, true, 1, {10, 0, 0}}},
       false,
       kToolNone,
       lo,
       hi,
       6},
      {"own transform applied with explode",
       {{lo, hi, true, 1, {10, 0, 0}}},
       true,
       kToolNone,
       {10, 0, 0},
       {12, 4, 6},
       6},
      {"repair tool: only the current file",
       {{lo, hi, true, 1}, {{50, 50, 50}, {60, 60, 60}, true, 2}},
       false,
       kToolRepair,
       lo,
       hi,
       6},
      {"layout tool shows hidden shells",
       {{lo, hi}, {{0, 0, 0}, {20, 1, 1}, false}},
       false,
       kToolLayout,
       lo,
       {20, 4, 6},
       20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    ResetCamera();
    MakeScene(r.shells);
    g.Display.CurrentRenderState.ExplodeShown = r.explode;
    g.Display.CurrentRenderState.ToolMode = r.tool;
    const TCamera before = g.Display.ViewState;
    ZoomToFit();
    const TCamera& c = g.Display.ViewState;
    ExpectVector(c.BoxMin, r.box_min);
    ExpectVector(c.BoxMax, r.box_max);
    ExpectVector(c.CentreOffset,
                 {-(r.box_min.X + r.box_max.X) / 2, -(r.box_min.Y + r.box_max.Y) / 2,
                  -(r.box_min.Z + r.box_max.Z) / 2});
    EXPECT_FLOAT_EQ(c.SceneSize, r.scene_size);
    ExpectVector(c.ModelOffset, before.ModelOffset);
    EXPECT_EQ(c.ZoomFactor, before.ZoomFactor);
  }
}

// All eight corners of the camera box in window coordinates under the camera as it is.
std::vector<TVector3> ProjectedCorners() {
  g.Display.CurrentRenderState.Camera = g.Display.ViewState;
  TPickMatrices m;
  GetPickMatrices(m);
  const TVector3 lo = g.Display.ViewState.BoxMin, hi = g.Display.ViewState.BoxMax;
  std::vector<TVector3> out;
  for (int i = 0; i < 8; ++i) {
    TVector3 w;
    EXPECT_TRUE(
        ProjectToWindow(m, i & 1 ? hi.X : lo.X, i & 2 ? hi.Y : lo.Y, i & 4 ? hi.Z : lo.Z, w));
    out.push_back(w);
  }
  return out;
}

bool AnyOutside(const std::vector<TVector3>& corners) {
  for (const TVector3& w : corners)
    if (PointOutsideViewport(w.X, w.Y)) return true;
  return false;
}

TEST_F(Camera, FitLeavesTheWholeBoxInViewWithTheMargin) {
  struct Row {
    const char* name;
    TVector3 lo, hi;
    int width, height;
    TMatrix4 rotation;
    bool perspective, is_2d;
  } rows[] = {
      {"cube, isometric", {-1, -1, -1}, {1, 1, 1}, 600, 480, ViewMatrix3D, false, false},
      {"wide window", {0, 0, 0}, {10, 2, 3}, 1600, 400, ViewMatrix3D, false, false},
      {"tall window", {0, 0, 0}, {10, 2, 3}, 300, 900, ViewMatrixFront, false, false},
      {"flat part from the top", {0, 0, 0}, {40, 10, 0}, 800, 600, ViewMatrixTop, false, false},
      {"perspective", {-3, -1, -2}, {3, 1, 2}, 640, 480, ViewMatrix3D, true, false},
      {"tiny part", {0, 0, 0}, {1e-3f, 2e-3f, 1e-3f}, 600, 480, ViewMatrix3D, false, false},
      {"big part off the origin",
       {1e5f, 0, 0},
       {3e5f, 1e5f, 5e4f},
       600,
       480,
       ViewMatrixRight,
       false,
       false},
      {"2D drawing", {0, 0, -1}, {297, 210, 1}, 900, 600, ViewMatrixTop, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    ResetCamera();
    SetViewport(r.width, r.height);
    MakeScene({{r.lo, r.hi}});
    g.Display.ViewState.Rotation = r.rotation;
    g.Display.ViewState.Pan = {3, 4, 0};
    g.Display.ViewState.RotateAboutCentre = 1;
    g.Display.CurrentRenderState.Perspective = r.perspective;
    g.Display.CurrentRenderState.Is3D = !r.is_2d;
    ZoomToFit();
    FitZoomToViewport(r.is_2d);
    const TCamera& c = g.Display.ViewState;
    EXPECT_EQ(c.RotateAboutCentre, 0);
    ExpectVector(c.Pan, {0, 0, 0});
    ExpectVector(c.ModelOffset, c.CentreOffset);
    ExpectVector(c.RotationCentre, {-c.ModelOffset.X, -c.ModelOffset.Y, -c.ModelOffset.Z});
    EXPECT_FLOAT_EQ(c.HalfSize, r.is_2d ? c.SceneSize : SceneRadius());
    EXPECT_EQ(g.Display.CurrentRenderState.Camera.ZoomFactor, c.ZoomFactor);
    ASSERT_LT(c.ZoomFactor, 5.0f) << "the box should fit below the start zoom";
    EXPECT_FALSE(AnyOutside(ProjectedCorners())) << "zoom " << c.ZoomFactor;
    // One step further and a corner leaves the margin: the fit is as tight as the steps allow.
    g.Display.ViewState.ZoomFactor -= 0.05f;
    EXPECT_TRUE(AnyOutside(ProjectedCorners()));
  }
}

TEST_F(Camera, DegenerateScenesEndTheFitWithFiniteValues) {
  struct Row {
    const char* name;
    std::vector<TBoxShell> shells;
    int width, height;
    bool perspective;
  } rows[] = {
      {"one point", {{{1, 2, 3}, {1, 2, 3}}}, 600, 480, false},
      {"one point in perspective", {{{1, 2, 3}, {1, 2, 3}}}, 600, 480, true},
      {"a line seen end on", {{{0, 0, 0}, {0, 0, 5}}}, 600, 480, false},
      // Too small for any margin: overflows at the first step, keeps 5.0.
      {"3x3 pixel window", {{{0, 0, 0}, {1, 1, 1}}}, 3, 3, false},
      {"window of no size", {{{0, 0, 0}, {1, 1, 1}}}, 0, 0, false},
      {"empty scene", {}, 600, 480, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    ResetCamera();
    g.Display.ViewState.Rotation = ViewMatrixTop;
    g.Display.Viewport = {0, 0, r.width, r.height};
    g.Display.AspectRatio = r.height > 0 ? static_cast<double>(r.width) / r.height : 0;
    MakeScene(r.shells);
    g.Display.CurrentRenderState.Perspective = r.perspective;
    ZoomToFit();
    FitZoomToViewport(false);
    const TCamera& c = g.Display.ViewState;
    EXPECT_TRUE(std::isfinite(c.ZoomFactor));
    EXPECT_GT(c.ZoomFactor, 0.0f);
    EXPECT_LE(c.ZoomFactor, 5.0f);
    EXPECT_GT(c.HalfSize, 0.0f);
    TPickMatrices m;
    g.Display.CurrentRenderState.Camera = c;
    GetPickMatrices(m);
    for (double v : m.Projection.M) EXPECT_TRUE(std::isfinite(v));
  }
  // The one-point scene: nothing ever leaves the viewport, so the start zoom stays.
  ResetProgramState();
  ResetCamera();
  SetViewport(600, 480);
  MakeScene({{{1, 2, 3}, {1, 2, 3}}});
  ZoomToFit();
  FitZoomToViewport(false);
  EXPECT_EQ(g.Display.ViewState.ZoomFactor, 5.0f);
}

TEST_F(Camera, PointOutsideViewportCountsTheMarginAsInside) {
  SetViewport(100, 50);
  struct Row {
    float x, y;
    bool outside;
  } rows[] = {{2, 2, false},     {98, 48, false},    {1.99f, 10, true}, {98.01f, 10, true},
              {50, 1.99f, true}, {50, 48.01f, true}, {50, 25, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    EXPECT_EQ(PointOutsideViewport(r.x, r.y), r.outside);
  }
}

TEST_F(Camera, ResetKeepsTheRotationCentreAndResetsTheSection) {
  g.Display.ViewState.RotationCentre = {1, 2, 3};
  g.Display.ViewState.RotateAboutCentre = 1;
  g.Display.ViewState.ZoomFactor = 0.3f;
  g.Display.ViewState.Rotation = ViewMatrixLeft;
  g.Display.SectionPlane[3] = 12;
  g.Display.SectionSideMode = TSectionSideMode::BothSides;
  g.Display.SectionSide = -1;
  ResetCamera();
  const TCamera& c = g.Display.ViewState;
  ExpectVector(c.BoxMin, {-5, -5, -5});
  ExpectVector(c.BoxMax, {5, 5, 5});
  EXPECT_EQ(c.EyeDistance, 10);
  EXPECT_EQ(c.HalfSize, 5);
  EXPECT_EQ(c.SceneSize, 5);
  EXPECT_EQ(c.ZoomFactor, 5);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(c.Rotation[i], ViewMatrix3D[i]);
  ExpectVector(c.RotationCentre, {1, 2, 3});
  EXPECT_EQ(c.RotateAboutCentre, 1);
  EXPECT_EQ(g.Display.SectionPlane[3], 0);
  EXPECT_EQ(g.Display.SectionSideMode, TSectionSideMode::Side1);
  EXPECT_EQ(g.Display.SectionSide, 1);
}

void ExpectCameraEquals(const TCamera& a, const TCamera& b) {
  ExpectVector(a.ModelOffset, b.ModelOffset);
  ExpectVector(a.RotationCentre, b.RotationCentre);
  EXPECT_FLOAT_EQ(a.ZoomFactor * a.HalfSize, b.ZoomFactor * b.HalfSize);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.Rotation[i], b.Rotation[i]) << i;
  EXPECT_EQ(a.Pan.X, b.Pan.X);
  EXPECT_EQ(a.Pan.Y, b.Pan.Y);
  EXPECT_EQ(a.RotateAboutCentre, b.RotateAboutCentre);
}

// A camera unlike the reset one in every field a stored view keeps.
void SetDistinctCamera(float k) {
  TCamera& c = g.Display.ViewState;
  c.ModelOffset = {k, 2 * k, -k};
  c.RotationCentre = {-k, k, 3};
  c.ZoomFactor = 0.7f * k;
  c.Rotation = CreateRotationMatrixDeg({1, 2, 3}, 17 * k);
  c.Pan = {k / 3, -k, 0};
  c.RotateAboutCentre = 1;
  c.EyeDistance = 40 * k;
}

TEST_F(Camera, StoredViewsRestoreExactly) {
  g.UiState.ViewChecks.RotateScreenCenter = true;
  g.UiState.ViewChecks.PerspectiveView = true;
  SetDistinctCamera(1);
  const TCamera first = g.Display.ViewState;

  // Saved view.
  StoreSavedView();
  EXPECT_TRUE(g.UiState.ViewChecks.LoadViewEnabled);
  SetDistinctCamera(2);
  RestoreView(g.Display.SavedView);
  ExpectCameraEquals(g.Display.ViewState, first);
  EXPECT_EQ(hooks.Redraws, 1);

  // Previous view: restoring it stores the view being left, so it toggles between the two.
  SetDistinctCamera(3);
  const TCamera third = g.Display.ViewState;
  StorePreviousView();
  EXPECT_TRUE(g.UiState.ViewChecks.PrevViewEnabled);
  SetDistinctCamera(4);
  const TCamera fourth = g.Display.ViewState;
  RestoreView(g.Display.PreviousView);
  ExpectCameraEquals(g.Display.ViewState, third);
  RestoreView(g.Display.PreviousView);
  ExpectCameraEquals(g.Display.ViewState, fourth);

  // A view that was never written changes nothing and redraws nothing.
  const int redraws = hooks.Redraws;
  TSavedView never;
  RestoreView(never);
  ExpectCameraEquals(g.Display.ViewState, fourth);
  EXPECT_EQ(hooks.Redraws, redraws);

  // The slot of each display mode.
  SetDistinctCamera(5);
  const TCamera fifth = g.Display.ViewState;
  StoreStandardView(0);
  SetDistinctCamera(6);
  g.UiState.ViewChecks.PerspectiveView = false;
  g.UiState.ViewChecks.RotateScreenCenter = false;
  RestoreStandardView(0);
  ExpectCameraEquals(g.Display.ViewState, fifth);
  EXPECT_EQ(g.Display.ViewState.EyeDistance, fifth.EyeDistance);
  EXPECT_TRUE(g.UiState.ViewChecks.PerspectiveView);
  EXPECT_TRUE(g.UiState.ViewChecks.RotateScreenCenter);
  const int before_invalid = hooks.Redraws;
  RestoreStandardView(1);  // never stored
  EXPECT_EQ(hooks.Redraws, before_invalid);
  ExpectCameraEquals(g.Display.ViewState, fifth);
}

TEST_F(Camera, CapturedEyeDistanceAndCentreFollowTheChecks) {
  struct Row {
    const char* name;
    bool mode_2d, perspective, about_centre_checked;
    float eye;
    uint8_t about_centre;
  } rows[] = {
      {"3D perspective", false, true, true, 25, 1},
      {"3D parallel", false, false, true, 0, 1},
      {"2D", true, true, true, 0, 1},
      {"rotation about the centre unchecked", false, true, false, 25, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.UiState.ViewChecks.Mode2D = r.mode_2d;
    g.UiState.ViewChecks.PerspectiveView = r.perspective;
    g.UiState.ViewChecks.RotateScreenCenter = r.about_centre_checked;
    g.Display.ViewState.EyeDistance = 25;
    g.Display.ViewState.RotateAboutCentre = 1;
    g.Display.ViewState.ZoomFactor = 2;
    g.Display.ViewState.HalfSize = 7;
    TSavedView v;
    CaptureViewState(v);
    EXPECT_EQ(v.Valid, 1);
    EXPECT_EQ(v.EyeDistance, r.eye);
    EXPECT_EQ(v.RotateAboutCentre, r.about_centre);
    EXPECT_EQ(v.Zoom, 14);
  }
  // A parallel view restored into the 3D slot switches perspective off.
  g.UiState.ViewChecks.Mode2D = false;
  g.UiState.ViewChecks.PerspectiveView = false;
  StoreStandardView(0);
  g.UiState.ViewChecks.PerspectiveView = true;
  RestoreStandardView(0);
  EXPECT_FALSE(g.UiState.ViewChecks.PerspectiveView);
  EXPECT_EQ(g.Display.ViewState.EyeDistance, 0);
}

TEST_F(Camera, RestoringIntoAnotherSceneSizeKeepsThePictureSize) {
  g.Display.ViewState.HalfSize = 10;
  g.Display.ViewState.ZoomFactor = 0.5f;
  StoreSavedView();
  g.Display.ViewState.HalfSize = 40;  // a drawing of another size was fitted since
  RestoreView(g.Display.SavedView);
  EXPECT_FLOAT_EQ(g.Display.ViewState.ZoomFactor * g.Display.ViewState.HalfSize, 5);
}

TEST_F(Camera, FitToScreenWithNothingVisibleOnlyRedraws) {
  MakeScene({{{0, 0, 0}, {1, 1, 1}, false}});
  g.Display.ViewState.ZoomFactor = 0.2f;
  g.Input.ZoomInMode = TZoomInMode::Drawing;
  FitToScreen();
  EXPECT_EQ(hooks.Redraws, 1);
  EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
  EXPECT_EQ(g.Display.ViewState.ZoomFactor, 0.2f);
  g.Scene.Files[1].Shells[1].Visible = 1;
  FitToScreen();
  EXPECT_EQ(hooks.Redraws, 2);
  ExpectVector(g.Display.ViewState.BoxMax, {1, 1, 1});
  EXPECT_NE(g.Display.ViewState.ZoomFactor, 0.2f);
}

// What the view commands stop before they move the camera: the zoom window, the automatic
// rotation and the slide show (record and timers), the interaction modes, the views combo's
// selection, the highlight and the undo buttons; and the section follows the fit.
class TTimerHooks : public TViewInputHooks {
 public:
  int RotationStops = 0, HighlightStops = 0;
  void StopRotationTimers() override { ++RotationStops; }
  void StopHighlightTimer() override { ++HighlightStops; }
};

TEST_F(Camera, ViewCommandsStopWhatRunsOnTheView) {
  TTimerHooks timers;
  SetViewInputHooks(&timers);
  int combo = 0, undo = 0;
  std::vector<std::pair<bool, float>> sections;
  Services().RefreshViewCombo = [&combo] { ++combo; };
  Services().DisableUndoButtons = [&undo] { ++undo; };
  Services().SetSectionPosition = [&sections](bool sync, float p) {
    sections.push_back({sync, p});
  };
  MakeScene({{{0, 0, 0}, {2, 2, 2}}});
  auto arm = [] {
    g.Input.ZoomInMode = TZoomInMode::Armed;
    g.UiState.AutoRotation = TAutoRotation::Left;
    g.UiState.Tools.SlideShow = true;
    g.Pick.Modes.PickModeSelect = true;
    g.Input.InputCursorId = 116;
  };
  struct Row {
    const char* name;
    std::function<void()> command;
    bool modes_reset, combo_refreshed, highlight_and_undo;
  };
  const Row rows[] = {
      {"Restore view",
       [] {
         SetDistinctCamera(2);
         TSavedView v;
         CaptureViewState(v);
         RestoreView(v);
       },
       true, true, false},
      {"Restore view in 2D",
       [] {
         g.UiState.ViewChecks.Mode2D = true;
         TSavedView v;
         CaptureViewState(v);
         RestoreView(v);
         g.UiState.ViewChecks.Mode2D = false;
       },
       true, true, false},
      {"Restore standard view, slot never stored", [] { RestoreStandardView(1); }, false, false,
       false},
      {"Fit to Screen", [] { FitToScreen(); }, false, false, false},
      {"Cancel view activity", [] { CancelViewActivity(); }, false, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    arm();
    timers = TTimerHooks();
    combo = undo = 0;
    const int changes = hooks.UiStateChanges;
    r.command();
    EXPECT_EQ(g.Input.ZoomInMode, TZoomInMode::Off);
    EXPECT_EQ(g.UiState.AutoRotation, TAutoRotation::None);
    EXPECT_FALSE(g.UiState.Tools.SlideShow);
    EXPECT_GE(timers.RotationStops, 1);
    EXPECT_GT(hooks.UiStateChanges, changes);  // the window shows the released buttons
    EXPECT_EQ(g.Pick.Modes.PickModeSelect, !r.modes_reset);
    EXPECT_EQ(combo > 0, r.combo_refreshed);
    EXPECT_EQ(timers.HighlightStops > 0, r.highlight_and_undo);
    EXPECT_EQ(undo > 0, r.highlight_and_undo);
  }
  // With the section shown, the fit puts the plane at its place again (contours recomputed),
  // while the model's box refit only moves the slider.
  g.UiState.SectionShown = true;
  g.Display.SectionPlane[3] = -0.5f;
  FitToScreen();
  ZoomToFit();
  const std::vector<std::pair<bool, float>> expected = {{true, 0.5f}, {false, 0.5f}, {true, 0.5f}};
  EXPECT_EQ(sections, expected);
  SetViewInputHooks(nullptr);
  test::BindServiceDoubles();
}

// The model's ZoomToFit (after a deletion, a merge or a split of shells) takes the new box and
// leaves the user's zoom and pan alone; the FitToScreen service fits the view.
TEST_F(Camera, ModelRefitsKeepTheZoomAndThePan) {
  InitDisplayServices();
  const int f = test::BuildTestMesh([] {
    std::vector<test::TTriangle> t = test::Box({0, 0, 0}, {1, 1, 1});
    const std::vector<test::TTriangle> far = test::Box({5, 0, 0}, {6, 1, 1});
    t.insert(t.end(), far.begin(), far.end());
    return t;
  }());
  ASSERT_EQ(g.Scene.Files[f].ShellCount, 2);
  Services().FitToScreen();
  TCamera& c = g.Display.ViewState;
  ExpectVector(c.BoxMax, {6, 1, 1});
  EXPECT_EQ(c.Pan.X, 0);
  EXPECT_LT(c.ZoomFactor, 5);
  // The user zooms and pans.
  c.Pan = {0.75f, -0.5f, 0};
  c.ZoomFactor *= 0.5f;
  const float zoom = c.ZoomFactor;
  const TVector3 offset = c.ModelOffset;
  struct TStep {
    const char* name;
    std::function<void()> edit;
    TVector3 box_max;
  };
  const TStep steps[] = {
      {"the two shells merged", [f] { MergeShells(f, 1, 2); }, {6, 1, 1}},
      {"the merged shell split again", [f] { SplitShellByConnectivity(f, 1); }, {6, 1, 1}},
      {"the far shell deleted",
       [f] {
         const int far = g.Scene.Files[f].Shells[1].BoxMin.X > 2 ? 1 : 2;
         DeleteShell(f, far, true);
       },
       {1, 1, 1}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit();
    ExpectVector(c.BoxMax, step.box_max);
    EXPECT_FLOAT_EQ(c.Pan.X, 0.75f);
    EXPECT_FLOAT_EQ(c.Pan.Y, -0.5f);
    EXPECT_FLOAT_EQ(c.ZoomFactor, zoom);
    ExpectVector(c.ModelOffset, offset);
  }
  EXPECT_EQ(g.Scene.Files[f].ShellCount, 1);
  // Fit to Screen centres the remaining shell and clears the pan.
  Services().FitToScreen();
  EXPECT_EQ(c.Pan.X, 0);
  ExpectVector(c.ModelOffset, {-0.5f, -0.5f, -0.5f});
}

// ---- Projection ------------------------------------------------------------------------------

TEST_F(Camera, OrthographicExtentsFollowTheWindowShape) {
  struct Row {
    const char* name;
    int width, height;
    float export_scale;
    double hw, hh;  // for zoom 2 x half size 5
  } rows[] = {
      {"4:3 or narrower keeps the width", 600, 480, 0, 10, 8},
      {"square", 500, 500, 0, 10, 10},
      {"wider than 4:3 widens", 1000, 500, 0, 10 * 2 / 1.333, 10 / 1.333},
      {"fixed export scale", 600, 480, 2, 25, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetViewport(r.width, r.height);
    g.Display.ExportScale = r.export_scale;
    g.Display.ExportWidth = 100;
    g.Display.ExportUnitFactor = 1;
    TRenderState& s = g.Display.CurrentRenderState;
    s.Camera.ZoomFactor = 2;
    s.Camera.HalfSize = 5;
    const TMatrix4D p = ComputeProjection(s);
    EXPECT_NEAR(1 / p[0], r.hw, 1e-9);
    EXPECT_NEAR(1 / p[5], r.hh, 1e-9);
  }
}

TEST_F(Camera, OrthographicDepthIsContinuousAt500) {
  MakeScene({{{0, 0, 0}, {3, 1, 1}}});  // largest edge 3
  TRenderState& s = g.Display.CurrentRenderState;
  s.Camera.HalfSize = 1;
  s.Camera.ModelOffset = {0, 0, 0};
  s.Camera.CentreOffset = {0, 0, 0};
  auto depth = [&](float zoom) {
    s.Camera.ZoomFactor = zoom;
    return -1 / ComputeProjection(s)[10];
  };
  EXPECT_NEAR(depth(500), (3 + 17.5) / 0.95, 1e-9);
  EXPECT_NEAR(depth(100), (3 + 3.5) / 0.95, 1e-9);
  EXPECT_NEAR(depth(500.001f), depth(500), 1e-3);
  EXPECT_NEAR(depth(1000), (3 + 17.5) / 0.95, 1e-9);
  EXPECT_EQ(-1 / ComputeProjection(s, true)[10], 1e10);
}

// Near and far planes of a frustum followed by the eye translation.
void FrustumPlanes(const TMatrix4D& p, double& n, double& f) {
  const double a = p[10], b = p[14] + p[15] * a;
  n = b / (a - 1);
  f = b / (a + 1);
}

TEST_F(Camera, PerspectiveMovesTheEyeBackForDeepScenes) {
  struct Row {
    const char* name;
    TVector3 lo, hi;
    float eye;
    double near_plane, far_plane, eye_shift, used_eye;
  } rows[] = {
      {"shallow scene", {-1, -1, -1}, {1, 1, 1}, 10, 21, 41, 31, 10},
      // Diagonal 100, d = 10: t = 80, n = 11, then t = 90.
      {"deep scene", {0, 0, 0}, {100, 0, 0}, 10, 11, 211, 111, 10},
      {"eye distance 0 counts as 1", {0, 0, 0}, {0.5f, 0, 0}, 0, 3, 5, 4, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    SetViewport(600, 480);
    MakeScene({{r.lo, r.hi}});
    TRenderState& s = g.Display.CurrentRenderState;
    s.Perspective = 1;
    s.Is3D = 1;
    s.Camera.EyeDistance = r.eye;
    s.Camera.ZoomFactor = 1;
    s.Camera.HalfSize = 4;
    const TMatrix4D p = ComputeProjection(s);
    double n = 0, f = 0;
    FrustumPlanes(p, n, f);
    EXPECT_NEAR(n, r.near_plane, 1e-6);
    EXPECT_NEAR(f, r.far_plane, 1e-6);
    EXPECT_NEAR(p[15], r.eye_shift, 1e-6);
    EXPECT_EQ(s.Camera.EyeDistance, r.used_eye);
  }
}

// ---- Picking and unprojection ----------------------------------------------------------------

TEST_F(Camera, PickRayOfAPixelRunsThroughThePointDrawnThere) {
  struct Row {
    const char* name;
    bool perspective, about_centre, is_2d, full_screen;
    TMatrix4 rotation;
  } rows[] = {
      {"parallel, isometric", false, false, false, false, ViewMatrix3D},
      {"perspective", true, false, false, false, ViewMatrix3D},
      {"rotation about the centre", false, true, false, false, ViewMatrixLeft},
      {"2D", false, false, true, false, ViewMatrixTop},
      {"full-screen window", true, false, false, true, ViewMatrixBottom},
  };
  const TVector3 points[] = {{0, 0, 0}, {1.5f, -2, 0.5f}, {-3, 2.5f, -1}, {2.9f, 2.9f, 2.9f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    SetViewport(640, 400);
    MakeScene({{{-3, -3, -3}, {3, 3, 3}}});
    g.Display.FullScreenActive = r.full_screen;
    TRenderState& s = g.Display.CurrentRenderState;
    s.Perspective = r.perspective;
    s.Is3D = !r.is_2d;
    s.RotateAboutCentre = r.about_centre;
    s.Camera.Rotation = r.rotation;
    s.Camera.ZoomFactor = 1.3f;
    s.Camera.HalfSize = 6;
    s.Camera.EyeDistance = 12;
    s.Camera.Pan = {0.4f, -0.3f, 0};
    s.Camera.ModelOffset = {0.2f, 0.1f, -0.1f};
    s.Camera.RotationCentre = {-0.5f, 0.25f, 0};
    TPickMatrices m;
    GetPickMatrices(m);
    for (const TVector3& p : points) {
      SCOPED_TRACE(testing::Message() << p.X << " " << p.Y << " " << p.Z);
      TVector3 w;
      ASSERT_TRUE(ProjectToWindow(m, p.X, p.Y, p.Z, w));
      ASSERT_GT(w.Z, 0);
      ASSERT_LT(w.Z, 1);
      // Back from window coordinates at the point's depth.
      double x = 0, y = 0, z = 0;
      ASSERT_TRUE(UnprojectWindow(m, w.X, w.Y, w.Z, x, y, z));
      EXPECT_NEAR(x, p.X, 1e-3);
      EXPECT_NEAR(y, p.Y, 1e-3);
      EXPECT_NEAR(z, p.Z, 1e-3);
      // The mouse pixel that shows the point (y from the top, one column's shift in the main
      // view) gives a ray through the point.
      const double mouse_x = r.full_screen ? w.X : w.X + 1;
      const double mouse_y = m.Viewport.Height - w.Y;
      const int ix = static_cast<int>(std::lround(mouse_x));
      const int iy = static_cast<int>(std::lround(mouse_y));
      TVector3 near_point, far_point;
      ASSERT_TRUE(UnprojectPickRay(ix, iy, m, near_point, far_point));
      // Distance of the point from the ray, allowing for the rounding to a whole pixel.
      const TVector3 dir = far_point - near_point;
      TVector3 cross;
      VectorCross(p - near_point, dir, cross);
      const double distance = VectorLength(cross) / VectorLength(dir);
      const double pixel = 2.0 * 1.3 * 6 / 400 * (r.perspective ? 4 : 1);
      EXPECT_LT(distance, pixel);
      if (r.is_2d) {
        TVector3 q;
        ASSERT_TRUE(ScreenToModel2D(ix, iy, m, q));
        EXPECT_NEAR(q.X, p.X, pixel);
        EXPECT_NEAR(q.Y, p.Y, pixel);
        EXPECT_EQ(q.Z, 0);
      }
    }
  }
}

TEST_F(Camera, ClickOnRowZeroIsTheTopEdge) {
  SetViewport(200, 100);
  TRenderState& s = g.Display.CurrentRenderState;
  s.Is3D = 0;
  s.Camera.ZoomFactor = 1;
  s.Camera.HalfSize = 100;  // 2D: x -100..100, y -80..80 in a 200 x 100 viewport (r = 2)
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 top_pixel;
  ASSERT_TRUE(ProjectToWindow(m, 0, 0, 0, top_pixel));
  TVector3 near_point, far_point;
  ASSERT_TRUE(UnprojectPickRay(101, 0, m, near_point, far_point));
  TVector3 w;
  ASSERT_TRUE(ProjectToWindow(m, near_point.X, near_point.Y, near_point.Z, w));
  EXPECT_NEAR(w.Y, 100, 1e-3);
  EXPECT_NEAR(w.X, 100, 1e-3);
  // Units per pixel: 2 x 150.04 units over 200 pixels in x.
  EXPECT_NEAR(ModelUnitsPerPixel(m), 2 * 100 * 2 / 1.333 / 200, 1e-4);
  m.Viewport.Width = 2;
  EXPECT_EQ(ModelUnitsPerPixel(m), 1000000.0f);
}

// ---- Visibility ------------------------------------------------------------------------------

TEST_F(Camera, ShellsShownByTool) {
  MakeScene({{{0, 0, 0}, {1, 1, 1}, true, 1},
             {{0, 0, 0}, {1, 1, 1}, false, 1},
             {{0, 0, 0}, {1, 1, 1}, true, 2},
             {{0, 0, 0}, {1, 1, 1}, false, 2}});
  g.Scene.CurrentFileIndex = 2;
  struct Row {
    const char* name;
    uint8_t tool;
    int info_file, info_shell;
    bool f1s1, f1s2, f2s1, f2s2;
  } rows[] = {
      {"no tool", kToolNone, 0, 0, true, false, true, false},
      {"layout", kToolLayout, 0, 0, true, true, true, true},
      {"wall thickness", kToolWallThickness, 0, 0, false, false, true, true},
      {"repair", kToolRepair, 0, 0, false, false, true, false},
      {"information, all", kToolInformation, 0, 0, true, true, true, true},
      {"information, file 1", kToolInformation, 1, 0, true, true, false, false},
      {"information, file 1 shell 2", kToolInformation, 1, 2, false, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.Display.CurrentRenderState.ToolMode = r.tool;
    g.Display.InfoFileIndex = r.info_file;
    g.Display.InfoShellIndex = r.info_shell;
    EXPECT_EQ(IsShellShown(1, 1), r.f1s1);
    EXPECT_EQ(IsShellShown(1, 2), r.f1s2);
    EXPECT_EQ(IsShellShown(2, 1), r.f2s1);
    EXPECT_EQ(IsShellShown(2, 2), r.f2s2);
    EXPECT_FALSE(IsShellShown(3, 1));
    EXPECT_FALSE(IsShellShown(1, 3));
    EXPECT_FALSE(IsShellShown(0, 1));
  }
}

TEST_F(Camera, SectionRemovesPointsExactlyForPicksAndWithMarginForAnnotations) {
  TRenderState& s = g.Display.CurrentRenderState;
  s.SectionPlane[0] = 0;
  s.SectionPlane[1] = 0;
  s.SectionPlane[2] = 1;
  s.SectionPlane[3] = -10;  // plane z = 10, side +1 keeps z >= 10
  s.SectionSide = 1;
  struct Row {
    const char* name;
    bool on;
    uint8_t side_mode;
    float side;
    int units;
    float z;
    bool cut, removed;
  } rows[] = {
      {"section off", false, 1, 1, 1, 0, false, false},
      {"far on the removed side", true, 1, 1, 1, 5, true, true},
      {"0.05 mm beyond: kept for annotations, removed for picks", true, 1, 1, 1, 9.95f, false,
       true},
      {"0.05 beyond in inches exceeds 0.01", true, 1, 1, 2, 9.95f, true, true},
      {"kept side", true, 1, 1, 1, 12, false, false},
      {"other side kept", true, 2, -1, 1, 12, true, true},
      {"both sides kept", true, 3, 1, 1, 5, true, false},
      {"only the section shown", true, 4, 1, 1, 12, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    s.SectionOn = r.on;
    s.SideMode = static_cast<TSectionSideMode>(r.side_mode);
    s.SectionSide = r.side;
    g.Settings.Units = r.units;
    const TVector3 p{1, 2, r.z};
    EXPECT_EQ(PointCutBySection(p), r.cut);
    EXPECT_EQ(PointRemovedBySection(p), r.removed);
  }
}

}  // namespace
}  // namespace vx
