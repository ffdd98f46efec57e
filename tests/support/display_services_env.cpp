// The window's programs run with the display's and the element list's services bound, as the
// program's start binds them before the window is built.
#include "display/camera.h"
#include "elements/element_services.h"

#include <gtest/gtest.h>

namespace {

class TDisplayServicesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    vx::InitDisplayServices();
    vx::InitElementServices();
  }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TDisplayServicesEnvironment);

}  // namespace
