/*
 * Checks the two pick slots that tools fill from mouse clicks, and the marks those picks leave on
 * facets. A test builds small boxes or a grid, turns a world point into a mouse position with
 * MouseAt, calls a pick function and then compares the slot in g.Pick.PickRecord with the PickMark
 * values on the mesh. The list in a slot and the marks are separate records, and some picks fill
 * the list without marking. The scene, the slots and the view are global, so the state is reset
 * first and the top view set up before any mouse position is computed.
 */
#include "display/pick_slots.h"

#include "display/pick.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "pick_scene.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::test {
namespace {

class PickSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
    // The defaults give 200 by 200 pixels at 0.1 units each, so the view covers -10 to 10 in x and
    // y.
    SetUpTopView();
    g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None;
    g.Display.CurrentRenderState.ToolMode = kToolPainter;  // a tool whose picks take part
  }
  void TearDown() override { SetUiHooks(nullptr); }
  TScriptedHooks hooks_;
};

// Counts marks on the mesh itself, without looking at the slot, so that the two can be compared.
// Shells are numbered from 1.
int MarkedCount(int file) {
  int n = 0;
  for (int s = 1; s <= g.Scene.Files[file].ShellCount; ++s) {
    for (TFacet* f = g.Scene.Files[file].Shells[s].Facets; f; f = f->Next) n += f->PickMark != 0;
  }
  return n;
}

TEST_F(PickSlots, ClearingAndThePreFilledPlane) {
  struct TRow {
    const char* name;
    // 1 or 2 clears that slot; 0 clears both.
    int which;
    bool annotation_auto;
    int count_after;
    bool prefilled;
  };
  const TRow rows[] = {{"slot 1 keeps the count", 1, true, 2, false},
                       {"slot 2 sets the count to 2", 2, false, 2, false},
                       {"both set it to 1", 0, false, 1, false},
                       {"both with Auto and the XY button pre-fill slot 1", 0, true, 2, true}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    // The call changes these values, so each row fills them again, with something in both slots
    // that clearing must remove.
    g.Pick.MeasurePickCount = 2;
    g.Pick.PickRecord[1].Used = true;
    g.Pick.PickRecord[1].File = 3;
    g.Pick.PickRecord[2].CircleValid = true;
    g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
    g.UiState.Measure.MeasureMode = r.annotation_auto ? TMeasureMode::Auto : TMeasureMode::Radius;
    // The button is set in every row, so the third row shows that it does nothing without Auto,
    // and the first that Auto does nothing when slot 1 alone is cleared.
    g.UiState.Measure.SecondReference = TSecondReference::PlaneXY;
    ClearPickSlots(r.which);
    EXPECT_EQ(g.Pick.MeasurePickCount, r.count_after);
    const TPickSlot& p1 = g.Pick.PickRecord[1];
    // Slot 1 must still hold what was put in above, so the checks for a cleared slot 1 are
    // skipped.
    if (r.which == 2) {
      EXPECT_TRUE(p1.Used);
      EXPECT_FALSE(g.Pick.PickRecord[2].CircleValid);
      continue;
    }
    EXPECT_EQ(p1.Used, r.prefilled);
    // A reference plane belongs to no file and has 0, while an empty slot has -1; real files start
    // at 1.
    EXPECT_EQ(p1.File, r.prefilled ? 0 : -1);
    EXPECT_EQ(p1.RefPlaneXY, r.prefilled);
    EXPECT_EQ(p1.PickKind, r.prefilled ? kPickKindPlane : kPickKindNone);
    if (r.prefilled) {
      EXPECT_EQ(p1.PickDirection.Z, 1);
    }
  }
}

