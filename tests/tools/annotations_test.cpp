// The annotations the measuring tool makes from its picks: distances and angles on small
// fixtures, the perpendicular feet, thickness and clearance, radius, the single-pick read-outs,
// the face outlines and the label texts.
#include "tools/annotations.h"

#include "annotation_fixture.h"
#include "model/distances.h"
#include "tools/annotation_editing.h"

#include <cmath>

namespace vx {
namespace {

using test::AnnotationTest;
using test::Box;
using test::BuildTestMesh;
using test::TTriangle;

constexpr float kEps = 1e-4f;

void ExpectNear(const TVector3& a, const TVector3& b, float eps = kEps) {
  EXPECT_NEAR(a.X, b.X, eps);
  EXPECT_NEAR(a.Y, b.Y, eps);
  EXPECT_NEAR(a.Z, b.Z, eps);
}

bool Finite(const TVector3& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

class Annotations : public AnnotationTest {};

TEST_F(Annotations, TwoParallelBoxFacesGiveTheirDistance) {
  const int f = BuildTestMesh(Box({0, 0, 0}, {4, 4, 2}));
  FacePick(1, f, 1, {0, 0, 1}, {1, 1, 2});
  FacePick(2, f, 1, {0, 0, -1}, {3, 2, 0});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  const TAnnotation& a = Annotation(0);
  EXPECT_EQ(a.Kind, kAnnotationDistance);
  EXPECT_EQ(a.Text, "Distance: 2.000");
  // End A lies on face A, exactly opposite end B.
  ExpectNear(a.P1, {3, 2, 2});
  ExpectNear(a.P2, {3, 2, 0});
  EXPECT_EQ(a.Flags, kDimStraight | kDimFaceA | kDimFaceB);
  ExpectNear(a.DimDir, {0, 0, 1});
  EXPECT_NEAR(VectorLength(a.Dir1), 1, kEps) << "the label direction falls back to a unit vector";
  EXPECT_NEAR(VectorDot(a.Dir1, a.DimDir), 0, kEps);
  EXPECT_FLOAT_EQ(a.LeaderLength, 0.4f * AnnotationViewScale());
  EXPECT_EQ(a.File1, f);
  EXPECT_EQ(a.Shell1, 1);
  // Both faces carry their outline: one closed square each.
  ASSERT_TRUE(a.OwnsList1);
  ASSERT_EQ(a.PointList1.size(), 1u);
  EXPECT_EQ(a.PointList1[0].size(), 5u);
  ExpectNear(a.PointList1[0].front(), a.PointList1[0].back());
  EXPECT_TRUE(a.OwnsList2);
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, 0);
  EXPECT_TRUE(SlotsCleared());
}

TEST_F(Annotations, FacesAtThirtyDegreesGiveTheirAngleWithTheApexOnTheirLine) {
  const float c = std::cos(3.14159265f / 6), s = std::sin(3.14159265f / 6);
  auto on_b = [&](float t, float z) { return TVector3{t * c, t * s, z}; };
  const int f = BuildTestMesh({{TVector3{1, 0, -1}, TVector3{3, 0, 1}, TVector3{5, 0, -1}},
                               {on_b(1, -1), on_b(3, 1), on_b(5, -1)}});
  ASSERT_EQ(FileAt(f).ShellCount, 2);
  FacePick(1, f, 1, {0, 1, 0}, {3, 0, 0});
  FacePick(2, f, 2, {-s, c, 0}, on_b(3, 0));
  ASSERT_FALSE(g.Pick.PickRecord[2].Facets.empty());
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  const TAnnotation& a = Annotation(0);
  EXPECT_EQ(a.Kind, kAnnotationAngle);
  EXPECT_EQ(a.Text, "Angle: 30.00");
  // The apex lies on the line where the two planes meet (the z axis).
  EXPECT_NEAR(a.P3.X, 0, kEps);
  EXPECT_NEAR(a.P3.Y, 0, kEps);
  EXPECT_NEAR(std::fabs(a.DimDir.Z), 1, kEps);
  EXPECT_TRUE(SlotsCleared());
}

TEST_F(Annotations, AFaceAndAnAxisGiveTheAngleBetweenAxisAndPlane) {
  const int f = BuildTestMesh(Box({0, 0, -1}, {6, 6, 0}));
  const float c = std::cos(3.14159265f / 6), s = std::sin(3.14159265f / 6);
  FacePick(1, f, 1, {0, 0, 1}, {3, 3, 0});
  AxisPick(2, 0, 0, {1 + 2 * c, 0, 2 * s}, {c, 0, s});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(Annotation(0).Text, "Angle: 30.00");
  ExpectNear(Annotation(0).P3, {1, 0, 0});
}

TEST_F(Annotations, TwoPointsGiveTheDistanceAndItsComponents) {
  PointPick(1, 1, 1, {1, 2, 3});
  PointPick(2, 1, 1, {4, 0, 7});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(Annotation(0).Text, "Distance: 5.385@@(3.000, 2.000, 4.000)");
  EXPECT_EQ(Annotation(0).Flags, kDimStraight | kDimPointA | kDimPointB);
}

TEST_F(Annotations, CoincidentPointsStillGetALabelDirection) {
  PointPick(1, 1, 1, {1, 1, 1});
  PointPick(2, 1, 1, {1, 1, 1});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  const TAnnotation& a = Annotation(0);
  EXPECT_EQ(a.Text, "Distance: 0.000@@(0.000, 0.000, 0.000)");
  ExpectNear(a.DimDir, {0, 0, 0});
  EXPECT_TRUE(Finite(a.Dir1));
  EXPECT_NEAR(VectorLength(a.Dir1), 1, kEps);
}

TEST_F(Annotations, APointAndAFaceMeasurePerpendicularToTheFace) {
  const int f = BuildTestMesh(Box({0, 0, 0}, {4, 4, 2}));
  PointPick(1, f, 1, {1, 1, 5});
  FacePick(2, f, 1, {0, 0, 1}, {3, 3, 2});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(Annotation(0).Text, "Distance: 3.000");
  ExpectNear(Annotation(0).P2, {1, 1, 2});
}

TEST_F(Annotations, SkewEdgesSayTheyAreNotInAPlane) {
  AxisPick(1, 0, 0, {0, 0, 0}, {1, 0, 0});
  AxisPick(2, 0, 0, {0, 1, 0}, {0, 0, 1});
  CreateDimensionFromPicks();
  EXPECT_TRUE(g.Scene.Annotations.empty());
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text,
            "Edges are not in a Plane\r\n\r\nCannot create this Annotation.");
  EXPECT_TRUE(SlotsCleared());
}

TEST_F(Annotations, EdgesThatMeetGiveTheirAngleAtTheirCrossing) {
  AxisPick(1, 0, 0, {2, 0, 0}, {1, 0, 0});
  const float c = std::cos(3.14159265f / 3), s = std::sin(3.14159265f / 3);
  AxisPick(2, 0, 0, {c, s, 0}, {c, s, 0});
  CreateDimensionFromPicks();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(Annotation(0).Text, "Angle: 60.00");
  ExpectNear(Annotation(0).P3, {0, 0, 0});
}

TEST_F(Annotations, PicksThatMeasureNothingAreKept) {
  const int f = BuildTestMesh(Box({0, 0, 0}, {4, 4, 2}));
  FacePick(1, f, 1, {0, 0, 1}, {0, 0, 2});
  g.Pick.PickRecord[1].PickKind = kPickKindElementBox;
  PointPick(2, 1, 1, {1, 1, 1});
  CreateDimensionFromPicks();
  EXPECT_TRUE(g.Scene.Annotations.empty());
  EXPECT_TRUE(g.Pick.PickRecord[1].Used && g.Pick.PickRecord[2].Used);
  EXPECT_TRUE(hooks_.Messages.empty());
}

TEST_F(Annotations, FeetOfADistanceByMode) {
  struct Row {
    const char* name;
    int mode, kind_a;
    TVector3 a, dir_a;
    int kind_b;
    TVector3 b, dir_b;
    TVector3 want_a, want_b;
  };
  const Row rows[] = {
      {"faces, A first",
       1,
       kDimPickFace,
       {0, 0, 2},
       {0, 0, 1},
       kDimPickFace,
       {3, 1, 0},
       {0, 0, -1},
       {3, 1, 2},
       {3, 1, 0}},
      {"faces, B first",
       2,
       kDimPickFace,
       {0, 0, 2},
       {0, 0, 1},
       kDimPickFace,
       {3, 1, 0},
       {0, 0, -1},
       {0, 0, 2},
       {0, 0, 0}},
      // Mode 0 moves the end whose foot lies nearer: B's foot (0, 0, 0) is 3.16 from B, A's
      // foot (3, 1, 2) 3.16 from A: equal, so B moves.
      {"faces, nearer foot",
       0,
       kDimPickFace,
       {0, 0, 2},
       {0, 0, 1},
       kDimPickFace,
       {3, 1, 0},
       {0, 0, -1},
       {0, 0, 2},
       {0, 0, 0}},
      {"face and point",
       1,
       kDimPickFace,
       {0, 0, 2},
       {0, 0, 1},
       kDimPickPoint,
       {5, 5, 7},
       {0, 0, 1},
       {5, 5, 2},
       {5, 5, 7}},
      {"point and face",
       1,
       kDimPickPoint,
       {5, 5, 7},
       {0, 0, 1},
       kDimPickFace,
       {0, 0, 2},
       {0, 0, 1},
       {5, 5, 7},
       {5, 5, 2}},
      {"axis and point",
       1,
       kDimPickAxis,
       {0, 0, 0},
       {2, 0, 0},
       kDimPickPoint,
       {5, 3, 0},
       {0, 0, 1},
       {5, 0, 0},
       {5, 3, 0}},
      {"point and axis",
       1,
       kDimPickPoint,
       {5, 3, 0},
       {0, 0, 1},
       kDimPickAxis,
       {0, 0, 0},
       {2, 0, 0},
       {5, 3, 0},
       {5, 0, 0}},
      // Parallel axes: B's start lies nearest to segment A; A moves to its foot.
      {"two axes",
       1,
       kDimPickAxis,
       {0, 0, 0},
       {4, 0, 0},
       kDimPickAxis,
       {1, 3, 0},
       {4, 0, 0},
       {1, 0, 0},
       {1, 3, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TVector3 a = r.a, b = r.b;
    AdjustDimensionPoints(r.mode, r.kind_a, a, r.dir_a, r.kind_b, b, r.dir_b);
    ExpectNear(a, r.want_a);
    ExpectNear(b, r.want_b);
  }
}

// A plate 2 mm thick, and a second plate 3 mm above it.
class WallDimensions : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    std::vector<TTriangle> t = Box({0, 0, 0}, {20, 20, 2});
    for (const TTriangle& u : Box({0, 0, 5}, {20, 20, 6})) t.push_back(u);
    file_ = BuildTestMesh(t);
    ASSERT_EQ(FileAt(file_).ShellCount, 2);
  }
  void PickTop(const TVector3& p) {
    TFacet* facet = FacetAt(file_, 1, p, {0, 0, 1});
    ASSERT_NE(facet, nullptr);
    PointPick(1, file_, 1, p, {0, 0, 1}, facet);
  }
  int file_ = 0;
};

TEST_F(WallDimensions, ATwoMillimetreWallMeasuresTwoFromItsFaceAndFromItsEdges) {
  const struct {
    const char* name;
    TVector3 p;
  } rows[] = {
      {"inside a facet", {5, 12, 2}},
      // On the diagonal that the two facets of the top share: the neighbour facet lies at zero
      // distance and must not count.
      {"on the edge between two facets", {10, 10, 2}},
      // On the outer edge: the side face runs along the ray and must not count either.
      {"on the plate's edge", {20, 7, 2}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    g.Scene.Annotations.clear();
    PickTop(r.p);
    CreateThicknessDimension();
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    EXPECT_EQ(Annotation(0).Text, "Thickness: 2.000");
    ExpectNear(Annotation(0).P2, {r.p.X, r.p.Y, 0});
    EXPECT_EQ(Annotation(0).Shell2, 1);
    EXPECT_TRUE(SlotsCleared());
  }
}

TEST_F(WallDimensions, TheClearanceReachesTheNextPart) {
  PickTop({5, 12, 2});
  CreateClearanceDimension();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(Annotation(0).Text, "Clearance: 3.000");
  EXPECT_EQ(Annotation(0).Flags, kClearanceFlag);
  EXPECT_EQ(Annotation(0).Shell2, 2);
  // Above the upper plate nothing is in front: no annotation, no message, the picks go.
  TFacet* facet = FacetAt(file_, 2, {5, 12, 6}, {0, 0, 1});
  ASSERT_NE(facet, nullptr);
  PointPick(1, file_, 2, {5, 12, 6}, {0, 0, 1}, facet);
  CreateClearanceDimension();
  EXPECT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_TRUE(hooks_.Messages.empty());
  EXPECT_TRUE(SlotsCleared());
}

TEST_F(Annotations, ACircleThroughThreePointsGivesItsRadius) {
  TPickSlot& s = g.Pick.PickRecord[1];
  s.Used = true;
  s.File = 1;
  s.Shell = 1;
  ASSERT_TRUE(CircleFrom3Points({3, 0, 1}, {0, 3, 1}, {-3, 0, 1}, s.CircleCentre, s.CircleRadius,
                                s.CircleAxisU, s.CircleAxisV));
  s.CircleValid = true;
  CreateRadiusDimension();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  const TAnnotation& a = Annotation(0);
  EXPECT_EQ(a.Text, "Radius: 3.000");
  ExpectNear(a.P1, {0, 0, 1});
  EXPECT_NEAR(PointDistance(a.P1, a.P2), 3, kEps);
  EXPECT_NEAR(std::fabs(a.DimDir.Z), 1, kEps);
  // Without circle data nothing is made.
  PointPick(1, 1, 1, {0, 0, 0});
  CreateRadiusDimension();
  EXPECT_EQ(g.Scene.Annotations.size(), 1u);
}

TEST_F(Annotations, SinglePickReadOutsAndTheirTexts) {
  const int f = BuildTestMesh(Box({0, 0, 0}, {4, 4, 2}));
  TVertex* corner = nullptr;
  for (TVertex* v = ShellAt(f, 1).Vertices; v; v = v->Next)
    if (v->X == 4 && v->Y == 4 && v->Z == 2) corner = v;
  ASSERT_NE(corner, nullptr);
  PointPick(1, f, 1, {4, 4, 2});
  g.Pick.PickRecord[1].PickItem = corner;
  g.Pick.PickRecord[1].ItemKind = kPickItemVertex;
  CreateVertexAnnotation();
  PointPick(1, f, 1, {1, 2, 2}, {0, 0, 1});
  CreatePointAnnotation();
  TFacet* top = FacetAt(f, 1, {3, 1, 2}, {0, 0, 1});
  AxisPick(1, f, 1, {0, 0, 2}, {4, 0, 0});
  g.Pick.PickRecord[1].PickItem = top;
  g.Pick.PickRecord[1].ItemKind = kPickItemFacet;
  CreateEdgeDimension();
  PointPick(1, f, 1, {1, 1, 1});
  CreateBoxDimension();
  PointPick(1, f, 1, {1, 1, 2}, {0, 0, 1});
  CreateNoteAnnotation();
  ASSERT_EQ(g.Scene.Annotations.size(), 5u);
  EXPECT_EQ(Annotation(0).Text, "Vertex: 4.000, 4.000, 2.000");
  // The label points away from the corner along the summed normals of its facets.
  EXPECT_GT(Annotation(0).Dir1.X, 0.3f);
  EXPECT_GT(Annotation(0).Dir1.Y, 0.3f);
  EXPECT_GT(Annotation(0).Dir1.Z, 0.3f);
  EXPECT_EQ(Annotation(1).Text, "Point: 1.000, 2.000, 2.000");
  EXPECT_EQ(Annotation(2).Text, "Edge: 4.000");
  ExpectNear(Annotation(2).Dir1, {0, 0, 1});
  EXPECT_EQ(Annotation(3).Text, "");
  ExpectNear(Annotation(3).P1, {2, 2, 1});
  EXPECT_EQ(Annotation(4).Text, "New Note");
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, 4);
  EXPECT_EQ(g.UiState.Measure.NoteMemo, std::vector<std::string>{"New Note"});
  EXPECT_EQ(Annotation(4).File2, -1);
}

// Every label's numbers are written with the program's decimal separator: '.' as the program
// starts, the separator it holds otherwise.
TEST(DimensionTexts, NumbersUseTheProgramsDecimalSeparator) {
  ResetProgramState();
  struct Case {
    uint8_t Kind;
    int32_t Flags;
    const char* Point;  // with '.'
    const char* Comma;  // with ','
  };
  const Case cases[] = {
      {kAnnotationDistance, 0, "Distance: 2.500", "Distance: 2,500"},
      {kAnnotationDistance, kDimPointA | kDimPointB, "Distance: 2.500@@(1.500, 2.000, 0.000)",
       "Distance: 2,500@@(1,500, 2,000, 0,000)"},
      {kAnnotationRadius, 0, "Radius: 2.500", "Radius: 2,500"},
      {kAnnotationThickness, 0, "Thickness: 2.500", "Thickness: 2,500"},
      {kAnnotationEdgeLength, 0, "Edge: 2.500", "Edge: 2,500"},
      {kAnnotationPoint, 0, "Point: 1.000, 2.000, 3.000", "Point: 1,000, 2,000, 3,000"},
      {kAnnotationAngle, 0, "Angle: 90.00", "Angle: 90,00"},
  };
  EXPECT_EQ(g.Startup.DecimalSeparator, '.');
  for (const Case& c : cases) {
    TAnnotation a;
    a.Kind = c.Kind;
    a.Flags = c.Flags;
    a.P1 = {1, 2, 3};
    a.P2 = {2.5f, 4, 3};
    a.Dir1 = {1, 0, 0};
    a.Dir2 = {0, 1, 0};
    g.Startup.DecimalSeparator = '.';
    EXPECT_EQ(DimensionText(a), c.Point);
    g.Startup.DecimalSeparator = ',';
    EXPECT_EQ(DimensionText(a), c.Comma);
  }
  ResetProgramState();
}

TEST_F(Annotations, AnInvalidDimensionIsReportedAndTheListPacked) {
  PointPick(1, 1, 1, {0, 0, 0});
  PointPick(2, 1, 1, {2, 0, 0});
  CreateDimensionFromPicks();
  PointPick(1, 1, 1, {0, 0, 0});
  CreateNoteAnnotation();
  ASSERT_EQ(g.Scene.ActiveAnnotationIndex, 1);
  UpdateDimensionText(0, 2);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text,
            "The Dimension \"Distance: 2.000@@(2.000, 0.000, 0.000)\" is invalid.\r\nThis "
            "Dimension must be deleted.");
  EXPECT_EQ(g.Scene.Annotations[0], nullptr);
  PackAnnotations();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, 0) << "the active note keeps being the active one";
  EXPECT_EQ(Annotation(0).Kind, kAnnotationNote);
}

