// The two pick slots (g.Pick.PickRecord[1], [2]) and the routines that pick into them: vertices,
// surface points, file reference points, three-point circles, single facets and facet regions
// grown over edge neighbours.
//
// Marks: a picked facet carries TFacet::PickMark (its own byte, so picking never touches the
// delete mark in Flags bit 7); region walks mark visited facets with TFacet::VisitStamp against
// g.Mesh.FacetVisitEpoch (so the walks never touch TFacet::Shell, which holds the connectivity
// number and the draft-angle classes). Clearing the visit marks is one epoch step.
//
// Every pick routine brackets its work with the busy and ready state and resets the interaction
// modes when it picked something. A facet argument that is not null counts as already picked.
// The slot number is 1 or 2 (the caller's contract: an assertion fails for another; a build
// with NDEBUG ignores the call and answers False).
#pragma once

#include "model/pick_records.h"
#include "model/scene.h"

namespace vx {

// 0 both (the measuring pick count := 1; with the annotation tool's Auto mode and a plane as the
// second reference, slot 1 is pre-filled as that coordinate plane), 1 or 2 (2 sets the count to
// 2); the wall-thickness readout Wall_PickedTh is hidden.
void ClearPickSlots(int which);

void CollectMarkedFacets(int slot);
void ClearFacetPickMarks(int file);             // 0 = all files
bool ClearShellPickMarks(int file, int shell);  // 0 = all; a shell only counts with a file
void ClearFacetVisitMarks(int file);            // 0 = all files

bool PickVertexIntoSlot(int slot, int x, int y);
bool PickSurfacePointIntoSlot(int slot, int x, int y, int& file, int& shell);
bool PickFileCentreIntoSlot(int slot, int x, int y, TFacet* facet, int& file, int& shell);
bool PickFileMinCornerIntoSlot(int slot, int x, int y, TFacet* facet, int& file, int& shell);
bool PickFileMaxCornerIntoSlot(int slot, int x, int y, TFacet* facet, int& file, int& shell);
// The next of three circle points; the third computes the circle. A fourth starts anew.
bool PickCircleVertexIntoSlot(int slot, int x, int y, bool keep_on_fail);
// The same with the hover readout's point (only a hover of kind point): the first point names
// the hover's file and shell. True only when this point completed the circle; collinear points
// drop the third point again. Runs on every mouse move, so it neither shows busy nor ends the
// interaction modes.
bool AddCirclePointFromHover(int slot, const TPickSlot& hover);
bool ToggleFacetInSlot(int slot, bool toggle, int x, int y, TFacet* facet, int& file, int& shell);

// Breadth-first fill from start over edge neighbours whose normal lies within angle degrees of
// the reference (the start's normal when fixed, else the facet the walk came from). With
// marking, a start that carries the mark unmarks the region; otherwise facets are marked (with
// marking) and appended to the slot's list.
void GrowFacetRegion(TFacet* start, const TVector3& reference, bool fixed, int slot, bool marking,
                     float angle);
// The same fill appending to `list` (the hover pick's region).
void GrowFacetRegionInto(TFacet* start, const TVector3& reference, bool fixed,
                         std::vector<TFacet*>& list, bool marking, float angle);
bool PickFaceIntoSlot(int slot, bool fixed, bool marking, int x, int y, TFacet* facet, int& file,
                      int& shell, float angle);
bool PickConnectedSurfaceIntoSlot(int slot, int x, int y);
// The fill over neighbours of the same material colour, toggling each facet's mark.
bool PickConnectedFacets(int slot, int x, int y);
// The planar face (within 0.1 degree) under the mouse into slot 1, unmarked; the align pick
// mode ends.
bool PickRPAlignFace(int x, int y);

// Binds ClearPickSlots and ClearFacetPickMarks into the scene model's services.
void InitPickServices();

}  // namespace vx
