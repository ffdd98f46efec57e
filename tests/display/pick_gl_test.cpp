#include "display/camera.h"
#include "display/pick.h"
#include "display/projection.h"
#include "gl_fixture.h"
#include "model/constants.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "support/mesh_fixtures.h"

#include <vector>

namespace vx::test {
namespace {

using PickGL = GLContextTest;

const TPixel kColours[] = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

// Every facet of every shell in its file's flat colour, back faces culled, depth tested.
void DrawScene() {
  gl.glClearColor(0, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LESS);
  gl.glEnable(GL_CULL_FACE);
  gl.glCullFace(GL_BACK);
  gl.glMatrixMode(GL_PROJECTION);
  const TMatrix4D projection = ComputeProjection(g.Display.CurrentRenderState);
  gl.glLoadMatrixd(projection.M);
  gl.glMatrixMode(GL_MODELVIEW);
  const TMatrix4D view = ComputeModelView(g.Display.CurrentRenderState);
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    const TShell& s = g.Scene.Files[f].Shells[1];
    TMatrix4D m = view;
    if (ShellUsesTransform(s)) {
      TMatrix4D t;
      MatrixToDouble(s.Transform, t);
      m = MultiplyGL(view, t);
    }
    gl.glLoadMatrixd(m.M);
    const TPixel& c = kColours[f];
    gl.glColor3f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
    gl.glBegin(GL_TRIANGLES);
    for (const TFacet* t = s.Facets; t; t = t->Next) {
      for (const TVertex* v : t->Vertex) gl.glVertex3f(v->X, v->Y, v->Z);
    }
    gl.glEnd();
  }
  gl.glFinish();
}

// Where the four pixels around a window point agree, the pick of that point names the shell
// whose colour they show (background: nothing).
TEST_F(PickGL, PickOfAPixelIsWhatIsDrawnThere) {
  ResetProgramState();
  g.Display.Viewport = {0, 0, kWidth, kHeight};
  g.Display.AspectRatio = static_cast<double>(kWidth) / kHeight;
  BuildTestMesh(Box({-2, -1, -1}, {1, 1, 1}));
  BuildTestMesh(Octahedron({0.5f, 0.5f, 1.2f}, 1.0f));
  const int moved = BuildTestMesh(Box({-1, -1, -1}, {0, 0, 0}));
  TShell& m = g.Scene.Files[moved].Shells[1];
  m.HasTransform = 1;
  CreateTranslationMatrix({0.8f, -1.2f, 0.6f}, m.Transform);
  TRenderState& r = g.Display.CurrentRenderState;
  r.ExplodeShown = 1;
  r.BackfaceMode = TBackFaceChoice::None;
  ResetCamera();
  g.Display.ViewState.Rotation = ViewMatrix3D;
  r.Camera = g.Display.ViewState;
  ZoomToFit();
  FitZoomToViewport(false);
  r.Camera = g.Display.ViewState;
  DrawScene();

  int compared = 0, hits = 0;
  for (int y = 1; y < kHeight; ++y) {
    for (int x = 1; x < kWidth; ++x) {
      const TPixel p = ReadPixel(x, y);
      if (ReadPixel(x - 1, y) != p || ReadPixel(x, y - 1) != p || ReadPixel(x - 1, y - 1) != p) {
        continue;  // an edge runs through the point
      }
      SCOPED_TRACE(testing::Message() << "window " << x << ", " << y);
      // Mouse coordinates: y from the top, and the ray runs one pixel left of the mouse.
      TVector3 hit, normal;
      TFacet* facet = nullptr;
      int file = 0, shell = 0;
      const bool found =
          PickFacet(x + 1, kHeight - y, hit, normal, facet, file, shell, true, false, false);
      ++compared;
      EXPECT_EQ(found ? kColours[file] : kColours[0], p);
      hits += found;
    }
  }
  EXPECT_GT(compared, kWidth * kHeight / 2);
  EXPECT_GT(hits, compared / 5);
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace vx::test
