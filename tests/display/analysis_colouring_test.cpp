// The analysis colours in the frame: the draft-angle classes and the wall thicknesses read back
// from the framebuffer in place of the material colours, a class colour sent only when the class
// changes (also from one shell to the next), and the normal drawing back once the results go.
#include "display/analysis_colouring.h"

#include "drawing_fixture.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <vector>

namespace vx::test {
namespace {

bool Dominant(const TPixel& p, int channel) {
  for (int c = 0; c < 3; ++c)
    if (c != channel && p[channel] < p[c] + 40) return false;
  return true;
}
enum { kR = 0, kG = 1, kB = 2 };

class AnalysisColouring : public DrawingTest {
 protected:
  // A box -1..1 in material green, seen from +z.
  void SetUp() override {
    DrawingTest::SetUp();
    PrepareScene();
    // The wall thickness shows the active file only.
    g.Scene.CurrentFileIndex = BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
    FinishMeshes();
    FitCamera();
  }
  static void SetClasses(int top, int others) {
    for (TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next)
      f->AngleClass = static_cast<uint8_t>(f->Normal.Z > 0.99f ? top : others);
  }
};

TEST_F(AnalysisColouring, TheFrameShowsClassesWhileTheToolHasResults) {
  TRenderState& r = g.Display.CurrentRenderState;
  const TVector3 centre{0.3f, 0.2f, 1};
  struct Row {
    const char* name;
    uint8_t tool;
    bool calculated;
    int top_class;
    int channel;  // dominant channel of the front face
  } rows[] = {
      {"class 1 blue", kToolDraftAngle, true, 1, kB},
      {"class 8 red", kToolDraftAngle, true, 8, kR},
      {"class 5 green", kToolDraftAngle, true, 5, kG},
      {"no results: the material's green", kToolDraftAngle, false, 8, kG},
      {"another tool: the material's green", kToolPainter, true, 8, kG},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetClasses(row.top_class, 3);
    g.Tools.AngleCalculated = row.calculated;
    r.ToolMode = row.tool;
    Paint();
    const TPixel p = PixelAt(centre);
    EXPECT_TRUE(Dominant(p, row.channel)) << Describe(p);
  }
}

TEST_F(AnalysisColouring, WallThicknessesAreColouredByTheRange) {
  TRenderState& r = g.Display.CurrentRenderState;
  r.ToolMode = kToolWallThickness;
  g.Tools.WallCalculated = true;
  g.Tools.WallMinColorValue = 0;
  g.Tools.WallMaxColorValue = 4;
  struct Row {
    float thickness;
    bool two_colours;
    int channel;
  } rows[] = {{0, false, kB}, {4, false, kR}, {1e35f, false, kR}, {2, false, kG}, {9, true, kR}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.thickness << " " << row.two_colours);
    for (TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next) f->WallThickness = row.thickness;
    g.Tools.WallTwoColours = row.two_colours;
    Paint();
    const TPixel p = PixelAt({0.3f, 0.2f, 1});
    EXPECT_TRUE(Dominant(p, row.channel)) << Describe(p);
  }
}

// Counts glColor4ub and passes it on.
int colour_calls = 0;
decltype(gl.glColor4ub) real_colour4ub = nullptr;
void CountingColour4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
  ++colour_calls;
  real_colour4ub(r, g, b, a);
}

TEST_F(AnalysisColouring, AClassColourIsSentOnlyWhenTheClassChanges) {
  BuildTestMesh(Box({2, -1, -1}, {3, 1, 1}), "second");
  FinishMeshes();
  // File 1: every facet class 3; file 2: class 3, then class 5 from its fifth facet on.
  for (TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next) f->AngleClass = 3;
  int n = 0;
  for (TFacet* f = ShellAt(2, 1).Facets; f; f = f->Next) f->AngleClass = ++n < 5 ? 3 : 5;
  real_colour4ub = gl.glColor4ub;
  gl.glColor4ub = CountingColour4ub;
  colour_calls = 0;
  DrawDraftAngleColouring();
  gl.glColor4ub = real_colour4ub;
  EXPECT_EQ(colour_calls, 2);
  EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace vx::test
