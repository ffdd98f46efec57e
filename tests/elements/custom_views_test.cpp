// Custom views: capture, apply with and without a transition, the master views, deleting views
// with their animations, the combo's stepping, and views that do not fit the scene.
#include "elements_fixture.h"

#include "display/camera.h"
#include "display/standard_views.h"
#include "elements/custom_views.h"
#include "elements/element_ops.h"
#include "elements/view_transitions.h"
#include "model/scene_files.h"
#include "model/services.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TPart;

class CustomViews : public test::ElementsTest {
 protected:
  void SetUp() override {
    ElementsTest::SetUp();
    Services().PaintScene = [this] {
      ++frames_;
      if (during_frame_) during_frame_();
    };
    SetTransitionClock([this] { return frames_ / 25.0; });
    g.Display.Viewport = {0, 0, 400, 300};
    g.Display.AspectRatio = 400.0 / 300.0;
  }
  void TearDown() override {
    SetTransitionClock(nullptr);
    ElementsTest::TearDown();
  }
  static TcView Capture() {
    TcView v;
    CaptureCustomView(v, true);
    return v;
  }
  static void ExpectRotation(const TMatrix4& m) {
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], m.M[i]);
  }
  int frames_ = 0;
  std::function<void()> during_frame_;
};

TEST_F(CustomViews, ApplyingAViewPutsBackWhatWasCaptured) {
  AddFile("f", {{"a", ""}, {"b", ""}});
  g.Display.ViewState.Rotation = ViewMatrixTop;
  Shell(1, 2).Visible = 0;
  Shell(1, 1).RenderMode = kModeWireFrame;
  g.UiState.Display.RenderMode = kModeShadedEdges;
  g.Display.BackgroundRed = 0.25f;
  g.Display.BackgroundBlend = false;
  const TcView v = Capture();
  EXPECT_EQ(v.FileStates.size(), 2u);
  EXPECT_EQ(v.FileStates[1].size(), 3u);
  EXPECT_FLOAT_EQ(v.BackgroundTop, -255.0f) << "no gradient";

  g.Display.ViewState.Rotation = ViewMatrixFront;
  Shell(1, 2).Visible = 1;
  Shell(1, 1).RenderMode = kModeOfView;
  g.UiState.Display.RenderMode = kModeShaded;
  g.Display.BackgroundRed = 0.9f;
  g.Display.BackgroundBlend = true;
  ApplyCustomView(v, false, 0);
  ExpectRotation(ViewMatrixTop);
  EXPECT_EQ(Shell(1, 2).Visible, 0);
  EXPECT_EQ(Shell(1, 1).RenderMode, kModeWireFrame);
  EXPECT_EQ(g.UiState.Display.RenderMode, kModeShadedEdges);
  EXPECT_FLOAT_EQ(g.Display.BackgroundRed, 0.25f);
  EXPECT_FALSE(g.Display.BackgroundBlend);
  EXPECT_EQ(frames_, 0) << "without animation the view jumps";
  EXPECT_TRUE(g.UiState.CustomViewsBox.PrevViewEnabled) << "the display before is the undo view";
}

TEST_F(CustomViews, AnAnimatedApplyPaintsItsStepsAndEndsExactly) {
  AddFile("f", {{"a", ""}});
  g.Settings.AniTime = 1.5f;
  g.Display.ViewState.Rotation = ViewMatrixTop;
  ZoomToFit();
  FitZoomToViewport(false);
  const TcView v = Capture();
  g.Display.ViewState.Rotation = ViewMatrix3D;
  ApplyCustomView(v, true, -1000);
  EXPECT_EQ(frames_, 37) << "38 steps at 25 a second; the last is the end state";
  ExpectRotation(ViewMatrixTop);
  EXPECT_FALSE(g.Display.TransitionRunning);
}

TEST_F(CustomViews, ASecondViewCommandDuringATransitionIsRefused) {
  AddFile("f", {{"a", ""}});
  g.Settings.AniTime = 1.0f;
  const TcView top = [] {
    g.Display.ViewState.Rotation = ViewMatrixTop;
    return Capture();
  }();
  const TcView front = [] {
    g.Display.ViewState.Rotation = ViewMatrixFront;
    return Capture();
  }();
  g.Display.ViewState.Rotation = ViewMatrix3D;
  int refused = 0;
  during_frame_ = [&] {
    if (frames_ != 5) return;
    ApplyCustomView(front, true, -1000);
    GotoStandardView(true, true, ViewMatrixBottom);
    ++refused;
  };
  ApplyCustomView(top, true, -1000);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(frames_, 24) << "only the first transition painted";
  ExpectRotation(ViewMatrixTop);
}

