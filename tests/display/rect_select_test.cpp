/*
 * Drives rectangle selection and text picking against small hand-made scenes, first 3D facets and
 * then 2D drawing entities. World coordinates are turned into window positions with MouseAt,
 * handed to the selection call, and the returned count is compared with the pick records,
 * selection flags and redraw count it leaves behind. Nearly all state lives in the global g, so a
 * scene has to be reset, given its view and filled, in that order, before a rectangle is applied.
 * The 2D fixture builds on the 3D one and adds an empty drawing with a visible and a hidden layer.
 */
#include "display/rect_select.h"

#include "display/pick_modes.h"
#include "model/drawing2d.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "pick_scene.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace vx::test {
namespace {

class RectSelect : public ::testing::Test {
 protected:
  // The order matters: the reset comes first so that it cannot disturb the view set up after it.
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
    SetUpTopView();
  }
  // The global hook pointer refers to a member of the fixture, so it must be cleared before the
  // fixture is destroyed or it would dangle.
  void TearDown() override { SetUiHooks(nullptr); }
  TScriptedHooks hooks_;
};

// Window corners over world rectangle (x1, y1) - (x2, y2) of the top view.
int SelectWorldRect(int slot, float x1, float y1, float x2, float y2, bool front_only) {
  // The selection works on window positions, so both corners go through the same mapping as a real
  // mouse would. The corners are passed on unsorted; ordering them is left to the function under
  // test.
  const TMouse a = MouseAt(x1, y1), b = MouseAt(x2, y2);
  return SelectFacetsInRect(slot, a.X, a.Y, b.X, b.Y, front_only);
}

