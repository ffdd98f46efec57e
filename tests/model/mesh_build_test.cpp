/*
 * Builds meshes from triangles and checks what the builder leaves in the global scene: welded
 * vertices, facet neighbours, shells, and bad, feature and crease edges. Corners are welded
 * between InitVertexHash and FreeVertexHash into the file's raw lists; BuildMesh then links facets
 * across edges and splits them into shells, numbered from 1. The first group of tests mostly
 * compares with results worked out by hand, the second also compares different ways of making the
 * edge lists with each other. The tests share the state in g, so those that build a mesh reset it.
 */
#include "model/mesh_build.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_edges.h"
#include "model/parallel.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;
using test::TTriangle;

// Scene and settings live in globals, so a file or setting left by one test would reach the next.
// The reset afterwards also covers tests that do not use this fixture.
class MeshBuild : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

TEST(PointHashTest, GoldenBuckets) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* name;
    TVector3 p;
    // Above zero this is the exact bucket; -1 asks for the range check alone. By hand, 100001 %
    // 9972 + 1 = 282. For x = 1000 the value 100001000 is over 1e8, so it is cut to 1000010, which
    // gives bucket 2811.
    int expected;
  } rows[] = {
      {"origin", {0, 0, 0}, 1},
      {"unit x", {1, 0, 0}, 100001 % 9972 + 1},
      {"negative takes the sign of n, then abs", {-1, 0, 0}, 100001 % 9972 + 1},
      {"above 1e8 is divided by 100", {1000, 0, 0}, 1000010 % 9972 + 1},
      {"limit of the intake", {1e9f, 1e9f, 1e9f}, -1},
      {"infinity does not loop", {inf, 0, 0}, 1},
      {"NaN goes to bucket 1", {nan, 0, 0}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int b = PointHash(r.p, kVertexHashBuckets);
    EXPECT_GE(b, 1);
    EXPECT_LE(b, kVertexHashBuckets - 1);
    if (r.expected > 0) {
      EXPECT_EQ(b, r.expected);
    }
  }
}

TEST_F(MeshBuild, SmallMeshTable) {
  const TVector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 0}, e{2, 2, 0}, f{2, 1, 0};
  // The next float above 1, about 1.00000012. Welding needs equal coordinates and has no
  // tolerance, so even this gap keeps two corners apart.
  const float one_ulp = std::nextafter(1.0f, 2.0f);
  struct Row {
    const char* name;
    std::vector<TTriangle> tris;
    // bad_edges counts facet sides, not geometric edges. Two triangles have 6 sides; a well
    // matched shared edge takes away 2 and leaves 4, but when both facets run along it in the same
    // direction it counts from each side and all 6 stay.
    int shells, vertices, bad_edges;
  } rows[] = {
      {"one triangle: three open edges", {{a, b, c}}, 1, 3, 3},
      {"shared edge, same orientation sense", {{a, b, c}, {b, d, c}}, 1, 4, 4},
      {"shared edge, opposite orientation: one shell, the edge is bad from both sides",
       {{a, b, c}, {b, c, d}},
       1,
       4,
       6},
      {"touching at one vertex: two shells with their own copy of it",
       {{a, b, d}, {d, e, f}},
       2,
       6,
       6},
      {"a corner one ulp away is not welded",
       {{a, b, c}, {TVector3{one_ulp, 0, 0}, d, c}},
       2,
       6,
       6},
      {"closed octahedron", test::Octahedron(), 1, 6, 0},
      {"two closed boxes",
       [] {
         // The gap from x = 1 to x = 3 keeps the boxes apart, so they share no corner: 2 * 8 = 16
         // vertices.
         auto t = test::Box({0, 0, 0}, {1, 1, 1});
         auto u = test::Box({3, 0, 0}, {4, 1, 1});
         t.insert(t.end(), u.begin(), u.end());
         return t;
       }(),
       2, 16, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // SetUp runs once for the whole test, not for each row, so every row has to clear the scene
    // itself.
    ResetProgramState();
    const int file = BuildTestMesh(r.tris);
    EXPECT_SCENE_SOUND(file);
    const TFileSet& fs = g.Scene.Files[file];
    EXPECT_EQ(fs.ShellCount, r.shells);
    EXPECT_EQ(fs.VertexTotal, r.vertices);
    EXPECT_EQ(fs.FacetTotal, static_cast<int>(r.tris.size()));
    EXPECT_EQ(fs.BadEdgeTotal, r.bad_edges);
    for (int s = 1; s <= fs.ShellCount; ++s)
      EXPECT_EQ(fs.Shells[s].Name, "Shell " + std::to_string(s));
  }
}

