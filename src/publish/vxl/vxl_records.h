// Records of the native scene file shared by the writer and the readers: the view records of
// both layouts, the per-shell view state and the 2D drawing section.
#pragma once

#include "model/drawing2d.h"
#include "model/state/scene_state.h"
#include "model/view_records.h"
#include "publish/vxl/vxl_format.h"

#include <memory>
#include <string>

namespace vx::vxl {

// One stored view as read, with the fields of the old layout that only steer the reading.
struct TStoredView {
  TcView View;
  int32_t SingleShellFile = 0;  // old layout: only this file's shell SingleShellShell is shown
  int32_t SingleShellShell = 0;
  int32_t SingleFile = 0;  // old layout: only this file is shown
};

// TShellViewState, 84 bytes: visible at 0, render mode at 4, has-transform at 8, transparent at
// 9, the matrix at 12, flags at 76, 4 reserved bytes at 80 (padding and reserved bytes 0).
void WriteShellViewState(TByteWriter& w, const TShellViewState& s);
TShellViewState ReadShellViewState(TByteReader& r);

// SceneViewEntry (256 bytes) and SceneViewEntryOld (224 bytes). scene_size and scene_min are the
// informational extent of the saved shells in the view's frame.
void WriteViewEntry(TByteWriter& w, const TcView& v, const TVector3& scene_size,
                    const TVector3& scene_min);
void WriteViewEntryOld(TByteWriter& w, const TcView& v, const TVector3& scene_size,
                       const TVector3& scene_min);
// The view as the reader fills a new view from it: the tag (RestoreDisplay) 1; the old layout
// also sets section filled, the transition time ani_time and no perspective, and with
// `render_marker` a stored render mode 1 with the marker -1 becomes 0.
TStoredView ReadViewEntry(TByteReader& r);
TStoredView ReadViewEntryOld(TByteReader& r, float ani_time, bool render_marker);

// The 2D drawing section (format 1), its colours numbered as in `colours` (the scene's
// Colors2D).
void WriteDrawing2D(TByteWriter& w, const TGeometry2D& d,
                    const std::vector<TSceneMaterial>& colours);

// Reads the section into a new drawing; its colours go to g.Load.ImportColors as the 2D import
// leaves them. Entities whose layer number names no layer go to layer 0 and are counted in
// bad_layers. Null (the reader failed) when the section is malformed.
std::unique_ptr<TGeometry2D> ReadDrawing2D(TByteReader& r, int& bad_layers);

}  // namespace vx::vxl
