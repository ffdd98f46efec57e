// The two ray casts of the measuring tools: from a point on a surface into the material to the
// opposite wall (thickness) and out of it to the next surface in front (clearance). Both search
// the shown shells of one file through the facet index of the ray pick (display/pick_index.h),
// whose answer equals the plain walk over the facet lists that ThicknessRayHitLinear makes.
//
// The rule: every facet of every shown shell of the file except start_facet is met by the line
// through start along dir (RayTriangleIntersection, no culling); the thickness counts only hits
// behind start (into the material when dir is the outward normal), the clearance only hits in
// front. A hit counts only when it lies farther from start than a small distance that follows
// the file's size (1e-5 of its largest coordinate or edge), so that a start on an edge or a
// corner does not find the facet beside the one it starts on; and only on a facet whose plane
// the ray crosses at more than 0.06 degrees, so that a face the ray runs along (the side of a
// wall, seen from its edge) is not taken for the wall. The nearest counted hit wins (ties: the
// earlier shell, then the earlier facet in its list).
//
// A hit gives true with hit (the point), dist (its distance from start) and shell; no hit gives
// false and leaves them alone. A file that does not exist or a zero direction gives false.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

namespace vx {

bool ThicknessRayHit(const TVector3& start, const TVector3& dir, const TFacet* start_facet,
                     int file, TVector3& hit, float& dist, int& shell);
bool ClearanceRayHit(const TVector3& start, const TVector3& dir, const TFacet* start_facet,
                     int file, TVector3& hit, float& dist, int& shell);
// The same rule as one walk over every facet in file, shell and list order (no index).
// behind: the thickness (true) or the clearance (false).
bool WallRayHitLinear(bool behind, const TVector3& start, const TVector3& dir,
                      const TFacet* start_facet, int file, TVector3& hit, float& dist, int& shell);

// The distance below which a hit does not count, for `file` (0 for a file that does not exist).
float WallRayMinDistance(int file);

}  // namespace vx