TEST_F(MeshBuild, SuccessfulBuildDoesNotReportFailure) {
  // Cleared first, so that a true value afterwards can only have been set during the build.
  g.Mesh.OperationFailed = false;
  BuildTestMesh(test::Octahedron());
  EXPECT_FALSE(g.Mesh.OperationFailed);
}

TEST_F(MeshBuild, VolumeAndAreaOfClosedSolids) {
  // With radius 2 the expected volume is about 10.67 and the area about 27.71. The box follows
  // from centre and radius: 5 - 2 = 3 in X and 2 + 2 = 4 in Z. The centre is off the origin, so a
  // volume that depended on position would show.
  const int oct = BuildTestMesh(test::Octahedron({5, -3, 2}, 2));
  const TShell& s = g.Scene.Files[oct].Shells[1];
  // Octahedron of radius r: volume 4/3 r^3, area 4 sqrt(3) r^2.
  EXPECT_NEAR(s.Volume, 4.0 / 3.0 * 8, 1e-4);
  EXPECT_NEAR(s.Area, 4 * std::sqrt(3.0) * 4, 1e-4);
  EXPECT_FLOAT_EQ(s.BoxMin.X, 3);
  EXPECT_FLOAT_EQ(s.BoxMax.Z, 4);
  const int box = BuildTestMesh(test::Box({0, 0, 0}, {2, 3, 4}));
  EXPECT_NEAR(g.Scene.Files[box].Shells[1].Volume, 24, 1e-4);
  EXPECT_NEAR(g.Scene.Files[box].Shells[1].Area, 2 * (6 + 8 + 12), 1e-4);
}

// All five facets have a-b as their edge 0. Facets pair in list order and a matched pair stops
// waiting for partners: f1 waits, f2 takes it, f3 waits, f4 takes it, and f5 finds nobody left.
// Each link therefore stays mutual even though five facets meet at one edge.
TEST_F(MeshBuild, NonManifoldEdgeLinksTheFirstTwoFacets) {
  const TVector3 a{0, 0, 0}, b{1, 0, 0};
  const int file = test::NewTestFile();
  InitVertexHash();
  TFacet* f1 = test::AddRawTriangle(file, {a, b, TVector3{0, 1, 0}});
  TFacet* f2 = test::AddRawTriangle(file, {b, a, TVector3{0, -1, 0}});
  TFacet* f3 = test::AddRawTriangle(file, {a, b, TVector3{0, 0, 1}});
  TFacet* f4 = test::AddRawTriangle(file, {b, a, TVector3{0, 0, -1}});
  TFacet* f5 = test::AddRawTriangle(file, {a, b, TVector3{0, 1, 1}});
  FreeVertexHash();
  BuildMesh(file);
  EXPECT_SCENE_SOUND(file);
  EXPECT_EQ(f1->Neighbour[0], f2);
  EXPECT_EQ(f2->Neighbour[0], f1);
  EXPECT_EQ(f3->Neighbour[0], f4);
  EXPECT_EQ(f4->Neighbour[0], f3);
  EXPECT_EQ(f5->Neighbour[0], nullptr);
}

TEST_F(MeshBuild, RebuildingOneShellTouchesOnlyThatShell) {
  auto t = test::Box({0, 0, 0}, {1, 1, 1});
  auto u = test::Box({3, 0, 0}, {4, 1, 1});
  t.insert(t.end(), u.begin(), u.end());
  const int file = BuildTestMesh(t);
  TShell& s1 = g.Scene.Files[file].Shells[1];
  TShell& s2 = g.Scene.Files[file].Shells[2];
  for (TFacet* f = s1.Facets; f; f = f->Next)
    f->Neighbour[0] = f->Neighbour[1] = f->Neighbour[2] = nullptr;
  // One link in shell 2 is blanked as a marker: a rebuild that strayed beyond shell 1 would fill
  // it in again. The saved pointer goes back before the soundness check, which looks at the whole
  // file.
  TFacet* sentinel = s2.Facets->Neighbour[1];
  s2.Facets->Neighbour[1] = nullptr;
  BuildFacetNeighbours(file, 1);
  for (TFacet* f = s1.Facets; f; f = f->Next)
    for (TFacet* n : f->Neighbour) EXPECT_NE(n, nullptr);
  EXPECT_EQ(s2.Facets->Neighbour[1], nullptr);  // shell 2 was not rebuilt
  s2.Facets->Neighbour[1] = sentinel;
  EXPECT_SCENE_SOUND(file);
}

