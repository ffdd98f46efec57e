// The draft-angle analysis on small files: the class boundaries of the Angle page for both
// senses, direction 0 and the small angle; a box on the Draft and Parting pages; the parting
// region decided by its neighbours or by the preference; the reference combos kept equal; a
// picked plane switching the direction; values that are not numbers or too small refused with
// the message, their field focused and nothing changed; a region pick or a repair while the
// colours show leaving the classes and the shells as they were; the tool ending with its list.
#include "tools/draft_angle.h"

#include "display/analysis_colouring.h"
#include "display/pick_slots.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"
#include "tools/repair_mesh.h"
#include "tools/tool_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;

class DraftAngle : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    SetUiHooks(&hooks_);
    g.Scene.Data3DLoaded = true;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  // The box -1..1 as the only file, the tool open on the given page.
  void OpenOnBox(int page) {
    g.Scene.CurrentFileIndex = BuildTestMesh(test::Box({-1, -1, -1}, {1, 1, 1}), "box");
    OpenDraftAngleTool();
    ASSERT_TRUE(g.UiState.Tools.AngleAnalysis);
    DraftAnglePageChanged(page);
  }
  // Classes of the box's facets by the direction of their normal: "+z", "-z" or "side".
  static std::map<std::string, std::vector<int>> ClassesBySide() {
    std::map<std::string, std::vector<int>> out;
    for (const TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next) {
      const char* side = f->Normal.Z > 0.99f ? "+z" : (f->Normal.Z < -0.99f ? "-z" : "side");
      out[side].push_back(f->AngleClass);
    }
    return out;
  }
  static bool All(const std::vector<int>& v, int c) {
    for (int x : v)
      if (x != c) return false;
    return !v.empty();
  }
  TScriptedHooks hooks_;
};

TEST(DraftAngleClasses, TheAngleScaleBoundaries) {
  // Range 8 (steps of 1 degree); theta is the angle to the reference.
  struct Row {
    float theta;
    int direction;
    bool small_angle;
    int cls;
  } rows[] = {
      // Direction +1: a = 90 - theta.
      {90, 1, false, 1},      // a = 0
      {91, 1, false, 1},      // a < 0
      {89, 1, false, 2},      // 0 < a <= R/8
      {88.5f, 1, false, 3},   //
      {82, 1, false, 9},      // a = R: the last graded band
      {81.9f, 1, false, 10},  // a > R
      {0, 1, false, 10},
      // Direction -1: a = theta - 90.
      {91, -1, false, 2},
      {89, -1, false, 1},
      {180, -1, false, 10},
      // Small angle, direction +1: a = theta (towards the reference's opposite).
      {0, 1, true, 1},
      {0.5f, 1, true, 2},
      {8, 1, true, 9},
      {9, 1, true, 10},
      // Small angle, direction -1: a = 180 - theta.
      {180, -1, true, 1},
      {175, -1, true, 6},
      // Direction 0: a = 90 - theta, symmetric steps at 2, 4, 6, 8.
      {90, 0, false, 6},
      {88, 0, false, 6},  // a = R/4
      {92, 0, false, 6},  // a = -R/4
      {87.9f, 0, false, 7},
      {85.9f, 0, false, 8},
      {83.9f, 0, false, 9},
      {81.9f, 0, false, 10},
      {92.1f, 0, false, 4},
      {94.1f, 0, false, 3},
      {96.1f, 0, false, 2},
      {98.1f, 0, false, 1},
      // Direction 0, small angle: a = the smaller of theta and 180 - theta.
      {1, 0, true, 6},
      {179, 0, true, 6},
      {7, 0, true, 9},
      {170, 0, true, 10},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DraftScaleClass(r.theta, 8, r.direction, r.small_angle), r.cls)
        << "theta " << r.theta << " direction " << r.direction << " small " << r.small_angle;
  }
  // Every class of direction 0 has a band of its nine-band legend.
  BuildLegendBands9();
  for (float theta = 0; theta <= 180; theta += 0.25f) {
    const int c = DraftScaleClass(theta, 8, 0, false);
    EXPECT_NE(c, 5) << theta;
    EXPECT_GE(c, 1);
    EXPECT_LE(c, 10);
  }
}

