// The tools' side of the service slots (model/services.h).
#pragma once

namespace vx {

// Binds the slots of the section tool (UpdateSection, SetSectionPosition, SectionOff), of the
// transforms (DisableUndoButtons) and of the explode tool (CloseExplodeTool). The program's start
// and the tests call it.
void InitToolServices();

}  // namespace vx
