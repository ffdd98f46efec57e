#include "display/view_orientation.h"

#include "model/constants.h"
#include "model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vx {
namespace {

// How far apart two rotations are: the sum of the squared differences of their 3 x 3 parts,
// which grows with the angle between them.
double Distance(const TMatrix4& a, const TMatrix4& b) {
  double d = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) d += std::pow(a.M[r * 4 + c] - b.M[r * 4 + c], 2);
  return d;
}

std::vector<TMatrix4> AxisViews() {
  std::vector<TMatrix4> out;
  for (const TMatrix4* v : {&ViewMatrixFront, &ViewMatrixBack, &ViewMatrixLeft, &ViewMatrixRight,
                            &ViewMatrixTop, &ViewMatrixBottom}) {
    for (int k = 0; k < 4; ++k) {
      TMatrix4 m;
      MatrixMultiply(*v, CreateRotationMatrixDeg({0, 0, 1}, 90.0f * k), m);
      out.push_back(m);
    }
  }
  return out;
}

TEST(ViewOrientation, AlignViewGivesTheNearestOfTheTwentyFourAxisViews) {
  const std::vector<TMatrix4> views = AxisViews();
  std::mt19937 random(7);
  std::normal_distribution<float> n;
  for (int i = 0; i < 500; ++i) {
    TQuaternion q{n(random), n(random), n(random), n(random)};
    TMatrix4 rotation;
    QuaternionToMatrix(q, rotation);
    double best = 1e9;
    for (const TMatrix4& v : views) best = std::min(best, Distance(v, rotation));
    const TMatrix4 aligned = NearestAxisView(rotation);
    EXPECT_NEAR(Distance(aligned, rotation), best, 1e-4) << "case " << i;
    bool is_axis_view = false;
    for (const TMatrix4& v : views) is_axis_view = is_axis_view || Distance(v, aligned) < 1e-8;
    EXPECT_TRUE(is_axis_view);
  }
  // From the 3D view: an axis view, never the 3D view itself.
  EXPECT_GT(Distance(NearestAxisView(ViewMatrix3D), ViewMatrix3D), 0.1);
  EXPECT_LT(Distance(NearestAxisView(ViewMatrixTop), ViewMatrixTop), 1e-10);
}

TEST(ViewOrientation, FourQuarterTurnsComeBack) {
  TMatrix4 m = ViewMatrix3D;
  for (int i = 0; i < 4; ++i) m = TurnedAboutScreenAxis(m, 2, 90);
  EXPECT_LT(Distance(m, ViewMatrix3D), 1e-10);
  // A half turn about the screen's right axis turns the up axis down.
  const TMatrix4 flipped = TurnedAboutScreenAxis(ViewMatrixFront, 0, 180);
  TVector3 up_before, up_after;
  CameraAxisY(ViewMatrixFront, up_before);
  CameraAxisY(flipped, up_after);
  EXPECT_NEAR(up_before.X + up_after.X, 0, 1e-6);
  EXPECT_NEAR(up_before.Y + up_after.Y, 0, 1e-6);
  EXPECT_NEAR(up_before.Z + up_after.Z, 0, 1e-6);
}

TEST(ViewOrientation, ZoomOutStepsByFourThirdsUpToItsCap) {
  TCamera c;
  c.ZoomFactor = 1;
  c.HalfSize = 2;
  c.SceneSize = 4;
  const TViewport landscape{0, 0, 400, 300}, portrait{0, 0, 300, 400};
  EXPECT_FLOAT_EQ(ZoomedOutFactor(c, landscape, 400.0 / 300.0), 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(ZoomedOutFactor(c, portrait, 300.0 / 400.0), 4.0f / 3.0f);
  float z = 1;
  for (int i = 0; i < 40; ++i) {
    c.ZoomFactor = z;
    z = ZoomedOutFactor(c, landscape, 400.0 / 300.0);
  }
  EXPECT_FLOAT_EQ(z * c.HalfSize / c.SceneSize, 50.0f) << "never beyond 50 times the scene";
}

}  // namespace
}  // namespace vx