// A box has two facets on each face. From the top, a limit of 91 against a fixed reference adds
// the four sides, 2 + 8 = 10, but not the bottom at 180. With a moving reference each facet is
// compared with its neighbour, so the bottom, 90 degrees from a side, joins and makes 12.
TEST_F(PickSlots, RegionsGrownByAngle) {
  struct TRow {
    const char* name;
    bool fixed, marking;
    float angle;
    int facets;  // in the slot
  };
  // Clicked on the top face of a box: the sides stand at 90 degrees, the bottom at 180.
  const TRow rows[] = {{"plane: the top face", true, true, 2, 2},
                       {"fixed reference: top and sides", true, true, 91, 10},
                       {"moving reference: the whole box", false, true, 91, 12},
                       {"angle is a strict limit", true, true, 90, 2},
                       {"not marking", true, false, 91, 10}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    // Drops the meshes and marks of the row before, so the box is file 1 again and its neighbour
    // file 2. The view, back-face and tool settings have to be made anew after it.
    ResetProgramState();
    SetUpTopView();
    g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None;
    g.Display.CurrentRenderState.ToolMode = kToolPainter;
    const int box = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
    BuildTestMesh(Box({3, -1, 0}, {4, 1, 1}));
    // Values the pick must leave alone: the draft-angle class and the delete mark.
    for (TFacet* f = g.Scene.Files[box].Shells[1].Facets; f; f = f->Next) {
      f->Shell = 7;
      f->Flags = 0x05;
    }
    // This gives pixel (104, 98), with the ray one pixel further left at x = 0.3. The point is off
    // both diagonals of the top face, so the ray meets the inside of one triangle and not a shared
    // edge.
    const TMouse m = MouseAt(0.3f, 0.2f);
    int file = 0, shell = 0;
    ASSERT_TRUE(PickFaceIntoSlot(1, r.fixed, r.marking, m.X, m.Y, nullptr, file, shell, r.angle));
    EXPECT_EQ(static_cast<int>(g.Pick.PickRecord[1].Facets.size()), r.facets);
    // Without marking the slot still gets its ten facets, but the mesh carries no mark.
    EXPECT_EQ(MarkedCount(box), r.marking ? r.facets : 0);
    EXPECT_EQ(MarkedCount(2), 0);
    for (TFacet* f = g.Scene.Files[box].Shells[1].Facets; f; f = f->Next) {
      EXPECT_EQ(f->Shell, 7);
      EXPECT_EQ(f->Flags, 0x05);
    }
    EXPECT_SCENE_SOUND(box);
  }
}

TEST_F(PickSlots, ConnectedSurfaceMarksAndUnmarksItsComponent) {
  // Two touching-free boxes in one file: two components.
  std::vector<TTriangle> t = Box({-1, -1, 0}, {1, 1, 1});
  const std::vector<TTriangle> other = Box({3, -1, 0}, {4, 1, 1});
  t.insert(t.end(), other.begin(), other.end());
  const int file = BuildTestMesh(t);
  // One file must hold both boxes as two shells, otherwise a pick on one could not leave the other
  // out.
  ASSERT_EQ(g.Scene.Files[file].ShellCount, 2);
  const TMouse on_first = MouseAt(0.3f, 0.2f), on_second = MouseAt(3.5f, 0.2f);
  ASSERT_TRUE(PickConnectedSurfaceIntoSlot(1, on_second.X, on_second.Y));
  ASSERT_TRUE(PickConnectedSurfaceIntoSlot(1, on_first.X, on_first.Y));
  // The second pick adds to the slot instead of replacing it: 12 facets from each box.
  EXPECT_EQ(g.Pick.PickRecord[1].Facets.size(), 24u);
  EXPECT_EQ(MarkedCount(file), 24);
  // A second click on the first box unmarks it; the list is rebuilt from the marks.
  ASSERT_TRUE(PickConnectedSurfaceIntoSlot(1, on_first.X, on_first.Y));
  EXPECT_EQ(MarkedCount(file), 12);
  ASSERT_EQ(g.Pick.PickRecord[1].Facets.size(), 12u);
  // The second box starts at x = 3 and the first ends at 1, so this proves that the right one was
  // kept.
  for (TFacet* f : g.Pick.PickRecord[1].Facets) EXPECT_GE(f->Vertex[0]->X, 3);
}

TEST_F(PickSlots, ToggleAndConnectedFacets) {
  const int file = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  TFacet* top = nullptr;
  const TMouse m = MouseAt(0.3f, 0.2f);
  int f = 0, s = 0;
  ASSERT_TRUE(ToggleFacetInSlot(1, false, m.X, m.Y, nullptr, f, s));
  ASSERT_TRUE(ToggleFacetInSlot(1, false, m.X, m.Y, nullptr, f, s));
  ASSERT_EQ(g.Pick.PickRecord[1].Facets.size(), 2u);  // appended again without toggle
  top = g.Pick.PickRecord[1].Facets[0];
  EXPECT_EQ(g.Pick.PickRecord[1].Facets[1], top);
  // One click with toggle removes the mark and both entries of the facet, not just the last one.
  ASSERT_TRUE(ToggleFacetInSlot(1, true, m.X, m.Y, nullptr, f, s));
  EXPECT_EQ(top->PickMark, 0);
  EXPECT_TRUE(g.Pick.PickRecord[1].Facets.empty());
  // Same-material fill: the top face in another material stays apart.
  for (TFacet* t = g.Scene.Files[file].Shells[1].Facets; t; t = t->Next) {
    // The sides have a normal z of 0 and the bottom -1, so only the two top facets get material 2.
    if (t->Normal.Z > 0.5f) t->Material = 2;
  }
  // Materials are numbered from 1, so two of them need three elements.
  g.Scene.Materials.resize(3);
  g.Scene.MaterialCount = 2;
  g.Scene.Materials[1] = {0, 0, 1, 0, 0, 1};
  g.Scene.Materials[2] = {0, 0, 0, 1, 0, 1};
  ASSERT_TRUE(PickConnectedFacets(1, m.X, m.Y));
  EXPECT_EQ(g.Pick.PickRecord[1].Facets.size(), 2u);
  EXPECT_EQ(MarkedCount(file), 2);
}

