// The build-platform layout on small parts: the packing table (three cubes in a row and a fourth
// above, a part too wide for the platform beside it, the order of equal extents), a property test
// over random part sizes (placed parts never come closer than the gap, stay inside the border,
// and the parts beside the platform do not overlap), the fields of a new platform with their
// messages, and the tool on a scene: Auto Position moves the parts onto the platform at the typed
// height and reports those that did not fit, undo puts them back, a bad height moves nothing,
// putting parts down, and turning a picked face onto an axis.
#include "tools/rp_layout_tool.h"

#include "display/camera.h"
#include "display/pick_slots.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"
#include "tools/rp_packing.h"
#include "tools/tool_services.h"
#include "tools/transform_undo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace vx {
namespace {

TRPPlatform DefaultPlatform() {
  std::vector<TRPPlatform> list{1};
  int32_t current = 0;
  EnsureDefaultPlatform(list, current);
  return list[1];
}

TEST(RPPacking, ThePlacesOfTheTable) {
  const struct {
    const char* Name;
    std::vector<TRPPart> Parts;
    // In packing order: file, x0, y0, on the platform.
    std::vector<std::tuple<int, double, double, bool>> Expected;
  } rows[] = {
      {"four cubes",
       {{1, 100, 100}, {2, 100, 100}, {3, 100, 100}, {4, 100, 100}},
       {{1, 5, 5, true}, {2, 107, 5, true}, {3, 209, 5, true}, {4, 5, 107, true}}},
      {"too wide: beside the platform", {{1, 341, 100}}, {{1, 354, 4, false}}},
      {"just fits", {{1, 339.9, 100}}, {{1, 5, 5, true}}},
      {"greater smaller extent first",
       {{1, 100, 20}, {2, 30, 100}, {3, 100, 30}},
       {{2, 5, 5, true}, {3, 37, 5, true}, {1, 139, 5, true}}},
      {"two too wide: one above the other",
       {{1, 400, 50}, {2, 400, 60}},
       {{2, 354, 4, false}, {1, 354, 66, false}}},
      {"none", {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::vector<TRPPlacement> got = PackRPParts(row.Parts, DefaultPlatform());
    ASSERT_EQ(got.size(), row.Expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const auto& [file, x0, y0, on] = row.Expected[i];
      EXPECT_EQ(got[i].File, file);
      EXPECT_NEAR(got[i].X0, x0, 1e-9);
      EXPECT_NEAR(got[i].Y0, y0, 1e-9);
      EXPECT_EQ(got[i].OnPlatform, on);
    }
  }
}

// Over random part sets on random platforms: the placed parts keep the gap between each other
// and the border, those beside the platform lie beyond its edge and keep the gap between each
// other, every part comes back once with its own extents.
TEST(RPPacking, PlacedPartsNeverOverlapAndStayInsideTheBorder) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> size(1, 160), side(100, 500), gap(0.001, 8);
    std::uniform_int_distribution<int> count(1, 40);
    TRPPlatform p = DefaultPlatform();
    p.SizeX = static_cast<float>(side(rng));
    p.SizeY = static_cast<float>(side(rng));
    p.SpaceBetweenParts = static_cast<float>(gap(rng));
    p.SpaceToBorder = static_cast<float>(gap(rng));
    std::vector<TRPPart> parts;
    const int n = count(rng);
    for (int i = 1; i <= n; ++i) {
      // Some parts of equal sizes, which test the order's ties.
      const double dx = i % 5 == 0 ? 50 : size(rng), dy = i % 5 == 0 ? 50 : size(rng);
      parts.push_back({i, dx, dy});
    }
    const std::vector<TRPPlacement> got = PackRPParts(parts, p);
    ASSERT_EQ(got.size(), parts.size());
    std::vector<int> seen(static_cast<size_t>(n) + 1, 0);
    const double gap_less = p.SpaceBetweenParts - 0.001;
    for (size_t i = 0; i < got.size(); ++i) {
      const TRPPlacement& a = got[i];
      ++seen[static_cast<size_t>(a.File)];
      const TRPPart& part = parts[static_cast<size_t>(a.File - 1)];
      EXPECT_NEAR(a.X1 - a.X0, part.DX, 1e-9);
      EXPECT_NEAR(a.Y1 - a.Y0, part.DY, 1e-9);
      if (a.OnPlatform) {
        EXPECT_GE(a.X0, p.SpaceToBorder - 1e-9);
        EXPECT_GE(a.Y0, p.SpaceToBorder - 1e-9);
        EXPECT_LT(a.X1 + p.SpaceToBorder, p.SizeX);
        EXPECT_LT(a.Y1 + p.SpaceToBorder, p.SizeY);
      } else {
        EXPECT_GT(a.X0, p.SizeX);
      }
      for (size_t j = 0; j < i; ++j) {
        const TRPPlacement& b = got[j];
        if (a.OnPlatform != b.OnPlatform) continue;
        const bool apart = a.X0 >= b.X1 + gap_less || b.X0 >= a.X1 + gap_less ||
                           a.Y0 >= b.Y1 + gap_less || b.Y0 >= a.Y1 + gap_less;
        EXPECT_TRUE(apart) << "parts " << a.File << " and " << b.File;
      }
    }
    for (int i = 1; i <= n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1);
  }
}

TEST(RPPlatformFields, EachBadFieldGivesItsMessageAndChangesNothing) {
  const TRPNewFields good{"RP_system", {"350", "350", "350", "10.5", "5", "5", "10", "10"}};
  const struct {
    int Field;
    const char* Text;
    bool Accepted;
  } rows[] = {
      {kRPFieldX, "0", false},         {kRPFieldX, "1000", true},
      {kRPFieldX, "1000.5", false},    {kRPFieldX, "abc", false},
      {kRPFieldX, "", false},          {kRPFieldY, "-3", false},
      {kRPFieldZ, "12,5", true},       {kRPFieldZ0, "0", false},
      {kRPFieldZ0, "100", true},       {kRPFieldZ0, "100.1", false},
      {kRPFieldSpace, "0,001", true},  {kRPFieldSpace, "0", false},
      {kRPFieldBorder, "0", true},     {kRPFieldBorder, "-0.1", false},
      {kRPFieldFieldsX, "0", true},    {kRPFieldFieldsX, "1.5", false},
      {kRPFieldFieldsX, "101", false}, {kRPFieldFieldsY, "x", false},
      {kRPFieldZ, "1e3", true},        {kRPFieldZ, "nan", false},
      {kRPFieldZ, "inf", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(RPFieldEditName(row.Field)) + " = '" + row.Text + "'");
    TRPNewFields f = good;
    f.Values[static_cast<size_t>(row.Field)] = row.Text;
    TRPPlatform p;
    p.Name = "kept";
    const int bad = ReadRPNewFields(f, p);
    if (row.Accepted) {
      EXPECT_EQ(bad, kRPFieldCount);
      EXPECT_EQ(p.Name, "RP_system");
    } else {
      EXPECT_EQ(bad, row.Field);
      EXPECT_EQ(p.Name, "kept");
    }
  }
  EXPECT_STREQ(RPFieldMessage(kRPFieldZ0), "Please enter a numeric Value for Z0 (0..100)!");
  EXPECT_STREQ(RPFieldMessage(kRPFieldSpace),
               "Please enter a numeric Value for Space betw. parts (0,001..100)!");
  // The first bad field in the dialog's order is the one named.
  TRPNewFields two_bad = good;
  two_bad.Values[kRPFieldBorder] = "x";
  two_bad.Values[kRPFieldY] = "x";
  TRPPlatform p;
  EXPECT_EQ(ReadRPNewFields(two_bad, p), kRPFieldY);
  // A good platform: the values in their places, a long name cut to 16 characters.
  TRPNewFields f = good;
  f.Name = "a name of twenty chars";
  f.Values = {"100", "200", "300", "0,5", "2", "3", "4", "6"};
  ASSERT_EQ(ReadRPNewFields(f, p), kRPFieldCount);
  EXPECT_EQ(p.Name, "a name of twenty");
  EXPECT_EQ(p.SizeX, 100);
  EXPECT_EQ(p.SizeY, 200);
  EXPECT_EQ(p.SizeZ, 300);
  EXPECT_FLOAT_EQ(p.PartZ0, 0.5f);
  EXPECT_EQ(p.SpaceBetweenParts, 2);
  EXPECT_EQ(p.SpaceToBorder, 3);
  EXPECT_EQ(p.FieldsX, 4);
  EXPECT_EQ(p.FieldsY, 6);
  EXPECT_EQ(RPSizeText(p), " 100.000   200.000   300.000 ");
  EXPECT_EQ(RPValueText(10.5f), " 10.5000");
}

class RPLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    SetUiHooks(&hooks_);
    g.Scene.Data3DLoaded = true;
    EnsureDefaultPlatform(g.Store.PlatformList, g.Settings.CurrentPlatform);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  static int Cube(const TVector3& lo, const TVector3& size, const char* name) {
    const int f = test::BuildTestMesh(test::Box(lo, lo + size), name);
    RecalcFileBounds(f);
    return f;
  }
  static void ExpectBoxAt(int file, const TVector3& lo) {
    const TFileSet& fs = FileAt(file);
    EXPECT_NEAR(fs.BoxMin.X, lo.X, 1e-3) << fs.Name;
    EXPECT_NEAR(fs.BoxMin.Y, lo.Y, 1e-3) << fs.Name;
    EXPECT_NEAR(fs.BoxMin.Z, lo.Z, 1e-3) << fs.Name;
  }
  TScriptedHooks hooks_;
};

