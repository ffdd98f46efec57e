// The measuring tool's hover pick: the filter of each mode, the tolerances, what wins under the
// mouse, the live readout and the measurement to the first pick, and the clicks into the slots.
#include "display/hover_pick.h"

#include "display/pick_slots.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "pick_scene.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx::test {
namespace {

// Runs the pick without a window: a fixed top view, the annotation tool active and a scene marked
// as loaded. Tests place the mouse in model coordinates with Move and then read g.Pick.Hover and
// the texts of the measure panel.
class HoverPick : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, since the view, the tool mode and the loaded flag set below are
    // program state too.
    ResetProgramState();
    SetUiHooks(&hooks_);
    SetUpTopView();
    g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
    g.Scene.Data3DLoaded = true;
  }
  void TearDown() override {
    // hooks_ dies with the fixture, so the global pointer to it is dropped here.
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  // The Auto mode with only these filter buttons down.
  static void Filters(std::initializer_list<int> down) {
    // The buttons count in Auto mode, so the mode is set along with them; buttons left down by an
    // earlier call are released.
    TMeasurePanelState& m = g.UiState.Measure;
    m.MeasureMode = TMeasureMode::Auto;
    for (bool& f : m.Filters) f = false;
    for (int i : down) m.Filters[i] = true;
  }
  // Takes a model position in the top view, converts it to mouse coordinates and runs a mouse move
  // there.
  static bool Move(float x, float y) {
    const TMouse m = MouseAt(x, y);
    return HotPickMouseMove(m.X, m.Y);
  }
  static const THoverPick& Hover() { return g.Pick.Hover; }
  TScriptedHooks hooks_;
};

TEST_F(HoverPick, TheFilterFollowsTheModeAndItsOptions) {
  // Each mode asks for a single kind of item, as one bit, or for none. Option1 chooses between two
  // kinds in the Radius and Box modes.
  struct Row {
    TMeasureMode mode;
    bool option1;
    int mask;
  };
  const Row rows[] = {
      {TMeasureMode::Radius, true, 8},     {TMeasureMode::Radius, false, 32},
      {TMeasureMode::Thickness, true, 16}, {TMeasureMode::Vertex, true, 4},
      {TMeasureMode::Point, true, 16},     {TMeasureMode::Edge, true, 2},
      {TMeasureMode::Box, true, 64},       {TMeasureMode::Box, false, 128},
      {TMeasureMode::Note, true, 16},      {TMeasureMode::Background, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.mode));
    g.UiState.Measure.MeasureMode = r.mode;
    g.UiState.Measure.Option1 = r.option1;
    EXPECT_EQ(PickFilterMask(), r.mask);
  }
  Filters({kFilterPlane, kFilterVertex, kFilterRadius3});
  // Several buttons combine by OR: 1 | 4 | 32 = 37. This mix is searched within 7 pixels, edges
  // alone within 10.
  EXPECT_EQ(PickFilterMask(), 1 | 4 | 32);
  EXPECT_EQ(HoverPixelTolerance(PickFilterMask()), 7);
  Filters({kFilterEdge});
  EXPECT_EQ(HoverPixelTolerance(PickFilterMask()), 10);
}

TEST_F(HoverPick, APlaneRegionAVertexAndASurfacePoint) {
  BuildTestMesh(Box({-2, -2, 0}, {2, 2, 1}));
  Filters({kFilterPlane});
  // The mouse is over one triangle, but the pick takes in the whole flat region around it.
  ASSERT_TRUE(Move(0.3f, 0.4f));
  EXPECT_EQ(Hover().PickKind, kHoverPlane);
  EXPECT_EQ(Hover().Facets.size(), 2u) << "both triangles of the top";
  EXPECT_FLOAT_EQ(Hover().PickDirection.Z, 1);
  EXPECT_EQ(g.UiState.Measure.ReadoutText[0], "i:");
  // ReadoutText holds the captions and ReadoutLabel the numbers, so index 2 is the z part of the
  // normal.
  EXPECT_EQ(g.UiState.Measure.ReadoutLabel[2], "  1.000");
  // Vertex and surface point: a corner within the tolerance wins over the point.
  Filters({kFilterVertex, kFilterPoint});
  Move(1.6f, 1.5f);  // 0.64 from the corner (2, 2, 1): within 10 pixels of 0.1
  ASSERT_EQ(Hover().PickKind, kHoverPoint);
  EXPECT_EQ(Hover().ItemKind, kPickItemVertex);
  EXPECT_FLOAT_EQ(Hover().PickPoint.X, 2);
  EXPECT_EQ(g.UiState.Measure.ReadoutText[0], "x:");
  EXPECT_EQ(g.UiState.Measure.ReadoutLabel[0], "  2.000");
  // The nearest corner is about 2.83 away, some 28 pixels, so the surface point under the mouse is
  // taken instead.
  Move(0, 0);
  ASSERT_EQ(Hover().PickKind, kHoverPoint);
  EXPECT_EQ(Hover().ItemKind, kPickItemFacet);
  EXPECT_NEAR(Hover().PickPoint.Z, 1, 1e-5f);
  // Nothing under the mouse: the readout is emptied.
  Move(5, 5);
  EXPECT_EQ(Hover().PickKind, kHoverNone);
  EXPECT_EQ(g.UiState.Measure.ReadoutLabel[0], "");
}