TEST_F(CustomViews, EscMidwayLandsExactlyOnTheView) {
  AddFile("f", {{"a", ""}});
  g.Settings.AniTime = 1.5f;
  g.Display.ViewState.Rotation = ViewMatrixTop;
  g.Display.ViewState.Pan = {0.5f, -0.25f, 0};
  const TcView v = Capture();
  g.Display.ViewState.Rotation = ViewMatrix3D;
  g.Display.ViewState.Pan = {};
  during_frame_ = [this] {
    if (frames_ == 10) ++hooks_.EscPresses;
  };
  ApplyCustomView(v, true, -1000);
  EXPECT_EQ(frames_, 10) << "stopped at the step after Esc";
  ExpectRotation(ViewMatrixTop);
  EXPECT_FLOAT_EQ(g.Display.ViewState.Pan.X, 0.5f);
  EXPECT_FLOAT_EQ(g.Display.ViewState.Pan.Y, -0.25f);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.CurrentRenderState.Camera.Rotation.M[i], ViewMatrixTop.M[i]);
}

TEST_F(CustomViews, AViewFromBeforeALoadLeavesTheNewShellsToTheSetting) {
  AddFile("old", {{"a", ""}});
  Shell(1, 1).Visible = 0;
  g.Scene.CustomViews.push_back(Capture());
  Shell(1, 1).Visible = 1;
  g.Settings.CView_LoadShow = false;
  g.Load.LoadingFiles = true;
  AddFile("new", {{"b", ""}, {"c", ""}});
  g.Load.LoadingFiles = false;
  ApplyCustomView(g.Scene.CustomViews[0], false, 0);
  EXPECT_EQ(Shell(1, 1).Visible, 0) << "the old file follows the view";
  EXPECT_EQ(Shell(2, 1).Visible, 0) << "the view did not define them: the setting decides";
  EXPECT_EQ(Shell(2, 2).Visible, 0);
}

TEST_F(CustomViews, AViewShortOfTheSceneAppliesToWhatItNames) {
  AddFile("f", {{"a", ""}, {"b", ""}, {"c", ""}});
  AddFile("g", {{"d", ""}});
  for (int s = 1; s <= 3; ++s) Shell(1, s).Visible = 0;
  TcView v = Capture();
  // As a crafted or older scene file can give it: file 1 knows only its first shell, file 2
  // nothing at all.
  v.FileStates[1].resize(2);
  v.FileStates.resize(2);
  for (int s = 1; s <= 3; ++s) Shell(1, s).Visible = 1;
  Shell(2, 1).Visible = 1;
  ApplyCustomView(v, false, 0);
  EXPECT_EQ(Shell(1, 1).Visible, 0);
  EXPECT_EQ(Shell(1, 2).Visible, 1) << "no state: the shell stays as it is";
  EXPECT_EQ(Shell(2, 1).Visible, 1);
  LoadViewIntoRenderState(v);  // no read past the arrays either
}

TEST_F(CustomViews, AViewAppliedAfterAShellWasDeletedStillAppliesToTheRest) {
  AddFile("f", {{"a", ""}, {"b", ""}, {"c", ""}});
  Shell(1, 3).Visible = 0;
  g.Scene.CustomViews.push_back(Capture());
  Shell(1, 3).Visible = 1;
  Select({"a"});
  CollectSelectedElements();
  DeleteSelectedElements(false);
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  ASSERT_EQ(g.Scene.CustomViews[0].FileStates[1].size(), 3u) << "the view lost a's state";
  ApplyCustomView(g.Scene.CustomViews[0], false, 0);
  EXPECT_EQ(Shell(1, 1).Visible, 1) << "b";
  EXPECT_EQ(Shell(1, 2).Visible, 0) << "c, hidden in the view";
}