TEST_F(RPLayout, AutoPositionPacksThePartsAtTheHeightAndUndoPutsThemBack) {
  const int a = Cube({-50, 20, 3}, {100, 100, 100}, "a");
  const int b = Cube({300, -80, -7}, {60, 100, 20}, "b");
  const int wide = Cube({0, 0, 0}, {341, 100, 10}, "wide");
  g.Scene.CurrentFileIndex = a;
  OpenRPLayoutTool();
  ASSERT_TRUE(g.UiState.Tools.RPLayout);
  EXPECT_EQ(g.UiState.Layout.SnapZmin, "10.50");
  EXPECT_EQ(g.UiState.Layout.SystemLabel, " 350.000   350.000   350.000 ");
  EXPECT_GE(SceneRadius(), 350) << "the view takes in the platform";
  AutoPositionParts();
  // The wide part goes first (largest extent), does not fit and goes beside the platform.
  ExpectBoxAt(wide, {354, 4, 10.5f});
  ExpectBoxAt(a, {5, 5, 10.5f});
  ExpectBoxAt(b, {107, 5, 10.5f});
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages.back().Text, std::string("1") + kRPNotFitted);
  EXPECT_TRUE(g.UiState.Undo.Layout);
  UndoTransform();
  ExpectBoxAt(a, {-50, 20, 3});
  ExpectBoxAt(b, {300, -80, -7});
  ExpectBoxAt(wide, {0, 0, 0});
  EXPECT_FALSE(g.UiState.Undo.Layout);
}