TEST_F(HoverPick, AnEdgeRunsOnOverStraightNeighbours) {
  // An open sheet of three squares: its long sides are three facet edges each.
  std::vector<TTriangle> t;
  for (int i = 0; i < 3; ++i) {
    const float x = static_cast<float>(i);
    t.push_back({TVector3{x, 0, 0}, TVector3{x + 1, 0, 0}, TVector3{x + 1, 1, 0}});
    t.push_back({TVector3{x, 0, 0}, TVector3{x + 1, 1, 0}, TVector3{x, 1, 0}});
  }
  BuildTestMesh(t);
  Filters({kFilterEdge});
  // Half a pixel from the long side y = 0, over the middle square. Its own facet edge is 1 long;
  // the lines between the triangles lie in a flat sheet and do not break the side.
  Move(1.5f, 0.05f);
  ASSERT_EQ(Hover().PickKind, kHoverEdge);
  // The direction of an edge is not a unit vector: its length is the length of the joined edge.
  EXPECT_NEAR(VectorLength(Hover().PickDirection), 3, 1e-5f);
  EXPECT_EQ(g.UiState.Measure.ReadoutText[3], "l:");
  EXPECT_EQ(g.UiState.Measure.ReadoutLabel[3], "  3.000");
}

TEST_F(HoverPick, ACircularRimGivesItsCentre) {
  // A disc of 24 segments: its rim edges are open, so they are crease edges.
  std::vector<TTriangle> t;
  const float r = 4;
  for (int k = 0; k < 24; ++k) {
    // The last segment ends exactly where the first starts, so the disc is closed.
    const float a0 = k * 2 * 3.14159265f / 24, a1 = (k + 1) % 24 * 2 * 3.14159265f / 24;
    t.push_back({TVector3{0, 0, 0}, TVector3{r * std::cos(a0), r * std::sin(a0), 0},
                 TVector3{r * std::cos(a1), r * std::sin(a1), 0}});
  }
  BuildTestMesh(t);
  Filters({kFilterRadius});
  // About 3.93 from the centre. The middle of this rim segment lies at 4 * cos(7.5 degrees) =
  // 3.97, so the mouse is well within a pixel of it.
  Move(3.9f, 0.5f);
  ASSERT_EQ(Hover().PickKind, kHoverCircle);
  // The tolerance tells the circle through the corners, radius 4, from one touching the segments,
  // radius 3.97.
  EXPECT_NEAR(Hover().CircleRadius, r, 1e-3f);
  EXPECT_NEAR(Hover().PickPoint.X, 0, 1e-3f);
  EXPECT_NEAR(Hover().PickPoint.Y, 0, 1e-3f);
  EXPECT_EQ(g.UiState.Measure.ReadoutText[3], "R:");
}

TEST_F(HoverPick, ALabelBeatsTheGeometryUnderIt) {
  BuildTestMesh(Box({-2, -2, 0}, {2, 2, 1}));
  auto a = std::make_unique<TAnnotation>();
  a->Kind = kAnnotationPoint;
  a->File1 = a->File2 = a->Shell1 = a->Shell2 = -1;
  // The anchor lies on the top face, so label and plane are both under the mouse and the order of
  // preference decides.
  a->P1 = {0, 0, 1};
  a->Dir1 = {1, 0, 0};
  a->Text = "Point: 0.000, 0.000, 1.000";
  g.Scene.Annotations.push_back(std::move(a));
  Filters({kFilterPlane});
  Move(0.5f, 0);
  EXPECT_EQ(Hover().PickKind, kHoverLabel);
  EXPECT_EQ(Hover().File, 0);
  // The background mode looks past labels.
  g.UiState.Measure.MeasureMode = TMeasureMode::Background;
  // Passes when nothing is picked and also when something other than the label is.
  EXPECT_FALSE(HotPickAt(MouseAt(0.5f, 0).X, MouseAt(0.5f, 0).Y, 1) &&
               Hover().PickKind == kHoverLabel);
}

