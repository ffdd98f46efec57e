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
// The index of a shell is built on first use (or by PreparePickIndexes, below) and kept in
// g.Pick.PickIndex; it is rebuilt when the shell's list head, tail or counts change or
// g.Mesh.MeshEditCount moved (RecalcShellBounds bumps it), and dropped with the program state.
// Large shells are indexed on all cores, in the very layout the walk along the list gives.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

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

// Builds, for the tests, the index of a shell as the walk along the list builds it, or on all
// cores with the ranges split apart down to `grain` facets, and gives its layout: every node's
// box and links in node order, the list positions of the items in leaf order and of the facets
// with a corner that is not finite. Both builds give the same layout.
struct TPickIndexLayout {
  std::vector<float> Boxes;     // Lo, Hi per node
  std::vector<uint32_t> Links;  // First, Count per node
  std::vector<uint32_t> Items;  // list positions, in leaf order
  std::vector<uint32_t> Loose;  // list positions
  bool operator==(const TPickIndexLayout& o) const;
};
TPickIndexLayout PickIndexLayout(const TShell& shell, bool all_cores, size_t grain = 32768);

// Shown shells whose picks go through an index that is missing or out of date. The window builds
// them (PreparePickIndexes, large shells on all cores) once it has painted the frame after a
// change, so that the first pick after a load finds its index ready.
bool PickIndexesDue();
// Builds those indexes; returns how many it built.
int PreparePickIndexes();

// The index of one shell held apart from the pick cache, for searches on worker threads: built
// from the shell as it is when constructed (large shells on all cores) and only read afterwards,
// so any number of threads may search it at once while the shell stays unchanged. The visits
// give each facet with its position in the shell's facet list; facets with a corner that is not
// finite are visited by every search.
struct TFacetIndexData;
class TShellFacetIndex {
 public:
  explicit TShellFacetIndex(const TShell& shell);
  // Over the given facets, their positions being those in the array.
  explicit TShellFacetIndex(const std::vector<TFacet*>& facets);
  ~TShellFacetIndex();
  TShellFacetIndex(const TShellFacetIndex&) = delete;
  TShellFacetIndex& operator=(const TShellFacetIndex&) = delete;

  // fn(facet, position) for the facets whose boxes the line orig + t dir crosses, with t < 0
  // (side -1), t > 0 (+1) or any t (0), nearer boxes first; a box whose nearest point on that
  // side lies clearly farther than `limit` (read again after every visit, so fn may lower it) is
  // skipped.
  template <class Fn>
  void AlongLine(const TVector3& orig, const TVector3& dir, int side, const float& limit,
                 Fn&& fn) const {
    AlongLineImpl(orig, dir, side, limit, &Call<Fn>, Erase(fn));
  }
  // fn(facet, position) for the facets whose boxes come within `reach` of the box lo..hi and
  // reach into the slab -depth < n . (x - p) < 0 behind the plane through p (n zero: every box
  // near enough).
  template <class Fn>
  void NearBox(const TVector3& lo, const TVector3& hi, float reach, const TVector3& n,
               const TVector3& p, float depth, Fn&& fn) const {
    NearBoxImpl(lo, hi, reach, n, p, depth, &Call<Fn>, Erase(fn));
  }

 private:
  using TVisit = void (*)(void*, TFacet*, uint32_t);
  template <class Fn>
  static void* Erase(Fn& fn) {
    return const_cast<void*>(static_cast<const void*>(&fn));
  }
  template <class Fn>
  static void Call(void* fn, TFacet* f, uint32_t position) {
    (*static_cast<std::remove_reference_t<Fn>*>(fn))(f, position);
  }
  void AlongLineImpl(const TVector3& orig, const TVector3& dir, int side, const float& limit,
                     TVisit visit, void* fn) const;
  void NearBoxImpl(const TVector3& lo, const TVector3& hi, float reach, const TVector3& n,
                   const TVector3& p, float depth, TVisit visit, void* fn) const;
  TFacetIndexData* data_;
};

// Drops every built index (they are rebuilt on demand).
void InvalidatePickIndex();
// Builds the index of a shell now (a benchmark's set-up); no effect below the threshold.
void PreparePickIndex(int file_index, int shell_index);

}  // namespace vx
