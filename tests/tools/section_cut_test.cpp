// The cut of the shells by the section plane and the contours chained from it: the cube's
// contour, planes through a face, an edge and a vertex, closed loops on closed meshes (also far
// from the origin and on planes through vertices), bridging of gaps and what is not bridged,
// shells under their own transformation, and the contour chain's layout.
#include "tools/section_cut.h"

#include "display/gl_library.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "support/mesh_fixtures.h"
#include "support/require.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace vx {
namespace {

using test::TTriangle;

struct TContour {
  std::vector<TVector3> Points;
  bool Closed = false;
};

std::vector<TContour> Contours(int file, int shell = 1) {
  std::vector<TContour> out;
  ForEachSectionContour(ShellAt(file, shell).SectionContours,
                        [&](const std::vector<TVector3>& p, bool closed) {
                          out.push_back({p, closed});
                        });
  return out;
}

TSectionCut PlaneAt(int axis, float position) {
  TSectionCut c;
  c.Plane[0] = c.Plane[1] = c.Plane[2] = 0;
  c.Plane[axis] = 1;
  c.Plane[3] = -position;
  return c;
}

void Contour(int file, const TSectionCut& cut) {
  FreeShellSectionData(file, 0);
  BuildSectionContours(file, 0, cut);
}

int SegmentCount(int file, int shell = 1) {
  int n = 0;
  for (const TSectionSegment* s = ShellAt(file, shell).SectionSegments; s; s = s->Next) ++n;
  return n;
}

std::set<std::tuple<float, float, float>> PointSet(const std::vector<TVector3>& p) {
  std::set<std::tuple<float, float, float>> s;
  for (const TVector3& v : p) s.insert({v.X, v.Y, v.Z});
  return s;
}

class SectionCut : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(SectionCut, ACubeCutHalfwayGivesOneClosedContourOfItsCornersAndDiagonals) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  Contour(f, PlaneAt(2, 0.5f));
  const std::vector<TContour> c = Contours(f);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(c[0].Closed);
  ASSERT_EQ(c[0].Points.size(), 8u) << "collinear points are kept";
  const auto expected = PointSet({{0, 0, 0.5f},
                                  {1, 0, 0.5f},
                                  {1, 1, 0.5f},
                                  {0, 1, 0.5f},
                                  {0.5f, 0, 0.5f},
                                  {1, 0.5f, 0.5f},
                                  {0.5f, 1, 0.5f},
                                  {0, 0.5f, 0.5f}});
  EXPECT_EQ(PointSet(c[0].Points), expected);
  // Consecutive points are neighbours on the square's outline (one step of 0.5).
  for (size_t i = 0; i < c[0].Points.size(); ++i) {
    const TVector3& a = c[0].Points[i];
    const TVector3& b = c[0].Points[(i + 1) % c[0].Points.size()];
    EXPECT_FLOAT_EQ(std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y), 0.5f);
  }
  // The section line: one segment per facet that crosses.
  FreeShellSectionData(f, 0);
  CutShellsByPlane(f, 0, PlaneAt(2, 0.5f));
  EXPECT_EQ(SegmentCount(f), 8);
}

