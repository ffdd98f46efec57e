#include "model/materials.h"
#include "model/globals.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace vx {
namespace {

// A file of one triangle per given material.
int FileWithMaterials(const std::vector<int>& materials) {
  std::vector<test::TTriangle> tris;
  for (size_t i = 0; i < materials.size(); ++i) {
    const float z = static_cast<float>(i) * 2;
    tris.push_back({TVector3{0, 0, z}, TVector3{1, 0, z}, TVector3{0, 1, z}});
  }
  const int file = test::BuildTestMesh(tris);
  size_t i = 0;
  for (int s = 1; s <= g.Scene.Files[file].ShellCount; ++s)
    for (TFacet* f = g.Scene.Files[file].Shells[s].Facets; f; f = f->Next)
      f->Material = materials[i++];
  return file;
}

TEST(Materials, CompactionDropsUnusedAndRenumbers) {
  struct Row {
    const char* name;
    int table_size;
    std::vector<int> used;
    int count_after;
    std::vector<int> expected;
  } rows[] = {
      {"middle unused", 3, {1, 3, 3}, 2, {1, 2, 2}},
      {"first unused", 3, {2, 3}, 2, {1, 2}},
      {"all used", 2, {2, 1}, 2, {2, 1}},
      {"nothing loaded", 4, {}, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    for (int m = 1; m <= r.table_size; ++m) AddMaterial(0.1f * m, 0, 0);
    const int file = r.used.empty() ? 0 : FileWithMaterials(r.used);
    CompactMaterials();
    EXPECT_EQ(g.Scene.MaterialCount, r.count_after);
    EXPECT_EQ(g.Scene.Materials.size(), static_cast<size_t>(r.count_after + 1));
    if (!file) continue;
    std::vector<int> got;
    for (int s = 1; s <= g.Scene.Files[file].ShellCount; ++s)
      for (TFacet* f = g.Scene.Files[file].Shells[s].Facets; f; f = f->Next)
        got.push_back(f->Material);
    EXPECT_EQ(got, r.expected);
    // Each facet still shows the colour it had.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_FLOAT_EQ(g.Scene.Materials[got[i]].Red, 0.1f * r.used[i]);
  }
  ResetProgramState();
}

TEST(Materials, CompactionCountsAndRenumbersEveryFacetOfALargeShell) {
  // One shell of 20,000 facets (a grid), counted and renumbered on all cores. Materials 1, 3 and
  // 6 are unused; 0 and 9 (none, and a number past the table) stay as they are.
  ResetProgramState();
  for (int m = 1; m <= 6; ++m) AddMaterial(0.1f * m, 0, 0);
  std::vector<test::TTriangle> grid;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const auto p = [](int i, int j) {
        return TVector3{static_cast<float>(i), static_cast<float>(j), 0};
      };
      grid.push_back({p(x, y), p(x + 1, y), p(x + 1, y + 1)});
      grid.push_back({p(x, y), p(x + 1, y + 1), p(x, y + 1)});
    }
  }
  const int file = test::BuildTestMesh(grid);
  ASSERT_EQ(g.Scene.Files[file].ShellCount, 1);
  const int pattern[] = {2, 4, 4, 5, 0, 9, 2};
  const int renumbered[] = {1, 2, 2, 3, 0, 9, 1};
  TShell& shell = g.Scene.Files[file].Shells[1];
  size_t i = 0;
  for (TFacet* f = shell.Facets; f; f = f->Next) f->Material = pattern[i++ % 7];
  ASSERT_EQ(i, 20000u);
  CompactMaterials();
  ASSERT_EQ(g.Scene.MaterialCount, 3);
  // 20,000 = 2,857 rounds of the pattern and the first one of it.
  EXPECT_EQ(g.Scene.Materials[1].UseCount, 2 * 2857 + 1);
  EXPECT_EQ(g.Scene.Materials[2].UseCount, 2 * 2857);
  EXPECT_EQ(g.Scene.Materials[3].UseCount, 2857);
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Red, 0.4f);
  i = 0;
  size_t wrong = 0;
  for (TFacet* f = shell.Facets; f; f = f->Next) wrong += f->Material != renumbered[i++ % 7];
  EXPECT_EQ(wrong, 0u);
  ResetProgramState();
}

TEST(Materials, ColourHashBuckets) {
  EXPECT_EQ(ColorHash(0, 0, 0), 1);
  EXPECT_EQ(ColorHash(1, 0, 0), 100001 % 9972 + 1);
  EXPECT_EQ(ColorHash(std::numeric_limits<float>::quiet_NaN(), 0, 0), 1);
  for (float c : {0.0f, 0.25f, 0.5f, 1.0f}) {
    const int b = ColorHash(c, c, c);
    EXPECT_GE(b, 1);
    EXPECT_LE(b, 9972);
  }
}

}  // namespace
}  // namespace vx
