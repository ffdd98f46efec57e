#include "app/commands/command_states.h"
#include "app/commands/command_table.h"
#include "model/globals.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vx {
namespace {

using Id = TCommandId;

TEST(CommandTable, EveryCommandOnceEveryControlNameOnce) {
  std::set<std::string> names;
  ASSERT_EQ(CommandTable().size(), kCommandCount);
  for (size_t i = 0; i < CommandTable().size(); ++i) {
    const TCommandDef& def = CommandTable()[i];
    SCOPED_TRACE(def.Caption);
    EXPECT_EQ(static_cast<size_t>(def.Id), i);
    ASSERT_FALSE(def.Controls.empty());
    EXPECT_EQ(def.Kind == TCommandKind::Plain, def.Checked == nullptr);
    EXPECT_EQ(def.Kind == TCommandKind::Radio, def.RadioGroup != 0);
    for (const TControlDef& c : def.Controls) EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
  }
  // Menus, separators and submenus have names of their own.
  for (const TMenuDef& m : MainMenuLayout()) {
    EXPECT_TRUE(names.insert(m.Name).second) << m.Name;
    for (const TMenuItemDef& item : m.Items) {
      if (item.Kind == TMenuItemDef::Command) {
        EXPECT_NE(ControlOf(item.Id, TControlKind::MenuItem), nullptr)
            << CommandDef(item.Id).Caption;
      } else {
        EXPECT_TRUE(names.insert(item.Name).second) << item.Name;
        for (Id id : item.Items) EXPECT_NE(ControlOf(id, TControlKind::MenuItem), nullptr);
      }
    }
  }
  for (Id id : TopBarLayout()) EXPECT_NE(ControlOf(id, TControlKind::TopButton), nullptr);
  for (Id id : SideBarLayout()) EXPECT_NE(ControlOf(id, TControlKind::SideButton), nullptr);
  for (Id id : ElementListButtonLayout())
    EXPECT_NE(ControlOf(id, TControlKind::ListButton), nullptr);
}

TEST(CommandStates, StartingStateAndToolCommands) {
  TUiState s;
  SetStartingCommandStates(s);
  for (Id id : {Id::Save, Id::SaveAs, Id::PublishExeVxl, Id::Publish3DPDF, Id::PublishButton,
                Id::ToolPainter, Id::ExpandAll, Id::LoadView, Id::ElementsShow})
    EXPECT_FALSE(s.Enabled[id]) << CommandDef(id).Caption;
  for (Id id : {Id::Load, Id::NewScene, Id::Mode2D, Id::FitToScreen, Id::Help})
    EXPECT_TRUE(s.Enabled[id]) << CommandDef(id).Caption;

  EnableToolCommands(s, true, {}, true, false, true);
  EXPECT_TRUE(s.Enabled[Id::ToolPainter]);
  EXPECT_TRUE(s.Enabled[Id::ElementsShow]);
  EXPECT_FALSE(s.Enabled[Id::ElementsUndoShowHide]) << "enabled only by show and hide";
  EXPECT_FALSE(s.Enabled[Id::ActivatePart]) << "no row selected";
  EXPECT_FALSE(s.Enabled[Id::SplitCombine]) << "left to the selection";
  EnableToolCommands(s, false, {}, true, false, true);
  EXPECT_FALSE(s.Enabled[Id::ToolPainter]);
  EXPECT_FALSE(s.Enabled[Id::SplitCombine]);
}

TEST(CommandStates, SaveCommandsAfterEnableToolCommands) {
  struct Case {
    bool Enable, Data3D, Data2D, Mode3D;
    bool Save, SaveAll;
  };
  // The 3D-PDF item and its button are one command: they follow the save items (the button is
  // hidden in 2D, where 3D data alone would have enabled it).
  const Case cases[] = {
      {true, false, false, true, true, true},  {false, false, false, true, false, false},
      {false, true, false, true, true, true},  {false, true, false, false, false, true},
      {false, false, true, false, true, true}, {false, false, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Enable << c.Data3D << c.Data2D << c.Mode3D);
    TUiState s;
    EnableToolCommands(s, c.Enable, {}, c.Data3D, c.Data2D, c.Mode3D);
    for (Id id : {Id::Save, Id::SaveAs, Id::Publish3DPDF, Id::PublishExeVxl})
      EXPECT_EQ(s.Enabled[id], c.Save);
    EXPECT_EQ(s.Enabled[Id::PublishButton], c.SaveAll);
  }
}

TEST(CommandStates, EditAndSaveCommandsOfTheTools) {
  TUiState s;
  EnableSaveCommands(s, false);
  EXPECT_TRUE(s.Enabled[Id::CalcSmoothing]);
  EXPECT_FALSE(s.Enabled[Id::ToolMove]) << "the transforms need 3D data";
  DisableSaveCommands(s);
  EXPECT_FALSE(s.Enabled[Id::CalcSmoothing]);
  EXPECT_FALSE(s.Enabled[Id::Save]);
  EnableSaveCommands(s, true);
  EXPECT_TRUE(s.Enabled[Id::ToolMove]);
  EXPECT_TRUE(s.Enabled[Id::Save]);
  EXPECT_TRUE(s.Enabled[Id::PublishButton]);
}

TEST(CommandStates, ElementListMenuFollowsTheSelection) {
  const TListRowInfo file1{1, 0, false, false, true, false};
  const TListRowInfo assembly1{1, 0, true, false, false, false};
  const TListRowInfo unsplit1{1, 1, false, true, false, true};
  const TListRowInfo split1{1, 2, false, false, false, false};
  const TListRowInfo shell2{2, 1, false, false, true, true};
  const struct {
    const char* name;
    std::vector<TListRowInfo> rows;
    bool data3d;
    bool activate, arrange, split;
    int tag;
    bool up, down;
  } rows[] = {
      {"nothing", {}, true, false, true, false, 0, false, false},
      {"file row", {file1}, true, true, false, true, 2, false, true},
      {"assembly row", {assembly1}, true, true, true, true, 2, true, true},
      {"unsplit shell", {unsplit1}, true, true, true, true, 1, true, false},
      {"split shell", {split1}, true, true, true, false, 0, true, true},
      {"two rows of one file", {unsplit1, split1}, true, true, true, true, 2, false, false},
      {"rows of two files", {unsplit1, shell2}, true, false, true, false, 0, false, false},
      {"rows of two files, no 3D", {unsplit1, shell2}, false, false, false, false, 0, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TUiState s;
    TListSelection sel;
    sel.Rows = r.rows;
    sel.SelectedIndex = r.rows.size() == 1 ? 0 : -1;
    sel.RowCount = 10;
    UpdateElementListCommands(s, sel, r.data3d);
    EXPECT_EQ(s.Enabled[Id::ActivatePart], r.activate);
    EXPECT_EQ(s.Enabled[Id::ArrangeSelection], r.arrange);
    EXPECT_EQ(s.Enabled[Id::SplitCombine], r.split);
    EXPECT_EQ(s.SplitCombineTag, r.tag);
    EXPECT_EQ(s.Enabled[Id::MoveUp], r.up);
    EXPECT_EQ(s.Enabled[Id::MoveDown], r.down);
  }
  // A selected index beyond the rows moves nothing; a disabled split keeps its last caption.
  TUiState s;
  UpdateElementListCommands(s, {{unsplit1}, 0, 1}, true);
  EXPECT_EQ(s.SplitCombineCaption, kSplitCombineSplit);
  UpdateElementListCommands(s, {{split1}, 10, 10}, true);
  EXPECT_FALSE(s.Enabled[Id::MoveUp]);
  EXPECT_FALSE(s.Enabled[Id::MoveDown]);
  EXPECT_EQ(s.SplitCombineCaption, kSplitCombineSplit);
}

TEST(CommandStates, ToggleButtonsRememberTheirStateWhileAToolIsOpen) {
  TUiState s;
  s.ToggleButtons.AnnotationsDown = s.ToggleButtons.ExplodeDown = true;
  UpdateToolToggleButtons(s);
  EXPECT_TRUE(s.ToggleButtons.AnnotationsDown);
  s.Tools.Painter = true;
  UpdateToolToggleButtons(s);
  EXPECT_FALSE(s.ToggleButtons.AnnotationsDown);
  EXPECT_FALSE(s.Enabled[Id::ShowAnnotations]);
  EXPECT_FALSE(s.Enabled[Id::ShowExplodeButton]);
  s.Tools.Painter = false;
  s.Transform.MoveVisible = true;  // a transform panel keeps the explosion off
  UpdateToolToggleButtons(s);
  EXPECT_TRUE(s.ToggleButtons.AnnotationsDown);
  EXPECT_FALSE(s.ToggleButtons.ExplodeDown);
  s.Transform.MoveVisible = false;
  UpdateToolToggleButtons(s);
  EXPECT_TRUE(s.ToggleButtons.ExplodeDown);
  EXPECT_TRUE(s.Enabled[Id::ShowExplode]);
}

// What the 2D/3D mode, the viewer and a view-only document show.
TEST(CommandTable, VisibilityByModeAndViewer) {
  auto shown = [](const char* name, const TProgramState& p) {
    for (const TCommandDef& def : CommandTable())
      for (const TControlDef& c : def.Controls)
        if (std::string(c.Name) == name) return !c.Visible || c.Visible(p);
    ADD_FAILURE() << name << " is not a control";
    return false;
  };
  struct Row {
    const char* Name;
    bool In3D, In2D, Viewer3D, ViewOnly3D;
  };
  const Row rows[] = {
      {"TBTop_ZoomIn", false, true, false, false},
      {"MM_View_ZoomIn", true, true, true, true},
      {"MM_Displ_Shade", true, false, true, true},
      {"MM_Displ_BlackWhite", false, true, false, false},
      {"TBTop_ToolPropertyEditor", true, false, false, false},
      {"TBTop_ToolAnnotation", true, false, true, false},
      {"TBTop_ToolAnimation", true, false, true, true},
      {"TBTop_ToolPlacement", true, false, false, false},
      {"TBTop_ToolMove", true, false, false, false},
      {"MM_File_Save", true, true, false, false},
      {"ToolRepair_MI", true, true, false, false},
      {"ToolAnnotation_MI", true, true, true, true},
      {"TBTop_ShowAnnotations", true, false, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TProgramState p;
    EXPECT_EQ(shown(r.Name, p), r.In3D);
    p.UiState.ViewChecks.Mode2D = true;
    EXPECT_EQ(shown(r.Name, p), r.In2D);
    p.UiState.ViewChecks.Mode2D = false;
    p.Startup.ViewerMode = true;
    EXPECT_EQ(shown(r.Name, p), r.Viewer3D);
    p.Load.ViewOnlyData = true;
    EXPECT_EQ(shown(r.Name, p), r.ViewOnly3D);
  }
  // A view-only document of a published file hides the measuring tools everywhere.
  TProgramState p;
  p.UiState.AnalysisToolsHidden = true;
  EXPECT_FALSE(shown("ToolAnnotation_MI", p));
  EXPECT_FALSE(shown("TBTop_ToolWallthickness", p));
}

}  // namespace
}  // namespace vx
