// The scene writer: the version 8 scene data block of the loaded scene (or of one file of it),
// as a plain native scene file or appended to bytes already in a buffer.
//
// The block is position independent: its directory offsets count from its first byte, so it can
// follow any program bytes the caller put in front of it. The scene is read, never changed
// (vertex and facet scratch fields used for numbering are given back).
#pragma once

#include "publish/writers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct TSceneWriteOptions {
  int FileIndex = 0;      // 1..FileCount: that file only; 0: every loaded file
  bool Include2D = true;  // the 2D drawing and the 2D views
  bool Include3D = true;  // files, names, annotations and 3D views
  bool ViewOnly = false;  // the header's view-only byte
};

// Appends the block of `scene` to `out`; its data start is out.size() at the call. `viewer` is
// the start settings section. Steps the report's progress (when given) while the geometry is
// written.
void AppendSceneBlock(std::vector<uint8_t>& out, const TSceneState& scene,
                      const TSceneWriteOptions& options, const TViewerStart& viewer,
                      const TWriteReport* report);
// The same for g.Scene with the viewer start settings the program holds now.
void AppendSceneBlock(std::vector<uint8_t>& out, const TSceneWriteOptions& options);

// The writer of the native scene file row: the block of request.SavedFile() (0: every file)
// with the request's content choice and viewer start settings, written to the sink in one go.
TStatus WriteSceneFile(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                       TWriteReport& report);

}  // namespace vx
