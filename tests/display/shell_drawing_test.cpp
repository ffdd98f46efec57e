#include "display/shell_drawing.h"

#include "display/draw_state.h"
#include "display/frame_paint.h"
#include "drawing_fixture.h"
#include "model/globals.h"

namespace vx::test {
namespace {

using ShellDrawing = DrawingTest;

// What a pixel shows, as a user would name it.
enum class TSeen {
  Background,  // the clear colour exactly
  White,
  Black,
  Lit,       // a lit surface of the material: not the background, the material's hue
  Material,  // the material colour exactly (unlit lines, points, fills)
  Orange,    // bounding boxes
};

bool Shows(const TPixel& p, TSeen seen, const TRgb& material) {
  switch (seen) {
    case TSeen::Background:
      return PixelIs(p, kBackground);
    case TSeen::White:
      return PixelIs(p, {1, 1, 1});
    case TSeen::Black:
      return PixelIs(p, {0, 0, 0});
    case TSeen::Material:
      return PixelIs(p, material);
    case TSeen::Orange:
      return PixelIs(p, {1, 0.5f, 0});
    case TSeen::Lit:
      // Green material lit by a white light: green leads, and it is not the flat background.
      return !PixelIs(p, kBackground, 6) && p[1] > p[0] + 20 && p[1] > p[2] + 20;
  }
  return false;
}

// A box of 2 x 2 x 2 seen straight along -z: its front face fills the middle of the frame.
struct TModeRow {
  const char* name;
  int mode;
  TSeen centre;  // the front face's centre, on the diagonal of its two triangles
  TSeen inside;  // a point of the front face off every triangle edge
  TSeen edge;    // on the box's outline (a feature edge)
  TSeen corner;  // a box corner (a vertex)
};

const TModeRow kModeRows[] = {
    {"shaded with edges", 0, TSeen::Lit, TSeen::Lit, TSeen::Black, TSeen::Black},
    {"shaded", 1, TSeen::Lit, TSeen::Lit, TSeen::Lit, TSeen::Lit},
    {"triangles", 2, TSeen::Material, TSeen::Background, TSeen::Material, TSeen::Material},
    {"shaded with triangles", 3, TSeen::Material, TSeen::Lit, TSeen::Material, TSeen::Material},
    {"points", 4, TSeen::Background, TSeen::Background, TSeen::Background, TSeen::Material},
    {"boxes", 5, TSeen::Background, TSeen::Background, TSeen::Orange, TSeen::Orange},
    {"wire frame", 6, TSeen::Background, TSeen::Background, TSeen::Material, TSeen::Material},
    {"not offered (7)", 7, TSeen::Background, TSeen::Background, TSeen::Background,
     TSeen::Background},
    {"hidden line", 10, TSeen::Background, TSeen::Background, TSeen::Material, TSeen::Material},
    {"hidden line black and white", 11, TSeen::White, TSeen::White, TSeen::Black, TSeen::Black},
};

TEST_F(ShellDrawing, EachDisplayModeShowsWhatTheUserExpects) {
  for (bool strips : {true, false}) {
    for (const TModeRow& row : kModeRows) {
      SCOPED_TRACE(testing::Message() << row.name << (strips ? ", strips" : ", triangles"));
      ResetProgramState();
      PrepareScene();
      g.Settings.DrawStrips = strips;
      BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
      FinishMeshes();
      ASSERT_EQ(g.Scene.Files[1].ShellCount, 1);
      const TShell& shell = g.Scene.Files[1].Shells[1];
      EXPECT_EQ(shell.StripsDue != 0, strips) << "the stream waits for the first frame";
      EXPECT_EQ(shell.StripSize, 0);
      g.Display.CurrentRenderState.RenderMode = static_cast<uint8_t>(row.mode);
      FitCamera();
      Paint();
      // The shaded modes draw the facets, so their first frame builds the stream.
      EXPECT_EQ(shell.StripSize > 0 || shell.StripsDue != 0, strips);
      if (row.mode <= 1) {
        EXPECT_EQ(shell.StripSize > 0, strips);
      }
      struct Sample {
        const char* what;
        TVector3 p;
        TSeen seen;
      } samples[] = {{"centre", {0.1f, 0.1f, 1}, row.centre},
                     {"inside", {-0.5f, 0.5f, 1}, row.inside},
                     {"edge", {0, 1, 1}, row.edge},
                     {"corner", {1, 1, 1}, row.corner}};
      for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        // Lines and points may fall on either pixel next to the projected point.
        const int radius = s.seen == TSeen::Background ? 0 : 1;
        int x = 0, y = 0;
        ASSERT_TRUE(ProjectPixel(s.p, x, y));
        bool found = false;
        TPixel seen_pixel = ReadPixel(x, y);
        for (int dy = -radius; dy <= radius && !found; ++dy) {
          for (int dx = -radius; dx <= radius && !found; ++dx) {
            const TPixel p = ReadPixel(x + dx, y + dy);
            if (Shows(p, s.seen, kGreen)) found = true;
          }
        }
        EXPECT_TRUE(found) << "pixel " << x << "," << y << " is " << Describe(seen_pixel);
      }
      // Outside the box the background stays, in every mode.
      if (row.mode == 11) {
        EXPECT_TRUE(PixelIs(ReadPixel(1, 1), {1, 1, 1})) << Describe(ReadPixel(1, 1));
      } else {
        EXPECT_TRUE(PixelIs(ReadPixel(1, 1), kBackground)) << Describe(ReadPixel(1, 1));
      }
    }
  }
}

}  // namespace
}  // namespace vx::test
