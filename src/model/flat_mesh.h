// Mesh building over flat arrays: a facet list and the vertices its corners name are numbered
// once, and the passes of the mesh builder run over those numbers instead of walking the lists
// and hashing positions again. Each routine gives exactly what the list walks of mesh_build.cpp
// give (the same links, shells, vertex lists, boxes, volumes and areas); the tests compare them.
#pragma once

#include "model/scene.h"
#include "model/scratch.h"
#include "model/state/scene_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vx {

constexpr uint32_t kNoNumber = 0xffffffffu;

// A facet list and its vertices by number: Corner[3 * i + c] is the number of facets[i]'s corner
// c in Vertices.
// Growing one of the arrays leaves the new entries unset: every user fills what it grows, on
// all cores.
struct TFlatList {
  TFillLaterVector<TFacet*> Facets;
  TFillLaterVector<TVertex*> Vertices;
  TFillLaterVector<uint32_t> Corner;
};

using TNumbers = TScratchVector<uint32_t>;

// Numbers the facets from `head` and the vertices from `vertex_list` in list order; each
// vertex's Owner holds its number afterwards (scratch: the caller gives it its value back). False
// when some corner is null or not in the vertex list, or the lists are too long for 32-bit
// numbers; the Owner values are then the numbers as far as they were given.
bool GatherFlatList(TFacet* head, TVertex* vertex_list, TFlatList& out);

// The number of the first vertex at each one's position (equal numbers exactly when positions
// compare equal: -0 and +0 alike); kNoNumber for a vertex with a NaN coordinate, which equals no
// position, not even its own.
TNumbers FirstVertexAtEachPosition(std::span<TVertex* const> vertices);

// Links the facets of `list` across their edges as the walk of the edge table links them: every
// Neighbour is set (null for an open edge); edges whose ends lie at the same two positions, in
// either order, link in pairs in list order (the first with the second, the third with the
// fourth). `position` is FirstVertexAtEachPosition of list.Vertices. When `pieces` is not null it
// receives, per facet, the number of the first facet of its connected piece.
void LinkFlatList(const TFlatList& list, const TNumbers& position, TNumbers* pieces);

// BuildFacetNeighbours(file, -1), SplitFacetsIntoShells and BuildShellVertexLists of a file
// whose raw list is read for the first time (no old shells, no shells yet), over flat arrays;
// ends with the raw lists empty and the shells' boxes, volumes and areas computed. False, having
// changed nothing the list walks would not change, when the raw lists do not allow it (a corner
// outside the raw vertex list); the caller then runs the list walks. When it returns true and
// `distinct_positions` is not null, that tells whether the raw vertices lay at distinct positions
// (none with a NaN coordinate); every shell then holds no two vertices at one position.
bool BuildRawMeshFlat(int file_index, bool* distinct_positions = nullptr);

// Shared with the list walks of mesh_build.cpp:
// The custom views' shell states of a file whose shells were just numbered by the split.
void GiveCustomViewsNewShellStates(int file_index, const std::vector<TOldShell>& old);
// Volume and area of `shell` from `facets` (its facet list in order), about its box's centre.
void ShellVolumeArea(std::span<TFacet* const> facets, TShell& shell);

}  // namespace vx
