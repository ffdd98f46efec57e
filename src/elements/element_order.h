// The order of the element list is the order of the shells in their files and of the files in
// Files. Sorting and moving an element up or down first reorder the element tree (by computed
// keys, or by swapping a node with its neighbour) and then renumber the shells of each affected
// file (and, when asked, the files) to follow the tree, together with everything that names
// shells or files by number: custom views, annotations, the active file.
//
// Sort keys are 64-bit: volumes and box volumes of ordinary parts in millimetres do not fit in
// 32 bits.
#pragma once

#include "model/element_tree.h"

#include <string>

namespace vx {

enum : int {
  kSortByFacets = 1,
  kSortByVolume = 2,
  kSortByBoxVolume = 3,
  kSortByBadEdges = 4,
  kSortByName = 5,
  kSortRenumberOnly = 6,  // the tree order as it stands
};
enum : int { kSortUp = 1, kSortDown = 2 };

// SortKey of `node` and of every node below it: the sum over the shells below (facets, volume x
// 1000 rounded, bad edges), or the volume of the box around them x 10 (rounded); 0 for any
// other kind and for a node without shells.
void ComputeSortKeys(TVTNode* node, int kind);
// Reorders the children of `node` and of every node below it by SortKey (up: smallest first);
// equal keys come out in reverse of their order before. The nodes' own keys are cleared.
void SortChildrenByKey(TVTNode* node, int direction);
// The name sort's key: path + "-:-" + name, every "+:+" read as "-:-".
std::string MakeNameSortKey(const std::string& path, const std::string& name);

// Sorts and renumbers. file: that file (0 every file, -1 none); all_files: the files are
// renumbered too (by name for kSortByName, else in tree order); rename: kinds 1..4 rename the
// shells "Shell n". tracked: in, a shell number of `file`; out, its new number. The caller
// rebuilds the tree and the rows.
void SortElementTree(int file, bool all_files, int kind, int direction, bool rename, int& tracked);

// Element List > Sort List: the sort dialog, then the sort, the rows and the active file's row.
void ShowSortTreeBox();
// Element List > Move Up / Move Down: the focused element swaps places with its sibling.
void MoveElementUp();
void MoveElementDown();

}  // namespace vx
