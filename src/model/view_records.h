// Custom views and animations as the scene model sees them: the per-shell state that mesh
// operations keep in step when shells are renumbered. The element-list subsystem owns the rest.
#pragma once

#include "model/display_records.h"
#include "model/vector_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct TShellViewState {
  uint8_t Visible = 1;
  int32_t RenderMode = kModeOfView;  // TRenderMode
  uint8_t HasTransform = 0;          // Transform is in effect
  uint8_t Transparent = 0;
  TMatrix4 Transform;
  int32_t Flags = 0;
};

enum : uint8_t { kViewKind3D = 1, kViewKind2D = 4 };

struct TcView {
  std::string Name;
  uint8_t Kind = kViewKind3D;
  uint8_t CreatedByLoad = 0;  // made by the running native load; dropped when it is cancelled
  // Files[f] -> shell states indexed by shell number (entry 0 unused).
  std::vector<std::vector<TShellViewState>> FileStates;
  // Display toggles of the view that decide what its extent takes in.
  uint8_t ShowAnnotations = 0, ShowExplode = 0;
};

struct TAnimation {
  std::string Name;
  std::vector<int32_t> KeyViews;  // indices into CustomViews
  float SecondsPerKey = 1.0f;
};

// Initialises one per-shell state of a view, growing the view's arrays as needed.
void InitViewShellState(TcView& view, int file, int shell, bool visible);

}  // namespace vx
