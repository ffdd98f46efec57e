// The 3D/2D menu and the top bar's mode switch.

#include "app/commands/command_rows.h"

namespace vx {

std::vector<TCommandDef> ModeCommandRows() {
  using namespace rows;
  return {
      {Id::Mode3D,
       "&3D",
       {{"MM_3D", P::MenuItem}},
       K::Radio,
       VX_CHECK(Is3D(p)),
       [](TCommandContext& c) { c.Window.Switch2D3D(true, false); },
       "",
       4},
      {Id::Mode2D,
       "&2D",
       {{"MM_2D", P::MenuItem}},
       K::Radio,
       VX_CHECK(Is2D(p)),
       [](TCommandContext& c) { c.Window.Switch2D3D(false, false); },
       "",
       4},
      {Id::Switch2D3D,
       "Switch to 2D",
       {{"TBTop_2D_3D", P::TopButton, 81, ModeSwitch}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { c.Window.Switch2D3D(!c.Is3DMode(), false); }},
  };
}

TMenuDef ModeMenu() {
  using namespace rows;
  return {"MM_3D2D", "&3D/2D", {Item(Id::Mode3D), Item(Id::Mode2D)}, ModeSwitch};
}

}  // namespace vx
