// Off-screen frames: a picture of the current view of its own size, the files an off-screen
// drawing leaves out, the white background of an anti-aliased picture, the main view's viewport
// kept, the label reference size, the failure of a frame too large, and the thumbnail of a
// custom view that puts every state back.
#include "display/offscreen_render.h"

#include "display/offscreen_context.h"
#include "drawing_fixture.h"
#include "model/globals.h"
#include "model/hooks.h"

namespace vx::test {
namespace {

// The scene is one box of side 2 around the origin with the camera fitted to it, so the middle of
// a picture shows the box and its corners show background.
class OffscreenRender : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // A fatal failure or skip in the base SetUp returns only from that function, so it must be
    // asked for here before the scene is built on a context that may not exist.
    if (HasFatalFailure() || IsSkipped()) return;
    SetUiHooks(&hooks_);
    PrepareScene();
    BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
    FinishMeshes();
    FitCamera();
  }
  void TearDown() override {
    // The hooks object is a member and dies with the fixture, so the global pointer to it is
    // cleared first.
    SetUiHooks(nullptr);
    DrawingTest::TearDown();
  }
  // A picture; the test's own frame is current again afterwards.
  TOffscreenImage Picture(int w, int h, int reference = 0, bool anti_alias = false) {
    TOffscreenImage image = RenderToBitmap(w, h, reference, anti_alias, true, true, true);
    std::string failure;
    // An ASSERT macro returns without a value and would not compile in a function that returns an
    // image, so a failure is recorded and the picture is still handed back.
    EXPECT_TRUE(MakeOffscreenContextCurrent(failure)) << failure;
    return image;
  }
  static TPixel At(const TOffscreenImage& image, int x, int y) {
    // Rows are packed with three bytes a pixel and no padding: in a picture 120 wide, pixel (60,
    // 45) starts at byte (45 * 120 + 60) * 3 = 16380. Nothing checks the range, so a test should
    // assert the buffer size before it reads.
    const uint8_t* p = &image.Rgb[(static_cast<size_t>(y) * image.Width + x) * 3];
    return {p[0], p[1], p[2], 255};
  }
  TScriptedHooks hooks_;
};

TEST_F(OffscreenRender, PictureOfTheCurrentViewAtItsOwnSize) {
  const TOffscreenImage image = Picture(120, 90);
  ASSERT_TRUE(image.Rendered);
  ASSERT_EQ(image.Width, 120);
  ASSERT_EQ(image.Height, 90);
  ASSERT_EQ(image.Rgb.size(), 120u * 90u * 3u);
  EXPECT_TRUE(PixelIs(At(image, 2, 2), kBackground)) << Describe(At(image, 2, 2));
  EXPECT_FALSE(PixelIs(At(image, 60, 45), kBackground)) << "the box fills the middle";
  EXPECT_TRUE(hooks_.Messages.empty());
}

TEST_F(OffscreenRender, OffscreenDrawingLeavesTheFilesOut) {
  // The flag is global, so it is cleared straight after the picture and before the checks. The
  // middle pixel, which shows the box in an ordinary picture, must now show background.
  g.Display.OffscreenDrawing = true;
  g.Load.FileCountBeforeLoad = 0;
  const TOffscreenImage image = Picture(120, 90);
  g.Display.OffscreenDrawing = false;
  EXPECT_TRUE(PixelIs(At(image, 60, 45), kBackground)) << "the background alone";
  EXPECT_EQ(g.Scene.FileCount, 1) << "the scene is as it was";
}

TEST_F(OffscreenRender, AntiAliasedPictureOnWhiteHasNoAlmostWhitePixels) {
  // With blending off and all three channels at 1 the background is one flat white, so a pixel of
  // 254 in each channel could only be white that lost a step on the way.
  TRenderState& r = g.Display.CurrentRenderState;
  r.BackgroundRed = r.BackgroundGreen = r.BackgroundBlue = 1.0f;
  r.BlendBackground = 0;
  const TOffscreenImage image = Picture(80, 60, 0, true);
  ASSERT_TRUE(image.Rendered);
  int almost = 0;
  for (size_t i = 0; i + 2 < image.Rgb.size(); i += 3)
    almost += image.Rgb[i] == 254 && image.Rgb[i + 1] == 254 && image.Rgb[i + 2] == 254;
  EXPECT_EQ(almost, 0);
  EXPECT_EQ(At(image, 1, 1), (TPixel{255, 255, 255, 255}));
  // The picture was asked for with anti-aliasing; a flag left set would carry over into the next
  // frame.
  EXPECT_FALSE(g.Display.DrawFlags.AntiAliasFrame) << "a one-shot request";
}

