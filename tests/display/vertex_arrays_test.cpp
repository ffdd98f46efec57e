// The vertex-array path of the shell drawing against the immediate-mode path: the same scenes in
// every display mode, painted both ways, must read back the same pixels exactly.
#include "display/shell_drawing.h"

#include "drawing_fixture.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/matrix3ds.h"
#include "model/mesh_edges.h"
#include "model/smoothing.h"
#include "model/strips.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace vx::test {
namespace {

class VertexArrays : public DrawingTest {
 protected:
  void TearDown() override {
    SetShellVertexArrays(true);
    ReleaseShellArrays();
    DrawingTest::TearDown();
  }

  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  std::vector<uint8_t> PaintWith(bool arrays) {
    SetShellVertexArrays(arrays);
    Paint();
    return Frame();
  }

  // Paints immediate, arrays (made), arrays (kept) and expects all three the same.
  void ExpectSamePixels() {
    const std::vector<uint8_t> immediate = PaintWith(false);
    const std::vector<uint8_t> made = PaintWith(true);
    const std::vector<uint8_t> kept = PaintWith(true);
    ExpectEqualFrames(immediate, made, "arrays made this frame");
    ExpectEqualFrames(immediate, kept, "arrays kept from the last frame");
    size_t background = 0;
    for (size_t i = 0; i < immediate.size(); i += 4) {
      background += immediate[i] == Byte(kBackground.R) && immediate[i + 1] == Byte(kBackground.G);
    }
    // The scene is in the frame, so the comparison says something.
    EXPECT_LT(background, immediate.size() / 4);
  }

  void ExpectEqualFrames(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                         const char* what) {
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
      if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
      if (++differing <= 3) {
        const int px = static_cast<int>(i / 4);
        ADD_FAILURE() << what << ": pixel (" << px % kWidth << ", " << px / kWidth << ") "
                      << int(a[i]) << "," << int(a[i + 1]) << "," << int(a[i + 2]) << " vs "
                      << int(b[i]) << "," << int(b[i + 1]) << "," << int(b[i + 2]);
      }
    }
    EXPECT_EQ(differing, 0) << what;
  }
};

TMatrix4 Turned() {
  return MultiplyMatrices(CreateRotationMatrixDeg({0, 1, 0}, 35),
                          CreateRotationMatrixDeg({1, 0, 0}, 25));
}

void SetMaterial(TShell& s, int material) {
  for (TFacet* f = s.Facets; f; f = f->Next) f->Material = material;
}

struct TScene {
  const char* name;
  std::function<void()> build;  // the mesh, before the display data is built
  std::function<void()> after;  // changes after the display data (may be empty)
};

void TwoBoxes() {
  std::vector<TTriangle> t = Box({-2.5f, -1, -1}, {-0.5f, 1, 1});
  for (const TTriangle& x : Box({0.5f, -0.5f, -1.5f}, {2, 1.5f, 0.5f})) t.push_back(x);
  BuildTestMesh(t);
  SetMaterial(g.Scene.Files[1].Shells[2], 2);
}

