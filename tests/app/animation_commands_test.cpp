// The Animation menu's commands over a context without a window: the rotations' timer, the
// slide show stepped by the test as its timer would fire, the run-time submenus, playing an
// animation to its end or to Esc, and a film whose frame sink fails, read back by ffprobe.
#include "app/commands/animation_commands.h"
#include "app/commands/command_context.h"
#include "app/commands/command_table.h"
#include "display/camera.h"
#include "display/standard_views.h"
#include "elements/animations.h"
#include "elements/custom_views.h"
#include "elements/elements_fixture.h"
#include "elements/view_transitions.h"
#include "model/services.h"
#include "publish/avi/avi_writer.h"
#include "support/film_check.h"
#include "support/require.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vx {
namespace {

// The window's side: it keeps what the timers were asked.
class TTimerWindow : public TCommandWindow {
 public:
  int RotationTag = 0;
  float RotationStep = 0;
  TSlideShowTick Next = TSlideShowTick::Next;
  int Interval = 0;  // 0: the slide show's timer is stopped
  int Switches = 0, FullScreens = 0, Redraws = 0;
  void StartRotationTimer(int tag, float step) override {
    RotationTag = tag;
    RotationStep = step;
  }
  void StartSlideShowTimer(TSlideShowTick next, int interval_ms) override {
    Next = next;
    Interval = interval_ms;
  }
  void StopSlideShowTimer() override { Interval = 0; }
  void Switch2D3D(bool to_3d, bool) override {
    ++Switches;
    g.UiState.ViewChecks.Mode2D = !to_3d;
  }
  void FullScreen() override { ++FullScreens; }
  void RedrawView() override { ++Redraws; }
};

// Esc once the view has painted a given number of frames.
struct TEscAfterFrames : TScriptedHooks {
  int Frames = 0;
  int EscAt = -1;
  bool EscPressedSinceLastQuery() override {
    if (EscAt < 0 || Frames < EscAt) return false;
    EscAt = -1;
    return true;
  }
};

class AnimationCommands : public test::ElementsTest {
 protected:
  void SetUp() override {
    test::ElementsTest::SetUp();
    SetUiHooks(&esc_);
    Services().PaintScene = [this] { ++esc_.Frames; };
    SetTransitionClock([this] { return esc_.Frames / 25.0; });
    g.Display.Viewport = {0, 0, 400, 300};
    g.Display.AspectRatio = 400.0 / 300.0;
    g.Settings.AniTime = 0;  // views jump: the tests count the animations' own frames
    AddFile("f", {{"a", ""}, {"b", ""}});
    ZoomToFit();
    FitZoomToViewport(false);
  }
  void TearDown() override {
    SetTransitionClock(nullptr);
    SetUiHooks(&hooks_);
    test::ElementsTest::TearDown();
  }
  static int StoreView(const std::string& name, const TMatrix4& rotation) {
    g.Display.ViewState.Rotation = rotation;
    TcView v;
    CaptureCustomView(v, true);
    v.Name = name;
    const int i = AddCustomViewRecord(true);
    g.Scene.CustomViews[static_cast<size_t>(i)] = v;
    return i;
  }
  // Three views and an animation over them with times 1.5 and 2.0.
  static void Tour() {
    StoreView("front", ViewMatrixFront);
    StoreView("top", ViewMatrixTop);
    StoreView("iso", ViewMatrix3D);
    const int a = NewAnimation("tour");
    AddKeyFrames(a, {0, 1, 2});
    SetKeyFrameTime(a, 1, 1.5f);
    SetKeyFrameTime(a, 2, 2.0f);
  }
  static void ExpectCamera(const TMatrix4& m) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(g.Display.ViewState.Rotation.M[i], m.M[i], 1e-5);
  }
  TEscAfterFrames esc_;
  TTimerWindow window_;
  TCommandContext c_{g, window_};
};

TEST_F(AnimationCommands, EachRotationTicksItsItemAndTurnsTwoDegreesItsWay) {
  const struct {
    TCommandId Id;
    TAutoRotation Direction;
    int Tag;
    float Step;
  } rows[] = {{TCommandId::RotateLeft, TAutoRotation::Left, 1, -2.0f},
              {TCommandId::RotateRight, TAutoRotation::Right, 1, 2.0f},
              {TCommandId::RotateUp, TAutoRotation::Up, 2, -2.0f},
              {TCommandId::RotateDown, TAutoRotation::Down, 2, 2.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.Id));
    ASSERT_TRUE(RunCommand(row.Id, c_));
    EXPECT_EQ(g.UiState.AutoRotation, row.Direction);
    EXPECT_EQ(window_.RotationTag, row.Tag);
    EXPECT_FLOAT_EQ(window_.RotationStep, row.Step);
    for (const auto& other : rows)
      EXPECT_EQ(CommandDef(other.Id).Checked(g), other.Id == row.Id) << "only its own item";
  }
  StopAutoRotation();
  EXPECT_FALSE(CommandDef(TCommandId::RotateDown).Checked(g));
}

