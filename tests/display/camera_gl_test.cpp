#include "display/camera.h"
#include "display/projection.h"
#include "display/standard_views.h"
#include "gl_fixture.h"
#include "model/geometry.h"
#include "model/globals.h"

#include <cmath>

namespace vx::test {
namespace {

using CameraGL = GLContextTest;

struct TCameraRow {
  const char* name;
  bool perspective, is_2d, about_centre;
  TMatrix4 rotation;
};

const TCameraRow kCameraRows[] = {
    {"parallel", false, false, false, ViewMatrix3D},
    {"perspective", true, false, false, ViewMatrix3D},
    {"rotation about the centre", false, false, true, ViewMatrixRight},
    {"2D", false, true, false, ViewMatrixTop},
};

void SetUpCamera(const TCameraRow& r) {
  g.Scene.FileCount = 1;
  g.Scene.Files.resize(2);
  g.Scene.Files[1].ShellCount = 1;
  g.Scene.Files[1].Shells.resize(2);
  g.Scene.Files[1].Shells[1].BoxMin = {-2, -1, -3};
  g.Scene.Files[1].Shells[1].BoxMax = {2, 1, 3};
  g.Display.AspectRatio = static_cast<double>(g.Display.Viewport.Width) / g.Display.Viewport.Height;
  TRenderState& s = g.Display.CurrentRenderState;
  s.Perspective = r.perspective;
  s.Is3D = !r.is_2d;
  s.RotateAboutCentre = r.about_centre;
  ResetCamera();
  g.Display.ViewState.Rotation = r.rotation;
  s.Camera = g.Display.ViewState;
  ZoomToFit();
  FitZoomToViewport(r.is_2d);
  g.Display.ViewState.Pan = {0.3f, -0.2f, 0};
  g.Display.ViewState.RotationCentre = {0.5f, 0, 0};
  g.Display.ViewState.RotateAboutCentre = r.about_centre;
  s.Camera = g.Display.ViewState;
}

void ExpectSameMatrix(const TMatrix4D& cpu, const GLdouble* gl_matrix) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(gl_matrix[i], cpu[i], 1e-5 * (1 + std::fabs(cpu[i]))) << "element " << i;
  }
}

TEST_F(CameraGL, MatricesOnTheProcessorAreThoseGLHolds) {
  for (const TCameraRow& r : kCameraRows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    g.Display.Viewport = {0, 0, kWidth, kHeight};
    SetUpCamera(r);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    SetProjection();
    GLdouble projection[16];
    gl.glGetDoublev(GL_PROJECTION_MATRIX, projection);
    TPickMatrices m;
    GetPickMatrices(m);
    ExpectSameMatrix(m.Projection, projection);

    gl.glLoadIdentity();
    SetModelView();
    GLint mode = 0;
    gl.glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLdouble modelview[16];
    gl.glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    ExpectSameMatrix(m.ModelView, modelview);
    gl.glGetDoublev(GL_PROJECTION_MATRIX, projection);
    ExpectSameMatrix(m.Projection, projection);

    // The processor's projection agrees with libGLU's.
    const TVector3 p{1.5f, -0.5f, 2};
    TVector3 w;
    ASSERT_TRUE(ProjectToWindow(m, p.X, p.Y, p.Z, w));
    const GLint viewport[4] = {0, 0, kWidth, kHeight};
    GLdouble gx = 0, gy = 0, gz = 0;
    ASSERT_EQ(gl.gluProject(p.X, p.Y, p.Z, modelview, projection, viewport, &gx, &gy, &gz),
              GL_TRUE);
    EXPECT_NEAR(w.X, gx, 1e-3);
    EXPECT_NEAR(w.Y, gy, 1e-3);
    EXPECT_NEAR(w.Z, gz, 1e-5);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(CameraGL, PickRayFindsThePointDrawnAtItsPixel) {
  const TVector3 points[] = {{0, 0, 0}, {1.8f, 0.9f, 2.5f}, {-1.9f, -0.8f, -2.8f}};
  for (const TCameraRow& r : kCameraRows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    g.Display.Viewport = {0, 0, kWidth, kHeight};
    SetUpCamera(r);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    SetModelView();
    TPickMatrices m;
    GetPickMatrices(m);
    for (const TVector3& p : points) {
      SCOPED_TRACE(testing::Message() << p.X << " " << p.Y << " " << p.Z);
      gl.glClearColor(0, 0, 0, 1);
      gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      gl.glPointSize(1);
      gl.glColor4ub(255, 255, 255, 255);
      gl.glBegin(GL_POINTS);
      gl.glVertex3f(p.X, p.Y, p.Z);
      gl.glEnd();
      gl.glFinish();
      TVector3 w;
      ASSERT_TRUE(ProjectToWindow(m, p.X, p.Y, p.Z, w));
      // The lit pixel: where the processor's projection says, give or take the rasteriser's
      // rounding of a point that falls on a pixel border.
      int px = -1, py = -1;
      const int cx = static_cast<int>(std::floor(w.X)), cy = static_cast<int>(std::floor(w.Y));
      for (int y = cy - 1; y <= cy + 1; ++y) {
        for (int x = cx - 1; x <= cx + 1; ++x) {
          if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
          if (ReadPixel(x, y)[0] == 255) {
            EXPECT_EQ(px, -1) << "more than one pixel lit";
            px = x;
            py = y;
          }
        }
      }
      ASSERT_NE(px, -1) << "nothing drawn near " << w.X << "," << w.Y;
      EXPECT_LE(std::fabs(px + 0.5 - w.X), 1.0);
      EXPECT_LE(std::fabs(py + 0.5 - w.Y), 1.0);
      // The mouse on that pixel: column px + 1 (the main view's shift), row from the top.
      TVector3 near_point, far_point;
      ASSERT_TRUE(UnprojectPickRay(px + 1, kHeight - py, m, near_point, far_point));
      const TVector3 dir = far_point - near_point;
      TVector3 cross;
      VectorCross(p - near_point, dir, cross);
      const double distance = VectorLength(cross) / VectorLength(dir);
      const double pixel =
          2.0 * g.Display.ViewState.ZoomFactor * g.Display.ViewState.HalfSize / kHeight;
      EXPECT_LT(distance, 2 * pixel * (r.perspective ? 3 : 1));
    }
  }
}

}  // namespace
}  // namespace vx::test
