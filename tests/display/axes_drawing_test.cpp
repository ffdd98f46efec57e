#include "display/axes_drawing.h"

#include "drawing_fixture.h"
#include "model/globals.h"

namespace vx::test {
namespace {

TEST(AxesSizes, TriadSquareAndOriginAxisLengths) {
  struct TriadRow {
    int y, h, size;
  } triads[] = {{0, 1000, 125}, {0, 200, 50}, {0, 400, 80}, {100, 500, 80}, {0, 48, 50}};
  for (const TriadRow& r : triads) EXPECT_EQ(TriadSize(r.y, r.h), r.size) << r.y << " " << r.h;
  struct AxisRow {
    float box_max;
    int units;
    float length;
  } axes[] = {{300, 1, 300}, {2, 1, 5}, {-40, 1, 5}, {-40, 2, 0.19685039f}, {1, 2, 1}};
  for (const AxisRow& r : axes) {
    EXPECT_FLOAT_EQ(OriginAxisLength(r.box_max, r.units), r.length) << r.box_max;
  }
}

using AxesDrawing = DrawingTest;

TEST_F(AxesDrawing, TriadInTheCornerAndOriginAxesOverTheModel) {
  BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
  FinishMeshes();
  FitCamera();
  TRenderState& r = g.Display.CurrentRenderState;
  r.ShowOrientation = 1;
  r.ShowCS0 = 1;
  g.Display.CurrentRenderState.Camera.Pan = {0.5f, 0.3f, 0};  // the triad ignores pan, the axes not
  Paint();
  // The triad: a 50-pixel square of a 65-unit box, centred; X runs right from its centre.
  const int s = 50, t = s + 15, centre = t / 2 * s / t;
  bool yellow = false, red = false;
  for (int d = -1; d <= 1; ++d) {
    yellow |= PixelIs(ReadPixel(centre + 10, centre + d), {1, 1, 0});
    red |= PixelIs(ReadPixel(centre + d, centre + 10), {1, 0, 0});
  }
  EXPECT_TRUE(yellow) << Describe(ReadPixel(centre + 10, centre));
  EXPECT_TRUE(red) << Describe(ReadPixel(centre, centre + 10));
  GLint vp[4];
  gl.glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], kWidth);
  EXPECT_EQ(vp[3], kHeight);
  // The origin axes lie over the box's front face although they start inside it.
  EXPECT_TRUE(NearbyPixelIs({0.6f, 0, 0}, {1, 1, 0}));
  EXPECT_TRUE(NearbyPixelIs({0, 0.6f, 0}, {1, 0, 0}));
}

}  // namespace
}  // namespace vx::test