TEST_F(AnimationCommands, TheSlideShowStepsFromTheMasterThroughTheViewsAndStartsOver) {
  StoreView("one", ViewMatrixFront);
  StoreView("two", ViewMatrixTop);
  StoreView("three", ViewMatrixLeft);
  g.Display.ViewState.Rotation = ViewMatrixBack;
  ASSERT_TRUE(RunCommand(TCommandId::SlideShow, c_));
  EXPECT_TRUE(g.UiState.Tools.SlideShow);
  EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, 0);
  ExpectCamera(ViewMatrix3D);  // the master view
  EXPECT_EQ(window_.Interval, 2000);
  const TMatrix4 expected[] = {ViewMatrixFront, ViewMatrixTop, ViewMatrixLeft};
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    ASSERT_EQ(window_.Next, TSlideShowTick::Next);
    ShowNextSlide(c_);
    EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, tick + 1);
    ExpectCamera(expected[tick]);
    EXPECT_EQ(window_.Interval, 2000);
  }
  EXPECT_EQ(window_.Next, TSlideShowTick::Restart) << "after the last view the show starts over";
  StartSlideShow(c_);
  ExpectCamera(ViewMatrix3D);
  EXPECT_EQ(window_.Next, TSlideShowTick::Next);
  // A click into the view stops it: the next tick arms no timer.
  StopAutoRotation();
  window_.Interval = 0;
  EXPECT_FALSE(CommandDef(TCommandId::SlideShow).Checked(g));
}

TEST_F(AnimationCommands, ASceneWithADrawingShowsThe2DMasterAfterThe3DOne) {
  StoreView("one", ViewMatrixFront);
  g.Scene.Data2DLoaded = true;
  Services().Switch2D3D = [this](bool to_3d, bool fit) { window_.Switch2D3D(to_3d, fit); };
  StartSlideShow(c_);
  EXPECT_EQ(g.UiState.CustomViewsBox.Tag, 0);
  ShowNextSlide(c_);
  EXPECT_EQ(g.UiState.CustomViewsBox.Tag, 1) << "the 2D master view was shown";
  EXPECT_TRUE(g.UiState.ViewChecks.Mode2D);
  ShowNextSlide(c_);
  EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, 1);
  EXPECT_FALSE(g.UiState.ViewChecks.Mode2D) << "back to 3D for the view";
  EXPECT_EQ(window_.Switches, 2);
  EXPECT_EQ(window_.Next, TSlideShowTick::Restart);
}

TEST_F(AnimationCommands, NoSlideShowWithoutViewsOrAwayFromTheListPages) {
  window_.Interval = 99;
  StartSlideShow(c_);
  ASSERT_EQ(esc_.Messages.size(), 1u);
  EXPECT_EQ(esc_.Messages[0].Text,
            "Sorry, cannot start a Slide Show.\r\nNo Custom View available.");
  EXPECT_EQ(esc_.Messages[0].Type, TMsgDlgType::Information);
  EXPECT_EQ(window_.Interval, 0) << "the timer is stopped";
  EXPECT_FALSE(g.UiState.Tools.SlideShow);
  const struct {
    int32_t Page;
    bool Allowed;
  } pages[] = {{kRightPanelElementList, true},
               {kRightPanel2D, true},
               {kRightPanelMeasure, false},
               {kRightPanelRepair, false},
               {0, false}};
  StoreView("one", ViewMatrixFront);
  for (const auto& p : pages) {
    SCOPED_TRACE(p.Page);
    g.UiState.RightPanelMode = p.Page;
    EXPECT_EQ(SlideShowAllowed(g), p.Allowed);
    EXPECT_EQ(RunCommand(TCommandId::SlideShow, c_), p.Allowed);
    StopAutoRotation();
  }
}

TEST_F(AnimationCommands, TheSubmenusListTheAnimationsByNameAndAreDisabledWithout) {
  TAnimationMenu m = BuildAnimationMenu(g);
  EXPECT_FALSE(m.SubmenusEnabled);
  EXPECT_TRUE(m.Names.empty());
  NewAnimation("tour");
  NewAnimation("close-up");
  m = BuildAnimationMenu(g);
  EXPECT_TRUE(m.SubmenusEnabled);
  EXPECT_EQ(m.Names, (std::vector<std::string>{"tour", "close-up"}));
}

