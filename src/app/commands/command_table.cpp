#include "app/commands/command_table.h"

#include "app/commands/command_rows.h"

#include <algorithm>
#include <cassert>

namespace vx {

using Id = TCommandId;

const std::vector<TCommandDef>& CommandTable() {
  static const std::vector<TCommandDef> table = [] {
    std::vector<TCommandDef> t;
    for (auto rows : {ModeCommandRows, FileCommandRows, PublishCommandRows, DisplayCommandRows,
                      ViewCommandRows, AnimationCommandRows, ToolCommandRows,
                      ElementListCommandRows, OptionsCommandRows, HelpCommandRows})
      for (TCommandDef& def : rows()) t.push_back(std::move(def));
    std::sort(t.begin(), t.end(),
              [](const TCommandDef& a, const TCommandDef& b) { return a.Id < b.Id; });
    // Every command has exactly one row.
    for (size_t i = 0; i < t.size(); ++i) assert(static_cast<size_t>(t[i].Id) == i);
    assert(t.size() == kCommandCount);
    return t;
  }();
  return table;
}

const TCommandDef& CommandDef(TCommandId id) {
  assert(id < TCommandId::Count);
  return CommandTable()[static_cast<size_t>(id)];
}

bool RunCommand(TCommandId id, TCommandContext& c) {
  const TCommandDef& def = CommandDef(id);
  if (!def.Built() || !c.UiState.Enabled[id] || (def.EnabledIf && !def.EnabledIf(g))) {
    c.Sync();  // a click on a stale control changes nothing
    return false;
  }
  def.Execute(c);
  c.Sync();
  return true;
}

const TControlDef* ControlOf(TCommandId id, TControlKind place) {
  for (const TControlDef& c : CommandDef(id).Controls)
    if (c.Place == place) return &c;
  return nullptr;
}

const std::vector<TMenuDef>& MainMenuLayout() {
  static const std::vector<TMenuDef> menus = {ModeMenu(),        FileMenu(),      DisplayMenu(),
                                              ViewMenu(),        AnimationMenu(), ToolsMenu(),
                                              ElementListMenu(), OptionsMenu(),   HelpMenu()};
  return menus;
}

const std::vector<TCommandId>& TopBarLayout() {
  static const std::vector<TCommandId> bar = {
      Id::Switch2D3D,
      Id::NewScene,
      Id::Load,
      Id::Save,
      Id::PublishButton,
      Id::Publish3DPDF,
      Id::Print,
      Id::CreatePicture,
      Id::BlackWhiteLines,
      Id::ZoomWindow,
      Id::ZoomOut,
      Id::FitToScreen,
      Id::PreviousView,
      Id::BackfacesSameColor,
      Id::BackfacesBackColor,
      Id::BackfacesNone,
      Id::ShowAnnotationsButton,
      Id::ShowExplodeButton,
      Id::FullScreen,
      Id::Section,
      Id::ToolAnnotation,
      Id::ToolPlacement,
      Id::ToolAngleAnalysis,
      Id::ToolWallThickness,
      Id::ToolPainter,
      Id::ToolExplode,
      Id::ToolInformation,
      Id::ToolAnimation,
      Id::ToolPropertyEditor,
      Id::ToolCustomViewEditor,
      Id::ToolMove,
      Id::ToolRotate,
      Id::ToolScale,
      Id::ToolMirror,
      Id::Help,
      Id::Exit,
  };
  return bar;
}

const std::vector<TCommandId>& SideBarLayout() {
  static const std::vector<TCommandId> bar = {
      Id::Shade,
      Id::ShadeWithEdges,
      Id::ShadeWithTriangles,
      Id::HiddenLine,
      Id::WireFrame,
      Id::ZoomWindow,
      Id::ZoomOut,
      Id::FitToScreen,
      Id::PreviousView,
      Id::LoadView,
      Id::SaveView,
      Id::ViewFront,
      Id::ViewBack,
      Id::ViewLeft,
      Id::ViewRight,
      Id::ViewTop,
      Id::ViewBottom,
      Id::View3D,
      Id::AlignView,
      Id::RotateHorizontal180,
      Id::RotateVertical180,
      Id::RotateNormal180,
      Id::RotateNormal90,
  };
  return bar;
}

}  // namespace vx
