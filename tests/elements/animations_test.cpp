// Animations: the key-frame times as typed and shown, the frame counts, the edits of the
// animation dialog, one move between two views, and the frame-by-frame run of the preview and
// the film with a frame sink of the test's own.
#include "elements_fixture.h"

#include "display/camera.h"
#include "display/standard_views.h"
#include "elements/animations.h"
#include "elements/custom_views.h"
#include "model/scene_files.h"
#include "model/services.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

using test::TPart;

// Esc reported once a given number of frames were taken (-1: never).
struct TEscHooks : TScriptedHooks {
  int* Frames = nullptr;
  int EscAt = -1;
  bool EscPressedSinceLastQuery() override {
    if (EscAt < 0 || !Frames || *Frames < EscAt) return false;
    EscAt = -1;
    return true;
  }
};

class Animations : public test::ElementsTest {
 protected:
  void SetUp() override {
    ElementsTest::SetUp();
    SetUiHooks(&esc_);
    g.Display.Viewport = {0, 0, 400, 300};
    g.Display.AspectRatio = 400.0 / 300.0;
    AddFile("f", {{"a", ""}, {"b", ""}});
    ZoomToFit();
    FitZoomToViewport(false);
  }
  void TearDown() override {
    SetUiHooks(&hooks_);
    ElementsTest::TearDown();
  }
  // Stores the display as a new 3D view of that name, turned to `rotation`, and returns its index.
  static int StoreView(const std::string& name, const TMatrix4& rotation, float ani_time = 1.5f) {
    g.Display.ViewState.Rotation = rotation;
    TcView v;
    CaptureCustomView(v, true);
    v.Name = name;
    v.AniTime = ani_time;
    const int i = AddCustomViewRecord(true);
    g.Scene.CustomViews[static_cast<size_t>(i)] = v;
    return i;
  }
  // An animation over views 0, 1, 2 with times -, 1.5 and 2.0.
  static int ThreeKeyFrames() {
    StoreView("front", ViewMatrixFront);
    StoreView("top", ViewMatrixTop);
    StoreView("iso", ViewMatrix3D);
    const int a = NewAnimation("tour");
    AddKeyFrames(a, {0, 1, 2});
    SetKeyFrameTime(a, 1, 1.5f);
    SetKeyFrameTime(a, 2, 2.0f);
    return a;
  }
  TEscHooks esc_;
};

TEST_F(Animations, TypedTimesAreReadAsTheDialogReadsThem) {
  const struct {
    const char* Text;
    bool Ok;
    float Seconds;
  } rows[] = {
      {"2,5 sec", true, 2.5f}, {"2.5", true, 2.5f},   {"0", true, 0.0f},  {"1 h", true, 1.0f},
      {"2 min", true, 2.0f},   {" 3 s ", true, 3.0f}, {"+4", true, 4.0f}, {".5", true, 0.5f},
      {"1,5,5", false, 0},     {"-1", false, 0},      {"abc", false, 0},  {"", false, 0},
      {"sec", false, 0},       {"1.2.3", false, 0},   {"4000", false, 0}, {"nan", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    float seconds = 99;
    EXPECT_EQ(ParseKeyFrameTime(row.Text, seconds), row.Ok);
    EXPECT_FLOAT_EQ(seconds, row.Ok ? row.Seconds : 99.0f) << "a refused text keeps the time";
  }
  EXPECT_EQ(KeyFrameTimeText(1, 2.5f), " 2.50 s");
  EXPECT_EQ(KeyFrameTimeText(2, 12.25f), "12.25 s");
  EXPECT_EQ(KeyFrameTimeText(0, 7.0f), "  ---") << "the first key frame has no time";
  EXPECT_EQ(TotalTimeText(0), "Total Time:  0.00 sec");
  EXPECT_EQ(TotalTimeText(3.5f), "Total Time:  3.50 sec");
}

TEST_F(Animations, FrameCountsAreOnePlusEachMovesStepsAtLeastOne) {
  const int a = ThreeKeyFrames();
  TAnimation& anim = g.Scene.Animations[static_cast<size_t>(a)];
  EXPECT_EQ(AnimationFrameCount(anim), 89) << "1 + round(37.5) + 50, ties to even";
  EXPECT_FLOAT_EQ(AnimationTotalTime(anim), 3.5f);
  anim.Times[0] = 100;
  EXPECT_EQ(AnimationFrameCount(anim), 89) << "the first time is never played";
  anim.Times[1] = 0.01f;
  EXPECT_EQ(AnimationFrameCount(anim), 1 + 1 + 50) << "a move takes one frame at least";
  anim.Times[1] = -3;  // from a file
  EXPECT_EQ(AnimationFrameCount(anim), 1 + 1 + 50);
  anim.ViewIndices[1] = 17;  // names no view
  EXPECT_EQ(PlayableKeyFrames(anim), (std::vector<int>{0, 2}));
  EXPECT_EQ(AnimationFrameCount(anim), 51);
  TAnimation empty;
  EXPECT_EQ(AnimationFrameCount(empty), 0);
  empty.ViewIndices = {2};
  empty.Times = {5};
  EXPECT_EQ(AnimationFrameCount(empty), 1);
  EXPECT_DOUBLE_EQ(RemainingFilmSeconds(89, 9, 3.0), 80 * 3.0 / 9);
  EXPECT_DOUBLE_EQ(RemainingFilmSeconds(89, 0, 0.5), 89 * 0.5) << "no frame yet counts as one";
}

TEST_F(Animations, SevenResolutionPressesComeBackTo640x480) {
  int w = kDefaultFilmWidth, h = kDefaultFilmHeight;
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < 7; ++i) {
    NextFilmSize(w, h);
    seen.emplace_back(w, h);
  }
  const std::vector<std::pair<int, int>> expected = {
      {800, 640}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1200}, {320, 240}, {640, 480}};
  EXPECT_EQ(seen, expected);
  w = 700;
  h = 500;
  NextFilmSize(w, h);
  EXPECT_EQ(w, 700) << "another width stays";
  EXPECT_EQ(h, 500);
}

