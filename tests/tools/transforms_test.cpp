// The shell transforms and their undo: mirror keeps closed meshes closed, outward and
// consistently linked (over random meshes), every undo kind puts the scene back (annotations
// the transform dropped included), a copy leaves its source alone and its undo removes only the
// copies, explode offsets follow a move of the geometry, and the drag snap and the placement's
// perpendicular axis.
#include "tools/transforms.h"

#include "model/facet_fields.h"

#include "model/geometry.h"
#include "model/globals.h"
#include "model/mesh_build.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "support/mesh_fixtures.h"
#include "tools/drag_transform.h"
#include "tools/explode_tool.h"
#include "tools/placement_tool.h"
#include "tools/transform_panels.h"
#include "tools/transform_undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace vx {
namespace {

using test::TTriangle;

// A closed sphere of lat-long triangles whose vertices lie at random radii 0.7 .. 1.3 about
// `centre`, each vertex computed once so the triangles share it.
std::vector<TTriangle> JitteredSphere(std::mt19937& rng, const TVector3& centre, int rings,
                                      int sectors) {
  std::uniform_real_distribution<float> radius(0.7f, 1.3f);
  std::vector<std::vector<TVector3>> p(rings + 1, std::vector<TVector3>(sectors));
  const TVector3 top{centre.X, centre.Y, centre.Z + radius(rng)};
  const TVector3 bottom{centre.X, centre.Y, centre.Z - radius(rng)};
  for (int i = 1; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      const double th = M_PI * i / rings, ph = 2 * M_PI * j / sectors;
      const float r = radius(rng);
      p[i][j] = {centre.X + r * static_cast<float>(std::sin(th) * std::cos(ph)),
                 centre.Y + r * static_cast<float>(std::sin(th) * std::sin(ph)),
                 centre.Z + r * static_cast<float>(std::cos(th))};
    }
  std::vector<TTriangle> t;
  for (int j = 0; j < sectors; ++j) {
    const int k = (j + 1) % sectors;
    t.push_back({top, p[1][j], p[1][k]});
    t.push_back({bottom, p[rings - 1][k], p[rings - 1][j]});
    for (int i = 1; i + 1 < rings; ++i) {
      t.push_back({p[i][j], p[i + 1][j], p[i + 1][k]});
      t.push_back({p[i][j], p[i + 1][k], p[i][k]});
    }
  }
  return t;
}

double SignedVolume(const TShell& s) {
  // About the first vertex, in double, so that a part far from the origin keeps its digits.
  const TVertex& o = *s.Vertices;
  auto d = [&o](const TVertex* v, double out[3]) {
    out[0] = static_cast<double>(v->X) - o.X;
    out[1] = static_cast<double>(v->Y) - o.Y;
    out[2] = static_cast<double>(v->Z) - o.Z;
  };
  double v = 0;
  for (const TFacet* f = s.Facets; f; f = f->Next) {
    double a[3], b[3], c[3];
    d(f->Vertex[0], a);
    d(f->Vertex[1], b);
    d(f->Vertex[2], c);
    v += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
          a[2] * (b[0] * c[1] - b[1] * c[0])) /
         6.0;
  }
  return v;
}

