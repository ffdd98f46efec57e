// Clean-up steps shared by the readers that build their shells themselves (XGL, 3DS).
#pragma once

#include "model/scene.h"

namespace vx {

// Cuts the file's raw facet list, in order, into its shells 1..ShellCount by their FacetCount
// (a shell with none gets no facets), gives every shell its own vertex list and empties the raw
// lists. The vertex hash of the read must be freed before.
void DistributeRawFacetsByCount(int file_index);
// For a shell being read (no neighbour links, edge lists or strips yet) whose vertices a
// transform has moved, or that a file gave as they are: facets with a corner that is no finite
// number go, and so do such vertices; vertices at one position become one (the first in list
// order stays; -0 and +0 are one position), the facets' corners follow it and the others are
// freed. Counts follow. Facets left with a corner twice have no area: the read's removal of
// degenerate facets takes them (FinishShellRead).
void CleanShellVertices(TShell& shell);
// Removes every shell of the file that has no facets or is not visible; the shells behind a
// removed one move down (and so do their states in the 3D custom views).
void RemoveHiddenAndEmptyShells(int file_index);
// Undoes a failed read: frees the file's raw lists and shells (the file keeps no shell) and cuts
// Materials back to `material_count` entries.
void DiscardReadData(int file_index, int material_count);

}  // namespace vx