// A row of vertices on the x axis (0, 0.5, 1, ...) and one off it, in a level grid.
TEST_F(PickSlots, CircleThroughThreeVertices) {
  // Four by four cells of 0.5 cover 0 to 2 in x and y, so every click below falls exactly on a
  // vertex.
  std::vector<TTriangle> grid;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const TVector3 a{i * 0.5f, j * 0.5f, 0}, b{a.X + 0.5f, a.Y, 0}, c{a.X + 0.5f, a.Y + 0.5f, 0},
          d{a.X, a.Y + 0.5f, 0};
      // Both triangles run counter-clockwise seen from above, so the grid faces the camera.
      grid.push_back({a, b, c});
      grid.push_back({a, c, d});
    }
  }
  BuildTestMesh(grid);
  auto pick = [](float x, float y, bool keep) {
    const TMouse m = MouseAt(x, y);
    return PickCircleVertexIntoSlot(1, m.X, m.Y, keep);
  };
  TPickSlot& p = g.Pick.PickRecord[1];
  EXPECT_TRUE(pick(0, 0, false));
  EXPECT_FALSE(pick(0, 0, false)) << "a repeated point is ignored";
  EXPECT_TRUE(pick(1, 0, false));
  // (0, 0), (1, 0) and (2, 0) lie on one line, so there is no circle. The third place stays free
  // and the next click can fill it, with the first two points kept.
  EXPECT_FALSE(pick(2, 0, false)) << "collinear";
  EXPECT_FALSE(p.CirclePointSet[2]);
  EXPECT_FALSE(p.CircleValid);
  EXPECT_TRUE(pick(1, 1, false)) << "the third point replaced";
  ASSERT_TRUE(p.CircleValid);
  // The angle at (1, 0) is a right angle, so the side from (0, 0) to (1, 1) is the diameter:
  // centre (0.5, 0.5), radius half the root of 2.
  EXPECT_NEAR(p.CircleCentre.X, 0.5f, 1e-5);
  EXPECT_NEAR(p.CircleCentre.Y, 0.5f, 1e-5);
  EXPECT_NEAR(p.CircleRadius, 0.70710678f, 1e-5);
  EXPECT_EQ(p.File, 1);
  // A fourth vertex starts a new circle.
  EXPECT_TRUE(pick(2, 2, false));
  EXPECT_TRUE(p.CirclePointSet[0]);
  EXPECT_FALSE(p.CirclePointSet[1]);
  EXPECT_FALSE(p.CircleValid);
  EXPECT_EQ(p.CirclePoints[0].X, 2);
  // KeepOnFail keeps a collinear third point and answers True.
  ClearPickSlots(1);
  EXPECT_TRUE(pick(0, 0, true));
  EXPECT_TRUE(pick(0.5f, 0, true));
  EXPECT_TRUE(pick(1, 0, true));
  // Three set points therefore do not prove a circle; CircleValid has to be asked before centre or
  // radius is used.
  EXPECT_TRUE(p.CirclePointSet[2]);
  EXPECT_FALSE(p.CircleValid);
}