// Every edge's neighbour holds the edge the other way round and links back; every facet's
// normal agrees with its winding.
void ExpectConsistentlyLinked(const TShell& s) {
  int facets = 0;
  for (const TFacet* f = s.Facets; f; f = f->Next, ++facets) {
    TVector3 e1{f->Vertex[1]->X - f->Vertex[0]->X, f->Vertex[1]->Y - f->Vertex[0]->Y,
                f->Vertex[1]->Z - f->Vertex[0]->Z};
    TVector3 e2{f->Vertex[2]->X - f->Vertex[0]->X, f->Vertex[2]->Y - f->Vertex[0]->Y,
                f->Vertex[2]->Z - f->Vertex[0]->Z};
    TVector3 c;
    VectorCross(e1, e2, c);
    EXPECT_GT(c.X * f->Normal.X + c.Y * f->Normal.Y + c.Z * f->Normal.Z, 0) << "facet " << facets;
    for (int j = 0; j < 3; ++j) {
      const TFacet* n = f->Neighbour[j];
      ASSERT_NE(n, nullptr) << "facet " << facets << " edge " << j;
      const TVertex* a = f->Vertex[j];
      const TVertex* b = f->Vertex[NextCorner(j)];
      int back = -1;
      for (int k = 0; k < 3; ++k)
        if (n->Vertex[k] == b && n->Vertex[NextCorner(k)] == a) back = k;
      ASSERT_GE(back, 0) << "the neighbour runs the edge the other way";
      EXPECT_EQ(n->Neighbour[back], f);
    }
  }
  EXPECT_EQ(facets, s.FacetCount);
}

class Transforms : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
  static std::vector<TVector3> Points(const TShell& s) {
    std::vector<TVector3> out;
    for (const TVertex* v = s.Vertices; v; v = v->Next) out.push_back({v->X, v->Y, v->Z});
    return out;
  }
  static void ExpectPointsNear(const std::vector<TVector3>& a, const std::vector<TVector3>& b,
                               float tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].X, b[i].X, tolerance) << i;
      EXPECT_NEAR(a[i].Y, b[i].Y, tolerance) << i;
      EXPECT_NEAR(a[i].Z, b[i].Z, tolerance) << i;
    }
  }
  // The element list's rows of the files' shells, with `file`'s shell 1 selected.
  static void SelectShellRow(int file) {
    TVirtualTree& tree = g.Scene.ElementTree;
    tree.Clear();
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      TVTNode* node = tree.AddChild(f, 0, "file", true, nullptr);
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
        tree.AddChild(f, s, ShellAt(f, s).Name, true, node);
    }
    tree.FindByIndex(file, 1)->Selected = true;
  }
};

TEST_F(Transforms, MirrorKeepsRandomClosedMeshesClosedOutwardAndLinked) {
  std::mt19937 rng(19);
  std::uniform_real_distribution<float> where(-50, 50);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ResetProgramState();
    const int f = test::BuildTestMesh(
        round == 0 ? test::Box({0, 0, 0}, {2, 1, 3})
                   : JitteredSphere(rng, {where(rng), where(rng), where(rng)}, 5 + round, 7));
    TShell& s = ShellAt(f, 1);
    const double volume = SignedVolume(s);
    ASSERT_GT(volume, 0);
    ASSERT_EQ(s.BadEdgeCount, 0);
    const int plane = round % 3;
    const TVector3 point{where(rng), where(rng), where(rng)};
    const std::vector<TVector3> before = Points(s);
    MirrorSelection({{f, 1}}, point, plane);
    EXPECT_NEAR(SignedVolume(s), volume, 1e-3 * volume) << "positive, as before";
    EXPECT_EQ(s.BadEdgeCount, 0);
    ExpectConsistentlyLinked(s);
    const std::vector<TVector3> after = Points(s);
    ASSERT_EQ(after.size(), before.size());
    const int c = plane == 0 ? 2 : plane == 1 ? 1 : 0;
    for (size_t i = 0; i < after.size(); ++i) {
      const float b[3] = {before[i].X, before[i].Y, before[i].Z};
      const float a[3] = {after[i].X, after[i].Y, after[i].Z};
      const float p[3] = {point.X, point.Y, point.Z};
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], k == c ? 2 * p[k] - b[k] : b[k], 1e-3f) << i;
    }
  }
}