TEST_F(CustomViews, TheMasterViewShowsEverythingPlainAndFitted) {
  AddFile("f", {{"a", ""}, {"b", ""}});
  TShell& a = Shell(1, 1);
  a.Visible = 0;
  a.Transparent = 1;
  a.RenderMode = kModeWireFrame;
  a.SectionFlags = 1;
  a.HasTransform = 1;
  a.Transform.M[12] = 4;
  g.UiState.Display.Explode = true;
  g.UiState.SectionShown = true;
  g.Display.BackgroundRed = 0.1f;
  g.Display.ViewState.Rotation = ViewMatrixTop;
  ApplyMasterView();
  EXPECT_EQ(a.Visible, 1);
  EXPECT_EQ(a.Transparent, 0);
  EXPECT_EQ(a.RenderMode, kModeOfView);
  EXPECT_EQ(a.SectionFlags, 0);
  EXPECT_EQ(a.HasTransform, 1) << "placements stay";
  EXPECT_FLOAT_EQ(a.Transform.M[12], 4);
  EXPECT_FALSE(g.UiState.Display.Explode);
  EXPECT_FALSE(g.UiState.SectionShown);
  EXPECT_EQ(g.UiState.Display.RenderMode, kModeShaded);
  EXPECT_FLOAT_EQ(g.Display.BackgroundRed, 0.753f);
  EXPECT_FLOAT_EQ(g.Display.BackgroundTop, 0.5f);
  EXPECT_TRUE(g.Display.BackgroundBlend);
  ExpectRotation(ViewMatrix3D);
}

TEST_F(CustomViews, NearIdentityPlacementsClearOnlyWithTheExplosion) {
  for (const bool explode : {false, true}) {
    SCOPED_TRACE(explode);
    ResetProgramState();
    AddFile("f", {{"a", ""}});
    TcView v = Capture();
    v.FileStates[1][1].HasTransform = 1;
    v.FileStates[1][1].Transform.M[12] = 5e-7f;
    v.ShowExplode = explode;
    Shell(1, 1).HasTransform = 1;
    ApplyCustomView(v, false, 0);
    EXPECT_EQ(Shell(1, 1).HasTransform, explode ? 0 : 1);
  }
}

TEST_F(CustomViews, DeletingAViewDeletesTheAnimationsThatUseIt) {
  AddFile("f", {{"a", ""}});
  for (int i = 0; i < 4; ++i) {
    TcView v = Capture();
    v.Name = "v" + std::to_string(i);
    g.Scene.CustomViews.push_back(v);
  }
  g.Scene.CustomViews[3].Kind = kViewKind2D;
  g.Scene.Animations = {
      {"uses1", {0, 1}, {0, 1}}, {"uses1too", {1, 2}, {0, 1}}, {"keeps", {0, 2}, {0, 1}}};
  DeleteCustomView(1, true);
  ASSERT_EQ(g.Scene.Animations.size(), 1u);
  EXPECT_EQ(g.Scene.Animations[0].Name, "keeps");
  EXPECT_EQ(g.Scene.Animations[0].ViewIndices, (std::vector<int32_t>{0, 1}))
      << "the key frame behind the deleted view moved down";
  DeleteCustomView(2, true);  // the 2D view
  EXPECT_EQ(g.Scene.Animations.size(), 1u);
  EXPECT_EQ(g.Scene.CustomViews.size(), 2u);
  DeleteCustomView(9, true);  // no such view
  EXPECT_EQ(g.Scene.CustomViews.size(), 2u);
  g.Scene.CustomViews.push_back(g.Scene.CustomViews[0]);
  g.Scene.CustomViews.back().Kind = kViewKind2D;
  ClearCustomViews(2);
  EXPECT_EQ(g.Scene.CustomViews.size(), 2u);
  EXPECT_EQ(g.Scene.Animations.size(), 1u) << "clearing the 2D views keeps the animations";
  ClearCustomViews(1);
  EXPECT_TRUE(g.Scene.CustomViews.empty());
  EXPECT_TRUE(g.Scene.Animations.empty());
  EXPECT_TRUE(g.UiState.CustomViewsBox.NoViews);
}