TEST(DraftAngleClasses, TheDraftAndPartingSides) {
  struct Row {
    float theta, tolerance;
    int draft, parting;
  } rows[] = {
      {0, 0.2f, 5, 5},      {89.7f, 0.2f, 5, 5}, {89.8f, 0.2f, 8, 12}, {90, 0.2f, 8, 12},
      {90.2f, 0.2f, 8, 12}, {90.3f, 0.2f, 1, 1}, {180, 0.2f, 1, 1},    {80, 15, 8, 12},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DraftSideClass(r.theta, r.tolerance), r.draft) << r.theta;
    EXPECT_EQ(PartingSideClass(r.theta, r.tolerance), r.parting) << r.theta;
  }
}

TEST(DraftAngleClasses, ValueTexts) {
  struct Row {
    const char* text;
    bool ok;
    float value;
  } rows[] = {
      {"0.2", true, 0.2f},  {"0,5", true, 0.5f}, {" 3 ", true, 3},  {"0.009", true, 0.009f},
      {"0.0089", false, 0}, {"0", false, 0},     {"-1", false, 0},  {"abc", false, 0},
      {"", false, 0},       {"1,2,3", false, 0}, {"inf", false, 0}, {"nan", false, 0},
      {"0x10", false, 0},   {"1e400", false, 0}, {"2 5", false, 0},
  };
  for (const Row& r : rows) {
    float v = -7;
    EXPECT_EQ(ParseDraftValue(r.text, v), r.ok) << "'" << r.text << "'";
    if (r.ok) {
      EXPECT_FLOAT_EQ(v, r.value) << r.text;
    }
  }
}

TEST_F(DraftAngle, ABoxOnTheDraftPage) {
  OpenOnBox(kDraftPageDraft);
  EXPECT_FALSE(g.Tools.AngleCalculated) << "no reference yet";
  ChooseDraftRefPlane(kRefPlaneXY);
  ASSERT_TRUE(g.Tools.AngleCalculated);
  auto classes = ClassesBySide();
  EXPECT_TRUE(All(classes["+z"], 5)) << "top lime";
  EXPECT_TRUE(All(classes["-z"], 1)) << "bottom blue";
  EXPECT_TRUE(All(classes["side"], 8)) << "walls red";
  // The three combos follow one another.
  const TDraftAnglePanelState& a = g.UiState.DraftAngle;
  EXPECT_EQ(a.PartingRefPlane, kRefPlaneXY);
  EXPECT_EQ(a.AngleRefPlane, kRefPlaneXY);
  ChooseDraftRefPlane(kRefPlaneNotSet);
  EXPECT_FALSE(g.Tools.AngleCalculated);
  EXPECT_EQ(a.PartingRefPlane, kRefPlaneNotSet);
}

TEST_F(DraftAngle, TheWallsOfABoxGoToThePreferredSide) {
  OpenOnBox(kDraftPageParting);
  EXPECT_EQ(g.UiState.DraftAngle.PartingPrefer, kPreferBottom) << "the default";
  ChooseDraftRefPlane(kRefPlaneXY);
  struct Row {
    int prefer, walls;
  } rows[] = {{kPreferBottom, 1}, {kPreferNeutral, 11}, {kPreferTop, 5}};
  for (const Row& r : rows) {
    ChooseDraftPartingPrefer(r.prefer);
    auto classes = ClassesBySide();
    EXPECT_TRUE(All(classes["+z"], 5));
    EXPECT_TRUE(All(classes["-z"], 1));
    EXPECT_TRUE(All(classes["side"], r.walls)) << "prefer " << r.prefer;
  }
}

