// The thickness of the material behind every facet of a file, for the wall-thickness tool.
//
// Quick: from each facet's centroid a ray runs backwards along its normal, into the material;
// the nearest facet it meets more than 0.001 behind (RayHitsFacetBackwards) gives the
// thickness. Exact: in addition every corner of a facet that faces it (its normal within
// 90 - wall angle degrees of the reversed normal) and lies behind its plane counts with its
// distance to the facet, when that distance is above the minimum distance. A facet with no
// opposite wall gets kNoWallThickness. With "Shells separate" a facet is measured only against
// its own shell.
//
// The direct rule tests every facet against every other facet of the searched shells; the
// calculation gives the same values faster: each shell's facets go into an index
// (display/pick_index.h) searched along the ray and, for the exact mode, within the box of the
// facet grown by the thickness found so far; the facets are measured on all cores. It only reads
// the scene, so it may run on a worker while the window repaints.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

class TWorkProgress;
struct TFacet;

inline constexpr float kNoWallThickness = 1e35f;

struct TWallCalcParams {
  bool Exact = false;          // Normal Calc; else Quick Calc
  bool ShellsSeparate = true;  // a facet is measured against its own shell only
  float WallAngle = 25;        // degrees, 0 <= angle < 90 (exact mode)
  float MinDistance = 0.5f;    // corners nearer than this do not count (exact mode)
};

// The thickness of every facet of file `file_index`, shell by shell in list order. Progress
// (may be null) counts one per facet; a cancel request stops the run and gives false (values
// then undefined).
bool ComputeWallThickness(int file_index, const TWallCalcParams& params, std::vector<float>& values,
                          TWorkProgress* progress = nullptr);
// Writes values (as ComputeWallThickness gives them) into the facets' WallThickness.
void StoreWallThickness(int file_index, const std::vector<float>& values);

// The direct rule for one facet of shell `shell_index` of the file (the reference the faster
// calculation is checked against); it only reads the scene, so several may run at once.
float WallThicknessDirect(int file_index, int shell_index, const TFacet& facet,
                          const TWallCalcParams& params);

}  // namespace vx