TEST_F(CustomViews, PreviousAndNextWrapThroughTheViews) {
  AddFile("f", {{"a", ""}});
  for (int i = 0; i < 3; ++i) g.Scene.CustomViews.push_back(Capture());
  FillViewCombo(-1);
  const struct {
    int From;
    bool Next;
    int To;
  } rows[] = {{0, false, 3}, {0, true, 1},  {1, false, 3}, {3, true, 1},
              {2, true, 3},  {2, false, 1}, {5, false, 3}, {5, true, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.From << (r.Next ? " >>" : " <<"));
    g.UiState.CustomViewsBox.ItemIndex = r.From;
    if (r.Next) {
      NextCustomView();
    } else {
      PreviousCustomView();
    }
    EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, r.To);
  }
  g.Scene.CustomViews.resize(1);
  g.UiState.CustomViewsBox.ItemIndex = 1;
  NextCustomView();
  EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, 1) << "fewer than two views: nothing";
}

TEST_F(CustomViews, SavingA3DViewPutsItBeforeThe2DViews) {
  AddFile("f", {{"a", ""}});
  TcView flat = Capture();
  flat.Kind = kViewKind2D;
  flat.Name = "plan";
  g.Scene.CustomViews.push_back(flat);
  g.Scene.Animations = {{"anim", {0}, {0}}};
  ElementDialogs().AskViewName = [](std::string& name, int& overwrite) {
    name = std::string(60, 'n');
    overwrite = -1;
    return true;
  };
  SaveCustomView();
  ASSERT_EQ(g.Scene.CustomViews.size(), 2u);
  EXPECT_EQ(g.Scene.CustomViews[0].Name, std::string(50, 'n')) << "a name keeps 50 characters";
  EXPECT_EQ(g.Scene.CustomViews[1].Name, "plan");
  EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, 1) << "the combo selects the new view";
  EXPECT_TRUE(g.Scene.Animations[0].ViewIndices.empty())
      << "a key frame on a 2D view names no view an animation can play";
}

TEST_F(CustomViews, TheNameDialogsDecision) {
  AddFile("f", {{"a", ""}});
  TcView v = Capture();
  v.Name = "Front";
  g.Scene.CustomViews.push_back(v);
  int existing = 0;
  EXPECT_EQ(CheckViewName("   ", existing), TViewNameCheck::Blank);
  EXPECT_EQ(CheckViewName("", existing), TViewNameCheck::Blank);
  EXPECT_EQ(CheckViewName("front", existing), TViewNameCheck::New) << "letter case counts";
  EXPECT_EQ(CheckViewName("Front", existing), TViewNameCheck::Exists);
  EXPECT_EQ(existing, 0);
  EXPECT_EQ(CheckViewName(" Front", existing), TViewNameCheck::New) << "blanks count";
  // The name of a 2D view is found from 3D mode too: Yes replaces it with a 3D view.
  TcView plan;
  plan.Name = "plan";
  plan.Kind = kViewKind2D;
  g.Scene.CustomViews.push_back(plan);
  EXPECT_EQ(CheckViewName("plan", existing), TViewNameCheck::Exists);
  EXPECT_EQ(existing, 1);
  // The drop-down offers the views of the current mode only.
  g.UiState.ViewChecks.Mode2D = false;
  EXPECT_EQ(ViewsOfCurrentMode(), std::vector<int>{0});
  g.UiState.ViewChecks.Mode2D = true;
  EXPECT_EQ(ViewsOfCurrentMode(), std::vector<int>{1});
}

TEST_F(CustomViews, DeletingFromTheComboAsksTwiceForAnAnimatedView) {
  AddFile("f", {{"a", ""}});
  g.Scene.CustomViews.push_back(Capture());
  g.Scene.CustomViews[0].Name = "v";
  g.Scene.Animations = {{"anim", {0}, {0}}};
  FillViewCombo(0);
  hooks_.Answers = {mrYes, mrNo};
  DeleteSelectedCustomView();
  EXPECT_EQ(g.Scene.CustomViews.size(), 1u);
  ASSERT_EQ(hooks_.Messages.size(), 2u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Do you want to delete View: v ?");
  hooks_.Answers = {mrYes, mrYes};
  DeleteSelectedCustomView();
  EXPECT_TRUE(g.Scene.CustomViews.empty());
  EXPECT_TRUE(g.Scene.Animations.empty());
}

}  // namespace
}  // namespace vx
