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
