// Work state of the mesh procedures: failure and change flags, the re-weld scratch lists and
// the counters that tell caches a mesh changed.
#pragma once

#include "model/scene.h"

#include <cstdint>
#include <vector>

namespace vx {

struct TMeshWorkState {
  bool OperationFailed = false;
  bool MeshChecked = false;
  bool ShellsRebuilt = false;
  bool RepairMeshChanged = false;
  float MotionPercent = 0;
  // Scratch of the vertex re-weld (InsertOrMatchVertex): the list it fills and the vertices that
  // lost their place to an equal one and wait for FreeReplacedVertices.
  TVertex* WeldListHead = nullptr;
  TVertex* WeldListTail = nullptr;
  std::vector<TVertex*> ReplacedVertexQueue;
  bool OpenEdgeTableBuilt = false;  // BuildOpenEdgeTable ran and no facet was freed since
  // Nearest wall found so far by the wall-thickness probe (RayHitsFacetBackwards); the analysis
  // sets it to 1e35 at the start of each facet and lowers it to each nearer wall.
  float WallSearchLimit = 1e35f;
  // Bumped whenever shell geometry is rebuilt or its bounds recomputed; the pick index of a
  // shell is rebuilt when it was made at another count.
  uint64_t MeshEditCount = 0;
  uint32_t FacetVisitEpoch = 0;  // TFacet::VisitStamp == this: visited by the running walk
};

}  // namespace vx
