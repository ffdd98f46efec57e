/*
 * Checks how interaction modes are armed and ended through the flags in g.Pick.Modes. Entering a
 * mode first ends the one before it, then sets its own flag and sends its cursor through the UI
 * hooks; a reset clears the flags and the hint text and sends cursor 0. The queries for an active
 * mode and for the armed cursor read the same flags, so some tests set these directly to build
 * combinations. Flags and hooks are global, which is why the program state is reset before each
 * test and the hooks are removed after it.
 */
#include "display/pick_modes.h"

#include "model/globals.h"
#include "model/hooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::test {
namespace {

// Keeps the cursor ids in the order they were sent, so a test can check the sequence and not just
// the last one.
class TCursorHooks : public TScriptedHooks {
 public:
  std::vector<int> Cursors;
  void SetMouseCursor(int id) override { Cursors.push_back(id); }
};

class PickModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
  }
  void TearDown() override { SetUiHooks(nullptr); }
  TCursorHooks hooks_;
};

TEST_F(PickModes, EachModeItsFlagCursorAndWhetherItCounts) {
  struct TRow {
    const char* name;
    TInteractionMode mode;
    // A pointer to member lets one loop read a different flag for each row, as Modes.*r.flag.
    bool TInteractionModes::*flag;
    int cursor;  // -1: left to the command
    bool counts;
  };
  using M = TInteractionMode;
  using T = TInteractionModes;
  const TRow rows[] = {
      {"select", M::Select, &T::PickModeSelect, 16, true},
      {"wall point", M::WallPoint, &T::PickModeWallPoint, 14, true},
      {"window", M::Window, &T::PickModeWindow, 14, true},
      {"repair new", M::RepairNew, &T::PickModeRepairNew, 14, true},
      {"repair move", M::RepairMove, &T::PickModeRepairMove, 14, true},
      {"angle plane", M::AnglePlane, &T::PickModeAnglePlane, 14, true},
      {"section", M::Section, &T::PickModeSection, 17, true},
      {"layout align", M::RPAlign, &T::PickModeRPAlign, 14, true},
      {"placement", M::Placement, &T::PickModePlacement, 14, true},
      {"paint part", M::PaintPart, &T::PickModePaintPart, 14, true},
      {"paint surface", M::PaintSurface, &T::PickModePaintSurface, 14, true},
      {"2D text", M::Text2D, &T::Text2DMode, -1, true},
      {"2D move", M::Move2D, &T::Move2DMode, -1, false},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    // A different mode armed before must end when this one is entered.
    EnterInteractionMode(r.mode == M::Select ? M::Window : M::Select);
    g.UiState.D2D_InfoText = "hint";
    // Drops the cursors sent while the earlier mode was armed, so that only this entry is
    // compared.
    hooks_.Cursors.clear();
    EnterInteractionMode(r.mode);
    EXPECT_EQ(InteractionModeCursor(r.mode), r.cursor);
    // Cursor 0 comes from ending the earlier mode, then the mode's own follows: {0, 17} for the
    // section, but {0} alone for 2D text, whose cursor is -1.
    std::vector<int> want{0};
    if (r.cursor >= 0) want.push_back(r.cursor);
    EXPECT_EQ(hooks_.Cursors, want);
    EXPECT_TRUE(g.Pick.Modes.*r.flag);
    // Select and Window are the two modes armed beforehand; the second condition exempts the row
    // that enters that very mode.
    EXPECT_FALSE(g.Pick.Modes.PickModeSelect && r.mode != M::Select);
    EXPECT_FALSE(g.Pick.Modes.PickModeWindow && r.mode != M::Window);
    EXPECT_EQ(AnyInteractionModeActive(), r.counts);
    EXPECT_EQ(ArmedModeCursor(), r.cursor);
    EXPECT_TRUE(g.UiState.D2D_InfoText.empty());

    // No row sets the rubber band, so it is set by hand to show that the reset clears it as well.
    g.Pick.Modes.RubberBandActive = true;
    g.UiState.D2D_InfoText = "hint";
    hooks_.Cursors.clear();
    ResetInteractionModes();
    EXPECT_FALSE(g.Pick.Modes.*r.flag);
    EXPECT_FALSE(g.Pick.Modes.RubberBandActive);
    EXPECT_FALSE(AnyInteractionModeActive());
    EXPECT_TRUE(g.UiState.D2D_InfoText.empty());
    EXPECT_EQ(hooks_.Cursors, std::vector<int>{0});
    EXPECT_EQ(ArmedModeCursor(), -1);
  }
}

TEST_F(PickModes, RubberBandAndMoveDoNotCount) {
  g.Pick.Modes.RubberBandActive = true;
  g.Pick.Modes.Move2DMode = true;
  EXPECT_FALSE(AnyInteractionModeActive());
  g.Pick.Modes.Text2DMode = true;
  EXPECT_TRUE(AnyInteractionModeActive());
}

// Entering modes would leave one flag set, so the flags are set directly. Section wins over
// select, and repair new wins over both although its cursor number is the lowest.
TEST_F(PickModes, ArmedCursorPriority) {
  g.Pick.Modes.PickModeSelect = true;
  g.Pick.Modes.PickModeSection = true;
  EXPECT_EQ(ArmedModeCursor(), 17);
  g.Pick.Modes.PickModeRepairNew = true;
  EXPECT_EQ(ArmedModeCursor(), 14);
}

}  // namespace
}  // namespace vx::test