TEST_F(Animations, KeyFramesTakeTheirViewsTimeAboveATenthOfASecond) {
  StoreView("quick", ViewMatrixFront, 0.0f);
  StoreView("slow", ViewMatrixTop, 2.0f);
  StoreView("tiny", ViewMatrixTop, 0.1f);
  const int a = NewAnimation("a");
  EXPECT_EQ(AddKeyFrames(a, {0, 1}), 0) << "the row of the first one added";
  EXPECT_EQ(AddKeyFrames(a, {2}), 2);
  EXPECT_EQ(g.Scene.Animations[0].Times, (std::vector<float>{1.5f, 2.0f, 1.5f}));
}

TEST_F(Animations, TheFilterListsTheParallelOrThePerspectiveViews) {
  StoreView("parallel", ViewMatrixFront);
  const int p = StoreView("perspective", ViewMatrixTop);
  g.Scene.CustomViews[static_cast<size_t>(p)].EyeDistance = 30;
  const int flat = AddCustomViewRecord(false);
  g.Scene.CustomViews[static_cast<size_t>(flat)].Kind = kViewKind2D;
  EXPECT_EQ(FilteredViews(0), (std::vector<int>{0, 1})) << "no 2D view";
  EXPECT_EQ(FilteredViews(1), (std::vector<int>{0}));
  EXPECT_EQ(FilteredViews(2), (std::vector<int>{1}));
}

TEST_F(Animations, NewCopyRenameAndDeleteKeepTheCurrentAnimationSensible) {
  ThreeKeyFrames();
  const int copy = NewAnimation("copied Animation", 0);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(g.Scene.Animations[1].ViewIndices, g.Scene.Animations[0].ViewIndices);
  EXPECT_EQ(g.Scene.Animations[1].Times, g.Scene.Animations[0].Times);
  const int blank = NewAnimation("new Animation");
  EXPECT_TRUE(g.Scene.Animations[static_cast<size_t>(blank)].ViewIndices.empty());
  EXPECT_FLOAT_EQ(AnimationTotalTime(g.Scene.Animations[static_cast<size_t>(blank)]), 0);
  RenameAnimation(0, "renamed");
  EXPECT_EQ(g.Scene.Animations[0].Name, "renamed");
  EXPECT_EQ(DeleteAnimation(2), 1) << "the last one: its predecessor";
  EXPECT_EQ(DeleteAnimation(0), 0);
  EXPECT_EQ(g.Scene.Animations[0].Name, "copied Animation");
  EXPECT_EQ(DeleteAnimation(0), -1) << "none left";
  EXPECT_TRUE(g.Scene.Animations.empty());
}

