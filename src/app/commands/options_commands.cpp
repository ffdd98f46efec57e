// The Options menu's commands.

#include "app/commands/command_rows.h"

#include "app/commands/dialog_commands.h"
#include "app/main_window.h"

namespace vx {

std::vector<TCommandDef> OptionsCommandRows() {
  using namespace rows;
  return {
      {Id::PreHighlight,
       "Pre-Highlight",
       {{"MM_Options_PreHighlight", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Options.PreHighlight),
       [](TCommandContext&) { g.UiState.Options.PreHighlight = !g.UiState.Options.PreHighlight; }},
      {Id::UseAnimation,
       "Use Animation",
       {{"MM_Options_UseAnimation", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Options.UseAnimation),
       [](TCommandContext&) { ToggleUseAnimation(); }},
      {Id::HardwareAcceleration,
       "Hardware Acceleration",
       {{"MM_Options_HWAcceleration", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Options.HardwareAcceleration),
       [](TCommandContext& c) { c.Form->ToggleHardwareAcceleration(); }},
      {Id::ChangeWireFrameAngle,
       "Change Wire Frame Angle...",
       {{"MM_Options_ChangeWireFrameAngle", P::MenuItem, -1, Is3D}},
       K::Plain,
       nullptr,
       RunChangeWireFrameAngle},
      {Id::Background,
       "Background...",
       {{"MM_Options_Background", P::MenuItem, -1, Is3D}},
       K::Plain,
       nullptr,
       RunBackground},
      {Id::Preferences,
       "Preferences...",
       {{"MM_Options_Preferences", P::MenuItem}},
       K::Plain,
       nullptr,
       RunPreferences},
  };
}

TMenuDef OptionsMenu() {
  using namespace rows;
  return {"MM_Options",
          "&Options",
          {Item(Id::PreHighlight), Item(Id::UseAnimation), Item(Id::HardwareAcceleration),
           Separator("MM_Options_N1", Is3D), Item(Id::ChangeWireFrameAngle), Item(Id::Background),
           Item(Id::Preferences)}};
}

}  // namespace vx