TEST_F(SectionCut, PlanesThroughAFaceAnEdgeAndAVertex) {
  struct Row {
    const char* name;
    std::vector<TTriangle> mesh;
    int axis;
    float position;
    size_t contours;
    size_t points;  // of the first contour
  };
  // A box turned by 45 degrees about x: its top is an edge.
  std::vector<TTriangle> turned = test::Box({-1, -1, -1}, {1, 1, 1});
  const TMatrix4 r = CreateRotationMatrixDeg({1, 0, 0}, 45);
  for (TTriangle& t : turned)
    for (TVector3& p : t) VectorTransform(p, r, p);
  float top = -1e9f;
  for (const TTriangle& t : turned)
    for (const TVector3& p : t) top = std::max(top, p.Z);
  const Row rows[] = {
      {"the top face: its outline", test::Box({0, 0, 0}, {2, 3, 1}), 2, 1, 1, 4},
      {"the bottom face, the box above it: nothing", test::Box({0, 0, 0}, {2, 3, 1}), 2, 0, 0, 0},
      {"a ridge touching the plane: nothing", turned, 2, top, 0, 0},
      {"a vertex touching the plane: nothing", test::Octahedron({0, 0, 0}, 1), 2, 1, 0, 0},
      {"through the octahedron's equator", test::Octahedron({0, 0, 0}, 1), 2, 0, 1, 4},
      {"through the octahedron's apex along x", test::Octahedron({0, 0, 0}, 1), 0, -1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    const int f = test::BuildTestMesh(row.mesh);
    Contour(f, PlaneAt(row.axis, row.position));
    const std::vector<TContour> c = Contours(f);
    ASSERT_EQ(c.size(), row.contours);
    if (!c.empty()) {
      EXPECT_TRUE(c[0].Closed);
      EXPECT_EQ(c[0].Points.size(), row.points);
    }
  }
}

TEST_F(SectionCut, TheLineOfARidgeTouchingThePlaneIsDrawnButGivesNoContour) {
  // A tent: two facets meeting in the ridge (0,0,1)-(1,0,1), both below it.
  const std::vector<TTriangle> tent = {{TVector3{0, 0, 1}, {1, 0, 1}, {0.5f, 1, 0}},
                                       {TVector3{1, 0, 1}, {0, 0, 1}, {0.5f, -1, 0}}};
  const int f = test::BuildTestMesh(tent);
  CutShellsByPlane(f, 0, PlaneAt(2, 1));
  EXPECT_EQ(SegmentCount(f), 2) << "each facet draws the ridge";
  Contour(f, PlaneAt(2, 1));
  EXPECT_TRUE(Contours(f).empty());
}

// ---- Closed meshes give closed loops --------------------------------------------------------

// A UV sphere whose vertices are moved radially at random.
std::vector<TTriangle> JitteredSphere(const TVector3& c, float r, int rings, int segments,
                                      std::mt19937& rng) {
  std::uniform_real_distribution<float> jitter(-0.03f * r, 0.03f * r);
  const double pi = 3.14159265358979323846;
  std::vector<std::vector<TVector3>> grid(rings + 1, std::vector<TVector3>(segments));
  for (int i = 0; i <= rings; ++i) {
    const double theta = pi * i / rings;
    const int count = (i == 0 || i == rings) ? 1 : segments;
    const float rr = r + jitter(rng);
    for (int j = 0; j < segments; ++j) {
      if (count == 1 && j > 0) {
        grid[i][j] = grid[i][0];
        continue;
      }
      const float rj = count == 1 ? rr : r + jitter(rng);
      const double phi = 2 * pi * j / segments;
      grid[i][j] = {c.X + static_cast<float>(rj * std::sin(theta) * std::cos(phi)),
                    c.Y + static_cast<float>(rj * std::sin(theta) * std::sin(phi)),
                    c.Z + static_cast<float>(rj * std::cos(theta))};
    }
  }
  std::vector<TTriangle> out;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const int k = (j + 1) % segments;
      if (i > 0) out.push_back({grid[i][j], grid[i + 1][j], grid[i][k]});
      if (i + 1 < rings) out.push_back({grid[i][k], grid[i + 1][j], grid[i + 1][k]});
    }
  return out;
}

std::vector<TTriangle> JitteredTorus(const TVector3& c, float big, float small, int nu, int nv,
                                     std::mt19937& rng) {
  std::uniform_real_distribution<float> jitter(-0.05f * small, 0.05f * small);
  const double pi = 3.14159265358979323846;
  std::vector<std::vector<TVector3>> grid(nu, std::vector<TVector3>(nv));
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double u = 2 * pi * i / nu, v = 2 * pi * j / nv;
      const double rr = small + jitter(rng);
      grid[i][j] = {c.X + static_cast<float>((big + rr * std::cos(v)) * std::cos(u)),
                    c.Y + static_cast<float>((big + rr * std::cos(v)) * std::sin(u)),
                    c.Z + static_cast<float>(rr * std::sin(v))};
    }
  std::vector<TTriangle> out;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int i1 = (i + 1) % nu, j1 = (j + 1) % nv;
      out.push_back({grid[i][j], grid[i1][j], grid[i1][j1]});
      out.push_back({grid[i][j], grid[i1][j1], grid[i][j1]});
    }
  return out;
}

