#include "display/pick_modes.h"

#include "model/globals.h"
#include "model/hooks.h"

namespace vx {

namespace {

bool& ModeFlag(TInteractionModes& m, TInteractionMode mode) {
  switch (mode) {
    case TInteractionMode::Select:
      return m.PickModeSelect;
    case TInteractionMode::WallPoint:
      return m.PickModeWallPoint;
    case TInteractionMode::Window:
      return m.PickModeWindow;
    case TInteractionMode::RepairNew:
      return m.PickModeRepairNew;
    case TInteractionMode::RepairMove:
      return m.PickModeRepairMove;
    case TInteractionMode::AnglePlane:
      return m.PickModeAnglePlane;
    case TInteractionMode::Section:
      return m.PickModeSection;
    case TInteractionMode::RPAlign:
      return m.PickModeRPAlign;
    case TInteractionMode::Placement:
      return m.PickModePlacement;
    case TInteractionMode::PaintPart:
      return m.PickModePaintPart;
    case TInteractionMode::PaintSurface:
      return m.PickModePaintSurface;
    case TInteractionMode::Text2D:
      return m.Text2DMode;
    case TInteractionMode::Move2D:
      return m.Move2DMode;
  }
  return m.PickModeSelect;
}

}  // namespace

void ResetInteractionModes() {
  g.UiState.D2D_InfoText.clear();
  g.Pick.Modes = TInteractionModes();
  Ui().SetMouseCursor(kCursorDefault);
}

bool AnyInteractionModeActive() {
  const TInteractionModes& m = g.Pick.Modes;
  return m.PickModeWallPoint || m.PickModeWindow || m.PickModeRepairNew || m.PickModeRepairMove ||
         m.PickModeAnglePlane || m.PickModeSection || m.PickModeRPAlign || m.PickModeSelect ||
         m.PickModePaintPart || m.PickModePaintSurface || m.PickModePlacement || m.Text2DMode;
}

int InteractionModeCursor(TInteractionMode mode) {
  switch (mode) {
    case TInteractionMode::Select:
      return kCursorPick;
    case TInteractionMode::Section:
      return kCursorIndicateSection;
    case TInteractionMode::Text2D:
    case TInteractionMode::Move2D:
      return -1;
    default:
      return kCursorMeasure;
  }
}

void EnterInteractionMode(TInteractionMode mode) {
  ResetInteractionModes();
  ModeFlag(g.Pick.Modes, mode) = true;
  const int cursor = InteractionModeCursor(mode);
  if (cursor >= 0) Ui().SetMouseCursor(cursor);
}

int ArmedModeCursor() {
  const TInteractionModes& m = g.Pick.Modes;
  if (m.PickModeWallPoint || m.PickModeWindow || m.PickModeRepairNew || m.PickModeRepairMove ||
      m.PickModeAnglePlane || m.PickModeRPAlign || m.PickModePlacement || m.PickModePaintPart ||
      m.PickModePaintSurface) {
    return kCursorMeasure;
  }
  if (m.PickModeSection) return kCursorIndicateSection;
  if (m.PickModeSelect) return kCursorPick;
  return -1;
}

bool ToolOpen(int tool) {
  if (tool == kToolRepair && g.UiState.RepairToolActive) return true;
  if (tool == kToolLayout && g.UiState.RPLayoutToolActive) return true;
  return g.Display.CurrentRenderState.ToolMode == tool;
}

}  // namespace vx