TEST_F(RPLayout, ABadHeightGivesItsMessageAndMovesNothing) {
  const int a = Cube({-50, 20, 3}, {10, 10, 10}, "a");
  g.Scene.CurrentFileIndex = a;
  OpenRPLayoutTool();
  for (const char* text : {"", "abc", "1.2.3"}) {
    SCOPED_TRACE(text);
    hooks_.Messages.clear();
    g.UiState.Layout.SnapZmin = text;
    AutoPositionParts();
    SnapPartsToZMin(true);
    ASSERT_EQ(hooks_.Messages.size(), 2u);
    EXPECT_EQ(hooks_.Messages[0].Text, kRPZminMessage);
    EXPECT_EQ(g.UiState.FocusRequest, "RP_SnapZmin");
    ExpectBoxAt(a, {-50, 20, 3});
  }
  // A decimal comma is read.
  g.UiState.Layout.SnapZmin = "2,5";
  SnapPartsToZMin(true);
  ExpectBoxAt(a, {-50, 20, 2.5f});
}

TEST_F(RPLayout, PuttingDownTheActivePartOrAllParts) {
  const int a = Cube({0, 0, 3}, {10, 10, 10}, "a");
  const int b = Cube({20, 0, -4}, {10, 10, 10}, "b");
  g.Scene.CurrentFileIndex = b;
  OpenRPLayoutTool();
  g.UiState.Layout.SnapZmin = "1";
  SnapPartsToZMin(false);
  ExpectBoxAt(a, {0, 0, 3});
  ExpectBoxAt(b, {20, 0, 1});
  SnapPartsToZMin(true);
  ExpectBoxAt(a, {0, 0, 1});
  EXPECT_EQ(FileAt(a).Modified, 1);
}

