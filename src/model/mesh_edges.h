// Edge lists of the display: feature edges (drawn in the edged modes), crease edges, and bad
// edges (open, or shared with a facet that runs the edge the same way).
#pragma once

namespace vx {

// 0 = all shells (file 0 = every file). Both free the lists they rebuild.
void BuildBadEdgeLists(int file_index, int shell_index);
void BuildEdgeLists(int file_index, int shell_index);
// BuildBadEdgeLists and then BuildEdgeLists with the same arguments, in one look at the
// neighbours: the same lists, counts and facet bits. `distinct_positions`: the caller knows that
// no shell concerned holds two vertices at one position (nor a vertex with a NaN coordinate), so
// two corners are at one position exactly when they are one vertex and the tests compare
// vertices without reading them.
void BuildBadAndFeatureEdgeLists(int file_index, int shell_index, bool distinct_positions = false);

void FreeShellEdgeLists(int file_index, int shell_index);
void FreeShellBadEdges(int file_index, int shell_index);

}  // namespace vx