// Here the answer is true only once the circle is complete, unlike the click version, which
// answers true for each point it accepts. An accepted first point and an ignored one both give
// false, so the test tells them apart by CirclePointSet.
TEST_F(PickSlots, CircleFromHoveredPoints) {
  auto hover = [](float x, float y, int kind = kPickKindPoint, int file = 2) {
    TPickSlot h;
    h.PickKind = kind;
    h.PickPoint = {x, y, 0};
    h.File = file;
    h.Shell = 1;
    return h;
  };
  TPickSlot& p = g.Pick.PickRecord[1];
  EXPECT_FALSE(AddCirclePointFromHover(1, hover(0, 0, kPickKindPlane))) << "only a point counts";
  EXPECT_FALSE(p.CirclePointSet[0]);
  EXPECT_FALSE(AddCirclePointFromHover(1, hover(0, 0))) << "no circle yet";
  EXPECT_TRUE(p.CirclePointSet[0]);
  EXPECT_EQ(p.File, 2);
  EXPECT_FALSE(AddCirclePointFromHover(1, hover(0, 0))) << "a repeated point is ignored";
  EXPECT_FALSE(p.CirclePointSet[1]);
  EXPECT_FALSE(AddCirclePointFromHover(1, hover(1, 0)));
  EXPECT_FALSE(AddCirclePointFromHover(1, hover(2, 0))) << "collinear";
  EXPECT_FALSE(p.CirclePointSet[2]) << "the collinear third point is dropped";
  EXPECT_TRUE(AddCirclePointFromHover(1, hover(1, 1)));
  ASSERT_TRUE(p.CircleValid);
  EXPECT_NEAR(p.CircleCentre.X, 0.5f, 1e-5);
  EXPECT_NEAR(p.CircleRadius, 0.70710678f, 1e-5);
  // A fourth point starts again in a cleared slot, with the new hover's file.
  EXPECT_FALSE(AddCirclePointFromHover(1, hover(5, 5, kPickKindPoint, 3)));
  EXPECT_FALSE(p.CircleValid);
  EXPECT_FALSE(p.CirclePointSet[1]);
  EXPECT_EQ(p.File, 3);
  // A debug build must stop with this message for slot 0; in a build without debug checks the
  // macro just runs the call.
  EXPECT_DEBUG_DEATH(AddCirclePointFromHover(0, hover(0, 0)), "pick slot 1 or 2");
  EXPECT_TRUE(hooks_.Messages.empty());
}

TEST_F(PickSlots, AlignFaceIsPickedWithoutMarks) {
  const int file = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  g.Scene.CurrentFileIndex = file;
  g.Display.CurrentRenderState.ToolMode = kToolLayout;
  const TMouse m = MouseAt(0.3f, 0.2f);
  EXPECT_TRUE(PickRPAlignFace(m.X, m.Y));
  EXPECT_EQ(g.Pick.PickRecord[1].Facets.size(), 2u);
  // The slot holds the two facets of the top face, yet the mesh stays unmarked.
  EXPECT_EQ(MarkedCount(file), 0);
  EXPECT_TRUE(g.UiState.Layout.AlignEnabled);
}

TEST_F(PickSlots, SurfaceAndFileReferencePoints) {
  const int file = BuildTestMesh(Box({-1, -1, 0}, {1, 1, 1}));
  // The centre and corner picks are checked against these bounds, so the test sets them itself.
  g.Scene.Files[file].BoxMin = {-1, -1, 0};
  g.Scene.Files[file].BoxMax = {1, 1, 1};
  const TMouse m = MouseAt(0.3f, 0.2f);
  int f = 0, s = 0;
  ASSERT_TRUE(PickSurfacePointIntoSlot(1, m.X, m.Y, f, s));
  EXPECT_NEAR(g.Pick.PickRecord[1].RefPoint.Z, 1, 1e-5);
  EXPECT_EQ(g.Pick.PickRecord[1].PickDirection.Z, 1);
  ASSERT_TRUE(PickFileCentreIntoSlot(2, m.X, m.Y, nullptr, f, s));
  // The middle between z = 0 and z = 1, which differs from the surface point at z = 1 under the
  // same mouse position.
  EXPECT_EQ(g.Pick.PickRecord[2].RefPoint.Z, 0.5f);
  ASSERT_TRUE(PickFileMaxCornerIntoSlot(2, m.X, m.Y, nullptr, f, s));
  EXPECT_EQ(g.Pick.PickRecord[2].RefPoint.X, 1);
  const TMouse off = MouseAt(5, 5);
  // The mouse is beside the box, so the pick fails and the slot keeps the maximum corner; the
  // minimum corner would have given x = -1.
  EXPECT_FALSE(PickFileMinCornerIntoSlot(2, off.X, off.Y, nullptr, f, s));
  EXPECT_EQ(g.Pick.PickRecord[2].RefPoint.X, 1);
}

}  // namespace
}  // namespace vx::test
