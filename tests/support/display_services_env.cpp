// The window's programs run with the display's services bound, as the program's start binds
// them before the window is built.
#include "display/camera.h"

#include <gtest/gtest.h>

namespace {

class TDisplayServicesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vx::InitDisplayServices(); }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TDisplayServicesEnvironment);

}  // namespace
