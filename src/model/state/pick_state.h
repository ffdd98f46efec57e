// Picking and navigation: the two pick slots, the interaction modes, the trackball's drag
// state, the element under the mouse and the per-shell pick index.
#pragma once

#include "model/pick_records.h"

#include <cstdint>
#include <memory>

namespace vx {

struct TPickState {
  TPickSlot PickRecord[3];       // slots 1 and 2; element 0 unused
  int32_t MeasurePickCount = 1;  // the slot the measuring tool's next pick fills
  bool FacetMarksPresent = false;
  TInteractionModes Modes;
  // What the armed element pick (Modes.PickModeSelect) is for: kPickSelectPart or
  // kPickSelectShell; the pick buttons of the tool panels set it.
  uint8_t PickSelectKind = kPickSelectShell;
  TNavigationState Nav;
  // What lies under the mouse of the measuring tool (kind 32: a whole element).
  THoverPick Hover;
  std::shared_ptr<TPickIndexCache> PickIndex;
};

}  // namespace vx
