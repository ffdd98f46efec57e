#include "model/globals.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ProgramState, ResetGivesStartValues) {
  g.FileCount = 3;
  g.RandomColorIndex = 40;
  g.Files.resize(4);
  gPools.Facets.Alloc();
  ResetProgramState();
  EXPECT_EQ(g.FileCount, 0);
  EXPECT_EQ(g.Files.size(), 1u);
  EXPECT_EQ(g.Materials.size(), 1u);
  EXPECT_EQ(g.RandomColorIndex, 1);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  EXPECT_TRUE(g.Settings.StlRandomColor);
  EXPECT_FLOAT_EQ(g.Settings.Wire_Angle, 20.0f);
}

}  // namespace
}  // namespace vx
