// The structural commands of the element list: deleting the selected elements, moving them into
// another file or assembly, combining shells into one, splitting a shell into its connected
// parts. Each keeps the custom views' per-shell states and the annotations on the shells they
// named, and ends with the element tree and the rows rebuilt (node references taken before are
// invalid afterwards).
#pragma once

#include <string>

namespace vx {

// The shells of g.Scene.SelectedShells go (a file goes whole when all its shells go; while the
// build-platform layout tool is open the active file goes). ask: "Do you want to delete the
// selected Elements?" first.
void DeleteSelectedElements(bool ask);
// Moves the selected rows' elements (the caller leaves Selected only on the top-most nodes)
// into file `file_name` (the last loaded file of that name, created when there is none) under
// `path` (levels each followed by "+:+", or empty). Files left without shells go.
void MoveElementsTo(const std::string& file_name, const std::string& path);
// Combines the selection (one file only): an assembly or a file into one shell, several rows
// through the group dialog.
void CombineElements();
// Merges the shells of SelectedShells (all of file `file`) into shell `target`, which takes
// `name` and `path`; vertices at equal positions become one.
void CombineShells(int file, int target, const std::string& name, const std::string& path);
// Splits the selected shell (one that still holds its file's facets as read or combined) into
// shells of edge-connected facets, after asking.
void SplitIntoShells();

// The selected rows all lie in one file (at least one row is selected).
bool SelectionInOneFile();

}  // namespace vx
