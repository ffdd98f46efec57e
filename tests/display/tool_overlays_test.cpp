// The overlays of the transform tools: the shells that follow a running drag (and only they),
// drawn where the drag takes them, and the mirror plane through the mirror centre.
#include "display/tool_overlays.h"

#include "drawing_fixture.h"
#include "model/globals.h"

namespace vx::test {
namespace {

using ToolOverlays = DrawingTest;

// Two boxes, shell 1 at x -3 .. -1 and shell 2 at x 1 .. 3, in one file.
void TwoBoxes() {
  std::vector<TTriangle> t = Box({-3, -1, -1}, {-1, 1, 1});
  const std::vector<TTriangle> right = Box({1, -1, -1}, {3, 1, 1});
  t.insert(t.end(), right.begin(), right.end());
  BuildTestMesh(t);
}

TEST_F(ToolOverlays, OnlyTheShellsOfTheDragAreMarked) {
  TwoBoxes();
  ASSERT_EQ(g.Scene.Files[1].ShellCount, 2);
  TVirtualTree& tree = g.Scene.ElementTree;
  TVTNode* file = tree.AddChild(1, 0, "boxes", true, nullptr);
  tree.AddChild(1, 1, "left", true, file);
  tree.AddChild(1, 2, "right", true, file)->Selected = true;
  g.Scene.CurrentFileIndex = 1;
  g.Tools.ExplodePicked = {1, 1};
  const struct {
    const char* Name;
    bool Dragging;
    uint8_t Tool;
    TExplodeSelection Selection;
    bool Offscreen;
    int Left, Right;
  } rows[] = {
      {"no drag", false, kToolExplode, TExplodeSelection::Mouse, false, 0, 0},
      {"explode: the picked shell", true, kToolExplode, TExplodeSelection::Mouse, false, 1, 0},
      {"explode: the list's selection", true, kToolExplode, TExplodeSelection::ElementList, false,
       0, 1},
      {"explode, off-screen: none", true, kToolExplode, TExplodeSelection::Mouse, true, 0, 0},
      {"placement: the whole part", true, kToolPlacement, TExplodeSelection::Mouse, false, 1, 1},
      {"layout: the whole part", true, kToolLayout, TExplodeSelection::Mouse, false, 1, 1},
      {"another tool: none", true, kToolInformation, TExplodeSelection::Mouse, false, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    g.Scene.Files[1].Shells[1].DrawMark = g.Scene.Files[1].Shells[2].DrawMark = 1;
    g.Display.DrawFlags.Dragging = row.Dragging;
    g.Display.DrawFlags.Offscreen = row.Offscreen;
    g.Display.CurrentRenderState.ToolMode = row.Tool;
    g.UiState.Explode.SelectionMode = row.Selection;
    MarkDraggedShells();
    EXPECT_EQ(g.Scene.Files[1].Shells[1].DrawMark, row.Left);
    EXPECT_EQ(g.Scene.Files[1].Shells[2].DrawMark, row.Right);
  }
  g.Display.DrawFlags.Offscreen = false;
}

TEST_F(ToolOverlays, TheDraggedShellIsDrawnWhereTheDragTakesIt) {
  TwoBoxes();
  FinishMeshes();
  FitCamera();
  Paint();
  ASSERT_TRUE(NearbyPixelIs({2, 0, 1}, kGreen, 40)) << Describe(PixelAt({2, 0, 1}));
  TRenderState& r = g.Display.CurrentRenderState;
  r.ToolMode = kToolExplode;
  r.DragMode = TDragMode::Move;
  g.UiState.Explode.SelectionMode = TExplodeSelection::Mouse;
  g.Tools.ExplodePicked = {1, 2};
  g.Display.DrawFlags.Dragging = true;
  g.Display.ExplodeOffset = {0, 3, 0};
  Paint();
  EXPECT_TRUE(PixelIs(PixelAt({2, 0, 1}), kBackground)) << "the right box left its place";
  EXPECT_FALSE(PixelIs(PixelAt({-2, 0, 1}), kBackground)) << "the left box stays";
  g.Display.DrawFlags.Dragging = false;
  Paint();
  EXPECT_FALSE(PixelIs(PixelAt({2, 0, 1}), kBackground)) << "back once the drag is over";
}

TEST_F(ToolOverlays, TheMirrorPlaneRunsThroughTheMirrorCentre) {
  TwoBoxes();
  FinishMeshes();
  FitCamera();
  TRenderState& r = g.Display.CurrentRenderState;
  r.MirrorPlane = 3;  // Y-Z
  g.Tools.MirrorCentre = {0, 0, 0};
  Paint();
  const TRgb yellow{1, 1, 0};
  // Seen from +z the plane x = 0 is the line from the box's lowest to its highest y.
  EXPECT_TRUE(NearbyPixelIs({0, 0.5f, 1}, yellow, 2, 2));
  EXPECT_FALSE(NearbyPixelIs({0.6f, 0.5f, 1}, yellow, 2, 2));
  r.MirrorPlane = 0;
  Paint();
  EXPECT_FALSE(NearbyPixelIs({0, 0.5f, 1}, yellow, 2, 2));
}

}  // namespace
}  // namespace vx::test
