// The placement tool on small parts: Align of a triangle's normal onto another normal (the same
// or the opposite direction, normals already opposite included), the moves of Translate by the
// kinds of its references (point to point, onto a plane along its normal, along the normal of
// reference 1), the axis boxes, the circle's three clicks, and the refusal of two references on
// one file.
#include "tools/placement_tool.h"

#include "display/pick_slots.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;
using test::TTriangle;

constexpr float kEps = 1e-5f;

void ExpectNear(const TVector3& a, const TVector3& b, float eps = kEps) {
  EXPECT_NEAR(a.X, b.X, eps);
  EXPECT_NEAR(a.Y, b.Y, eps);
  EXPECT_NEAR(a.Z, b.Z, eps);
}

// A triangle with corner a whose normal is n (unit), edges of length 1.
TTriangle TriangleWithNormal(const TVector3& a, const TVector3& n) {
  TVector3 u = HalfTurnAxis(n), v;
  VectorCross(n, u, v);
  return {a, a + u, a + v};
}

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  // Reference `slot` of kind 7 ("Triangle"): the first facet of the file's first shell.
  static void TrianglePick(int slot, int file) {
    TPickSlot& s = g.Pick.PickRecord[slot];
    s = TPickSlot();
    s.Used = true;
    s.File = file;
    s.Shell = 1;
    s.Facets = {ShellAt(file, 1).Facets};
    (slot == 1 ? g.UiState.Placement.Ref1Kind : g.UiState.Placement.Ref2Kind) = 7 - 1;
  }
  // Reference `slot` of kind 1 ("Point") at p on the file.
  static void PointPick(int slot, int file, const TVector3& p) {
    TPickSlot& s = g.Pick.PickRecord[slot];
    s = TPickSlot();
    s.Used = true;
    s.File = file;
    s.Shell = 1;
    s.RefPoint = p;
    s.RefPointSet = true;
    s.PickDirection = {0, 0, 1};
    (slot == 1 ? g.UiState.Placement.Ref1Kind : g.UiState.Placement.Ref2Kind) = 1 - 1;
  }
  // Reference 2 of a kind that needs no click (9 origin, 10 to 12 the planes).
  static void FixedReference2(int kind) {
    g.UiState.Placement.Ref2Kind = kind - 1;
    PlaceRef2KindChanged();
  }
  static TVector3 FirstNormal(int file) { return ShellAt(file, 1).Facets->Normal; }
  static TVector3 FirstCorner(int file) {
    return VertexPosition(*ShellAt(file, 1).Facets->Vertex[0]);
  }
  TScriptedHooks hooks_;
};

TEST(PlacementAxis, TheSwappedComponentsWhereTheyArePerpendicular) {
  const struct {
    TVector3 Normal, Axis;
  } rows[] = {{{0, 0, 1}, {0, 1, 0}},   {{0, 0, -1}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
              {{0, -1, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 0, -1}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Normal.X << " " << row.Normal.Y << " " << row.Normal.Z);
    ExpectNear(HalfTurnAxis(row.Normal), row.Axis);
  }
  // Elsewhere the swap is no turn axis for a half turn ((1, 1, 1) would give itself): any unit
  // axis perpendicular to the normal is taken.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> c(-1, 1);
  std::vector<TVector3> normals = {{0.6f, 0.8f, 0}, {0, 0.6f, 0.8f}, {0.6f, 0, 0.8f}};
  normals.push_back({1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)});
  for (int i = 0; i < 40; ++i) {
    TVector3 n;
    VectorNormalize({c(rng), c(rng), c(rng)}, n);
    normals.push_back(n);
  }
  for (const TVector3& n : normals) {
    const TVector3 a = HalfTurnAxis(n);
    EXPECT_NEAR(VectorDot(a, a), 1, 1e-5);
    EXPECT_NEAR(VectorDot(a, n), 0, 1e-5);
  }
}

