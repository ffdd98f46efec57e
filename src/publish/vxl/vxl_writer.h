// The scene writer: the version 8 scene data block of the loaded scene (or of one file of it),
// as a plain native scene file or appended to bytes already in a buffer.
//
// The block is position independent: its directory offsets count from its first byte, so it can
// follow any program bytes the caller put in front of it. The scene is read, never changed
// (vertex and facet scratch fields used for numbering are given back).
#pragma once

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

// Appends the block to `out`; its data start is out.size() at the call. Steps the progress bar
// while the geometry is written.
void AppendSceneBlock(std::vector<uint8_t>& out, const TSceneWriteOptions& options);

// Writes a plain native scene file (target kind 4) to file_name: the whole file goes to a
// temporary file beside the target, which replaces the target only when it is complete, so a
// failed write leaves an existing file as it was. With file_index > 0 that file's SaveKind
// becomes 2. Reads g.Publish (display flags, message, start view), g.Load.ViewOnlyData, the
// background, Wire_Angle and Smooth_Angle. On failure: the status lamp ready, SaveFailed, the
// box "I/O error while saving a File" and the saved file marked modified again. In every case
// the progress bar goes to 0 and the status text is cleared. True when the file was written.
bool WriteSceneFile(uint8_t target_kind, int file_index, const std::string& file_name,
                    bool include_2d, bool include_3d);

}  // namespace vx
