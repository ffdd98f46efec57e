// The window's programs run with the display's, the element list's and the tools' services
// bound, as the program's start binds them before the window is built.
#include "display/camera.h"
#include "elements/element_services.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <gtest/gtest.h>

namespace {

class TDisplayServicesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    vx::InitDisplayServices();
    vx::InitElementServices();
    vx::InitAnnotationServices();
    vx::InitToolServices();
  }
};

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TDisplayServicesEnvironment);

}  // namespace