TEST_F(Animations, NamesAreCutTo100BytesBetweenCharacters) {
  std::string euros;
  for (int i = 0; i < 40; ++i) euros += "\xE2\x82\xAC";  // 120 bytes
  const struct {
    const char* Name;
    std::string In;
    std::string Out;
  } rows[] = {
      {"short", "Tour", "Tour"},
      {"100 ASCII bytes kept", std::string(100, 'x'), std::string(100, 'x')},
      {"200 bytes cut", std::string(200, 'y'), std::string(100, 'y')},
      {"the cut falls inside a character", euros, euros.substr(0, 99)},
      {"a name broken off by another writer", "ab\xE2\x82", "ab"},
      {"a two-byte character at the limit", std::string(98, 'z') + "\xC3\xA9",
       std::string(98, 'z') + "\xC3\xA9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(AnimationName(row.In), row.Out);
  }
  const int a = NewAnimation(euros);
  EXPECT_EQ(g.Scene.Animations[static_cast<size_t>(a)].Name.size(), 99u);
  RenameAnimation(a, euros + "!");
  EXPECT_EQ(g.Scene.Animations[static_cast<size_t>(a)].Name, euros.substr(0, 99));
}

TEST_F(Animations, RemovingAndMovingRowsKeepsTimesWithTheirKeyFrames) {
  const int a = ThreeKeyFrames();
  const TAnimation& anim = g.Scene.Animations[static_cast<size_t>(a)];
  EXPECT_EQ(MoveKeyFrameRow(a, 1, +1), 2);
  EXPECT_EQ(anim.ViewIndices, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(anim.Times, (std::vector<float>{1.5f, 2.0f, 1.5f}));
  EXPECT_EQ(MoveKeyFrameRow(a, 2, +1), 2) << "the last row stays";
  EXPECT_EQ(MoveKeyFrameRow(a, 0, -1), 0) << "the first row stays";
  EXPECT_EQ(MoveKeyFrameRow(a, 2, -1), 1);
  EXPECT_EQ(anim.ViewIndices, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(RemoveKeyFrameRow(a, 2), 1) << "removing the last row selects the new last";
  EXPECT_EQ(RemoveKeyFrameRow(a, 0), 0);
  EXPECT_EQ(anim.ViewIndices, (std::vector<int32_t>{1}));
  EXPECT_EQ(RemoveKeyFrameRow(a, 0), -1) << "the only row: an empty list";
  EXPECT_TRUE(anim.ViewIndices.empty());
  EXPECT_TRUE(anim.Times.empty());
}

TEST_F(Animations, AMoveSwitchesTheShellsAtOnceAndLeavesTheCameraToTheCallback) {
  StoreView("both", ViewMatrixFront);
  Shell(1, 2).Visible = 0;
  StoreView("one", ViewMatrixTop);
  Shell(1, 2).Visible = 1;
  const TMatrix4 camera = g.Display.ViewState.Rotation;
  const TcView from = g.Scene.CustomViews[0], to = g.Scene.CustomViews[1];
  int frames = 0;
  bool hidden_from_the_first = true, tool_overlays_off = true;
  EXPECT_TRUE(AnimateBetweenViews(true, from, to, 1.0f, 10, [&] {
    ++frames;
    hidden_from_the_first = hidden_from_the_first && Shell(1, 2).Visible == 0;
    tool_overlays_off =
        tool_overlays_off && g.Display.CurrentRenderState.ToolMode == kToolSlideShow;
    return true;
  }));
  EXPECT_EQ(frames, 25);
  EXPECT_TRUE(hidden_from_the_first);
  EXPECT_TRUE(tool_overlays_off);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], camera.M[i]);
  EXPECT_FALSE(g.Display.DrawFlags.AnimationRunning);
  // Without a callback the camera ends in the view.
  EXPECT_TRUE(AnimateBetweenViews(false, to, to, 0, 10));
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixTop.M[i]);
  TcView flat;
  flat.Kind = kViewKind2D;
  frames = 0;
  EXPECT_TRUE(AnimateBetweenViews(true, from, flat, 1.0f, 10, [&] { return ++frames > 0; }));
  EXPECT_EQ(frames, 0) << "a 2D view: nothing happens";
}

TEST_F(Animations, PerspectiveKeyFramesShareTheSceneSizeAsEyeDistance) {
  const int a = ThreeKeyFrames();
  g.Scene.CustomViews[1].EyeDistance = 7;
  const float size = AnimationSceneSize(g.Scene.Animations[static_cast<size_t>(a)]);
  // Two boxes of edge 1 one apart along x: the box 3 x 1 x 1.
  EXPECT_NEAR(size, std::sqrt(11.0f), 1e-4);
  float eye = -1;
  AnimateBetweenViews(true, g.Scene.CustomViews[0], g.Scene.CustomViews[1], 0.4f, size, [&] {
    eye = g.Display.CurrentRenderState.Camera.EyeDistance;
    return true;
  });
  EXPECT_FLOAT_EQ(eye, size);
  g.Scene.Animations[0].ViewIndices.push_back(99);  // past the views: skipped, never read
  g.Scene.Animations[0].Times.push_back(1);
  EXPECT_NEAR(AnimationSceneSize(g.Scene.Animations[0]), std::sqrt(11.0f), 1e-4);
}