TEST_F(HoverPick, TheFirstClickFillsSlotOneAndLaterClicksSlotTwo) {
  // Two separate boxes whose tops lie at z = 1 and z = 3.
  std::vector<TTriangle> t = Box({-3, -1, 0}, {-1, 1, 1});
  for (const TTriangle& u : Box({1, -1, 0}, {3, 1, 3})) t.push_back(u);
  BuildTestMesh(t);
  Filters({kFilterPlane});
  ClearPickSlots(0);
  Move(-2, 0);
  // The click takes no position: it stores what the last mouse move found, so a Move has to come
  // before it.
  ASSERT_TRUE(HotPickMouseUp());
  EXPECT_TRUE(g.Pick.PickRecord[1].Used);
  EXPECT_EQ(g.Pick.PickRecord[1].PickKind, kPickKindPlane);
  EXPECT_EQ(g.Pick.PickRecord[1].Facets.size(), 2u);
  // Already 2 after one click: this is the slot the next click goes into.
  EXPECT_EQ(g.Pick.MeasurePickCount, 2);
  EXPECT_EQ(Hover().PickKind, kHoverNone) << "a click clears the readout";
  // The live measurement to the first pick: two parallel tops 2 apart.
  Move(2, 0);
  EXPECT_EQ(g.UiState.Measure.Result[1], "Distance:");
  EXPECT_EQ(g.UiState.Measure.Result[2], "  2.000");
  // Parallel planes are measured along their normal, so the 4 units between the two mouse
  // positions in x do not appear.
  EXPECT_EQ(g.UiState.Measure.Result[0], "{  0.000   0.000   2.000}");
  ASSERT_TRUE(HotPickMouseUp());
  EXPECT_TRUE(g.Pick.PickRecord[2].Used);
  EXPECT_FLOAT_EQ(g.Pick.PickRecord[2].PickPoint.Z, 3);
  // Nothing under the mouse stores nothing.
  Move(10, 10);
  EXPECT_FALSE(HotPickMouseUp());
}

TEST_F(HoverPick, AnglesAndEdgesThatDoNotMeetInTheReadout) {
  BuildTestMesh(Box({-2, -2, 0}, {2, 2, 1}));
  // The first pick is filled in by hand, so its direction can be chosen freely without any
  // geometry to match.
  TPickSlot& s = g.Pick.PickRecord[1];
  s.Used = true;
  s.PickKind = kPickKindPlane;
  s.PickDirection = {1, 0, 0};
  Filters({kFilterPlane});
  Move(0, 0);
  EXPECT_EQ(g.UiState.Measure.Result[0], "Angle between normals");
  EXPECT_EQ(g.UiState.Measure.Result[1], "Angle:");
  // The normals (1, 0, 0) and (0, 0, 1) have a dot product of 0, hence 90 degrees.
  EXPECT_EQ(g.UiState.Measure.Result[2], " 90.000");
  s.PickKind = kPickKindEdge;
  s.PickPoint = {0, 5, 5};
  s.PickDirection = {1, 0, 0};
  Filters({kFilterEdge});
  // This edge lies at z = 1 and the stored one runs along x at z = 5. They are neither parallel
  // nor meeting, 4 apart in z, so no plane holds both.
  Move(1.98f, 0.3f);  // the top's edge x = 2, along y
  ASSERT_EQ(Hover().PickKind, kHoverEdge);
  EXPECT_EQ(g.UiState.Measure.Result[0], "Edges are not in a Plane");
}

TEST_F(HoverPick, TheThicknessModeShowsTheWallUnderTheMouse) {
  BuildTestMesh(Box({-5, -5, 0}, {5, 5, 2}));
  g.UiState.Measure.MeasureMode = TMeasureMode::Thickness;
  g.UiState.Measure.Option1 = true;
  Move(1, 2);
  ASSERT_EQ(Hover().PickKind, kHoverThickness);
  // The vector leads from the top face through the material to the opposite wall, so it points
  // down and its length is the thickness.
  EXPECT_NEAR(Hover().PickDirection.Z, -2, 1e-5f);
  EXPECT_EQ(g.UiState.Measure.ReadoutText[3], "t:");
  EXPECT_EQ(g.UiState.Measure.ReadoutLabel[3], "  2.000");
  ASSERT_TRUE(HotPickMouseUp());
  // The click stores the surface point, not the thickness: the slot gets a point on a facet.
  EXPECT_EQ(g.Pick.PickRecord[1].PickKind, kPickKindPoint);
  EXPECT_EQ(g.Pick.PickRecord[1].ItemKind, kPickItemFacet);
  // The clearance option looks out of the part: nothing there.
  g.UiState.Measure.Option1 = false;
  Move(1.5f, 2);
  // Looking up from the top meets no wall, so the pick falls back to the point and the thickness
  // caption has to go.
  EXPECT_EQ(Hover().PickKind, kHoverPoint);
  EXPECT_EQ(g.UiState.Measure.ReadoutText[3], "");
}

TEST_F(HoverPick, ClearingEmptiesTheReadout) {
  BuildTestMesh(Box({-2, -2, 0}, {2, 2, 1}));
  Filters({kFilterPlane});
  Move(0, 0);
  ASSERT_NE(Hover().PickKind, kHoverNone);
  // Clears without a mouse move. The facet list must be emptied along with the kind, or the old
  // region would stay in the hover record.
  ClearHotPickReadout();
  EXPECT_EQ(Hover().PickKind, kHoverNone);
  EXPECT_TRUE(Hover().Facets.empty());
  for (const std::string& s : g.UiState.Measure.ReadoutText) EXPECT_EQ(s, "");
  for (const std::string& s : g.UiState.Measure.ReadoutLabel) EXPECT_EQ(s, "");
}

}  // namespace
}  // namespace vx::test
