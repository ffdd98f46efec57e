// The shell transforms: move, rotate, mirror and scale of a list of shells, in place on their
// vertices and normals, with everything that has to follow them: each shell's explode
// transformation and its transformation in every 3D custom view (so that its displayed offset
// is kept), the pick slots of the changed files, the annotations on the shells, the bounds, the
// section and the tool read-outs. The selections the transform tools work on, and the drag of
// a point along an axis that the annotation tool uses.
//
// The transforms never ask and never fail; the callers check their values and keep the undo
// record (tools/transform_undo.h). Shells are named by number (TShellRef); numbers that name no
// shell are skipped. Window thread only.
#pragma once

#include "model/state/tool_state.h"
#include "model/vector_types.h"

#include <vector>

namespace vx {

using TShellList = std::vector<TShellRef>;

// ---- Selections -----------------------------------------------------------------------------

// The shells under the selected rows of the element list (tree nodes with Selected set), each
// once, in the tree's order.
TShellList SelectedElementShells();
// Every shell of file `file` (file 0: of every file).
TShellList ShellsOfFile(int file);
// The shells the open tool works on: with the layout, placement, draft-angle, information or
// annotation tool open the whole active part (the information tool with every file chosen:
// every shell), otherwise the element list's selection.
TShellList RefreshSelectionMarks();
// A row of the element list is selected.
bool AnyListRowSelected();
// The union of the shells' stored boxes; lo above hi (1e20, -1e20) when there are none.
void GetSelectionBounds(const TShellList& shells, TVector3& lo, TVector3& hi);
// The union of the eight corners of each shell's box, each under the shell's transformation
// when use_explode and it has one.
void GetSelectionBoundsExploded(const TShellList& shells, bool use_explode, TVector3& lo,
                                TVector3& hi);

// ---- Transforms -----------------------------------------------------------------------------

// Translates the shells by delta.
void MoveSelection(const TShellList& shells, const TVector3& delta);
// Turns them by angle_deg degrees about `axis` through the point -minus_centre (counter-clockwise
// seen from the axis tip). The axis is normalised first; an axis of length 0 turns nothing.
void RotateSelection(const TShellList& shells, const TVector3& minus_centre, const TVector3& axis,
                     float angle_deg);
// Mirrors them at the plane through `point`: plane 0 X-Y (z mirrored), 1 X-Z (y), 2 Y-Z (x). The
// facets keep their outward orientation (corners 2 and 3 swap, and with them the corner normals,
// the neighbours, the edge flags of edges 1 and 3); the bad-edge, feature-edge lists and the
// strips of the mirrored shells are rebuilt.
void MirrorSelection(const TShellList& shells, const TVector3& point, int plane);
// Scales them about `centre` by per-axis factors, which must all be above 0 (a caller's
// contract: a factor of 0 or below would turn the mesh inside out).
void ScaleSelection(const TShellList& shells, const TVector3& centre, const TVector3& factors);

// The node list the element tree holds for the shells (shells without a node are left out):
// g.Scene.SelectedShells, which the annotations' follow-ups read.
void SelectShellNodes(const TShellList& shells);

// ---- Dragging along an axis -----------------------------------------------------------------

// The mouse motion from window point (x0, y0) to (x1, y1) as a point on the line through `a`
// along `axis`: the motion on the plane through `a` facing the viewer, measured across the
// screen image of the axis. False, p unchanged, when the axis lies within 2 degrees of the
// viewing direction.
bool AxisDragPoint(const TVector3& a, const TVector3& axis, int x1, int y1, int x0, int y0,
                   TVector3& p);
// The signed distance along the axis from `a` to that point (negative when the point does not
// lie further along the axis than `a`).
bool AxisDragDistance(const TVector3& a, const TVector3& axis, int x1, int y1, int x0, int y0,
                      float& distance);

}  // namespace vx
