// Edits of shells that already exist: splitting a shell into its edge-connected pieces, merging
// two shells, stitching open edges whose end points coincide, re-welding vertices, dropping
// vertices that no facet uses, and the open-edge table of the repair tool.
//
// Every operation leaves Files[file_index] with consistent lists, counts, symmetric neighbour
// links inside each shell, one vertex per position in each shell, and custom-view states and
// annotations that follow the shell numbers. Indices outside the arrays do nothing; an empty
// shell splits or merges into nothing without harm. Operations that free vertices drop what
// points at them: edge lists and strips are rebuilt, pick slots and the hover readout cleared.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

#include <vector>

namespace vx {

// Splits shell s into its connected pieces. The piece holding the shell's first facet keeps the
// shell's number, name, path and custom-view states. With more pieces, the old shell becomes an
// expanded assembly level: the pieces are "Shell 1" (number s), "Shell 2", ... (appended after
// the last shell), all under Path + Name + "+:+". Other shells keep their states.
void SplitShellByConnectivity(int file_index, int s);

// Source's facets join target (vertices re-welded, neighbours rebuilt); source is deleted and
// annotations on it move to target. Later shells move down by one, so target's number drops by
// one when it lay above source.
void MergeShells(int file_index, int target, int source);

// The merge's first step, for several shells at once: the facets of `shells` (valid, distinct
// numbers of the file, target among them), in that order, become target's facet list; their
// corners are re-welded by position into one vertex list that target owns, and the vertices no
// facet keeps are freed. Wall thickness values are dropped and annotations on the other shells
// move to target. The other shells are left empty, not deleted; neighbour links, edge lists,
// strips, bounds and target's other fields are the caller's to renew.
void JoinShellFacets(int file_index, int target, const std::vector<int>& shells);

// Re-weld by position through the running vertex hash (InitVertexHash before, FreeVertexHash
// after). ResetWeldList starts a new list (g.Mesh.WeldListHead / g.Mesh.WeldListTail) and empties
// the queue. InsertOrMatchVertex returns the vertex already entered at v's position, queueing v for
// FreeReplacedVertices; else it appends v to the weld list (its Next cleared), enters it and
// returns it. The very vertex entered before comes back as itself and queues nothing.
void ResetWeldList();
TVertex* InsertOrMatchVertex(TVertex* v);
// Frees every queued vertex once (a vertex queued twice is freed once) and empties the queue.
void FreeReplacedVertices();

// Links the open edges of the file whose end points coincide exactly. Inside one shell the two
// facets then share the vertex objects, and vertices no facet uses go. Shells joined by a stitch
// are merged, every joined pair, so no neighbour link crosses shells; for a single pair the
// shell of the later-visited facet is the target.
void StitchOpenEdges(int file_index);

// Frees the vertices of every shell of the file that no facet uses; counts follow.
void RemoveUnusedVertices(int file_index);

// The open-edge table of the repair tool: every edge of the file without a neighbour, entered in
// shell, facet and edge order (several entries may share one edge key). Each entry sets
// g.Mesh.OperationFailed. The table holds facet pointers, so any operation that frees facets drops
// it (g.Mesh.OpenEdgeTableBuilt false); the tool rebuilds it when it finds it dropped.
void BuildOpenEdgeTable(int file_index);
// Links edge j of f with the oldest entry of the same end points whose edge is still open, and
// removes the entry; false when there is none (or the table is not built).
bool LinkMatchingEdge(TFacet* f, int j);
// Appends edge j of f to the table (sets g.Mesh.OperationFailed); nothing when it is not built.
void AddEdgeNode(TFacet* f, int j);
void FreeOpenEdgeTable();

}  // namespace vx
