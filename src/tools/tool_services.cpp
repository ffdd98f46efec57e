#include "tools/tool_services.h"

#include "model/services.h"
#include "tools/explode_tool.h"
#include "tools/placement_tool.h"
#include "tools/section_tool.h"
#include "tools/transform_undo.h"

namespace vx {

void InitToolServices() {
  TSceneServices& s = Services();
  s.UpdateSection = [](int file, int shell) { UpdateSection(file, shell); };
  s.SetSectionPosition = [](bool sync_only, float position) {
    SetSectionPosition(sync_only, position);
  };
  s.SectionOff = [] { SectionOff(); };
  s.SetSectionPlane = [](int plane_index, float position) {
    SetSectionPlane(plane_index, position);
  };
  s.PlacementPartChanged = [] { RefreshPlacementForPart(); };
  s.PlacementRefKindsChanged = [] {
    PlaceRef1KindChanged();
    PlaceRef2KindChanged();
  };
  s.DisableUndoButtons = [] { DisableUndoButtons(); };
  s.CloseExplodeTool = [] { CloseExplodeTool(); };
}

}  // namespace vx
