#include "display/pick_modes.h"

#include "model/globals.h"
#include "model/hooks.h"

namespace vx {

void ResetInteractionModes() {
  g.Modes = TInteractionModes();
  Ui().SetMouseCursor(0);
}

bool AnyInteractionModeActive() {
  const TInteractionModes& m = g.Modes;
  return m.PickModeWallPoint || m.PickModeWindow || m.PickModeRepairNew || m.PickModeRepairMove ||
         m.PickModeAnglePlane || m.PickModeSection || m.PickModeRPAlign || m.PickModeSelect ||
         m.PickModePaintPart || m.PickModePaintSurface || m.PickModePlacement || m.Text2DMode;
}

bool ToolOpen(int tool) {
  if (tool == kToolRepair && g.RepairToolActive) return true;
  if (tool == kToolLayout && g.RPLayoutToolActive) return true;
  return g.CurrentRenderState.ToolMode == tool;
}

}  // namespace vx