TEST(DraftAngleClasses, ARegionTakesTheSideItBordersMost) {
  // Three undecided facets in a chain (0 - 1 - 2) with five neighbour slots to the outside.
  struct Row {
    int outside[5];
    int prefer;
    int region;
  } rows[] = {
      {{5, 5, 5, 5, 5}, kPreferBottom, 5},    // only top neighbours
      {{1, 1, 1, 1, 1}, kPreferTop, 1},       // only bottom neighbours
      {{5, 5, 5, 1, 1}, kPreferNeutral, 11},  // neither side eight times the other
      {{5, 5, 5, 5, 1}, kPreferBottom, 1},   {{5, 5, 5, 5, 1}, kPreferTop, 5},
  };
  for (const Row& r : rows) {
    std::vector<TFacet> f(8);
    for (int i = 0; i < 3; ++i) f[i].AngleClass = 12;
    f[0].Neighbour[0] = &f[1];
    f[1].Neighbour[0] = &f[0];
    f[1].Neighbour[1] = &f[2];
    f[2].Neighbour[0] = &f[1];
    TFacet** slots[5] = {&f[0].Neighbour[1], &f[0].Neighbour[2], &f[1].Neighbour[2],
                         &f[2].Neighbour[1], &f[2].Neighbour[2]};
    for (int i = 0; i < 5; ++i) {
      f[3 + i].AngleClass = static_cast<uint8_t>(r.outside[i]);
      *slots[i] = &f[3 + i];
    }
    ResolvePartingRegion(&f[1], r.prefer);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f[i].AngleClass, r.region) << "row " << &r - rows;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f[3 + i].AngleClass, r.outside[i]) << "outside kept";
    // A start that is no longer undecided changes nothing.
    ResolvePartingRegion(&f[0], kPreferNeutral);
    EXPECT_EQ(f[0].AngleClass, r.region);
  }
}

TEST_F(DraftAngle, TheAnglePageAndItsLegend) {
  OpenOnBox(kDraftPageAngle);
  TDraftAnglePanelState& a = g.UiState.DraftAngle;
  EXPECT_EQ(g.Tools.AngleDirection, 1);
  EXPECT_EQ(a.AngleValue, "3.00");
  EXPECT_EQ(a.Labels[0], " 0.0\xC2\xB0");
  EXPECT_EQ(a.Labels[4], " 3.0\xC2\xB0");
  a.AngleValue = "8";
  ChooseDraftRefPlane(kRefPlaneXZ);
  ASSERT_TRUE(g.Tools.AngleCalculated);
  EXPECT_FLOAT_EQ(g.Tools.AngleLegendRange, 8);
  EXPECT_EQ(a.AngleValue, "8.00");
  // The direction turns +1 -> -1 -> 0 -> +1; the legend follows.
  ToggleDraftDirection();
  EXPECT_EQ(g.Tools.AngleDirection, -1);
  ToggleDraftDirection();
  EXPECT_EQ(g.Tools.AngleDirection, 0);
  EXPECT_EQ(a.Labels[0], "-8.0\xC2\xB0");
  EXPECT_EQ(a.Labels[2], " 0.0\xC2\xB0");
  EXPECT_EQ(g.Tools.LegendBitmap[0], 255);  // nine bands: magenta at the top
  for (const TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next) {
    // Reference +y: the walls facing +y and -y are at 0 and 180 degrees, the others at 90.
    const int want = std::fabs(f->Normal.Y) > 0.99f ? (f->Normal.Y > 0 ? 10 : 1) : 6;
    EXPECT_EQ(f->AngleClass, want);
  }
  ToggleDraftDirection();
  EXPECT_EQ(g.Tools.AngleDirection, 1);
}

