/*
 * Casts a ray from a surface point and finds the nearest facet of a file's shown shells on one
 * side of it. The public casts differ only in the side and in how a single shell is searched. Cast
 * does the rest: it builds one query and carries one best hit through the shells, so indexed and
 * linear answers can be compared directly.
 */
#include "display/thickness_rays.h"

#include "display/pick_index.h"
#include "display/visibility.h"
#include "model/geometry.h"
#include "model/scene_files.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// cos(89.94 degrees): a ray closer than this to a facet's plane grazes it.
constexpr float kGrazingCosine = 1e-3f;
constexpr float kMinDistanceFraction = 1e-5f;

// The edge lengths matter when a box straddles the origin: from -80 to 100 the coordinates reach
// 100 but the edge is 180. Infinite and NaN values are skipped, so a box without finite bounds
// yields 0.
float LargestMagnitude(const TVector3& a, const TVector3& b) {
  float m = 0;
  for (float v : {a.X, a.Y, a.Z, b.X, b.Y, b.Z})
    if (std::isfinite(v)) m = std::max(m, std::fabs(v));
  for (float v : {b.X - a.X, b.Y - a.Y, b.Z - a.Z})
    if (std::isfinite(v)) m = std::max(m, std::fabs(v));
  return m;
}

bool MakeQuery(bool behind, const TVector3& start, const TVector3& dir, const TFacet* start_facet,
               int file, TFacetRayQuery& q) {
  if (!ValidFileIndex(file)) return false;
  TVector3 d;
  VectorNormalize(dir, d);
  // Written as a negated comparison so that a NaN length is refused along with a zero one.
  if (!(VectorLength(d) > 0.5f)) return false;
  q.Orig = start;
  q.Dir = d;
  q.Exclude = start_facet;
  q.Side = behind ? -1 : 1;
  q.MinDist = WallRayMinDistance(file);
  q.MinFacing = kGrazingCosine;
  return true;
}

// search must return true only when it replaced best with a strictly nearer hit: best_shell
// follows that result, and ties then stay with the earlier shell. With hits at 5, 3 and 3 in
// shells 1 to 3, shell 2 is reported.
template <class Search>
bool Cast(bool behind, const TVector3& start, const TVector3& dir, const TFacet* start_facet,
          int file, TVector3& hit, float& dist, int& shell, Search&& search) {
  TFacetRayQuery q;
  if (!MakeQuery(behind, start, dir, start_facet, file, q)) return false;
  TFacetRayHit best;
  best.Dist = INFINITY;
  int best_shell = 0;
  const TFileSet& fs = FileAt(file);
  for (int s = 1; s <= fs.ShellCount; ++s) {
    if (!IsShellShown(file, s)) continue;
    if (search(s, q, best)) best_shell = s;
  }
  if (best_shell == 0) return false;
  hit = best.Hit;
  dist = best.Dist;
  shell = best_shell;
  return true;
}

}  // namespace

// Hidden shells count too, so hiding one does not shift the threshold. A largest magnitude of 200
// gives 0.002.
float WallRayMinDistance(int file) {
  if (!ValidFileIndex(file)) return 0;
  const TFileSet& fs = FileAt(file);
  float m = LargestMagnitude(fs.BoxMin, fs.BoxMax);
  for (int s = 1; s <= fs.ShellCount; ++s)
    m = std::max(m, LargestMagnitude(fs.Shells[s].BoxMin, fs.Shells[s].BoxMax));
  return m * kMinDistanceFraction;
}

bool ThicknessRayHit(const TVector3& start, const TVector3& dir, const TFacet* start_facet,
                     int file, TVector3& hit, float& dist, int& shell) {
  return Cast(true, start, dir, start_facet, file, hit, dist, shell,
              [file](int s, const TFacetRayQuery& q, TFacetRayHit& best) {
                return FindNearestFacet(file, s, q, best);
              });
}

bool ClearanceRayHit(const TVector3& start, const TVector3& dir, const TFacet* start_facet,
                     int file, TVector3& hit, float& dist, int& shell) {
  return Cast(false, start, dir, start_facet, file, hit, dist, shell,
              [file](int s, const TFacetRayQuery& q, TFacetRayHit& best) {
                return FindNearestFacet(file, s, q, best);
              });
}

bool WallRayHitLinear(bool behind, const TVector3& start, const TVector3& dir,
                      const TFacet* start_facet, int file, TVector3& hit, float& dist, int& shell) {
  return Cast(behind, start, dir, start_facet, file, hit, dist, shell,
              [file](int s, const TFacetRayQuery& q, TFacetRayHit& best) {
                return FindNearestFacetLinear(ShellAt(file, s), q, best);
              });
}

}  // namespace vx