TEST_F(Animations, AFilmTakesEveryFrameAndTheDisplayComesBackAsItWas) {
  const int a = ThreeKeyFrames();
  g.Display.ViewState.Rotation = ViewMatrixLeft;
  Shell(1, 1).Transparent = 1;
  const TcView before = [] {
    TcView v;
    CaptureCustomView(v, true);
    return v;
  }();
  std::vector<TMatrix4> cameras;
  TAnimationRun run;
  run.Width = 64;
  run.Height = 48;
  run.Render = [](int w, int h, bool) {
    TOffscreenImage image;
    image.Width = w;
    image.Height = h;
    image.Rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    return image;
  };
  run.Take = [&](const TOffscreenImage& image, int n) {
    EXPECT_EQ(image.Width, 64);
    EXPECT_EQ(n, static_cast<int>(cameras.size()));
    cameras.push_back(g.Display.CurrentRenderState.Camera.Rotation);
    EXPECT_FALSE(g.Display.OffscreenDrawing) << "frames draw the scene";
    return true;
  };
  int processed = 0;
  struct TCount : TEscHooks {
    int* Processed = nullptr;
    // Between frames the view draws no file (the restore at the end lets the window work too).
    void ProcessMessages() override {
      if (g.Display.OffscreenDrawing && g.Load.FileCountBeforeLoad == 0) ++*Processed;
    }
  } counting;
  counting.Processed = &processed;
  SetUiHooks(&counting);
  EXPECT_EQ(RunAnimationFrames(g.Scene.Animations[static_cast<size_t>(a)], run), 89);
  SetUiHooks(&esc_);
  EXPECT_EQ(processed, 89);
  ASSERT_EQ(cameras.size(), 89u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(cameras.front().M[i], ViewMatrixFront.M[i], 1e-5) << i;
    EXPECT_NEAR(cameras.back().M[i], ViewMatrix3D.M[i], 1e-5) << i;
    EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixLeft.M[i]);
  }
  EXPECT_EQ(Shell(1, 1).Transparent, 1);
  EXPECT_EQ(Shell(1, 2).Transparent, 0);
  EXPECT_FALSE(g.Display.OffscreenDrawing);
  TcView after;
  CaptureCustomView(after, true);
  EXPECT_FLOAT_EQ(after.Zoom, before.Zoom);
}

TEST_F(Animations, ASinkFailingAtFrameFiveOrEscStopTheFilmAndTheDisplayIsRestored) {
  const int a = ThreeKeyFrames();
  g.Display.ViewState.Rotation = ViewMatrixBottom;
  Shell(1, 2).Visible = 0;
  Shell(1, 1).HasTransform = 0;
  const struct {
    const char* Name;
    int FailAt;  // Take returns false for this frame
    int EscAt;   // Esc once this many frames were taken
    int Taken;
  } rows[] = {
      {"a sink failing at frame 5", 5, -1, 6},
      {"Esc during the first move", -1, 10, 10},
      {"Esc after the first move's last frame", -1, 39, 39},
      {"Esc at the first frame", -1, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    int taken = 0;
    esc_.Frames = &taken;
    esc_.EscAt = row.EscAt;
    TAnimationRun run;
    run.Render = [](int w, int h, bool) {
      TOffscreenImage image;
      image.Width = w;
      image.Height = h;
      return image;
    };
    run.Take = [&](const TOffscreenImage&, int n) {
      taken = n + 1;
      return n != row.FailAt;
    };
    EXPECT_EQ(RunAnimationFrames(g.Scene.Animations[static_cast<size_t>(a)], run), row.Taken);
    for (int i = 0; i < 16; ++i)
      EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixBottom.M[i]);
    EXPECT_EQ(Shell(1, 2).Visible, 0);
    EXPECT_EQ(Shell(1, 1).HasTransform, 0);
    EXPECT_FALSE(g.Display.DrawFlags.AnimationRunning);
  }
}

TEST_F(Animations, AnAnimationWithoutKeyFramesTakesNoFrame) {
  const int a = NewAnimation("empty");
  int taken = 0;
  TAnimationRun run;
  run.Render = [](int, int, bool) { return TOffscreenImage(); };
  run.Take = [&](const TOffscreenImage&, int) { return ++taken > 0; };
  g.Display.ViewState.Rotation = ViewMatrixTop;
  EXPECT_EQ(RunAnimationFrames(g.Scene.Animations[static_cast<size_t>(a)], run), 0);
  EXPECT_EQ(taken, 0);
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(g.Display.ViewState.Rotation.M[i], ViewMatrixTop.M[i]);
}

}  // namespace
}  // namespace vx