// Align turns the active part about its box centre until the normal of reference 1 (turned
// round with "Opposite normal Direction") points along the normal of reference 2.
TEST_F(Placement, AlignTurnsTheTriangleOntoTheOtherNormal) {
  const float s = std::sqrt(0.5f);
  const struct {
    const char* Name;
    TVector3 N1;  // the triangle of reference 1
    int Kind2;    // 7: a triangle of the other part with normal N2, else a plane
    TVector3 N2;  // the other triangle's normal
    bool Opposite;
    TVector3 After;  // reference 1's normal after Align
    float Angle;     // the turn recorded for undo (0: none)
  } rows[] = {
      {"tilted onto X-Y", {0, -0.6f, 0.8f}, 10, {}, false, {0, 0, 1}, 36.8699f},
      {"tilted against X-Y", {0, -0.6f, 0.8f}, 10, {}, true, {0, 0, -1}, 143.1301f},
      {"onto X-Z", {s, 0, s}, 11, {}, false, {0, 1, 0}, 90},
      {"onto Y-Z", {0, 0, 1}, 12, {}, false, {1, 0, 0}, 90},
      {"already parallel", {0, 0, 1}, 10, {}, false, {0, 0, 1}, 0},
      {"turned against it", {0, 0, 1}, 10, {}, true, {0, 0, -1}, 180},
      {"opposite, half turn", {0, 0, -1}, 10, {}, false, {0, 0, 1}, 180},
      {"onto a triangle", {1, 0, 0}, 7, {0, s, s}, false, {0, s, s}, 90},
      {"opposite to a slanted triangle",
       {-0.6f, -0.8f, 0},
       7,
       {0.6f, 0.8f, 0},
       false,
       {0.6f, 0.8f, 0},
       180},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ResetProgramState();
    test::BindServiceDoubles();
    // The stored normals are the reference normals exactly (opposite ones bit for bit).
    const int part = BuildTestMesh({TriangleWithNormal({1, 2, 3}, row.N1)}, "part");
    ShellAt(part, 1).Facets->Normal = row.N1;
    g.Scene.CurrentFileIndex = part;
    TrianglePick(1, part);
    if (row.Kind2 == 7) {
      const int other = BuildTestMesh({TriangleWithNormal({5, 5, 5}, row.N2)}, "other");
      ShellAt(other, 1).Facets->Normal = row.N2;
      TrianglePick(2, other);
    } else {
      FixedReference2(row.Kind2);
    }
    g.UiState.Placement.Opposite = row.Opposite;
    TVector3 centre;
    VectorMidpoint(FileAt(part).BoxMin, FileAt(part).BoxMax, centre);
    AlignPlacementRefs();
    ExpectNear(FirstNormal(part), row.After, 1e-4f);
    EXPECT_TRUE(g.UiState.Placement.TranslateEnabled);
    if (row.Angle == 0) {
      EXPECT_FALSE(g.UiState.Undo.Placement) << "nothing turned, nothing to undo";
      continue;
    }
    EXPECT_TRUE(g.UiState.Undo.Placement);
    EXPECT_NEAR(g.Tools.TransformUndo.Angle, row.Angle, 1e-3);
    ExpectNear(g.Tools.TransformUndo.Centre, TVector3{} - centre);
    if (row.Angle == 180) {
      const TVector3 axis = g.Tools.TransformUndo.Vector;
      const TVector3 n2 = row.Kind2 == 7 ? row.N2 : TVector3{0, 0, 1};
      EXPECT_NEAR(VectorDot(axis, n2), 0, 1e-5) << "a half turn about an axis across the normal";
    }
  }
}

