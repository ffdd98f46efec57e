// Work state of the analysis and editing tools that outlives one command: what a tool computed
// and what its page has to undo when it is left.
#pragma once

namespace vx {

struct TToolState {
  // A repair or painter operation changed facets, colours or orientation since its tool opened;
  // leaving its page then rebuilds the triangle strips.
  bool MeshEdited = false;
  // The draft-angle analysis holds its classification of the facets.
  bool AngleCalculated = false;
  // The wall-thickness analysis holds its result (and its working copy of the mesh).
  bool WallCalculated = false;
};

}  // namespace vx