TEST_F(MeshBuild, EmptyFileGivesNoShells) {
  const int file = test::NewTestFile();
  BuildMesh(file);
  EXPECT_EQ(g.Scene.Files[file].ShellCount, 0);
  EXPECT_EQ(g.Scene.Files[file].FacetTotal, 0);
}

TEST_F(MeshBuild, NonFiniteCornersNeitherHangNorWeld) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const int file = test::NewTestFile();
  InitVertexHash();
  // PointHash puts NaN, infinity and zero all in bucket 1, so the comparison of coordinates, not
  // the bucket, decides which of these corners become one vertex.
  TVertex* n1 = WeldVertex(file, {nan, 0, 0});
  TVertex* n2 = WeldVertex(file, {nan, 0, 0});
  TVertex* i1 = WeldVertex(file, {inf, 0, 0});
  TVertex* i2 = WeldVertex(file, {inf, 0, 0});
  TVertex* z1 = WeldVertex(file, {0.0f, 0, 0});
  TVertex* z2 = WeldVertex(file, {-0.0f, 0, 0});
  FreeVertexHash();
  EXPECT_NE(n1, n2);  // NaN equals nothing, not even itself
  EXPECT_EQ(i1, i2);
  EXPECT_EQ(z1, z2);  // -0 and +0 compare equal
}

TEST_F(MeshBuild, CustomViewsGetStatesForNewShells) {
  // View 0 keeps its default kind and must get states for the new shells; view 1 becomes a 2D view
  // and must get none.
  g.Scene.CustomViews.resize(2);
  g.Scene.CustomViews[1].Kind = kViewKind2D;
  g.Load.LoadingFiles = true;
  // With files loading and this setting off, new shells start hidden in the custom view, hence the
  // zeros in Visible below.
  g.Settings.CView_LoadShow = false;
  auto t = test::Box({0, 0, 0}, {1, 1, 1});
  auto u = test::Box({3, 0, 0}, {4, 1, 1});
  t.insert(t.end(), u.begin(), u.end());
  const int file = BuildTestMesh(t);
  ASSERT_GT(g.Scene.CustomViews[0].FileStates.size(), static_cast<size_t>(file));
  const auto& states = g.Scene.CustomViews[0].FileStates[file];
  // Shells count from 1, so two shells need three entries and entry 0 belongs to no shell.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[1].Visible, 0);
  EXPECT_EQ(states[2].Visible, 0);
  // Either way of having no states passes: the outer list never reached this file's index, or its
  // entry is empty. The size test comes first so that the index on the right stays in range.
  EXPECT_TRUE(g.Scene.CustomViews[1].FileStates.size() <= static_cast<size_t>(file) ||
              g.Scene.CustomViews[1].FileStates[file].empty());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

int ListLength(const TMeshEdge* e) {
  int n = 0;
  for (; e; e = e->Next) ++n;
  return n;
}

TEST(MeshEdges, FeatureAndCreaseEdgesOfABox) {
  ResetProgramState();
  // The angle is in degrees. The test sets it well below, just below and just above the 90 degree
  // turn of the box edges.
  g.Settings.Wire_Angle = 20;
  const int file = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 2, 3}));
  const TShell& s = g.Scene.Files[file].Shells[1];
  // The twelve box edges turn by 90 degrees; the six face diagonals are flat.
  EXPECT_EQ(ListLength(s.FeatureEdges), 12);
  EXPECT_EQ(ListLength(s.CreaseEdges), 12);
  int marked = 0;
  for (const TFacet* f = s.Facets; f; f = f->Next) marked += (f->NormalChangeBits & 0x80) ? 1 : 0;
  EXPECT_EQ(marked, 12);  // every triangle of a box has a box edge
  g.Settings.Wire_Angle = 89;
  // A new build replaces the old lists, so the count stays 12 and does not grow to 24. The
  // reference s remains usable because no file or shell is added in between.
  BuildEdgeLists(file, 0);
  EXPECT_EQ(ListLength(s.FeatureEdges), 12);
  g.Settings.Wire_Angle = 91;  // edges that turn by less are no feature edges
  BuildEdgeLists(file, 0);
  EXPECT_EQ(ListLength(s.FeatureEdges), 0);
  // The crease list keeps its twelve edges although Wire_Angle is now above their turn, so the two
  // lists do not share that limit.
  EXPECT_EQ(ListLength(s.CreaseEdges), 12);
  ResetProgramState();
}