TEST_F(SectionCut, ClosedMeshesGiveOnlyClosedContoursAtAnyPlane) {
  std::mt19937 rng(1234);
  struct Row {
    const char* name;
    std::vector<TTriangle> mesh;
    float tolerance;  // of a contour point's distance from the plane
  };
  const TVector3 far{1e5f, -1e5f, 1e5f};
  Row rows[] = {
      {"jittered sphere", JitteredSphere({0.1f, 0.2f, 0.3f}, 2, 40, 60, rng), 1e-5f},
      {"jittered sphere far away", JitteredSphere(far, 2, 40, 60, rng), 0.02f},
      {"jittered torus far away", JitteredTorus(far, 5, 1.5f, 80, 30, rng), 0.02f},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    const int f = test::BuildTestMesh(row.mesh);
    ASSERT_EQ(FileAt(f).ShellCount, 1);
    const TShell& s = ShellAt(f, 1);
    ASSERT_EQ(s.BadEdgeCount, 0) << "the mesh is closed";
    std::vector<float> corners;
    for (const TVertex* v = s.Vertices; v; v = v->Next) corners.push_back(v->Z);
    std::uniform_int_distribution<int> axis_of(0, 2);
    std::uniform_real_distribution<float> t_of(0.02f, 0.98f);
    std::uniform_int_distribution<size_t> corner_of(0, corners.size() - 1);
    for (int trial = 0; trial < 60; ++trial) {
      const int axis = trial % 3 == 2 ? 2 : axis_of(rng);
      const float lo = axis == 0 ? s.BoxMin.X : axis == 1 ? s.BoxMin.Y : s.BoxMin.Z;
      const float hi = axis == 0 ? s.BoxMax.X : axis == 1 ? s.BoxMax.Y : s.BoxMax.Z;
      // Every third plane runs exactly through a vertex.
      const float position = trial % 3 == 2 ? corners[corner_of(rng)] : lo + (hi - lo) * t_of(rng);
      SCOPED_TRACE(::testing::Message() << "axis " << axis << " at " << position);
      Contour(f, PlaneAt(axis, position));
      const std::vector<TContour> c = Contours(f);
      if (trial % 3 != 2) {
        EXPECT_FALSE(c.empty());
      }
      bool vertex_on_plane = false;
      for (const TVertex* v = s.Vertices; v; v = v->Next)
        vertex_on_plane |= (axis == 0 ? v->X : axis == 1 ? v->Y : v->Z) == position;
      if (!vertex_on_plane) {
        // The two facets of every crossed edge give bit-identical crossing points.
        FreeShellSectionData(f, 0);
        CutShellsByPlane(f, 0, PlaneAt(axis, position));
        std::map<std::tuple<float, float, float>, int> ends;
        for (const TSectionSegment* g1 = s.SectionSegments; g1; g1 = g1->Next) {
          ++ends[{g1->Start.X, g1->Start.Y, g1->Start.Z}];
          ++ends[{g1->End.X, g1->End.Y, g1->End.Z}];
        }
        for (const auto& [point, count] : ends) EXPECT_EQ(count, 2);
      }
      for (const TContour& k : c) {
        EXPECT_TRUE(k.Closed);
        EXPECT_GE(k.Points.size(), 3u);
        for (const TVector3& p : k.Points) {
          const float v = axis == 0 ? p.X : axis == 1 ? p.Y : p.Z;
          EXPECT_NEAR(v, position, row.tolerance);
        }
      }
    }
  }
}

// One shell of loose triangles, each with vertices of its own (no neighbours).
int LooseShell(const std::vector<TTriangle>& triangles) {
  const int f = test::NewTestFile();
  TFileSet& file = FileAt(f);
  file.Shells.resize(2);
  file.ShellCount = 1;
  TShell& s = file.Shells[1];
  s.BoxMin = {1e30f, 1e30f, 1e30f};
  s.BoxMax = {-1e30f, -1e30f, -1e30f};
  for (const TTriangle& t : triangles) {
    TFacet* facet = gPools.Facets.Alloc();
    for (int k = 0; k < 3; ++k) {
      TVertex* v = gPools.Vertices.Alloc();
      v->X = t[k].X;
      v->Y = t[k].Y;
      v->Z = t[k].Z;
      facet->Vertex[k] = v;
      VectorMin(s.BoxMin, t[k], s.BoxMin);
      VectorMax(s.BoxMax, t[k], s.BoxMax);
    }
    if (s.FacetsTail) {
      s.FacetsTail->Next = facet;
    } else {
      s.Facets = facet;
    }
    s.FacetsTail = facet;
  }
  return f;
}

TEST_F(SectionCut, LooseTrianglesFarFromTheOriginStillCloseTheirContour) {
  // The crossings that two facets compute for one edge meet exactly, so the loop closes without
  // merging or bridging.
  const int f = LooseShell(test::Box({1e5f, 1e5f, 1e5f}, {1e5f + 3, 1e5f + 2, 1e5f + 1}));
  Contour(f, PlaneAt(2, 1e5f + 0.5f));
  const std::vector<TContour> c = Contours(f);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(c[0].Closed);
  EXPECT_EQ(c[0].Points.size(), 8u);
}

// ---- Open ends -------------------------------------------------------------------------------

// A square tube around the z axis from 0 to 1, side 10, open at both ends, with a slot of the
// given width cut out of the wall y = 0 around x = 5.
std::vector<TTriangle> SlottedTube(float slot) {
  std::vector<TTriangle> out;
  auto wall = [&](TVector3 a, TVector3 b) {
    const TVector3 a1{a.X, a.Y, 1}, b1{b.X, b.Y, 1};
    out.push_back({a, b, b1});
    out.push_back({a, b1, a1});
  };
  const float l = 5 - slot / 2, r = 5 + slot / 2;
  wall({0, 0, 0}, {l, 0, 0});
  wall({r, 0, 0}, {10, 0, 0});
  wall({10, 0, 0}, {10, 10, 0});
  wall({10, 10, 0}, {0, 10, 0});
  wall({0, 10, 0}, {0, 0, 0});
  return out;
}