// The normals of the Part's own case, (0, 0, -1) turned onto (0, 0, 1): the half turn is about
// the axis made by swapping components, (0, 1, 0).
TEST_F(Placement, OppositeAxisNormalsTurnAboutTheSwappedAxis) {
  const int part = BuildTestMesh({TriangleWithNormal({0, 0, 0}, {0, 0, -1})}, "part");
  g.Scene.CurrentFileIndex = part;
  TrianglePick(1, part);
  FixedReference2(10);
  AlignPlacementRefs();
  ExpectNear(g.Tools.TransformUndo.Vector, {0, 1, 0});
  EXPECT_FLOAT_EQ(g.Tools.TransformUndo.Angle, 180);
}

// Translate: point to point, onto the plane of reference 2 along its normal (a facet or an
// axis plane), or along the normal of reference 1 through reference 2; a part's centre or
// corner goes point to point.
TEST_F(Placement, TranslateMovesByTheKindsOfItsReferences) {
  enum TRef { kPoint, kTriangleUp, kCentre, kMin, kOrigin, kXY, kYZ };
  const struct {
    const char* Name;
    TRef Ref1, Ref2;
    TVector3 Move;
  } rows[] = {
      // The part: a triangle at z = 1 (normal up, first corner (1, 2, 1)), box (0, 2, 1) to
      // (1, 3, 1); the other part's triangle has its first corner at (5, 5, 5), normal up.
      {"point to point", kPoint, kPoint, {2, 2, 2}},
      {"point onto a triangle's plane", kPoint, kTriangleUp, {0, 0, 3.5f}},
      {"point onto the X-Y plane", kPoint, kXY, {0, 0, -1.5f}},
      {"point onto the Y-Z plane", kPoint, kYZ, {-1.25f, 0, 0}},
      {"point to the origin", kPoint, kOrigin, {-1.25f, -2.5f, -1.5f}},
      {"triangle along its normal to a point", kTriangleUp, kPoint, {0, 0, 2.5f}},
      {"triangle along its normal to the Y-Z plane", kTriangleUp, kYZ, {0, 0, -1}},
      {"centre of the part to the origin", kCentre, kOrigin, {-0.5f, -2.5f, -1}},
      {"centre of the part to a triangle's corner", kCentre, kTriangleUp, {4.5f, 2.5f, 4}},
      {"minimum corner to the X-Y plane", kMin, kXY, {0, -2, -1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ResetProgramState();
    test::BindServiceDoubles();
    const int part = BuildTestMesh({TriangleWithNormal({1, 2, 1}, {0, 0, 1})}, "part");
    const int other = BuildTestMesh({TriangleWithNormal({5, 5, 5}, {0, 0, 1})}, "other");
    g.Scene.CurrentFileIndex = part;
    switch (row.Ref1) {
      case kPoint:
        PointPick(1, part, {1.25f, 2.5f, 1.5f});
        break;
      case kTriangleUp:
        TrianglePick(1, part);
        break;
      case kCentre:
      case kMin:
        g.UiState.Placement.Ref1Kind = (row.Ref1 == kCentre ? 3 : 4) - 1;
        PlaceRef1KindChanged();
        break;
      default:
        break;
    }
    switch (row.Ref2) {
      case kPoint:
        PointPick(2, other, {3.25f, 4.5f, 3.5f});
        break;
      case kTriangleUp:
        TrianglePick(2, other);
        break;
      case kOrigin:
        FixedReference2(9);
        break;
      case kXY:
        FixedReference2(10);
        break;
      case kYZ:
        FixedReference2(12);
        break;
      default:
        break;
    }
    ASSERT_TRUE(g.Pick.PickRecord[1].Used && g.Pick.PickRecord[2].Used);
    const TVector3 corner = FirstCorner(part);
    TranslatePlacementRefs();
    ExpectNear(FirstCorner(part) - corner, row.Move);
    ExpectNear(g.Tools.TransformUndo.Vector, TVector3{} - row.Move);
  }
}

// With "All" off only the checked axes move; no axis checked moves nothing and records nothing.
TEST_F(Placement, OnlyTheCheckedAxesMove) {
  const struct {
    bool X, Y, Z;
    TVector3 Move;
  } rows[] = {{false, false, true, {0, 0, -3}},
              {true, false, true, {-1, 0, -3}},
              {true, true, true, {-1, -2, -3}},
              {false, false, false, {0, 0, 0}}};
  for (const auto& row : rows) {
    ResetProgramState();
    test::BindServiceDoubles();
    const int part = BuildTestMesh({TriangleWithNormal({1, 2, 3}, {0, 0, 1})}, "part");
    g.Scene.CurrentFileIndex = part;
    PointPick(1, part, {1, 2, 3});
    FixedReference2(9);
    g.UiState.Placement.TranslateAll = false;
    g.UiState.Placement.TranslateAxes[0] = row.X;
    g.UiState.Placement.TranslateAxes[1] = row.Y;
    g.UiState.Placement.TranslateAxes[2] = row.Z;
    const TVector3 corner = FirstCorner(part);
    TranslatePlacementRefs();
    ExpectNear(FirstCorner(part) - corner, row.Move);
    EXPECT_EQ(g.UiState.Undo.Placement, row.X || row.Y || row.Z);
  }
}

// "3pt Center": a new pick of the reference keeps the circle points picked so far, until all
// three are there; the move takes the circle's centre.
TEST_F(Placement, TheCirclesPointsAddUpOverThreeClicks) {
  const int part = BuildTestMesh({TriangleWithNormal({1, 2, 3}, {0, 0, 1})}, "part");
  g.Scene.CurrentFileIndex = part;
  g.UiState.Placement.Ref1Kind = 2 - 1;
  PlaceRef1KindChanged();
  TPickSlot& s = g.Pick.PickRecord[1];
  for (int picked = 1; picked <= 2; ++picked) {
    s.CirclePointSet[picked - 1] = true;
    s.CirclePoints[picked - 1] = {static_cast<float>(picked), 0, 0};
    StartPlaceRef1Pick();
    EXPECT_TRUE(g.Pick.Modes.PickModePlacement);
    for (int i = 0; i < picked; ++i) EXPECT_TRUE(s.CirclePointSet[i]) << "kept after " << picked;
  }
  s.CirclePointSet[2] = true;
  s.CircleValid = true;
  s.CircleCentre = {4, 5, 6};
  s.CircleAxisU = {1, 0, 0};
  s.CircleAxisV = {0, 1, 0};
  s.Used = true;
  s.File = part;
  FixedReference2(9);
  TVector3 v;
  ASSERT_TRUE(CalcPlacementTranslation(2, 9, v));
  ExpectNear(v, {-4, -5, -6});
  ExpectNear(s.DisplayDirection, {0, 0, 1});  // the circle's normal
  // A fourth pick starts a new circle.
  StartPlaceRef1Pick();
  EXPECT_FALSE(s.CirclePointSet[0] || s.CirclePointSet[1] || s.CirclePointSet[2]);
}

// References on one file are refused by Align and Translate alike, and nothing moves.
TEST_F(Placement, BothReferencesOnOneFileAreRefused) {
  const int part = BuildTestMesh({TriangleWithNormal({1, 2, 3}, {0, -0.6f, 0.8f})}, "part");
  g.Scene.CurrentFileIndex = part;
  TrianglePick(1, part);
  TrianglePick(2, part);
  const TVector3 corner = FirstCorner(part);
  for (void (*command)() : {&AlignPlacementRefs, &TranslatePlacementRefs}) {
    hooks_.Messages.clear();
    command();
    ASSERT_EQ(hooks_.Messages.size(), 1u);
    EXPECT_EQ(hooks_.Messages[0].Text,
              "Both References are on the same File.\r\nBecause only complete Files can be "
              "transformed, please select References of 2 Files");
    ExpectNear(FirstCorner(part), corner);
    EXPECT_FALSE(g.UiState.Undo.Placement);
  }
}

}  // namespace
}  // namespace vx
