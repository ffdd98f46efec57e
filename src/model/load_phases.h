// Time spent in each phase of loading a file, for the load benchmark's phase line.
//
// A TPhaseScope charges the wall time from its construction to its destruction to one phase;
// scopes nest, and the time of an inner scope is taken out of the outer one, so the phases add
// up to the time measured. Time outside every scope goes to kPhaseOther. Scopes are opened on the
// loading thread only, around whole passes (never per facet): each costs two clock readings.
#pragma once

#include <cstddef>

namespace vx {

enum TLoadPhase : int {
  kPhaseOther,
  kPhaseRead,        // file input and parsing, the intake's checks and normals
  kPhaseIntake,      // facet records filled and linked, progress and colours
  kPhaseWeld,        // corners welded into vertices
  kPhaseNeighbours,  // edge matching
  kPhaseShells,      // connected pieces, shell lists and shell vertex lists
  kPhaseBounds,      // boxes, volumes and areas
  kPhaseEdges,       // bad-edge and feature-edge lists
  kPhaseStrips,      // normal-change bits and strip streams
  kPhaseFree,        // the scene given back
  kLoadPhaseCount
};

// Short lower-case name of a phase ("read", "weld", ...).
const char* LoadPhaseName(int phase);

// Zeroes the phase times and starts charging kPhaseOther.
void ResetLoadPhases();
// Seconds charged to a phase since the last reset; the running scope's time is included.
double LoadPhaseSeconds(int phase);

class TPhaseScope {
 public:
  explicit TPhaseScope(TLoadPhase phase);
  ~TPhaseScope();
  TPhaseScope(const TPhaseScope&) = delete;
  TPhaseScope& operator=(const TPhaseScope&) = delete;

 private:
  TLoadPhase outer_;
};

}  // namespace vx
