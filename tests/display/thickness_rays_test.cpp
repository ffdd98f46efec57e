// The thickness and clearance rays of the measuring tools: the index gives the plain walk's
// answer on random scenes, and a start on an edge or beside a face the ray runs along does not
// stop at zero distance.
#include "display/thickness_rays.h"

#include "display/pick_index.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vx::test {
namespace {

class ThicknessRays : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override {
    SetPickIndexThreshold(256);
    ResetProgramState();
  }
};

TEST_F(ThicknessRays, TheIndexAnswersAsThePlainWalkOnRandomScenes) {
  std::mt19937 rng(18);
  std::uniform_real_distribution<float> pos(-10, 10), small(-1.5f, 1.5f);
  for (int scene = 0; scene < 8; ++scene) {
    SCOPED_TRACE(scene);
    ResetProgramState();
    // A soup of triangles in clusters, so that rays find near and far walls, with a few closed
    // boxes among them; several shells per file.
    std::vector<TTriangle> t;
    for (int k = 0; k < 600; ++k) {
      const TVector3 c{pos(rng), pos(rng), pos(rng)};
      t.push_back({c, TVector3{c.X + small(rng), c.Y + small(rng), c.Z + small(rng)},
                   TVector3{c.X + small(rng), c.Y + small(rng), c.Z + small(rng)}});
    }
    for (int k = 0; k < 5; ++k) {
      const TVector3 lo{pos(rng), pos(rng), pos(rng)};
      for (const TTriangle& b : Box(lo, {lo.X + 3, lo.Y + 2, lo.Z + 1})) t.push_back(b);
    }
    const int file = BuildTestMesh(t);
    std::vector<TFacet*> starts;
    for (int s = 1; s <= FileAt(file).ShellCount; ++s)
      for (TFacet* f = ShellAt(file, s).Facets; f; f = f->Next) starts.push_back(f);
    int hits = 0;
    for (int ray = 0; ray < 300; ++ray) {
      TFacet* start = starts[rng() % starts.size()];
      TVector3 centre;
      FacetCentroid(*start, centre);
      for (bool behind : {true, false}) {
        TVector3 h1, h2;
        float d1 = -1, d2 = -1;
        int s1 = -1, s2 = -1;
        SetPickIndexThreshold(0);
        const bool indexed = behind
                                 ? ThicknessRayHit(centre, start->Normal, start, file, h1, d1, s1)
                                 : ClearanceRayHit(centre, start->Normal, start, file, h1, d1, s1);
        const bool walked =
            WallRayHitLinear(behind, centre, start->Normal, start, file, h2, d2, s2);
        ASSERT_EQ(indexed, walked) << "ray " << ray;
        if (!indexed) continue;
        ++hits;
        EXPECT_EQ(d1, d2);
        EXPECT_EQ(s1, s2);
        EXPECT_TRUE(PointsEqual(h1, h2));
      }
    }
    EXPECT_GT(hits, 50) << "the scene gives the rays something to find";
  }
}

TEST_F(ThicknessRays, AStartOnAnEdgeFindsTheOppositeWall) {
  const int file = BuildTestMesh(Box({0, 0, 0}, {20, 20, 2}));
  TFacet* top = nullptr;
  for (TFacet* f = ShellAt(file, 1).Facets; f; f = f->Next)
    if (f->Normal.Z > 0.99f) top = f;
  ASSERT_NE(top, nullptr);
  for (const TVector3 start : {TVector3{10, 10, 2}, TVector3{20, 7, 2}, TVector3{0, 0, 2}}) {
    SCOPED_TRACE(start.X);
    TVector3 hit;
    float dist = 0;
    int shell = 0;
    ASSERT_TRUE(ThicknessRayHit(start, {0, 0, 1}, top, file, hit, dist, shell));
    EXPECT_FLOAT_EQ(dist, 2);
    EXPECT_FLOAT_EQ(hit.Z, 0);
    // Nothing lies in front of the top.
    EXPECT_FALSE(ClearanceRayHit(start, {0, 0, 1}, top, file, hit, dist, shell));
  }
  EXPECT_GT(WallRayMinDistance(file), 0);
  EXPECT_LT(WallRayMinDistance(file), 1e-3f);
}

TEST_F(ThicknessRays, NoFileOrNoDirectionFindsNothing) {
  BuildTestMesh(Box({0, 0, 0}, {1, 1, 1}));
  TVector3 hit;
  float dist = 7;
  int shell = 3;
  EXPECT_FALSE(ThicknessRayHit({0.5f, 0.5f, 1}, {0, 0, 1}, nullptr, 2, hit, dist, shell));
  EXPECT_FALSE(ThicknessRayHit({0.5f, 0.5f, 1}, {0, 0, 0}, nullptr, 1, hit, dist, shell));
  EXPECT_EQ(dist, 7);
  EXPECT_EQ(shell, 3);
}

}  // namespace
}  // namespace vx::test
