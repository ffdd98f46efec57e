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
  EXPECT_EQ(g.Scene.Files.size(), 1u);
  EXPECT_EQ(g.Scene.Materials.size(), 1u);
  EXPECT_EQ(g.Scene.RandomColorIndex, 1);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  EXPECT_TRUE(g.Settings.StlRandomColor);
  EXPECT_FLOAT_EQ(g.Settings.Wire_Angle, 20.0f);
}

}  // namespace
}  // namespace vx