// BuildMesh makes both edge lists in one look at the neighbours; the lists, counts and facet
// bits must be those of BuildBadEdgeLists followed by BuildEdgeLists. The mesh has holes,
// flipped facets (edges run the same way), creases and several shells, and is long enough for
// the parallel passes. Welded in one run, every position has one vertex and BuildMesh compares
// corners by vertex; welded in two runs, the seam's positions have two vertices each and it must
// compare them by position.
TEST(MeshEdges, BothListsInOnePassEqualTheTwoBuilds) {
  for (const bool two_runs : {false, true}) {
    SCOPED_TRACE(two_runs);
    ResetProgramState();
    g.Settings.Wire_Angle = 25;
    // The fixed seed gives the same holes and flips in both runs of the loop, so they differ only
    // in how the corners are welded.
    std::mt19937 rng(3);
    std::vector<test::TTriangle> tris;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 90; ++x) {
        // The shift of 0.5 goes by the cell's x, not the corner's i: cells 44 and 45 both have
        // corners at i = 45 but at different Y, which tears the grid into separate shells. Heights
        // run from 0 to 2.4 and make the creases; for example i = 1, j = 0 gives 7 % 5 = 2, so Z =
        // 1.2.
        auto p = [&](int i, int j) {
          return TVector3{static_cast<float>(i), static_cast<float>(j) + (x >= 45 ? 0.5f : 0.0f),
                          static_cast<float>(((i * 7 + j * 3) % 5) * 0.6)};
        };
        if (rng() % 11 == 0) continue;
        tris.push_back({p(x, y), p(x + 1, y), p(x + 1, y + 1)});
        test::TTriangle t{p(x, y), p(x + 1, y + 1), p(x, y + 1)};
        // Swapping two corners reverses the winding, so this facet runs along its shared edges in
        // the same direction as its neighbours and those edges count as bad.
        if (rng() % 13 == 0) std::swap(t[1], t[2]);
        tris.push_back(t);
      }
    int file = 0;
    if (two_runs) {
      file = test::NewTestFile();
      for (size_t half = 0; half < 2; ++half) {
        // Each half gets a fresh hash, so a position used by both halves is welded once in each
        // and ends up as two vertices. The index bounds leave no gap for odd sizes: 5 triangles
        // split into 0 to 1 and 2 to 4.
        InitVertexHash();
        for (size_t i = half * tris.size() / 2; i < (half + 1) * tris.size() / 2; ++i)
          test::AddRawTriangle(file, tris[i]);
        FreeVertexHash();
      }
      BuildMesh(file);
    } else {
      file = test::BuildTestMesh(tris);
    }
    ASSERT_GT(g.Scene.Files[file].ShellCount, 1);
    // Holds vertex pointers rather than positions, so equality also demands the same vertex among
    // those at one position, the same direction of each edge and the same list order.
    struct Seen {
      std::vector<const TVertex*> bad, feature, crease;
      std::vector<int> counts, bits;
    };
    auto seen = [&] {
      Seen out;
      const TFileSet& fs = g.Scene.Files[file];
      for (int sh = 1; sh <= fs.ShellCount; ++sh) {
        const TShell& s = fs.Shells[sh];
        for (const TBadEdge* e = s.BadEdges; e; e = e->Next)
          out.bad.insert(out.bad.end(), {e->VertexA, e->VertexB});
        for (const TMeshEdge* e = s.FeatureEdges; e; e = e->Next)
          out.feature.insert(out.feature.end(), {e->VertexA, e->VertexB});
        for (const TMeshEdge* e = s.CreaseEdges; e; e = e->Next)
          out.crease.insert(out.crease.end(), {e->VertexA, e->VertexB});
        out.counts.push_back(s.BadEdgeCount);
        for (const TFacet* f = s.Facets; f; f = f->Next) {
          out.bits.push_back(f->EdgeMarks);
          out.bits.push_back(f->NormalChangeBits);
        }
      }
      return out;
    };
    const Seen one_pass = seen();
    // Guards against a hollow pass, where two empty lists would compare equal.
    EXPECT_GT(one_pass.bad.size(), 100u);
    EXPECT_GT(one_pass.feature.size(), 100u);
    // The snapshot above must be taken first, because these calls rebuild the lists and facet bits
    // on the same mesh.
    BuildBadEdgeLists(file, 0);
    BuildEdgeLists(file, 0);
    const Seen two = seen();
    EXPECT_EQ(one_pass.bad, two.bad);
    EXPECT_EQ(one_pass.feature, two.feature);
    EXPECT_EQ(one_pass.crease, two.crease);
    EXPECT_EQ(one_pass.counts, two.counts);
    EXPECT_EQ(one_pass.bits, two.bits);
  }
  ResetProgramState();
}