// A move shifts the stored box instead of walking the facets: the box is the one a walk gives.
TEST_F(Transforms, AMovedBoxIsExactlyTheBoxOfTheMovedFacets) {
  std::mt19937 rng(3);
  const int f = test::BuildTestMesh(JitteredSphere(rng, {1e5f, -3, 0.1f}, 9, 11));
  TShell& s = ShellAt(f, 1);
  for (const TVector3 delta : {TVector3{0.1f, -0.3f, 7}, TVector3{-1e5f, 1e-3f, 1e4f}}) {
    MoveSelection({{f, 1}}, delta);
    const TVector3 lo = s.BoxMin, hi = s.BoxMax;
    RecalcShellBounds(f, 1);
    EXPECT_EQ(lo.X, s.BoxMin.X);
    EXPECT_EQ(lo.Y, s.BoxMin.Y);
    EXPECT_EQ(lo.Z, s.BoxMin.Z);
    EXPECT_EQ(hi.X, s.BoxMax.X);
    EXPECT_EQ(hi.Y, s.BoxMax.Y);
    EXPECT_EQ(hi.Z, s.BoxMax.Z);
  }
}

TEST_F(Transforms, RotationAxesAreNormalised) {
  const int f = test::BuildTestMesh(test::Box({1, 0, 0}, {2, 1, 1}));
  const std::vector<TVector3> before = Points(ShellAt(f, 1));
  RotateSelection({{f, 1}}, {0, 0, 0}, {0, 0, 7}, 90);
  const std::vector<TVector3> turned = Points(ShellAt(f, 1));
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(turned[i].X, -before[i].Y, 1e-5);
    EXPECT_NEAR(turned[i].Y, before[i].X, 1e-5);
    EXPECT_NEAR(turned[i].Z, before[i].Z, 1e-5);
  }
  RotateSelection({{f, 1}}, {0, 0, 0}, {0, 0, 0}, 90);  // no axis: nothing turns
  ExpectPointsNear(Points(ShellAt(f, 1)), turned, 0);
}

TEST_F(Transforms, EveryPanelTransformIsUndoneWithTheAnnotationsItDropped) {
  const struct {
    const char* Name;
    void (*Setup)();
    void (*Apply)();
  } rows[] = {
      {"move",
       [] {
         g.UiState.Transform.Move[0] = "1,5";
         g.UiState.Transform.Move[2] = "-2";
       },
       ApplyMoveFromPanel},
      {"rotate",
       [] {
         g.UiState.Transform.RotAxis = 1;
         g.UiState.Transform.RotAngle = "33";
         g.UiState.Transform.RotCentre = kAroundMinimum;
       },
       ApplyRotateFromPanel},
      {"mirror",
       [] {
         g.UiState.Transform.MirrorPlane = 2;
         g.UiState.Transform.MirrorCentre = kAroundOrigin;
         UpdateMirrorCentre();
       },
       ApplyMirrorFromPanel},
      {"scale",
       [] {
         g.UiState.Transform.ScaleMode = kScaleCustom;
         g.UiState.Transform.ScaleUniform = false;
         g.UiState.Transform.Scale[0] = "2";
         g.UiState.Transform.Scale[1] = "0.5";
         g.UiState.Transform.Scale[2] = "3";
       },
       ApplyScaleFromPanel},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    ResetProgramState();
    const int f = test::BuildTestMesh(test::Box({1, 2, 3}, {2, 4, 7}));
    test::BuildTestMesh(test::Box({10, 0, 0}, {11, 1, 1}));
    SelectShellRow(f);
    const std::vector<TVector3> before = Points(ShellAt(f, 1));
    const std::vector<TVector3> other = Points(ShellAt(2, 1));
    auto note = std::make_unique<TAnnotation>();
    note->Kind = 9;
    note->File1 = f;
    note->Shell1 = 1;
    note->P1 = {1, 2, 3};
    g.Scene.Annotations.push_back(std::move(note));
    row.Setup();
    row.Apply();
    ASSERT_EQ(g.Tools.TransformUndo.Selection.size(), 1u);
    const std::vector<TVector3> changed = Points(ShellAt(f, 1));
    double moved = 0;
    for (size_t i = 0; i < changed.size(); ++i)
      moved += std::abs(changed[i].X - before[i].X) + std::abs(changed[i].Y - before[i].Y) +
               std::abs(changed[i].Z - before[i].Z);
    EXPECT_GT(moved, 0.5);
    ExpectPointsNear(Points(ShellAt(2, 1)), other, 0);
    g.Scene.Annotations.clear();  // as if the transform had dropped it as no longer valid
    UndoTransform();
    ExpectPointsNear(Points(ShellAt(f, 1)), before, 1e-4f);
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    EXPECT_EQ(g.Scene.Annotations[0]->Kind, 9);
    EXPECT_EQ(g.Scene.Annotations[0]->P1.Y, 2);
    EXPECT_EQ(g.Tools.TransformUndo.Kind, TUndoKind::None) << "the record is spent";
  }
}

