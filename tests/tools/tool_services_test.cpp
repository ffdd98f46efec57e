// The tools' answers to edits of the element list, through the slots the tools bind: an edit
// under the open annotation tool runs its mode change again, and emptying the list ends the
// placement and annotation tools as their Done buttons end them.
#include "tools/tool_services.h"

#include "elements/element_ops.h"
#include "elements/elements_fixture.h"
#include "model/globals.h"
#include "tools/annotation_editing.h"
#include "tools/annotation_tool.h"
#include "tools/placement_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

class ToolServices : public test::ElementsTest {
 protected:
  void SetUp() override {
    ElementsTest::SetUp();
    InitAnnotationServices();
    InitToolServices();
  }
};

TEST_F(ToolServices, DeletingElementsUnderAnOpenToolFollowsUp) {
  struct Row {
    const char* name;
    bool placement;  // else the annotation tool
    std::vector<std::string> deleted;
    bool tool_stays;
  } rows[] = {{"annotation tool, one shell of two", false, {"a"}, true},
              {"annotation tool, every element", false, {"one"}, false},
              {"placement tool, every element", true, {"one"}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    test::BindServiceDoubles();
    InitElementServices();
    InitAnnotationServices();
    InitToolServices();
    AddFile("one", {{"a", ""}, {"b", ""}});
    bool& open = row.placement ? g.UiState.Tools.Placement : g.UiState.Tools.Annotation;
    if (row.placement)
      TogglePlacementTool();
    else
      ToggleAnnotationTool();
    ASSERT_TRUE(open);
    g.Pick.MeasurePickCount = 2;  // a measure half picked
    Select(row.deleted);
    CollectSelectedElements();
    DeleteSelectedElements(false);
    EXPECT_EQ(open, row.tool_stays);
    if (row.tool_stays) {
      EXPECT_EQ(g.Pick.MeasurePickCount, 1) << "the mode change starts the measure again";
    } else {
      EXPECT_EQ(ElementRowCount(), 0);
      EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
    }
  }
}

}  // namespace
}  // namespace vx
