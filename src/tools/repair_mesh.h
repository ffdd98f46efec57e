// The mesh work of the repair tool on one file: reversing facets, making the orientation
// consistent and outward, stitching open edges whose end points lie close together, re-welding
// the vertices afterwards, rebuilding the file's shells from connectivity, creating a facet from
// three picked vertices and moving one vertex onto another. No widgets: the tool's page
// (tools/repair_tool.h) calls these with the active file.
//
// Stitching runs on a worker behind the progress bar (model/background_work.h): the open edges
// of a pass and their vertices are copied out, matched there, and the links and the moved
// coordinates are written back on the window thread, so that the scene never changes while the
// view repaints. Candidates are found in a grid of cells as wide as the pass's tolerance over
// the edges' start points, so the search finds every pair within the tolerance wherever the
// part lies; among several candidates the edge entered first wins.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

#include <cstdint>

namespace vx {

// Reverses one facet: corners 2 and 3 swap with their normals, every normal is negated, and
// what belongs to an edge follows it (neighbours and the edge bits of edges 1 and 3 swap).
void FlipFacet(TFacet& f);

// Reverses the picked facets (TFacet::PickMark) of the file, or all of them; then both pick
// slots and the marks are cleared, the edge lists, bad-edge total, volumes, status bar and
// strips follow, and the view is redrawn. Marks the mesh edited when a facet turned.
void InvertFacetNormals(int file_index, bool marked_only);

// Makes every connected piece of every shell consistently oriented (breadth first from the
// piece's first facet, which keeps its orientation), then turns outwards: a closed piece whose
// signed volume is negative is reversed on its own; the pieces that are not closed are judged
// together by the sum of their volumes (a solid delivered in open faces). Edge lists, bad-edge
// total, volumes, status bar and strips follow.
void AutoOrientFacets(int file_index);

// The signed volume of the facets (closed: the enclosed volume, negative when they face in).
double SignedVolumeOfFacets(const TFacet* const* facets, size_t count);

// The automatic tolerance of a stitch pass: half the shortest edge of the facets that have an
// open edge, at most 0.02 mm (0.02 / 25.4 in inch units), made a little smaller; 0 when that is
// at most 1e-9 (the pass does nothing).
float NearbyStitchTolerance(float shortest_edge, int units);

// "Search Near Edges" and "By Tolerance" on the file: one pass per shell with keep_shells,
// else one pass over all shells together (links may then cross shells until the topology is
// rebuilt). Open edges are linked and their end points made equal; nothing else changes. False
// when the user cancelled (nothing changed then). `links`, when given, receives the count.
bool StitchNearbyVertices(int file_index, bool keep_shells, int* links = nullptr);
bool StitchNearEdgesByTolerance(int file_index, bool keep_shells, float tolerance,
                                int* links = nullptr);

// Each shell's vertices re-welded on their own: corners at one position become one vertex of
// the shell. Pick slots, strips and edge lists that named a dropped vertex go; counts follow.
void ReweldShellsSeparately(int file_index);

// The file's shells made again from its connected edges: all facets re-welded into one list,
// then BuildMesh (old shells keep their name, path, transparency and visibility through
// g.Scene.OldShells), the element tree, the list and the strips.
void RebuildFileTopology(int file_index);

// A new facet from three picked points of the file: its corners become
// vertices of the target shell (existing ones at those positions, else new ones), so it never
// shares a vertex with another shell. Its edges link with open edges of the target shell at the
// same end points; the first link decides the target shell (the neighbour's) and the
// orientation (opposite to the neighbour's run of the edge). Without a link it goes to
// `fallback_shell`. `material` is its colour. Returns the facet, or null when the points lie on
// a line (nothing changes then).
TFacet* CreateFacetFromPoints(int file_index, const TVector3 points[3], int fallback_shell,
                              int material);

// Moves the vertex of shell `shell` at `from` onto `to`: facets of that shell that then
// degenerate are removed (an emptied shell goes, an emptied file too, and the repair tool
// closes then), surviving facets at the moved vertex get their normal again, and coincident open
// edges are stitched. Returns false when the file was removed.
bool MoveVertexOnto(int file_index, int shell, const TVector3& from, const TVector3& to);

// Removes the picked facets of the file (TFacet::PickMark): they get the delete mark, then
// DeleteMarkedFacets. False when none was picked.
bool DeletePickedFacets(int file_index);

}  // namespace vx