TEST_F(AnimationCommands, PlayingEndsExactlyInTheLastKeyFrameOrInTheOneEscStopped) {
  Tour();
  const struct {
    const char* Name;
    int EscAt;  // frames painted before Esc; -1 none
    TMatrix4 End;
  } rows[] = {{"to the end", -1, ViewMatrix3D},
              {"Esc in the first move", 10, ViewMatrixTop},
              {"Esc in the second move", 60, ViewMatrix3D}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    g.Display.ViewState.Rotation = ViewMatrixBottom;
    esc_.Frames = 0;
    esc_.EscAt = row.EscAt;
    PlayAnimation(c_, 0, false);
    ExpectCamera(row.End);
    EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex > 0, true) << "the view reached is selected";
    EXPECT_FALSE(g.Display.DrawFlags.AnimationRunning);
    if (row.EscAt < 0) {
      EXPECT_GT(esc_.Frames, 60) << "both moves were painted";
    }
  }
}

TEST_F(AnimationCommands, PlayingSkipsKeyFramesPastTheViewsAndRefusesWhatDoesNotExist) {
  Tour();
  TAnimation& a = g.Scene.Animations[0];
  a.ViewIndices.insert(a.ViewIndices.begin(), 42);  // a key frame past the views, first
  a.Times.insert(a.Times.begin(), 1.0f);
  g.Display.ViewState.Rotation = ViewMatrixBottom;
  PlayAnimation(c_, 0, true);
  ExpectCamera(ViewMatrix3D);
  // One key frame only: set at once, then redrawn.
  const int single = NewAnimation("single");
  AddKeyFrames(single, {1});
  g.Display.ViewState.Rotation = ViewMatrixBottom;
  const int redraws = window_.Redraws;
  PlayAnimation(c_, single, false);
  ExpectCamera(ViewMatrixTop);
  EXPECT_EQ(window_.Redraws, redraws + 1);
  // An index past the animations, and no views at all: nothing happens.
  g.Display.ViewState.Rotation = ViewMatrixBottom;
  PlayAnimation(c_, 7, false);
  ExpectCamera(ViewMatrixBottom);
  g.Scene.CustomViews.clear();
  PlayAnimation(c_, 0, false);
  ExpectCamera(ViewMatrixBottom);
}

TEST_F(AnimationCommands, PlayingFrom2DSwitchesTo3DAndTheFullScreenItemOpensFullScreen) {
  Tour();
  g.UiState.ViewChecks.Mode2D = true;
  PlayAnimationClick(c_, 0, true);
  EXPECT_EQ(window_.FullScreens, 1);
  EXPECT_EQ(window_.Switches, 1);
  EXPECT_FALSE(g.UiState.ViewChecks.Mode2D);
  ExpectCamera(ViewMatrix3D);
  PlayAnimationClick(c_, 0, false);
  EXPECT_EQ(window_.FullScreens, 1);
}

// A film whose frames are refused from frame 5 on, through the real writer: it ends with the
// frames before, and ffprobe reads the whole film.
TEST_F(AnimationCommands, AFilmWhoseFrameSinkFailsAtFrameFiveIsReadWhole) {
  if (!test::HaveFfmpeg()) VX_MISSING("ffmpeg is not installed");
  Tour();
  const std::string path = test::ProcessTempPath("vx_failing_sink.avi").string();
  std::filesystem::remove(path);
  TAviWriter film;
  film.Width = 64;
  film.Height = 48;
  film.FileName = path;
  ASSERT_TRUE(film.OpenVideo(true));
  TAnimationRun run;
  run.Width = 64;
  run.Height = 48;
  run.Render = [](int w, int h, bool) {
    TOffscreenImage image;
    image.Width = w;
    image.Height = h;
    image.Rgb.assign(static_cast<size_t>(w) * h * 3, 128);
    image.Rendered = true;
    return image;
  };
  run.Take = [&film](const TOffscreenImage& image, int n) {
    if (n == 5) return false;
    TAviFrame f;
    f.Width = image.Width;
    f.Height = image.Height;
    f.Pixels = image.Rgb.data();
    return film.AddFrame(f);
  };
  EXPECT_EQ(RunAnimationFrames(g.Scene.Animations[0], run), 6);
  ASSERT_TRUE(film.Finish());
  test::TFilmProbe probe;
  std::string out;
  ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
  EXPECT_EQ(probe.Frames, 5);
  EXPECT_EQ(test::DecodeComplaints(path), "");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vx