const TScene kScenes[] = {
    {"cube",
     [] {
       BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
     },
     nullptr},
    {"two shells", TwoBoxes, nullptr},
    {"cube of three materials, one the background colour",
     [] {
       BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
       // The background colour on two faces only, so the points keep other colours too.
       const int materials[3] = {1, 3, 2};
       int i = 0;
       for (TFacet* f = g.Scene.Files[1].Shells[1].Facets; f; f = f->Next) {
         f->Material = materials[i++ / 4];
       }
       g.Scene.Materials[3].Red = kBackground.R;
       g.Scene.Materials[3].Green = kBackground.G;
       g.Scene.Materials[3].Blue = kBackground.B;
     },
     nullptr},
    {"transparent shell in front of an opaque one",
     [] {
       std::vector<TTriangle> t = Box({-1, -1, -4}, {1, 1, -2});
       for (const TTriangle& x : Box({-0.5f, -0.5f, 2}, {1.5f, 1.5f, 4})) t.push_back(x);
       BuildTestMesh(t);
       SetMaterial(g.Scene.Files[1].Shells[1], 2);
     },
     [] {
       g.Scene.Files[1].Shells[2].Transparent = 1;
       g.Display.CurrentRenderState.Transparency = 1;
     }},
    {"cut shell",
     [] {
       BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}));
     },
     [] {
       TRenderState& s = g.Display.CurrentRenderState;
       s.SectionOn = 1;
       s.SectionPlane[2] = 1;
       s.SectionSide = -1;
       s.SideMode = TSectionSideMode::Side1;
       s.BackfaceMode = TBackFaceChoice::BackColor;
     }},
    {"smoothed octahedron",
     [] {
       BuildTestMesh(Octahedron({0, 0, 0}, 1.5f));
       g.Settings.Smooth_Angle = 180;
       CalcSmoothNormals(0, false);
     },
     nullptr},
    {"second shell inherits the normal of the first", TwoBoxes,
     [] {
       TFacet* f = g.Scene.Files[1].Shells[2].Facets;
       f->NormalChangeBits &= ~0x03;
       MarkShellDisplayChanged(g.Scene.Files[1].Shells[2]);
     }},
    {"back faces not shown, one shell selected", TwoBoxes,
     [] {
       g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None;
       g.Scene.Files[1].Shells[2].Selected = true;
     }},
};

TEST_F(VertexArrays, EveryModeDrawsTheSamePixelsAsImmediateMode) {
  for (const TScene& scene : kScenes) {
    for (bool strips : {true, false}) {
      for (bool smooth : {false, true}) {
        for (int mode : {0, 1, 2, 3, 4, 5, 6, 10, 11}) {
          for (bool moving : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << scene.name << ", mode " << mode << (strips ? ", strips" : "")
                         << (smooth ? ", smooth" : "") << (moving ? ", view moving" : ""));
            ResetProgramState();
            PrepareScene();
            g.Settings.DrawStrips = strips;
            scene.build();
            FinishMeshes();
            if (scene.after) scene.after();
            g.Display.CurrentRenderState.RenderMode = static_cast<uint8_t>(mode);
            g.Display.CurrentRenderState.Smooth = smooth;
            FitCamera(Turned());
            // The view-in-motion flag is consumed by each frame.
            if (moving) {
              SetShellVertexArrays(false);
              g.Display.ViewInMotion = true;
              Paint();
              const std::vector<uint8_t> immediate = Frame();
              SetShellVertexArrays(true);
              g.Display.ViewInMotion = true;
              Paint();
              ExpectEqualFrames(immediate, Frame(), "fast-move display");
              continue;
            }
            ExpectSamePixels();
          }
        }
      }
    }
  }
}

// The kept arrays follow every rebuild of the display data: a mesh moved and rebuilt, a
// colour changed, the material table compacted.
TEST_F(VertexArrays, KeptArraysFollowChangesOfTheDisplayData) {
  struct Row {
    const char* name;
    std::function<void()> change;
  } rows[] = {
      {"vertices moved, display data rebuilt",
       [] {
         for (TVertex* v = g.Scene.Files[1].Shells[1].Vertices; v; v = v->Next) v->X += 0.5f;
         BuildEdgeLists(0, 0);
         BuildTriangleStrips();
       }},
      {"material colour changed", [] { g.Scene.Materials[1].Red = 0.9f; }},
      {"materials compacted",
       [] {
         SetMaterial(g.Scene.Files[1].Shells[1], 3);
         SetMaterial(g.Scene.Files[1].Shells[2], 3);
         CompactMaterials();
       }},
      {"shell deleted from the list", [] { g.Scene.Files[1].ShellCount = 1; }},
  };
  for (bool strips : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << (strips ? ", strips" : ""));
      ResetProgramState();
      PrepareScene();
      g.Settings.DrawStrips = strips;
      TwoBoxes();
      FinishMeshes();
      g.Display.CurrentRenderState.RenderMode = 0;
      FitCamera(Turned());
      const std::vector<uint8_t> before = PaintWith(true);
      row.change();
      const std::vector<uint8_t> immediate = PaintWith(false);
      ExpectEqualFrames(immediate, PaintWith(true), "after the change");
      EXPECT_NE(before, immediate) << "the change shows";
    }
  }
}

}  // namespace
}  // namespace vx::test
