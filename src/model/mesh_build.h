// Vertex welding and mesh building.
//
// Readers hand in loose triangles; WeldVertex merges corners with exactly equal coordinates into
// one vertex of the file's raw vertex list (in creation order). After the read, BuildMesh links
// every facet to the facets across its edges, numbers the connected pieces as shells, gives each
// shell its own vertex list and computes boxes, volume and area.
//
// Edge matching: an edge is keyed by the positions of its two ends, ordered by the sign of the
// largest component of their difference, so both orientations give the same key. Facets are
// visited in list order, edges 0, 1, 2; an edge links with the oldest unmatched edge of the same
// key, and both leave the table. An edge shared by three or more facets therefore links the first
// two; the third stays open and links with a fourth, if any.
#pragma once

#include "model/scene.h"
#include "model/scratch.h"
#include "model/vector_types.h"

namespace vx {

constexpr int kVertexHashBuckets = 9973;

// Bucket numbers of the original chained tables (1..buckets-1 and 1..9972). Non-finite input
// goes to bucket 1. The weld and edge tables below find exactly what a walk of those buckets
// finds; these functions remain the key of the tables that are stored by bucket elsewhere.
int PointHash(const TVector3& p, int buckets);
int EdgeHash(const TVertex& a, const TVertex& b);

// The weld table of the running read: InitVertexHash before the first WeldVertex of a file,
// FreeVertexHash after the last. ClearVertexHash empties it.
void InitVertexHash();
void ClearVertexHash();
void FreeVertexHash();

// The vertex of Files[file_index].RawVertices at exactly P, created at the tail of that list when
// there is none. `buckets` names the table size of the caller's family (kept for the callers; the
// result does not depend on it).
TVertex* WeldVertex(int file_index, const TVector3& p, int buckets = kVertexHashBuckets);

// WeldVertex with the hash of P computed beforehand (WeldHash), so that a reader can compute
// hashes in parallel and prefetch the table ahead of the corners it welds.
uint32_t WeldHash(const TVector3& p);
void PrefetchWeld(uint32_t hash);
TVertex* WeldVertexHashed(int file_index, const TVector3& p, uint32_t hash);
// Makes room in the weld table for about n vertices.
void ReserveWeld(size_t n);
// The vertex entered at exactly P in the running vertex hash, or nullptr (a NaN position finds
// nothing). The hash is the caller's: InitVertexHash before, FreeVertexHash after.
TVertex* FindVertexAt(const TVector3& p);
// Enters v under its position into the running vertex hash; no list is touched. Call it only
// after FindVertexAt found nothing there.
void AddVertexToHash(TVertex* v);

// Corners (first, second) of edge j of f, ordered so that both orientations of an edge shared by
// two facets give the same pair: by the sign of the largest component of their difference.
void NormalisedEdge(const TFacet& f, int j, int& first, int& second);

// After a read or a rebuild: neighbours, shells, per-shell vertex lists, edge lists, bounds.
void BuildMesh(int file_index);

// shell_index -1: the file's raw facet list; 0: every shell in turn; k > 0: shell k.
// `distinct`: the caller knows that no two vertices of a taken shell lie at one position (the
// links come out the same; the positions need not be compared).
void BuildFacetNeighbours(int file_index, int shell_index, bool distinct = false);
void SplitFacetsIntoShells(int file_index);
void BuildShellVertexLists(int file_index);
// 0 = all (for either index; file 0 = every shell of every file).
void CountShellVertices(int file_index, int shell_index);
void CalcShellVolumeArea(int file_index, int shell_index);
void RecalcShellBounds(int file_index, int shell_index);
void RecalcFileBounds(int file_index);

// An empty, visible shell at Files[file_index].Shells[shell_index] (the array must hold it):
// no name, path, lists, strips, box or counts, opaque, not unsplit, the view's display mode, no
// section flags. Nothing is freed (the caller frees lists still in use first); the placement
// with its flag and saved copy, the explode vectors, Area, the list tails, Flags, Mark and the
// highlight byte stay as they are.
void InitShell(int file_index, int shell_index);

// The shell's facets in list order.
using TFacetArray = TFillLaterVector<TFacet*>;
TFacetArray ShellFacetArray(const TShell& shell);

// Invokes fn(file, shell) for the shells that (file_index, shell_index) selects, 0 meaning all.
template <class Fn>
void ForEachSelectedShell(int file_index, int shell_index, Fn&& fn);

}  // namespace vx

#include "model/globals.h"

namespace vx {

template <class Fn>
void ForEachSelectedShell(int file_index, int shell_index, Fn&& fn) {
  const int first = file_index == 0 ? 1 : file_index;
  const int last = file_index == 0 ? g.Scene.FileCount : file_index;
  for (int f = first; f <= last && f < static_cast<int>(g.Scene.Files.size()); ++f) {
    TFileSet& file = g.Scene.Files[f];
    const bool all = shell_index == 0 || file_index == 0;
    const int s_first = all ? 1 : shell_index;
    const int s_last = all ? file.ShellCount : shell_index;
    for (int s = s_first; s <= s_last && s < static_cast<int>(file.Shells.size()); ++s) fn(f, s);
  }
}

}  // namespace vx
