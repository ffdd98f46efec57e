// The programs without the window (and the model and import programs without the display) run
// with the service doubles bound from the start.
#include "support/service_doubles.h"

#include <gtest/gtest.h>

namespace {

class TServiceDoublesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vx::test::BindServiceDoubles(); }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TServiceDoublesEnvironment);

}  // namespace
