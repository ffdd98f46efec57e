#include "drawing_fixture.h"

#include "display/camera.h"
#include "display/frame_paint.h"
#include "display/gl_state.h"
#include "display/projection.h"
#include "model/globals.h"
#include "model/mesh_edges.h"
#include "model/strips.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vx::test {

int Byte(float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); }

bool PixelIs(const TPixel& p, const TRgb& c, int tolerance) {
  return std::abs(p[0] - Byte(c.R)) <= tolerance && std::abs(p[1] - Byte(c.G)) <= tolerance &&
         std::abs(p[2] - Byte(c.B)) <= tolerance;
}

void DrawingTest::SetUp() {
  GLContextTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  PrepareScene();
}

void DrawingTest::TearDown() {
  if (gl.glDisable) {
    for (GLenum cap : {GL_COLOR_MATERIAL, GL_BLEND, GL_POLYGON_OFFSET_FILL, GL_CLIP_PLANE0,
                       GL_LIGHTING, GL_LIGHT0, GL_DEPTH_TEST, GL_CULL_FACE}) {
      gl.glDisable(cap);
    }
    gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.glPointSize(1);
    gl.glLineWidth(1);
    gl.glDepthMask(GL_TRUE);
    gl.glShadeModel(GL_SMOOTH);
    gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.glColor4d(1, 1, 1, 1);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
  }
  GLContextTest::TearDown();
}

void DrawingTest::PrepareScene() {
  g.Display.Viewport = {0, 0, kWidth, kHeight};
  g.Scene.Materials.resize(4);
  const TRgb colours[3] = {kGreen, kRed, kBlue};
  for (int i = 0; i < 3; ++i) {
    g.Scene.Materials[i + 1].Red = colours[i].R;
    g.Scene.Materials[i + 1].Green = colours[i].G;
    g.Scene.Materials[i + 1].Blue = colours[i].B;
  }
  g.Scene.MaterialCount = 3;
  TRenderState& r = g.Display.CurrentRenderState;
  r.BackgroundRed = g.Display.BackgroundRed = kBackground.R;
  r.BackgroundGreen = g.Display.BackgroundGreen = kBackground.G;
  r.BackgroundBlue = g.Display.BackgroundBlue = kBackground.B;
  r.Is3D = 1;
  r.RenderMode = 1;
  r.BackfaceMode = TBackFaceChoice::SameColor;
  g.Scene.Data3DLoaded = true;
  // No highlight: lit colours keep the material's hue, unsaturated.
  g.Display.MaterialSpecular[0] = g.Display.MaterialSpecular[1] = g.Display.MaterialSpecular[2] = 0;
  InitGLState(false);
}

void DrawingTest::FinishMeshes() {
  BuildEdgeLists(0, 0);
  BuildTriangleStrips();
}

void DrawingTest::FitCamera(const TMatrix4& rotation) {
  g.Display.AspectRatio = static_cast<double>(kWidth) / kHeight;
  ResetCamera();
  g.Display.ViewState.Rotation = rotation;
  g.Display.CurrentRenderState.Camera = g.Display.ViewState;
  ZoomToFit();
  FitZoomToViewport(false);
  g.Display.CurrentRenderState.Camera = g.Display.ViewState;
}

float DrawingTest::Paint(bool main_view) {
  float fps = 0;
  PaintScene(main_view ? TRenderTarget::MainView : TRenderTarget::Offscreen, fps);
  gl.glFinish();
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
  return fps;
}

bool DrawingTest::ProjectPixel(const TVector3& p, int& x, int& y) {
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 w;
  if (!ProjectToWindow(m, p.X, p.Y, p.Z, w)) return false;
  x = static_cast<int>(std::floor(w.X));
  y = static_cast<int>(std::floor(w.Y));
  return x >= 0 && y >= 0 && x < kWidth && y < kHeight;
}

TPixel DrawingTest::PixelAt(const TVector3& p) {
  int x = 0, y = 0;
  EXPECT_TRUE(ProjectPixel(p, x, y)) << p.X << "," << p.Y << "," << p.Z;
  return ReadPixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
}

bool DrawingTest::NearbyPixelIs(const TVector3& p, const TRgb& c, int tolerance, int radius) {
  int x = 0, y = 0;
  if (!ProjectPixel(p, x, y)) return false;
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
      if (PixelIs(ReadPixel(px, py), c, tolerance)) return true;
    }
  }
  return false;
}

std::string DrawingTest::Describe(const TPixel& p) {
  std::ostringstream s;
  s << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ")";
  return s.str();
}

}  // namespace vx::test
