/*
 * Dirties the global scene counters, lists, settings and facet pool, then checks what
 * ResetProgramState puts back. Passing true must still empty the pool but let it hand out the same
 * addresses again.
 */
#include "model/globals.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ProgramState, ResetGivesStartValues) {
  g.Scene.FileCount = 3;
  g.Scene.RandomColorIndex = 40;
  g.Scene.Files.resize(4);
  gPools.Facets.Alloc();
  ResetProgramState();
  EXPECT_EQ(g.Scene.FileCount, 0);
  // One entry remains, not none, although FileCount is 0.
  EXPECT_EQ(g.Scene.Files.size(), 1u);
  EXPECT_EQ(g.Scene.Materials.size(), 1u);
  EXPECT_EQ(g.Scene.RandomColorIndex, 1);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  EXPECT_TRUE(g.Settings.StlRandomColor);
  EXPECT_FLOAT_EQ(g.Settings.Wire_Angle, 20.0f);
}

TEST(ProgramState, ResetKeepingPoolMemoryStartsTheNodesAgain) {
  TFacet* first = gPools.Facets.Alloc();
  first->Material = 7;
  gPools.Facets.Alloc();
  g.Scene.FileCount = 2;
  ResetProgramState(true);
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  // The same memory is carved again, and every node comes fresh.
  TFacet* again = gPools.Facets.Alloc();
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->Material, 0);
  EXPECT_EQ(gPools.Facets.LiveCount(), 1u);
  // The state is global, so the facet allocated above is dropped here.
  ResetProgramState();
}

}  // namespace
}  // namespace vx
