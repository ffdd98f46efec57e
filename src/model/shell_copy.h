// Copying a shell inside its file.
#pragma once

#include <string>

namespace vx {

// With shell_index > 0: appends a copy of shell `shell_index` of Files[file_index] as the new last
// shell of that file and returns its index. The copy has the source's name (or `new_name` when it
// is not empty), path, counts, box, transform and flags, with bit 0 of Flags set, and its own
// facet, vertex and edge lists (facets refer to the copied vertices, neighbour links stay inside
// the copy); strips and section data are left for the display to rebuild. The file totals grow
// by the copy's counts and every 3D custom view that holds states for the file gets a state for
// the copy (the source's state, or a default one).
// Copying a whole file (shell_index 0), `flag` and `target` are not supported by this form: the
// call then returns 0 and changes nothing. Indices out of range also return 0.
int CopyShellOrFile(int file_index, int shell_index, const std::string& new_name, bool flag,
                    int target);

}  // namespace vx
