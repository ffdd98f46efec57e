// Copying shells and files: a shell as a new shell of its own file, a file as a new file, or
// every loaded file.
#pragma once

#include <string>

namespace vx {

// file_index 0 copies every loaded file as a new file; file_index > 0 with shell_index 0 copies
// that file as a new file; both > 0 copy that shell as the new last shell of its file. The
// numbers of files and shells are taken first, so copies are never copied again. A new file is
// named "cp_" + the source's name, made unique among the loaded files (no question), with the
// source's folder and kinds, marked modified; its box is left for the next bounds pass. Each
// copied shell starts as a fresh shell (no transformation) with the source's counts, box,
// volume, transparency and selection, shown, named new_name with path new_path when new_name is
// given, else the source's path and, for a shell copy within its file, "cp_" + the first 1997
// characters of the source's name (a whole-file copy keeps the names); a shell copy within its
// file has bit value 1 of Flags set. The copy has vertices and facets of its own (the facets'
// corners and neighbours point into the copy; their kinds, materials, flag bytes and normals as
// the source's) and its edge lists built; the source's nodes are left exactly as they were.
// Every 3D custom view gets a fresh shown-or-hidden state (CView_LoadShow) for each new shell.
// With rebuild_strips the triangle strips of the scene are built again. The status lamp is left
// busy for the caller to clear. Returns the number of the last shell made (in its file: the
// source's file for a shell copy, FileCount for a file copy); 0 when the indices name nothing.
int CopyShellOrFile(int file_index, int shell_index, const std::string& new_name,
                    const std::string& new_path, bool rebuild_strips);

}  // namespace vx
