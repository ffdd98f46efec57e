// The overlays of the transform, repair and build-platform tools: the shells that follow a
// running drag (and only they), drawn where the drag takes them, the mirror plane through the
// mirror centre, the repair tool's picked vertices and the build platform.
#include "display/tool_overlays.h"

#include "drawing_fixture.h"
#include "model/geometry.h"
#include "model/globals.h"

namespace vx::test {
namespace {

class ToolOverlays : public DrawingTest {
 protected:
  // The pixel `dx` columns right of where model point p lands.
  TPixel PixelBeside(const TVector3& p, int dx) {
    int x = 0, y = 0;
    EXPECT_TRUE(ProjectPixel(p, x, y));
    return ReadPixel(x + dx, y);
  }
};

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

TEST_F(ToolOverlays, RepairPicksShowTheirOrderOnTheMovePageOnly) {
  TwoBoxes();  // the picks lie on the background between the boxes
  FinishMeshes();
  FitCamera();
  const TRgb red{1, 0, 0}, green{0, 1, 0}, yellow{1, 1, 0};
  const TVector3 at[3] = {{0, -0.8f, 1}, {0, 0, 1}, {0, 0.8f, 1}};
  g.Display.CurrentRenderState.ToolMode = kToolRepair;
  const struct {
    const char* Name;
    TRepairPage Page;
    bool Picked[3];
    TRgb Centre[3];
  } rows[] = {
      {"move page: the first green, the others yellow",
       TRepairPage::Move,
       {true, true, true},
       {green, yellow, yellow}},
      {"delete page: all green", TRepairPage::Delete, {true, true, true}, {green, green, green}},
      {"an unpicked vertex is not drawn",
       TRepairPage::Move,
       {true, false, true},
       {green, kBackground, yellow}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    g.UiState.Repair.Page = row.Page;
    for (int i = 0; i < 3; ++i)
      g.Tools.RepairPicks[i] =
          row.Picked[i] ? TRepairVertexPick{{1, 1}, at[i]} : TRepairVertexPick{};
    Paint();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(PixelIs(PixelAt(at[i]), row.Centre[i], 3)) << Describe(PixelAt(at[i]));
      const TRgb ring = row.Picked[i] ? red : kBackground;
      EXPECT_TRUE(PixelIs(PixelBeside(at[i], 2), ring, 3)) << Describe(PixelBeside(at[i], 2));
    }
  }
}

TEST_F(ToolOverlays, TheBuildPlatformHasItsGridAndIsSeenFromAboveOnly) {
  BuildTestMesh(Box({1, 1, 0}, {2, 2, 1}));
  FinishMeshes();
  g.Display.CurrentRenderState.ToolMode = kToolLayout;
  const TRgb outline{0.9f, 0, 0.1f}, grid{0.7f, 0.7f, 0.7f}, surface{0.3f, 0.5f, 0.65f};
  TRPPlatform platform;
  platform.SizeX = platform.SizeY = 8;
  const TVector3 centre_line{4, 0.5f, 0};  // on the middle grid line of a 2 x 2 platform
  const TVector3 corner_cell{7, 7, 0};     // inside a cell, away from the part
  const TVector3 edge{8, 7, 0};            // on the outline
  const struct {
    const char* Name;
    int32_t Fields;
    bool FromBelow;
    bool GridLine;
    TRgb Cell;
  } rows[] = {
      {"2 x 2 from above", 2, false, true, surface},
      {"1 x 1: no inner lines", 1, false, false, surface},
      {"2 x 2 from below: lines only", 2, true, true, kBackground},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    platform.FieldsX = platform.FieldsY = row.Fields;
    g.Store.PlatformList.assign(1, platform);
    FitCamera(row.FromBelow ? CreateRotationMatrixDeg({1, 0, 0}, 180) : TMatrix4());
    Paint();
    EXPECT_EQ(NearbyPixelIs(centre_line, grid, 3, 1), row.GridLine)
        << Describe(PixelAt(centre_line));
    EXPECT_TRUE(PixelIs(PixelAt(corner_cell), row.Cell, 3)) << Describe(PixelAt(corner_cell));
    EXPECT_TRUE(NearbyPixelIs(edge, outline, 3, 1)) << Describe(PixelAt(edge));
  }
  g.Store.PlatformList.clear();
}

}  // namespace
}  // namespace vx::test
