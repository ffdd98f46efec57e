// The view's mouse events handed to the section, transform, explode, placement, repair, painter
// and wall-thickness tools.

#include "app/gl_panel.h"
#include "tools/annotation_editing.h"
#include "tools/draft_angle.h"
#include "tools/drag_transform.h"
#include "tools/explode_tool.h"
#include "tools/painter_tool.h"
#include "tools/placement_tool.h"
#include "tools/repair_tool.h"
#include "tools/section_tool.h"

namespace vx {

void TViewInputBinding::IndicateSectionAt(int x, int y) { vx::IndicateSectionAt(x, y); }

void TViewInputBinding::KeepExplodePart(int file, int shell, bool only) {
  vx::KeepExplodePart(file, shell, only);
}

void TViewInputBinding::ShowExplodeValues() { vx::ShowExplodeValues(); }

void TViewInputBinding::DragTransformMouse(int x, int y, bool ctrl) {
  vx::DragTransformMouse(x, y, ctrl);
}

void TViewInputBinding::CopyPositionToPickedShell() { vx::CopyPositionToPickedShell(); }

void TViewInputBinding::ResetPickedShellPosition() { vx::ResetPickedShellPosition(); }

void TViewInputBinding::FinishDragMove(bool explode_panel) { vx::FinishDragMove(explode_panel); }

void TViewInputBinding::FinishDragRotate(bool explode_panel) {
  vx::FinishDragRotate(explode_panel);
}

void TViewInputBinding::PlaceRef1KindChanged() { vx::PlaceRef1KindChanged(); }
void TViewInputBinding::RepairCreateTriangle(int x, int y) { RepairCreateTriangleAt(x, y); }
void TViewInputBinding::RepairPickMovePoint(int x, int y) { RepairPickMovePointAt(x, y); }
void TViewInputBinding::MeasureThicknessAtPoint(int x, int y) { vx::MeasureThicknessAtPoint(x, y); }
void TViewInputBinding::AutoColorShells(int x, int y) { PainterPickPartAt(x, y, false); }
void TViewInputBinding::AutoColorSurfaces(int x, int y) { PainterPickPartAt(x, y, true); }
void TViewInputBinding::PickDraftRefPlaneAt(int x, int y) { vx::PickDraftRefPlaneAt(x, y); }
void TViewInputBinding::ApplyDraftRefPlane() { vx::ApplyDraftRefPlane(); }

void TViewInputBinding::SetPlaceRefChecked(int ref, bool checked) {
  vx::SetPlaceRefChecked(ref, checked);
}

void TViewInputBinding::DisablePlacementButtons() { vx::DisablePlacementButtons(); }

void TViewInputBinding::UpdatePlacementButtons() { vx::UpdatePlacementButtons(); }

int TViewInputBinding::GetPlaceRefKind(int ref) { return vx::GetPlaceRefKind(ref); }

void TViewInputBinding::RefreshDragReadout() { UpdateDragTranslateReadout(); }

}  // namespace vx