TEST_F(RPLayout, AlignTurnsThePickedFaceOntoTheAxis) {
  const struct {
    const char* Name;
    int AlignTo;  // 0 X+ .. 5 Z-
    TVector3 Before, After;
    bool Turned;
  } rows[] = {
      {"up to down", 5, {0, 0, 1}, {0, 0, -1}, true},
      {"already down", 5, {0, 0, -1}, {0, 0, -1}, false},
      {"up to X+", 0, {0, 0, 1}, {1, 0, 0}, true},
      {"Y- to Y+", 2, {0, -1, 0}, {0, 1, 0}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    g.Scene.Data3DLoaded = true;
    EnsureDefaultPlatform(g.Store.PlatformList, g.Settings.CurrentPlatform);
    const int f = Cube({0, 0, 0}, {10, 20, 30}, "part");
    g.Scene.CurrentFileIndex = f;
    OpenRPLayoutTool();
    // The box's facet with the normal `Before`.
    TFacet* face = nullptr;
    for (TFacet* t = ShellAt(f, 1).Facets; t; t = t->Next)
      if (VectorDot(t->Normal, row.Before) > 0.999f) face = t;
    ASSERT_NE(face, nullptr);
    TPickSlot& slot = g.Pick.PickRecord[1];
    slot.Used = true;
    slot.File = f;
    slot.Shell = 1;
    slot.Facets = {face};
    TVector3 centre_before, centre_after;
    VectorMidpoint(FileAt(f).BoxMin, FileAt(f).BoxMax, centre_before);
    g.UiState.Layout.AlignTo = row.AlignTo;
    AlignPartToRPAxis();
    EXPECT_NEAR(VectorDot(face->Normal, row.After), 1, 1e-4);
    EXPECT_EQ(g.UiState.Undo.Layout, row.Turned);
    VectorMidpoint(FileAt(f).BoxMin, FileAt(f).BoxMax, centre_after);
    EXPECT_NEAR(VectorLength(centre_after - centre_before), 0, 1e-3) << "turned about the centre";
  }
}

TEST_F(RPLayout, TheCaptionFollowsTheAxisAndCancelKeepsThePlatform) {
  const int a = Cube({0, 0, 0}, {10, 10, 10}, "a");
  g.Scene.CurrentFileIndex = a;
  TRPPlatform small = DefaultPlatform();
  small.Name = "small";
  small.SizeX = 100;
  g.Store.PlatformList.push_back(small);
  OpenRPLayoutTool();
  EXPECT_EQ(RPAlignCaption(), "Align to Z-");
  RPAlignToChanged(2);
  EXPECT_EQ(RPAlignCaption(), "Align to Y+");
  ASSERT_EQ(g.UiState.Layout.Platforms, (std::vector<std::string>{"Default", "small"}));
  // A dialog that chose the second platform and was cancelled: the first one stays.
  SetupRPPlatforms([] {
    g.Settings.CurrentPlatform = 2;
    return false;
  });
  EXPECT_EQ(g.Settings.CurrentPlatform, 1);
  EXPECT_EQ(g.Store.PlatformList[0].Name, "Default");
  // Confirmed, it becomes the active one.
  SetupRPPlatforms([] {
    g.Settings.CurrentPlatform = 2;
    return true;
  });
  EXPECT_EQ(g.Store.PlatformList[0].Name, "small");
  EXPECT_EQ(g.UiState.Layout.PlatformItem, 1);
  EXPECT_EQ(g.UiState.Layout.SystemLabel, " 100.000   350.000   350.000 ");
  CloseRPLayoutTool();
  EXPECT_FALSE(g.UiState.Tools.RPLayout);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
}

}  // namespace
}  // namespace vx