// The feature and crease lists of a long shell are made on all cores. They, the facets' bits and
// marks, and the facets' visit stamps must be those of the walk in list order on one thread: on
// a mesh as built, with its list in another order, with links no edge matching makes (one-sided,
// to the facet itself, two edges to one neighbour) and with a link into another shell.
TEST(MeshEdges, AllCoresGiveTheListsAndBitsOfTheWalkInOrder) {
  // kSmooth: two closed shells whose facets meet at less than the crease angle (no edge made).
  enum TCase { kAsBuilt, kShuffled, kHostileLinks, kLinkOutOfTheShell, kSmooth };
  for (const TCase c : {kAsBuilt, kShuffled, kHostileLinks, kLinkOutOfTheShell, kSmooth}) {
    SCOPED_TRACE(static_cast<int>(c));
    ResetProgramState();
    g.Settings.Wire_Angle = 25;
    std::mt19937 rng(11);
    std::vector<test::TTriangle> tris;
    if (c == kSmooth) {
      // Each centre gives a closed torus with radii 3 and 1 and 240 * 240 * 2 = 115200 facets. The
      // first spans X from -4 to 4 and the second from 6 to 14, so they cannot touch.
      constexpr int kRound = 240;  // 1.5 degrees a step
      for (const float centre : {0.0f, 10.0f})
        for (int y = 0; y < kRound; ++y)
          for (int x = 0; x < kRound; ++x) {
            auto p = [&](int i, int j) {
              // The modulo sends step 240 back to step 0, so the seam gets bit-equal coordinates
              // and welds shut. Computing the angle for 240 directly could leave a rounding gap
              // and open edges.
              const double u = 2 * std::numbers::pi * (i % kRound) / kRound;
              const double v = 2 * std::numbers::pi * (j % kRound) / kRound;
              return TVector3{centre + static_cast<float>((3 + std::cos(v)) * std::cos(u)),
                              static_cast<float>((3 + std::cos(v)) * std::sin(u)),
                              static_cast<float>(std::sin(v))};
            };
            tris.push_back({p(x, y), p(x + 1, y), p(x + 1, y + 1)});
            tris.push_back({p(x, y), p(x + 1, y + 1), p(x, y + 1)});
          }
    }
    for (int y = 0; y < 60 && c != kSmooth; ++y)
      for (int x = 0; x < 100; ++x) {
        // The shift at x = 50 splits the sheet into exactly two shells, with 60 * 50 * 2 = 6000
        // facets each, as no cell is left out.
        auto p = [&](int i, int j) {
          return TVector3{static_cast<float>(i), static_cast<float>(j) + (x >= 50 ? 0.5f : 0.0f),
                          static_cast<float>(((i * 7 + j * 3) % 5) * 0.6)};
        };
        tris.push_back({p(x, y), p(x + 1, y), p(x + 1, y + 1)});
        tris.push_back({p(x, y), p(x + 1, y + 1), p(x, y + 1)});
      }
    const int file = test::BuildTestMesh(tris);
    TFileSet& fs = g.Scene.Files[file];
    ASSERT_EQ(fs.ShellCount, 2);
    // Indexed by shell number, with entry 0 left empty. The pointers are collected before any
    // links change, so they still reach every facet afterwards.
    std::vector<std::vector<TFacet*>> shells(3);
    for (int sh = 1; sh <= 2; ++sh) {
      for (TFacet* f = fs.Shells[sh].Facets; f; f = f->Next) shells[sh].push_back(f);
      // On a shorter shell both runs could take the one-thread path and the comparison would prove
      // nothing.
      ASSERT_GT(shells[sh].size(), kParallelThreshold);
    }
    if (c == kShuffled) {
      for (int sh = 1; sh <= 2; ++sh) {
        // Only the list order changes, not the neighbour links. Head, tail and the final null have
        // to be rewritten with it, or a walk would lose facets or never end.
        std::shuffle(shells[sh].begin(), shells[sh].end(), rng);
        for (size_t i = 0; i < shells[sh].size(); ++i)
          shells[sh][i]->Next = i + 1 < shells[sh].size() ? shells[sh][i + 1] : nullptr;
        fs.Shells[sh].Facets = shells[sh].front();
        fs.Shells[sh].FacetsTail = shells[sh].back();
      }
    }
    if (c == kHostileLinks) {
      for (int sh = 1; sh <= 2; ++sh) {
        std::vector<TFacet*>& list = shells[sh];
        // Damages every 17th facet in one of three ways: a link to a random facet that need not
        // link back, a link to itself, or the same neighbour across edges 0 and 1.
        for (size_t i = 0; i < list.size(); i += 17) {
          TFacet& f = *list[i];
          switch (rng() % 3) {
            case 0:
              f.Neighbour[rng() % 3] = list[rng() % list.size()];
              break;
            case 1:
              f.Neighbour[rng() % 3] = &f;
              break;
            default:
              f.Neighbour[1] = f.Neighbour[0];
              break;
          }
        }
      }
    }
    if (c == kLinkOutOfTheShell) shells[1][100]->Neighbour[2] = shells[2][200];
    // Arbitrary starting stamps expose a build that counts on them being zero. They are part of
    // the comparison below too.
    for (int sh = 1; sh <= 2; ++sh)
      for (TFacet* f : shells[sh]) f->VisitStamp = static_cast<uint32_t>(rng());

    struct TSeen {
      std::vector<std::tuple<const TVertex*, const TVertex*, int>> feature, crease;
      std::vector<uint32_t> facets;
      bool operator==(const TSeen&) const = default;
    };
    auto seen = [&] {
      TSeen out;
      for (int sh = 1; sh <= 2; ++sh) {
        for (const TMeshEdge* e = fs.Shells[sh].FeatureEdges; e; e = e->Next)
          out.feature.emplace_back(e->VertexA, e->VertexB, e->Material);
        for (const TMeshEdge* e = fs.Shells[sh].CreaseEdges; e; e = e->Next)
          out.crease.emplace_back(e->VertexA, e->VertexB, e->Material);
        for (const TFacet* f : shells[sh])
          out.facets.insert(out.facets.end(), {f->EdgeMarks, f->NormalChangeBits, f->VisitStamp});
      }
      return out;
    };
    // One worker gives the reference walk; 0 lifts that limit for the second build. Its result is
    // saved before the lists are made again.
    SetParallelWorkers(1);
    BuildEdgeLists(file, 0);
    const TSeen in_order = seen();
    SetParallelWorkers(0);
    BuildEdgeLists(file, 0);
    const TSeen all_cores = seen();
    if (c == kSmooth) {
      EXPECT_TRUE(in_order.feature.empty());  // no edge made: only the marks
      EXPECT_TRUE(in_order.crease.empty());
    } else {
      EXPECT_GT(in_order.feature.size(), 300u);
      EXPECT_GE(in_order.crease.size(), in_order.feature.size());
    }
    EXPECT_TRUE(in_order.feature == all_cores.feature);
    EXPECT_TRUE(in_order.crease == all_cores.crease);
    EXPECT_TRUE(in_order.facets == all_cores.facets);
    // The combined builder runs on the same, possibly damaged links and must also reproduce the
    // one-thread result.
    BuildBadAndFeatureEdgeLists(file, 0);
    EXPECT_TRUE(seen() == in_order);
  }
  ResetProgramState();
}

}  // namespace
}  // namespace vx