// The record names shells by number: once the scene's structure changed, the numbers may name
// other shells, so the undo does nothing.
TEST_F(Transforms, AnUndoRecordOfAnotherSceneStructureIsDropped) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  SelectShellRow(f);
  g.UiState.Transform.Move[1] = "2";
  ApplyMoveFromPanel();
  const std::vector<TVector3> moved = Points(ShellAt(f, 1));
  ++g.Scene.StructureStamp;
  UndoTransform();
  ExpectPointsNear(Points(ShellAt(f, 1)), moved, 0);
  EXPECT_EQ(g.Tools.TransformUndo.Kind, TUndoKind::None);
  EXPECT_FALSE(g.UiState.Undo.Move);
}

TEST_F(Transforms, UndoOfACopyRemovesTheCopyNotWhatIsSelectedThen) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  test::BuildTestMesh(test::Box({5, 0, 0}, {6, 1, 1}));
  SelectShellRow(f);
  const int shells = g.Scene.Files[f].ShellCount;
  const std::vector<TVector3> source = Points(ShellAt(f, 1));
  g.UiState.Transform.Move[0] = "3";
  g.UiState.Transform.MoveCreateCopy = true;
  ApplyMoveFromPanel();
  EXPECT_EQ(g.Tools.TransformUndo.Kind, TUndoKind::Copies);
  const int files_after = g.Scene.FileCount;
  const int shells_after = g.Scene.Files[f].ShellCount;
  EXPECT_EQ(shells_after + files_after, shells + 2 + 1) << "one copy, of the shell or its file";
  ExpectPointsNear(Points(ShellAt(f, 1)), source, 0);  // the source stays
  // Another row is selected now; the undo still removes the copy alone.
  g.Scene.ElementTree.ClearSelection();
  g.Scene.ElementTree.FindByIndex(2, 1)->Selected = true;
  UndoTransform();
  EXPECT_EQ(g.Scene.FileCount, 2);
  EXPECT_EQ(g.Scene.Files[f].ShellCount, shells);
  EXPECT_EQ(g.Scene.Files[2].ShellCount, 1);
  ExpectPointsNear(Points(ShellAt(f, 1)), source, 0);
}

TEST_F(Transforms, ExplodeStepsAreUndoneAndTheirOffsetFollowsAMove) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  SelectShellRow(f);
  g.UiState.Explode.Visible = true;
  g.UiState.Explode.SelectionMode = TExplodeSelection::ElementList;
  g.Display.ExplodeOffset = {0, 4, 0};
  ExplodeMoveSelection();
  TShell& s = ShellAt(f, 1);
  ASSERT_TRUE(s.HasTransform);
  auto shown = [&s] {
    const TVertex* v = s.Vertices;
    TVector3 p{v->X, v->Y, v->Z}, q;
    VectorTransform(p, s.Transform, q);
    return q;
  };
  const TVector3 shown_before = shown();
  const TVector3 first{s.Vertices->X, s.Vertices->Y, s.Vertices->Z};
  EXPECT_FLOAT_EQ(shown_before.Y, first.Y + 4);
  // The geometry moves by (2, 0, 0): the shown part moves with it and keeps its offset.
  MoveSelection({{f, 1}}, {2, 0, 0});
  EXPECT_NEAR(shown().X, shown_before.X + 2, 1e-5);
  EXPECT_NEAR(shown().Y, shown_before.Y, 1e-5);
  // The explode step's undo is gone with the move's change of the record; a new step undoes.
  g.Display.ExplodeOffset = {0, 0, 1};
  SelectShellRow(f);
  const TMatrix4 before = s.Transform;
  ExplodeMoveSelection();
  UndoTransform();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(s.Transform[i], before[i], 1e-6) << i;
  ResetAllExplodePositions();
  EXPECT_FALSE(s.HasTransform);
}