TEST_F(SectionCut, GapsWithinTwoPercentOfTheDiagonalAreBridged) {
  const float diagonal = std::sqrt(10.0f * 10 + 10 * 10 + 1);
  struct Row {
    const char* name;
    float slot;
    bool closed;
    size_t points;
  } rows[] = {
      {"1 % of the diagonal", 0.01f * diagonal, true, 11},
      {"3 % of the diagonal", 0.03f * diagonal, false, 11},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    const int f = test::BuildTestMesh(SlottedTube(r.slot));
    Contour(f, PlaneAt(2, 0.5f));
    const std::vector<TContour> c = Contours(f);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].Closed, r.closed);
    EXPECT_EQ(c[0].Points.size(), r.points);
  }
}

TEST_F(SectionCut, OpenContoursSideBySideAreNotJoined) {
  // Two parallel sheets 1 % of the diagonal apart: their cuts are two open lines whose ends lie
  // close together sideways; no bridge continues either line forwards.
  std::vector<TTriangle> sheets;
  auto sheet = [&](float y) {
    sheets.push_back({TVector3{0, y, 0}, {10, y, 0}, {10, y, 1}});
    sheets.push_back({TVector3{0, y, 0}, {10, y, 1}, {0, y, 1}});
  };
  sheet(0);
  sheet(0.1f);
  const int f = LooseShell(sheets);
  Contour(f, PlaneAt(2, 0.5f));
  const std::vector<TContour> c = Contours(f);
  ASSERT_EQ(c.size(), 2u);
  for (const TContour& k : c) {
    EXPECT_FALSE(k.Closed);
    EXPECT_EQ(k.Points.size(), 3u);
  }
}

TEST_F(SectionCut, ATransformedShellIsCutWhereItIsDrawnInItsOwnCoordinates) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  TShell& s = ShellAt(f, 1);
  s.HasTransform = 1;
  CreateTranslationMatrix({0, 0, 5}, s.Transform);
  TSectionCut cut = PlaneAt(2, 5.25f);
  cut.ShellTransforms = true;
  Contour(f, cut);
  std::vector<TContour> c = Contours(f);
  ASSERT_EQ(c.size(), 1u);
  for (const TVector3& p : c[0].Points) EXPECT_FLOAT_EQ(p.Z, 0.25f);
  // Not drawn under its transformation: the plane at 5.25 misses it.
  cut.ShellTransforms = false;
  Contour(f, cut);
  EXPECT_TRUE(Contours(f).empty());
}

TEST_F(SectionCut, TheChainHoldsCountFlagAndPointNodesAndEndsWithAZeroCount) {
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}));
  Contour(f, PlaneAt(2, 0.5f));
  const TSectionContourNode* n = ShellAt(f, 1).SectionContours;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Value, 8);
  n = n->Next;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Value, 1);
  for (int i = 0; i < 8; ++i) {
    n = n->Next;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Value, i == 7 ? -1 : 0) << "the last point node carries -1";
  }
  n = n->Next;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Value, 0);
  EXPECT_EQ(n->Next, nullptr);
}

TEST_F(SectionCut, TheCapFillsTheClosedContour) {
  if (!EnsureOpenGLLoaded()) VX_MISSING("no GLU library: " << OpenGLLoadError());
  const int f = test::BuildTestMesh(test::Box({0, 0, 0}, {2, 3, 1}));
  Contour(f, PlaneAt(2, 0.5f));
  const TShell& s = ShellAt(f, 1);
  ASSERT_GE(s.SectionCapCount, 6);
  double area = 0;
  for (int i = 0; i + 2 < s.SectionCapCount; i += 3) {
    const TVector3 &a = s.SectionCap[i], &b = s.SectionCap[i + 1], &c = s.SectionCap[i + 2];
    area += 0.5 * std::fabs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y));
  }
  EXPECT_NEAR(area, 6.0, 1e-4);
}

TEST(SectionMergeTolerance, GrowsWithTheCoordinates) {
  EXPECT_EQ(SectionMergeTolerance(0), 1e-6);
  EXPECT_EQ(SectionMergeTolerance(1), 1e-6);
  EXPECT_GT(SectionMergeTolerance(1e5), 0.05);
  EXPECT_LT(SectionMergeTolerance(1e5), 0.2);
}

}  // namespace
}  // namespace vx
