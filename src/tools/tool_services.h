// The tools' side of the service slots (model/services.h).
#pragma once

namespace vx {

// Binds the slots of the section tool (UpdateSection, SetSectionPosition, SectionOff,
// SetSectionPlane), of the transforms (DisableUndoButtons), of the explode tool
// (CloseExplodeTool), of the placement tool (PlacementPartChanged, PlacementRefKindsChanged),
// of the repair tool (RepairPartChanged, AutoOrientFacets, CloseRepairTool, LeaveRepairPage),
// and the end of the open tools when the element list is emptied (EndToolsOfEmptyList). The
// annotation tool binds its own (InitAnnotationServices). The program's start and the tests call
// it.
void InitToolServices();

}  // namespace vx
