// The binary STL reader welds whole slices at once; the facet-by-facet intake is the rule it
// must follow. Both are run over the same large, messy input and compared node by node.
#include "import/common/intake.h"
#include "import/stl/stl_reader.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {
namespace {

struct Soup {
  std::vector<uint8_t> stl;
  std::vector<TImportFacet> facets;
};

// Corners on a grid of `grid` + 1 steps a side: a coarse grid welds most corners, a fine one
// makes the tables grow while they hold many positions.
Soup MakeSoup(size_t count, uint32_t seed, int grid) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(0, grid);
  std::uniform_int_distribution<int> kind(0, 49);
  Soup s;
  s.stl.assign(80, ' ');
  const uint32_t n = static_cast<uint32_t>(count);
  s.stl.insert(s.stl.end(), reinterpret_cast<const uint8_t*>(&n),
               reinterpret_cast<const uint8_t*>(&n) + 4);
  auto point = [&] {
    // Grid points, some just off the grid so that rounding merges them, some -0.
    TVector3 p{coord(rng) * 0.25f, coord(rng) * 0.5f - 10, static_cast<float>(coord(rng) % 3)};
    if (kind(rng) == 0) p.X += 3e-8f;
    if (p.Z == 0 && kind(rng) < 10) p.Z = -0.0f;
    return p;
  };
  for (size_t i = 0; i < count; ++i) {
    TImportFacet f;
    f.Vertex1 = point();
    f.Vertex2 = point();
    f.Vertex3 = point();
    const int k = kind(rng);
    if (k == 1) f.Vertex2 = f.Vertex1;                                  // degenerate
    if (k == 2) f.Vertex3.Y = std::numeric_limits<float>::quiet_NaN();  // rejected
    if (k == 3) f.Vertex1.X = 2e9f;                                     // out of range
    s.facets.push_back(f);
    uint8_t rec[50];
    std::memcpy(rec, &f, 48);
    rec[48] = rec[49] = 0;
    s.stl.insert(s.stl.end(), rec, rec + 50);
  }
  return s;
}

struct TIntakeCase {
  size_t count;
  int workers;
  int grid;
};
void PrintTo(const TIntakeCase& c, std::ostream* out) {
  *out << c.count << " facets, " << c.workers << " threads, grid " << c.grid;
}

// Each row a test of its own, so that the rows run side by side.
class BatchIntake : public ::testing::TestWithParam<TIntakeCase> {
 protected:
  void TearDown() override {
    SetParallelWorkers(0);
    ResetProgramState();
  }
};

TEST_P(BatchIntake, SameResultAsFacetByFacetIntake) {
  const TIntakeCase& row = GetParam();
  const size_t count = row.count;
  SCOPED_TRACE(count);
  SCOPED_TRACE(row.workers);
  SetParallelWorkers(row.workers);
  ResetProgramState();
  const Soup soup = MakeSoup(count, static_cast<uint32_t>(count), row.grid);

  const int a = test::NewTestFile("batch");
  TMemorySource src(soup.stl.data(), soup.stl.size());
  ReadBinarySTLFrom(src);
  ASSERT_TRUE(g.Load.LoadSucceeded);

  const int b = test::NewTestFile("single");
  const int material = AddMaterial(1, 1, 1);
  InitVertexHash();
  const TVector3 none{};
  for (const TImportFacet& f : soup.facets) AddTriangle(kFacetFlat, f, none, none, none, material);
  FreeVertexHash();

  std::unordered_map<const TVertex*, int> ia, ib;
  std::vector<const TVertex*> va, vb;
  for (const TVertex* v = g.Scene.Files[a].RawVertices; v; v = v->Next)
    ia[v] = static_cast<int>(va.size()), va.push_back(v);
  for (const TVertex* v = g.Scene.Files[b].RawVertices; v; v = v->Next)
    ib[v] = static_cast<int>(vb.size()), vb.push_back(v);
  ASSERT_EQ(va.size(), vb.size());
  for (size_t i = 0; i < va.size(); ++i) {
    ASSERT_EQ(std::memcmp(&va[i]->X, &vb[i]->X, 12), 0) << "vertex " << i;  // bit for bit, -0 too
  }
  const TFacet* fa = g.Scene.Files[a].RawFacets;
  const TFacet* fb = g.Scene.Files[b].RawFacets;
  size_t n = 0;
  for (; fa && fb; fa = fa->Next, fb = fb->Next, ++n) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(ia[fa->Vertex[c]], ib[fb->Vertex[c]]) << "facet " << n;
    ASSERT_EQ(std::memcmp(&fa->Normal, &fb->Normal, 12), 0);
    ASSERT_EQ(fa->NormalKind, fb->NormalKind);
    ASSERT_EQ(fa->Material, 1);
  }
  EXPECT_EQ(fa, nullptr);
  EXPECT_EQ(fb, nullptr);
  EXPECT_EQ(g.Scene.Files[a].RawFacetsTail->Next, nullptr);
  EXPECT_GT(n, count / 2);
  BuildMesh(a);
  BuildMesh(b);
}

// Below the parallel threshold, one slice, two slices; on the default pool, one and three
// threads; three slices over many positions.
INSTANTIATE_TEST_SUITE_P(Sizes, BatchIntake,
                         ::testing::Values(TIntakeCase{100, 0, 40}, TIntakeCase{5000, 0, 40},
                                           TIntakeCase{70000, 0, 40}, TIntakeCase{70000, 1, 40},
                                           TIntakeCase{70000, 3, 40}, TIntakeCase{300000, 0, 400}),
                         [](const ::testing::TestParamInfo<TIntakeCase>& row) {
                           const TIntakeCase& c = row.param;
                           return std::to_string(c.count) + "_facets_" +
                                  (c.workers ? std::to_string(c.workers) : std::string("all")) +
                                  "_threads_grid_" + std::to_string(c.grid);
                         });

}  // namespace
}  // namespace vx
