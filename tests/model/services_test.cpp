#include "model/services.h"

#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vx {
namespace {

class ServiceSlots : public ::testing::Test {
 protected:
  void SetUp() override { Services() = TSceneServices(); }
  void TearDown() override { test::BindServiceDoubles(); }
};

TEST_F(ServiceSlots, EverySlotHasItsOwnNameAndOnlyBuiltOwnersAreNeeded) {
  std::set<std::string> names;
  int needed = 0;
  for (const TServiceSlot* slot : Services().Slots.Slots()) {
    SCOPED_TRACE(slot->Name());
    EXPECT_TRUE(names.insert(slot->Name()).second) << "a name used twice";
    EXPECT_EQ(slot->Needed(), IsBuiltOwner(slot->Owner()));
    needed += slot->Needed();
  }
  // The unbound list names exactly the needed slots, in declaration order.
  const std::vector<std::string> unbound = UnboundNeededServices();
  EXPECT_EQ(static_cast<int>(unbound.size()), needed);
  ASSERT_FALSE(unbound.empty());
  EXPECT_EQ(unbound.front(), "ZoomToFit");
  struct Row {
    const char* name;
    TServiceOwner owner;
  } rows[] = {
      {"ZoomToFit", TServiceOwner::Display},
      {"TessellateArea2D", TServiceOwner::Display},
      {"Switch2D3D", TServiceOwner::Window},
      {"AfterSceneClear", TServiceOwner::Window},
      {"UpdateSection", TServiceOwner::Tools},
      {"AutoOrientFacets", TServiceOwner::Tools},
      {"RebuildElementTree", TServiceOwner::ElementList},
      {"RefreshViewCombo", TServiceOwner::CustomViews},
      {"PlayAnimation", TServiceOwner::Animations},
      {"Import2DCADFile", TServiceOwner::Drawing2D},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    bool found = false;
    for (const TServiceSlot* slot : Services().Slots.Slots()) {
      if (std::string(slot->Name()) != r.name) continue;
      found = true;
      EXPECT_EQ(slot->Owner(), r.owner);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(ServiceSlots, BindingsAreCalledCopiedAndUnbound) {
  int zooms = 0;
  Services().ZoomToFit = [&zooms] { ++zooms; };
  Services().ZoomToFit();
  CallService(Services().ZoomToFit);
  EXPECT_EQ(zooms, 2);
  const std::vector<std::string> unbound = UnboundNeededServices();
  EXPECT_EQ(std::count(unbound.begin(), unbound.end(), "ZoomToFit"), 0);
  // A copy of the services carries the bindings; assigning an empty set unbinds them all.
  TSceneServices saved;
  saved = Services();
  Services() = TSceneServices();
  EXPECT_FALSE(Services().ZoomToFit);
  Services() = saved;
  Services().ZoomToFit();
  EXPECT_EQ(zooms, 3);
  Services().ZoomToFit = nullptr;
  EXPECT_FALSE(Services().ZoomToFit);
  // A question gets the bound answer.
  Services().Is3DDisplay = [] { return false; };
  EXPECT_FALSE(AskService(Services().Is3DDisplay, true));
}

// A later subsystem's slot does nothing while unbound, and a question gets its stated answer.
TEST_F(ServiceSlots, UnboundLaterSlotsAreStatedNoOps) {
  EXPECT_FALSE(Services().RPLayoutActive());
  EXPECT_FALSE(Services().Import2DCADFile("a.dxf"));
  EXPECT_FALSE(Services().Drawing2DExists());
  EXPECT_TRUE(AskService(Services().Drawing2DExists, true));  // the caller's answer
}

// A needed slot called while unbound is a broken binding: the assertion names it.
TEST_F(ServiceSlots, UnboundNeededSlotsFailLoudly) {
  EXPECT_DEBUG_DEATH(Services().ZoomToFit(), "ZoomToFit");
  EXPECT_DEBUG_DEATH(CallService(Services().AddRecentFile, std::string("1a.stl")), "AddRecentFile");
  EXPECT_DEBUG_DEATH(AskService(Services().Is3DDisplay, true), "Is3DDisplay");
  // The tools' slots as well: the tools are part of the program.
  EXPECT_DEBUG_DEATH(CallService(Services().UpdateSection, 0, 0), "UpdateSection");
  EXPECT_DEBUG_DEATH(Services().EndToolsOfEmptyList(), "EndToolsOfEmptyList");
}

// The test programs without the window run on doubles of every needed slot.
TEST_F(ServiceSlots, TheDoublesBindEveryNeededSlotAndCountTheCalls) {
  test::BindServiceDoubles();
  EXPECT_EQ(UnboundNeededServices(), std::vector<std::string>{});
  Services().ZoomToFit();
  EXPECT_TRUE(Services().Is3DDisplay());
  EXPECT_EQ(test::ServiceCalls().Count("ZoomToFit"), 1);
  EXPECT_EQ(test::ServiceCalls().Count("FitToScreen"), 0);
}

}  // namespace
}  // namespace vx