TEST(DragSnap, StepsOfFiveDegreesWithHalvesToEven) {
  const struct {
    float In, Out;
  } rows[] = {{7.4f, 10}, {2.4f, 5}, {-7.4f, -10}, {2.0f, 0}, {0, 0}, {-2.0f, 0}, {12.6f, 15}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.In);
    EXPECT_FLOAT_EQ(SnapDragAngle(row.In), row.Out);
  }
}

TEST(PlacementAxis, PerpendicularToAnyNormal) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> c(-1, 1);
  std::vector<TVector3> normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 1, 0}, {1, 1, 1}};
  for (int i = 0; i < 50; ++i) normals.push_back({c(rng), c(rng), c(rng)});
  for (const TVector3& n : normals) {
    const TVector3 a = PerpendicularAxis(n);
    const float len = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    EXPECT_NEAR(a.X * a.X + a.Y * a.Y + a.Z * a.Z, 1, 1e-5);
    EXPECT_NEAR((a.X * n.X + a.Y * n.Y + a.Z * n.Z) / len, 0, 1e-5);
  }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

bool SameBits(const TVector3& a, const TVector3& b) {
  return std::memcmp(&a, &b, sizeof(TVector3)) == 0;
}

TVector3 Negated(const TVector3& v) { return {-v.X, -v.Y, -v.Z}; }

// Corner normals turn as the facet normal does, bit for bit, also where the corner-normal table
// shares them with the facets of a shell that stays where it is; a mirror swaps them with the
// corners.
TEST_F(Transforms, CornerNormalsTurnWithTheirFacetAndNoOtherShellsNormals) {
  const int a = test::BuildTestMesh(test::Box({0, 0, 0}, {2, 1, 3}));
  const int b = test::BuildTestMesh(test::Box({0, 0, 0}, {2, 1, 3}));
  for (const int f : {a, b}) {
    for (TFacet* facet = ShellAt(f, 1).Facets; facet; facet = facet->Next) {
      facet->NormalKind = kFacetCornerNormals;
      SetCornerNormals(*facet, facet->Normal, Negated(facet->Normal), facet->Normal);
    }
  }
  auto expect_corners = [](int f, const int sign[3]) {
    for (const TFacet* facet = ShellAt(f, 1).Facets; facet; facet = facet->Next)
      for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(SameBits(CornerNormalOf(*facet, k),
                             sign[k] > 0 ? facet->Normal : Negated(facet->Normal)))
            << "file " << f << " corner " << k;
  };
  const int kept[3] = {1, -1, 1};
  RotateSelection({{a, 1}}, {-1, 0, 0}, {1, 2, 3}, 30);
  expect_corners(a, kept);
  expect_corners(b, kept);
  const TVector3 first_b = ShellAt(b, 1).Facets->Normal;
  MirrorSelection({{a, 1}}, {0, 0.5f, 0}, 1);
  const int swapped[3] = {1, 1, -1};
  expect_corners(a, swapped);
  expect_corners(b, kept);
  EXPECT_TRUE(SameBits(ShellAt(b, 1).Facets->Normal, first_b));
}

}  // namespace
}  // namespace vx
