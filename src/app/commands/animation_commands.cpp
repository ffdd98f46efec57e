// The Animation menu's commands.

#include "app/commands/command_rows.h"

namespace vx {

std::vector<TCommandDef> AnimationCommandRows() {
  using namespace rows;
  return {
      {Id::RotateLeft, "Rotate Left", {{"MM_Ani_RotLeft", P::MenuItem, -1, Is3D}}},
      {Id::RotateRight, "Rotate Right", {{"MM_Ani_RotRight", P::MenuItem, -1, Is3D}}},
      {Id::RotateUp, "Rotate Up", {{"MM_Ani_RotUp", P::MenuItem, -1, Is3D}}},
      {Id::RotateDown, "Rotate Down", {{"MM_Ani_RotDown", P::MenuItem, -1, Is3D}}},
      {Id::SlideShow,
       "Slide Show",
       {{"MM_Ani_SlideShow", P::MenuItem}},
       K::Check,
       VX_CHECK(p.UiState.Tools.SlideShow)},
  };
}

TMenuDef AnimationMenu() {
  using namespace rows;
  return {"MM_Animation",
          "&Animation",
          {Item(Id::RotateLeft), Item(Id::RotateRight), Item(Id::RotateUp), Item(Id::RotateDown),
           Separator("MM_Ani_N1", Is3D), Item(Id::SlideShow),
           Submenu("MM_Ani_Animation", "Play Animation", {}, Is3D),
           Submenu("MM_Ani_FullscreenAnimation", "Play Animation in Full Screen", {}, Is3D)}};
}

}  // namespace vx