class FaceOutlines : public AnnotationTest {
 protected:
  TPointRuns Outline(const std::vector<TTriangle>& triangles) {
    const int f = BuildTestMesh(triangles);
    TPickSlot& s = g.Pick.PickRecord[1];
    s.File = f;
    s.Shell = 1;
    s.Facets = {ShellAt(f, 1).Facets};
    TPointRuns runs;
    BuildFaceOutline(1, runs, 0.2f);
    return runs;
  }
};

TEST_F(FaceOutlines, ATriangleIsOneClosedRun) {
  const TPointRuns runs = Outline({{TVector3{0, 0, 0}, TVector3{2, 0, 0}, TVector3{0, 2, 0}}});
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 4u) << "three corners and the closing point";
  ExpectNear(runs[0].front(), runs[0].back());
}

TEST_F(FaceOutlines, StraightBoundaryEdgesMergeIntoTheCorners) {
  for (float turn : {0.0f, 30.0f}) {
    SCOPED_TRACE(turn);
    ResetProgramState();
    // A 3 x 2 grid of squares, each two triangles, turned about z.
    const TMatrix4 r = CreateRotationMatrixDeg({0, 0, 1}, turn);
    auto p = [&](float x, float y) {
      TVector3 q;
      VectorTransform({x, y, 0}, r, q);
      return q;
    };
    std::vector<TTriangle> t;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) {
        t.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
        t.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
      }
    const TPointRuns runs = Outline(t);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 5u) << "four corners and the closing point";
    const TVector3 corners[] = {p(0, 0), p(3, 0), p(3, 2), p(0, 2), p(0, 0)};
    for (int k = 0; k < 5; ++k) ExpectNear(runs[0][k], corners[k], 1e-4f);
  }
}

TEST_F(FaceOutlines, APlateWithAHoleGivesTwoRuns) {
  const TVector3 o[4] = {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}};
  const TVector3 in[4] = {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}};
  std::vector<TTriangle> t;
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    t.push_back({o[k], o[n], in[n]});
    t.push_back({o[k], in[n], in[k]});
  }
  const TPointRuns runs = Outline(t);
  ASSERT_EQ(runs.size(), 2u);
  for (const auto& run : runs) {
    EXPECT_EQ(run.size(), 5u);
    ExpectNear(run.front(), run.back());
  }
}

TEST_F(FaceOutlines, TheFaceEndsWhereTheNormalTurns) {
  // The top of a box: its sides turn by 90 degrees, so only the top's square is the outline.
  const int f = BuildTestMesh(Box({0, 0, 0}, {4, 4, 2}));
  FacePick(1, f, 1, {0, 0, 1}, {1, 1, 2});
  TPointRuns runs;
  BuildFaceOutline(1, runs, 0.2f);
  ASSERT_EQ(runs.size(), 1u);
  for (const TVector3& p : runs[0]) EXPECT_FLOAT_EQ(p.Z, 2);
}

}  // namespace
}  // namespace vx