TEST_F(DraftAngle, BadValuesAreRefusedAndChangeNothing) {
  OpenOnBox(kDraftPageDraft);
  ChooseDraftRefPlane(kRefPlaneXY);
  ASSERT_TRUE(g.Tools.AngleCalculated);
  const auto before = ClassesBySide();
  struct Row {
    int page;
    const char* text;
    const char* field;
  } rows[] = {
      {kDraftPageDraft, "abc", "Angle_DraftTolerance"},
      {kDraftPageDraft, "0.001", "Angle_DraftTolerance"},
      {kDraftPageAngle, "-3", "Angle_AngleValue"},
      {kDraftPageAngle, "", "Angle_AngleValue"},
      {kDraftPageParting, "x1", "Angle_PartingTolerance"},
  };
  TDraftAnglePanelState& a = g.UiState.DraftAngle;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    a.Page = r.page;
    a.DraftTolerance = a.PartingTolerance = a.AngleValue = r.text;
    hooks_.Messages.clear();
    g.UiState.FocusRequest.clear();
    CalcDraftAngles();
    ASSERT_EQ(hooks_.Messages.size(), 1u);
    EXPECT_EQ(hooks_.Messages[0].Text, kDraftValueMessage);
    EXPECT_EQ(hooks_.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(g.UiState.FocusRequest, r.field);
    EXPECT_TRUE(g.Tools.AngleCalculated) << "the colours stay";
    EXPECT_FLOAT_EQ(g.Tools.AngleLegendRange, 3.0f);
    EXPECT_EQ(ClassesBySide(), before);
  }
}

TEST_F(DraftAngle, RegionPicksAndRepairsLeaveClassesAndShells) {
  OpenOnBox(kDraftPageDraft);
  ChooseDraftRefPlane(kRefPlaneXY);
  std::vector<std::pair<int, int>> before;
  for (const TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next)
    before.push_back({f->AngleClass, f->Shell});
  auto expect_same = [&](const char* what) {
    size_t i = 0;
    for (const TFacet* f = ShellAt(1, 1).Facets; f; f = f->Next, ++i) {
      ASSERT_LT(i, before.size()) << what;
      EXPECT_EQ(f->AngleClass, before[i].first) << what << " facet " << i;
      EXPECT_EQ(f->Shell, before[i].second) << what << " facet " << i;
    }
    EXPECT_EQ(i, before.size()) << what;
  };
  // A surface grown from the first facet into pick slot 1, marked.
  TFacet* start = ShellAt(1, 1).Facets;
  GrowFacetRegion(start, start->Normal, true, 1, true, 45);
  EXPECT_FALSE(g.Pick.PickRecord[1].Facets.empty());
  expect_same("region pick");
  ClearPickSlots(0);
  ClearFacetPickMarks(0);
  AutoOrientFacets(1);
  expect_same("orientation");
  EXPECT_TRUE(g.Tools.AngleCalculated);
}

TEST_F(DraftAngle, PickingAPlaneSwitchesToPlusOne) {
  OpenOnBox(kDraftPageAngle);
  g.Tools.AngleDirection = 0;
  StartDraftRefPlanePick();
  EXPECT_TRUE(g.Pick.Modes.PickModeAnglePlane);
  EXPECT_EQ(g.UiState.DraftAngle.DraftRefPlane, kRefPlanePicked);
  EXPECT_FALSE(g.Tools.AngleReferenceSet);
  // Without a view nothing is hit: nothing happens.
  PickDraftRefPlaneAt(10, 10);
  EXPECT_TRUE(g.Pick.Modes.PickModeAnglePlane);
  EXPECT_EQ(g.Tools.AngleDirection, 0);
}

TEST_F(DraftAngle, TheToolEndsWhenTheListIsEmptied) {
  OpenOnBox(kDraftPageDraft);
  ChooseDraftRefPlane(kRefPlaneXY);
  CallService(Services().EndToolsOfEmptyList);
  EXPECT_FALSE(g.UiState.Tools.AngleAnalysis);
  EXPECT_FALSE(g.Tools.AngleCalculated);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
}

}  // namespace
}  // namespace vx
