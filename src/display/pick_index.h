// The per-shell search behind the ray pick: the nearest accepted facet along the line of a pick
// ray. Two paths give the same answer: the direct walk over the facet list, and a bounding
// volume hierarchy over the shell's triangles (in the shell's own coordinates, the space the
// pick ray is made in) for large shells. The rule both follow:
// - every facet is tested with RayTriangleIntersection (no culling) against the infinite line
//   through orig along dir; its distance is |t dir|, so hits behind orig count too;
// - with query.Cull a facet counts only when its stored normal faces the ray (n . dir < 0);
// - with query.SectionTest a hit on the removed side of the section (PointRemovedBySection,
//   after the shell's transformation when query.Transform is set) does not count;
// - a counted hit wins when its distance is below the best so far; among equal distances the
//   facet earlier in the list wins (so the search equals a walk in list order with a strict
//   comparison, and an earlier shell keeps a tie against this one).
//
// The index of a shell is built on first use and kept in g.Pick.PickIndex; it is rebuilt when the
// shell's list head, tail or counts change or g.Mesh.MeshEditCount moved (RecalcShellBounds bumps
// it), and dropped with the program state.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

#include <cstdint>

namespace vx {

struct TFacetRayQuery {
  TVector3 Orig, Dir;
  bool Cull = false;
  bool SectionTest = false;
  const TMatrix4* Transform = nullptr;  // shell to world, or null
  // The ray casts of the measuring tools narrow the rule further: the excluded facet never
  // counts; with Side -1 only hits behind orig (t < 0) count, with +1 only hits in front
  // (t > 0); a hit counts only when its distance exceeds MinDist; a facet counts only when
  // |n . dir| is at least MinFacing times |dir| (n its stored unit normal), so that a facet the
  // ray grazes does not.
  const TFacet* Exclude = nullptr;
  int Side = 0;
  float MinDist = -1;
  float MinFacing = 0;
};

struct TFacetRayHit {
  float Dist = 1e20f;
  TFacet* Facet = nullptr;
  TVector3 Hit;       // in world coordinates
  bool Flip = false;  // the facet's normal points away from the viewer
};

// Shells with at least this many facets are searched through the index (default 256). Tests
// set 0 (index always) or a huge value (walk always).
void SetPickIndexThreshold(int32_t facets);
int32_t PickIndexThreshold();

// Updates best when the shell holds a counted hit nearer than best.Dist; True when it did.
bool FindNearestFacet(int file_index, int shell_index, const TFacetRayQuery& query,
                      TFacetRayHit& best);
// The direct walk in list order, used for small shells and as the reference.
bool FindNearestFacetLinear(const TShell& shell, const TFacetRayQuery& query, TFacetRayHit& best);

// Drops every built index (they are rebuilt on demand).
void InvalidatePickIndex();
// Builds the index of a shell now (a benchmark's set-up); no effect below the threshold.
void PreparePickIndex(int file_index, int shell_index);

}  // namespace vx
