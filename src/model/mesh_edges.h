// Edge lists of the display: feature edges (drawn in the edged modes), crease edges, and bad
// edges (open, or shared with a facet that runs the edge the same way).
#pragma once

namespace vx {

// 0 = all shells (file 0 = every file). Both free the lists they rebuild.
void BuildBadEdgeLists(int file_index, int shell_index);
void BuildEdgeLists(int file_index, int shell_index);
// BuildBadEdgeLists and then BuildEdgeLists with the same arguments, in one look at the
// neighbours: the same lists, counts and facet bits.
void BuildBadAndFeatureEdgeLists(int file_index, int shell_index);

void FreeShellEdgeLists(int file_index, int shell_index);
void FreeShellBadEdges(int file_index, int shell_index);

}  // namespace vx