// Winding decides the facing. Here the edges (1,0) and (0,1) have the cross product +1 along z,
// towards the viewer; kDown lists the same corners in the opposite order and gets -1.
const TTriangle kUp{{{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}};        // faces the viewer
const TTriangle kDown{{{1, 1, 0}, {1, 2, 0}, {2, 1, 0}}};      // faces away
const TTriangle kLeft{{{-3, 1, 0}, {-2, 1, 0}, {-3, 2, 0}}};   // wholly at x < 0
const TTriangle kAcross{{{-2, 1, 0}, {2, 1, 0}, {-2, 2, 0}}};  // one corner at x > 0

// Sets the plane x = 0 by its four coefficients (1, 0, 0, 0). The rows below rely on modes 1 and 2
// dropping what lies at x < 0, mode 3 keeping both sides and mode 4 leaving no facet to select.
void SectionAtX0(int side_mode) {
  TRenderState& r = g.Display.CurrentRenderState;
  r.SectionOn = 1;
  r.SideMode = static_cast<TSectionSideMode>(side_mode);
  r.SectionPlane[0] = 1;
  r.SectionPlane[1] = r.SectionPlane[2] = r.SectionPlane[3] = 0;
  r.SectionSide = 1;  // x < 0 is cut away
}

TEST_F(RectSelect, FacetsInRectangles) {
  struct TRow {
    const char* name;
    std::vector<TTriangle> triangles;
    std::function<void()> setup;
    float x1, y1, x2, y2;
    bool front_only;
    int expected;
  };
  // The rectangles test the triangle itself, not its bounding box. In "beside it" the box 1..2 of
  // kUp overlaps the rectangle from 1.8, but the slanted edge is x + y = 3 and the nearest
  // rectangle corner sums to 3.6, so nothing is hit. For kAcross the slanted edge is y = 1.5 - x /
  // 4: the rectangle at x -1.9..-1.0 does cover the triangle, yet only its cut away part, and so
  // gives 0.
  const TRow rows[] = {
      {"wholly inside", {kUp, kLeft}, [] {}, 0.5f, 0.5f, 2.5f, 2.5f, false, 1},
      {"corners in any order", {kUp, kLeft}, [] {}, 2.5f, 0.5f, 0.5f, 2.5f, false, 1},
      {"partly inside", {kUp}, [] {}, 0.5f, 0.5f, 1.2f, 1.2f, false, 1},
      {"beside it", {kUp}, [] {}, 1.8f, 1.8f, 2.5f, 2.5f, false, 0},
      {"both", {kUp, kLeft}, [] {}, -4, 0, 3, 3, false, 2},
      {"hidden shell", {kUp}, [] { g.Scene.Files[1].Shells[1].Visible = 0; }, 0, 0, 3, 3, false, 0},
      {"back face culled with front only",
       {kDown},
       [] { g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None; },
       0,
       0,
       3,
       3,
       true,
       0},
      {"back face kept without front only",
       {kDown},
       [] { g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None; },
       0,
       0,
       3,
       3,
       false,
       1},
      {"back face kept when back faces are shown", {kDown}, [] {}, 0, 0, 3, 3, true, 1},
      {"back face kept on a selected shell",
       {kDown},
       [] {
         // A back face is dropped only when front_only is set, back faces are not shown and the
         // shell is not selected. This row lifts the last condition, the two rows before it and
         // after it lift the others.
         g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None;
         g.Scene.Files[1].Shells[1].Selected = 1;
       },
       0,
       0,
       3,
       3,
       true,
       1},
      {"wholly behind the section", {kLeft}, [] { SectionAtX0(1); }, -4, 0, 0, 3, false, 0},
      {"section keeps both sides", {kLeft}, [] { SectionAtX0(3); }, -4, 0, 0, 3, false, 1},
      {"only the section shown", {kUp}, [] { SectionAtX0(4); }, 0, 0, 3, 3, false, 0},
      {"kept part of a cut facet covered",
       {kAcross},
       [] { SectionAtX0(1); },
       0.5f,
       0.9f,
       1.5f,
       1.3f,
       false,
       1},
      {"only the cut away part covered",
       {kAcross},
       [] { SectionAtX0(2); },
       -1.9f,
       1.5f,
       -1.0f,
       1.9f,
       false,
       0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    // Setups leave sections, visibility and culling changed in g, so each row starts from a fresh
    // state. The hooks from SetUp have to survive this reset, as the redraw count below depends on
    // them.
    ResetProgramState();
    SetUpTopView();
    BuildTestMesh(r.triangles);
    // Must follow the mesh build, because some setups reach into Files[1].Shells[1], which has to
    // exist by then.
    r.setup();
    hooks_.Redraws = 0;
    EXPECT_EQ(SelectWorldRect(1, r.x1, r.y1, r.x2, r.y2, r.front_only), r.expected);
    EXPECT_EQ(static_cast<int>(g.Pick.PickRecord[1].Facets.size()), r.expected);
    // One redraw per call, not per facet: the row "both" selects two facets and still asks for
    // one. An empty result asks for none.
    EXPECT_EQ(hooks_.Redraws, r.expected > 0 ? 1 : 0);
    // This mark is what keeps a facet from being taken a second time, as the next test shows.
    for (TFacet* f : g.Pick.PickRecord[1].Facets) EXPECT_EQ(f->PickMark, 1);
    EXPECT_SCENE_SOUND(1);
  }
}

TEST_F(RectSelect, MarkedFacetIsNotAppendedTwiceAndBadSlotsDoNothing) {
  BuildTestMesh({kUp, kLeft});
  // Slots 0 and 3 lie just outside the valid 1 and 2. The rectangle covers kUp, so the 0 comes
  // from the slot and not from an empty hit.
  EXPECT_EQ(SelectWorldRect(0, 0, 0, 3, 3, false), 0);
  EXPECT_EQ(SelectWorldRect(3, 0, 0, 3, 3, false), 0);
  EXPECT_EQ(SelectWorldRect(2, 0, 0, 3, 3, false), 1);
  EXPECT_EQ(SelectWorldRect(2, -4, 0, 3, 3, false), 1);  // only the left one is new
  // The mark is shared between the slots: facets held by slot 2 are not taken into slot 1 either,
  // which therefore stays empty.
  EXPECT_EQ(SelectWorldRect(1, -4, 0, 3, 3, false), 0);  // both carry the mark already
  EXPECT_EQ(g.Pick.PickRecord[2].Facets.size(), 2u);
  EXPECT_TRUE(g.Pick.PickRecord[1].Facets.empty());
}

TEST_F(RectSelect, RotatedViewUsesTheCameraTransformation) {
  BuildTestMesh({kUp});
  // Turned 180 degrees about y: world x runs to the left on screen.
  TCamera& c = g.Display.ViewState;
  c.Rotation = TMatrix4();
  // Negating x and z together is a half turn about y. It also makes kUp face away from the viewer,
  // so the calls below pass false for front_only.
  c.Rotation[0] = -1;
  c.Rotation[10] = -1;
  c.Pan = {0.5f, 0, 0};
  // The camera is kept in two places, the view state and the render state, and both must agree for
  // this test.
  g.Display.CurrentRenderState.Camera = c;
  // World x 1..2 lies on screen at -2..-1 plus the pan.
  EXPECT_EQ(SelectWorldRect(1, 0.5f, 0.5f, 2.5f, 2.5f, false), 0);
  // Screen x is 0.5 - world x, so the triangle spans -1.5..-0.5 and this rectangle covers world x
  // 1.3..1.7. The call before it aims at the unrotated place and must miss.
  EXPECT_EQ(SelectWorldRect(1, -1.2f, 1.1f, -0.8f, 1.3f, false), 1);
}

TEST_F(RectSelect, SectionMarginDependsOnUnits) {
  // One corner 0.05 beyond the plane: kept in millimetres (margin 0.1), cut away in inches
  // (margin 0.01), when the facet is clipped at x = 0 and the rectangle lies left of it.
  struct TRow {
    const char* name;
    int units;
    int expected;
  };
  const TRow rows[] = {{"millimetres keep the corner", 1, 1}, {"inches cut it", 0, 0}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    // A finer view than the default 0.1 units per pixel: the rectangle, 0.02 by 0.1 units, becomes
    // about 2 by 10 pixels instead of shrinking below one pixel. MouseAt gets the same 0.01 below,
    // as the two must match.
    SetUpTopView(200, 200, 0.01f);
    BuildTestMesh({{{{-0.05f, 1, 0}, {0.5f, 1, 0}, {-0.05f, 1.5f, 0}}}});
    SectionAtX0(1);
    g.Settings.Units = r.units;
    const TMouse a = MouseAt(-0.04f, 1.1f, 0.01f), b = MouseAt(-0.02f, 1.2f, 0.01f);
    EXPECT_EQ(SelectFacetsInRect(1, a.X, a.Y, b.X, b.Y, false), r.expected);
  }
}

// ---- 2D ----

class RectSelect2D : public RectSelect {
 protected:
  void SetUp() override {
    RectSelect::SetUp();
    g.Display.CurrentRenderState.Is3D = 0;
    g.Display.ViewState.ModelOffset = {};
    // Copied after the offset is cleared, so that the render state sees the same camera as the
    // view state.
    g.Display.CurrentRenderState.Camera = g.Display.ViewState;
    g.Scene.Drawing2D = std::make_unique<TGeometry2D>();
    g.Scene.Data2DLoaded = true;
    // One fixed advance for every glyph makes text boxes predictable: "AB" at height 1 is 1.6 x
    // (0.5 + 0.5) = 1.6 wide.
    for (TGlyphMetrics& m : g.Display.GlyphMetrics) m.CellIncX = 0.5f;
    d().AddLayer2D("0", 1);
    d().AddLayer2D("hidden", 0);
  }
  // Dereferences without a check, so it must not be called once a test has released the drawing.
  TGeometry2D& d() { return *g.Scene.Drawing2D; }
  // Adds a polyline of two points. Group 0 means that the line belongs to no group.
  void Line(float x1, float y1, float x2, float y2, int group, const char* layer = "0",
            int flags = 0) {
    const TVector3 p[2] = {{x1, y1, 0}, {x2, y2, 0}};
    d().AddPolyline2D(2, p, 0, nullptr, 0, 0, group, layer, flags);
  }
  int SelectWorld(float x1, float y1, float x2, float y2) {
    const TMouse a = MouseAt(x1, y1), b = MouseAt(x2, y2);
    return Select2DEntitiesInRect(a.X, a.Y, b.X, b.Y);
  }
};

TEST_F(RectSelect2D, EntitiesTouchingTheRectangle) {
  Line(0, 0, 1, 0, 7);               // 0: grouped
  Line(5, 5, 6, 5, 7);               // 1: same group, far away
  Line(-5, -5, -4, -5, 0);           // 2: no group
  Line(8, 8, 8.5f, 8, 0, "hidden");  // 3: hidden layer
  {
    // 4: an open U whose closing segment runs along y = 3 from x 2 to 4
    const TVector3 p[4] = {{2, 3, 0}, {2, 4, 0}, {4, 4, 0}, {4, 3, 0}};
    d().AddPolyline2D(4, p, 0, nullptr, 0, 0, 0, "0", kPolylineClosed);
  }
  // The first two points are opposite corners of the bounding box, giving centre (10, 0) and
  // radius 1. Start and end coincide, which makes a full circle.
  d().AddArc2D({9, 1, 0}, {11, -1, 0}, {11, 0, 0}, {11, 0, 0}, 0, nullptr, 0, 0, 0, "0");
  d().AddPoint2D({-2, 2, 0}, 0, "0");
  // The corners come in zigzag order, so the second triangle is (-7,0), (-8,1), (-7,1). Its inner
  // edge is x + y = -7; the test rectangle starts at -7.2 + 0.7 = -6.5, beyond the first triangle.
  d().AddSolid2D({-8, 0, 0}, {-7, 0, 0}, {-8, 1, 0}, {-7, 1, 0}, 0, 0, "0");
  d().AddText2D("AB", {0, -3, 0}, 0, 0, "0", 1, 1, 0, 0, 0);  // box x 0..1.6, y -4.6..-3

  struct TRow {
    const char* name;
    float x1, y1, x2, y2;
    int expected;
    // Indices follow the order of the Add calls above, so inserting a polyline there shifts them.
    std::vector<int> polylines;  // selected polylines afterwards
    bool arc, point, solid, text;
  };
  const TRow rows[] = {
      {"one line selects its group",
       0.4f,
       -0.5f,
       0.6f,
       0.5f,
       1,
       {0, 1},
       false,
       false,
       false,
       false},
      {"ungrouped line stays alone",
       -4.6f,
       -5.5f,
       -4.4f,
       -4.5f,
       1,
       {2},
       false,
       false,
       false,
       false},
      {"hidden layer", 7.9f, 7.9f, 8.6f, 8.1f, 0, {}, false, false, false, false},
      {"closing segment of a closed polyline",
       2.9f,
       2.8f,
       3.1f,
       3.2f,
       1,
       {4},
       false,
       false,
       false,
       false},
      {"inside the U touches nothing", 2.9f, 3.4f, 3.1f, 3.6f, 0, {}, false, false, false, false},
      {"circle rim", 10.9f, -0.1f, 11.2f, 0.1f, 1, {}, true, false, false, false},
      {"circle centre is empty", 9.9f, -0.1f, 10.1f, 0.1f, 0, {}, false, false, false, false},
      {"point", -2.5f, 1.5f, -1.5f, 2.5f, 1, {}, false, true, false, false},
      {"solid's second triangle", -7.2f, 0.7f, -7.1f, 0.9f, 1, {}, false, false, true, false},
      {"text box below the insertion point",
       1.0f,
       -4.0f,
       1.2f,
       -3.8f,
       1,
       {},
       false,
       false,
       false,
       true},
      {"above the text", 1.0f, -2.8f, 1.2f, -2.5f, 0, {}, false, false, false, false},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    d().UnselectAll2D();
    // Switched on before each row so that the check below proves the call ends a running mode,
    // even when the rectangle hits nothing.
    g.Pick.Modes.Text2DMode = true;
    hooks_.Redraws = 0;
    // Group mates are not counted: the first row returns 1 although polylines 0 and 1 both end up
    // selected.
    EXPECT_EQ(SelectWorld(r.x1, r.y1, r.x2, r.y2), r.expected);
    for (int i = 0; i < d().GetPolylineCount2D(); ++i) {
      const bool want = std::find(r.polylines.begin(), r.polylines.end(), i) != r.polylines.end();
      EXPECT_EQ(d().IsPolylineSelected2D(i), want) << "polyline " << i;
    }
    EXPECT_EQ(d().IsArcSelected2D(0), r.arc);
    EXPECT_EQ(d().IsPointSelected2D(0), r.point);
    EXPECT_EQ(d().IsSolidSelected2D(0), r.solid);
    EXPECT_EQ(d().IsTextSelected2D(0), r.text);
    EXPECT_FALSE(AnyInteractionModeActive());
    EXPECT_EQ(hooks_.Redraws, r.expected > 0 ? 1 : 0);
  }
}

TEST_F(RectSelect2D, ClickWithoutDragSelectsWithinTwoPixels) {
  d().AddPoint2D({0.15f, 0, 0}, 0, "0");  // 1.5 pixels from the click
  d().AddPoint2D({0.5f, 0, 0}, 0, "0");   // 5 pixels away
  const TMouse m = MouseAt(0, 0);
  // Both corners are the same pixel, so the hit depends on the tolerance alone: 0.15 units at 0.1
  // per pixel is 1.5 pixels, 0.5 units is 5.
  EXPECT_EQ(Select2DEntitiesInRect(m.X, m.Y, m.X, m.Y), 1);
  EXPECT_TRUE(d().IsPointSelected2D(0));
  EXPECT_FALSE(d().IsPointSelected2D(1));
}

TEST_F(RectSelect2D, NothingWithoutADrawing) {
  d().AddPoint2D({0, 0, 0}, 0, "0");
  // The flag and the drawing object are taken away in turn; either one missing is enough to find
  // nothing, though a point lies at the origin.
  g.Scene.Data2DLoaded = false;
  EXPECT_EQ(SelectWorld(-1, -1, 1, 1), 0);
  EXPECT_EQ(Pick2DText(MouseAt(0, 0).X, MouseAt(0, 0).Y), -1);
  g.Scene.Data2DLoaded = true;
  g.Scene.Drawing2D.reset();
  EXPECT_EQ(SelectWorld(-1, -1, 1, 1), 0);
  EXPECT_EQ(Pick2DText(MouseAt(0, 0).X, MouseAt(0, 0).Y), -1);
}

TEST_F(RectSelect2D, TextPick) {
  d().AddText2D("AB", {0, 0, 0}, 0, 0, "0", 1, 1, 0, 0, 0);       // 0: x 0..1.6, y -1.6..0
  d().AddText2D("AB", {5, 0, 0}, 0, 0, "0", 1, 1, 90, 0, 0);      // 1: x 5..6.6, y 0..1.6
  d().AddText2D("AB", {0, 5, 0}, 0, 0, "hidden", 1, 1, 0, 0, 0);  // 2: hidden layer
  // The width factor 2 matters: 2 x 1.6 x 0.5 = 1.6, so the pick at x 1.4 hits. With factor 1 the
  // box would end at 0.8.
  d().AddText2D("", {0, 8, 0}, 0, 0, "0", 1, 2, 0, 0, 0);         // 3: one blank, x 0..1.6
  // Same box as text 0; the first row expects 0, so the lower index wins where texts overlap.
  d().AddText2D("AB", {0, 0, 0}, 0, 0, "0", 1, 1, 0, 0, 0);       // 4: under text 0
  struct TRow {
    const char* name;
    float x, y;
    int expected;
  };
  const TRow rows[] = {
      {"inside the unrotated box", 0.8f, -0.8f, 0},
      {"above the insertion point", 0.8f, 0.3f, -1},
      {"past its end", 1.8f, -0.8f, -1},
      {"inside the turned box", 5.8f, 0.8f, 1},
      {"where the turned box would lie unturned", 6.2f, -0.8f, -1},
      {"hidden layer", 0.8f, 4.2f, -1},
      {"an empty text is one blank wide", 1.4f, 7.5f, 3},
      {"nothing there", -3, -3, -1},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    const TMouse m = MouseAt(r.x, r.y);
    EXPECT_EQ(Pick2DText(m.X, m.Y), r.expected);
  }
}

TEST_F(RectSelect2D, TextBoxCorners) {
  d().AddText2D("AB", {1, 2, 0}, 0, 0, "0", 1, 0.5f, 90, 0, 0);
  TVector3 c[4];
  // Corners run along the baseline, then down, then back. Turned by 90 degrees from (1, 2), the
  // width 0.8 goes up to y 2.8 and the height 1.6 goes right to x 2.6.
  ASSERT_TRUE(TextBox2D(d(), 0, c));
  // 1.6 tall, 0.5 x 1.6 x (0.5 + 0.5) wide, along +y, "down" towards +x.
  EXPECT_NEAR(c[1].X, 1, 1e-5);
  EXPECT_NEAR(c[1].Y, 2.8f, 1e-5);
  EXPECT_NEAR(c[2].X, 2.6f, 1e-5);
  EXPECT_NEAR(c[2].Y, 2.8f, 1e-5);
  EXPECT_NEAR(c[3].X, 2.6f, 1e-5);
  EXPECT_NEAR(c[3].Y, 2, 1e-5);
  EXPECT_FALSE(TextBox2D(d(), -1, c));
  // The drawing holds one text, so index 1 is the first one past the end.
  EXPECT_FALSE(TextBox2D(d(), 1, c));
}

}  // namespace
}  // namespace vx::test