TEST_F(OffscreenRender, TheMainViewKeepsItsViewportAndLabelsTheirReference) {
  g.Display.Viewport = {0, 0, kWidth, kHeight};
  g.Display.AspectRatio = static_cast<double>(kWidth) / kHeight;
  Picture(150, 110);
  EXPECT_EQ(g.Display.Viewport.Width, kWidth);
  EXPECT_EQ(g.Display.Viewport.Height, kHeight);
  EXPECT_DOUBLE_EQ(g.Display.AspectRatio, static_cast<double>(kWidth) / kHeight);
  // The factor is one over the reference size, whatever the size of the picture: 0.00125 for 800
  // here, and 0.0025 for the 400 passed with the smaller picture below.
  EXPECT_FLOAT_EQ(g.Display.LabelSizeFactor, 1.0f / 800.0f) << "reference size 0 is 800";
  Picture(40, 30, 400);
  EXPECT_FLOAT_EQ(g.Display.LabelSizeFactor, 1.0f / 400.0f);
  EXPECT_GT(g.Display.MaxOffscreenSize, 100);
  EXPECT_FALSE(g.Display.DrawFlags.Offscreen);
}

TEST_F(OffscreenRender, AFrameTooLargeGivesTheMessageAndAWhitePicture) {
  // A small picture runs the off-screen path once before its size limit is read on the next line.
  Picture(10, 10);
  // Only the width goes over the limit; a height of 4 keeps the buffer small. With a limit of
  // 16384 it would be 16484 * 4 * 3 = 197808 bytes.
  const int too_large = g.Display.MaxOffscreenSize + 100;
  const TViewport before = g.Display.Viewport;
  const TOffscreenImage image = Picture(too_large, 4);
  EXPECT_FALSE(image.Rendered);
  // A failed picture still carries a buffer of the full requested size, filled with white, so
  // callers can read it without a special case.
  ASSERT_EQ(image.Rgb.size(), static_cast<size_t>(too_large) * 4 * 3);
  EXPECT_EQ(At(image, 0, 0), (TPixel{255, 255, 255, 255}));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text,
            "Required Pixelformat not supported.\r\nMaybe your Resolution is to high.\r\nFunction "
            "cannot be executed!");
  EXPECT_EQ(g.Display.Viewport.Width, before.Width);
}

TEST_F(OffscreenRender, ThumbnailOfAViewPutsEveryStateBack) {
  TcView view;
  view.Rotation = g.Display.ViewState.Rotation;
  view.ModelOffset = g.Display.ViewState.ModelOffset;
  // A view stores the zoom as factor times half size, while the camera keeps the two apart: a
  // factor of 1.2 with a half size of 2 is stored as 2.4.
  view.Zoom = g.Display.ViewState.ZoomFactor * g.Display.ViewState.HalfSize;
  view.Background[0] = 0.0f;
  view.Background[1] = 0.0f;
  view.Background[2] = 1.0f;
  view.BackgroundTop = -255.0f;
  InitViewShellState(view, 1, 1, false);  // the view hides the box
  // The state and the camera are copied by value, so the thumbnail cannot change what the later
  // checks compare with.
  const TRenderState state_before = g.Display.CurrentRenderState;
  const TCamera camera_before = g.Display.ViewState;
  TOffscreenImage image = RenderCViewThumbnail(view, 60, 40, 0, false, true, true);
  std::string failure;
  // The thumbnail is not taken through Picture, so the test has to make its own context current
  // again.
  ASSERT_TRUE(MakeOffscreenContextCurrent(failure)) << failure;
  ASSERT_TRUE(image.Rendered);
  EXPECT_TRUE(PixelIs(At(image, 30, 20), TRgb{0, 0, 1})) << "the view's background, no box";
  EXPECT_EQ(g.Scene.Files[1].Shells[1].Visible, 1) << "the box is shown again";
  EXPECT_EQ(g.Display.CurrentRenderState.BackgroundBlue, state_before.BackgroundBlue);
  EXPECT_EQ(g.Display.ViewState.ZoomFactor, camera_before.ZoomFactor);
  EXPECT_EQ(g.Display.ViewState.BoxMax.X, camera_before.BoxMax.X);
  // And the view it showed, with the box, once the view shows it.
  view.FileStates[1][1].Visible = 1;
  // Only the visibility has changed since the first thumbnail, which shows that the blue middle
  // came from the hidden box and not from a camera that missed it.
  image = RenderCViewThumbnail(view, 60, 40, 0, false, true, true);
  ASSERT_TRUE(MakeOffscreenContextCurrent(failure)) << failure;
  EXPECT_FALSE(PixelIs(At(image, 30, 20), TRgb{0, 0, 1}));
}

}  // namespace
}  // namespace vx::test
