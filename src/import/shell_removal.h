// Clean-up steps shared by the readers that build their shells themselves (XGL, 3DS).
#pragma once

namespace vx {

// Removes every shell of the file that has no facets or is not visible; the shells behind a
// removed one move down (and so do their states in the 3D custom views).
void RemoveHiddenAndEmptyShells(int file_index);
// Undoes a failed read: frees the file's raw lists and shells (the file keeps no shell) and cuts
// Materials back to `material_count` entries.
void DiscardReadData(int file_index, int material_count);

}  // namespace vx
