// The section tool's slider arithmetic (flat and broken boxes included), the section suspended
// while the slider is held and rebuilt once it is let go, whatever the last build cost, and the
// plane that a typed position outside the scene keeps.
#include "tools/section_tool.h"

#include "model/globals.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "support/mesh_fixtures.h"
#include "tools/tool_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

TEST(SectionSlider, TrackAndPositionOverTheBox) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float Position, Lo, Hi;
    int Track;
  } rows[] = {
      {5, 0, 10, 500},   {0, 0, 10, 0},      {10, 0, 10, 1000},   {-3, 0, 10, 0},
      {13, 0, 10, 1000}, {2.5f, 0, 10, 250}, {3, 3, 3, 500},  // a flat scene: the middle
      {1, 2, 1, 500},    {nan, 0, 1, 500},   {1, -inf, inf, 500}, {1e5f, 1e5f - 1, 1e5f + 1, 500},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Position << " in " << row.Lo << ".." << row.Hi);
    EXPECT_EQ(SectionTrackOfPosition(row.Position, row.Lo, row.Hi), row.Track);
  }
  // The slider's ends lie 1 % beyond the box, so that its faces can be cut away too.
  EXPECT_FLOAT_EQ(SectionPositionOfTrack(0, 0, 10), -0.1f);
  EXPECT_FLOAT_EQ(SectionPositionOfTrack(kSectionTrackMax, 0, 10), 10.1f);
  for (int track : {1, 250, 500, 999})
    EXPECT_EQ(SectionTrackOfPosition(SectionPositionOfTrack(track, -4, 6), -4, 6), track) << track;
}

class SectionTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    file_ = test::BuildTestMesh(test::Box({0, 0, 0}, {1, 2, 4}));
  }
  void TearDown() override { ResetProgramState(); }
  const TShell& Shell() const { return ShellAt(file_, 1); }
  int file_ = 0;
};

TEST_F(SectionTool, TheHeldSliderSuspendsTheSectionAndItsReleaseRebuildsIt) {
  g.UiState.Section.PlaneIndex = 0;
  g.Display.SectionPlane[0] = g.Display.SectionPlane[1] = 0;
  g.Display.SectionPlane[2] = 1;
  g.Display.SectionPlane[3] = -2;
  SectionOn(true);
  ASSERT_NE(Shell().SectionContours, nullptr);
  // A slow last build does not keep the section from being built again.
  g.Tools.SectionBuildSeconds = 10;
  UpdateSection(0, 0);
  ASSERT_NE(Shell().SectionContours, nullptr);

  g.UiState.Section.TrackMouseDown = true;
  g.UiState.Section.TrackPosition = 250;
  SectionPositionTracked();
  EXPECT_TRUE(g.Tools.SectionSuspended);
  EXPECT_EQ(Shell().SectionContours, nullptr) << "the display clips at the moving plane";
  EXPECT_NEAR(-g.Display.SectionPlane[3], SectionPositionOfTrack(250, 0, 4), 1e-5);

  SectionTrackReleased();
  EXPECT_FALSE(g.Tools.SectionSuspended);
  ASSERT_NE(Shell().SectionContours, nullptr);
  SectionOff();
  EXPECT_EQ(Shell().SectionContours, nullptr);
  EXPECT_FALSE(g.UiState.SectionShown);
}

TEST_F(SectionTool, APositionBeyondTheSceneKeepsThePlaneAndHoldsTheSlider) {
  g.UiState.Section.PlaneIndex = 0;
  SectionOn(true);
  SetSectionPosition(false, 9);
  EXPECT_FLOAT_EQ(g.Display.SectionPlane[3], -9);
  EXPECT_EQ(g.UiState.Section.TrackPosition, kSectionTrackMax);
  SetSectionPosition(false, 1);
  EXPECT_FLOAT_EQ(g.Display.SectionPlane[3], -1);
  EXPECT_EQ(g.UiState.Section.TrackPosition, 250);
}

// A custom view puts its stored section back through the tools' slot.
TEST_F(SectionTool, AStoredSectionComesBackThroughItsSlot) {
  InitToolServices();
  CallService(Services().SetSectionPlane, 1, 0.5f);
  EXPECT_TRUE(g.UiState.SectionShown);
  EXPECT_EQ(g.UiState.Section.PlaneIndex, 1);
  EXPECT_FLOAT_EQ(g.Display.SectionPlane[1], 1);
  EXPECT_FLOAT_EQ(g.Display.SectionPlane[3], -0.5f);
  EXPECT_NE(Shell().SectionContours, nullptr);
}

}  // namespace
}  // namespace vx
