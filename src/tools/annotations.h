// The annotations the measuring tool makes from its picks: distances and angles between two
// picks, and from one pick radii, thicknesses and clearances, point and vertex read-outs, edge
// lengths, box labels and notes; their label texts; the perpendicular feet of a distance; the
// apex of an angle; the outline of a picked face.
//
// The picks are the two slots g.Pick.PickRecord[1], [2] (display/pick_slots.h): kind 1 a face
// (a point, its normal and the facets of the face), 2 a point (with a normal or an edge
// direction), 8 an axis (a point on a line and its direction), 16 a circle (centre, axis, radius
// and two in-plane axes). Every creation command appends one record to g.Scene.Annotations
// (model/annotations.h, whose fields carry the roles: P1 and P2 the anchors, P3 an angle's
// apex, File1/Shell1 and File2/Shell2 the attachments (-1 none, shell 0 the whole file),
// PointList1/2 the face outlines, Dir1 the label direction, Dir2 an angle's second leg,
// LeaderLength the label's distance), makes it the active annotation, sets its text and clears
// both pick slots. A command whose picks do not suit it makes nothing.
//
// The view scale S is ZoomFactor x HalfSize of the camera: half the height of the visible area.
// New labels stand 0.4 S from their anchors.
#pragma once

#include "model/annotations.h"
#include "model/vector_types.h"

#include <string>
#include <vector>

namespace vx {

// Flag bits of distances and angles.
enum : uint8_t {
  kDimStraight = 1,    // the dimension line stays parallel to the measured segment
  kDimFaceA = 2,       // anchor 1 lies on a face
  kDimFaceB = 4,       // anchor 2 lies on a face
  kDimPointA = 8,      // anchor 1 is a point
  kDimPointB = 16,     // anchor 2 is a point
  kDimAxisA = 32,      // anchor 1 lies on an axis
  kDimAxisB = 64,      // anchor 2 lies on an axis
  kDimPlaneAtA = 128,  // angle: its plane passes through P1 (thickness kind: clearance)
};
constexpr uint8_t kClearanceFlag = 128;
constexpr uint8_t kVertexFlags = 17;

// Kinds of a pick as the dimension commands use them (the pick slot's PickKind).
enum : int { kDimPickFace = 1, kDimPickPoint = 2, kDimPickAxis = 8, kDimPickCircle = 16 };

// The view scale S of the camera (g.Display.ViewState).
float AnnotationViewScale();

// Distance or angle from both slots (a circle counts as a point at its centre). Two picks that
// measure nothing leave the slots and make nothing; edges that do not lie in one plane show
// "Edges are not in a Plane\r\n\r\nCannot create this Annotation." and clear the slots.
void CreateDimensionFromPicks();
void CreateRadiusDimension();     // slot 1 holds a circle
void CreateThicknessDimension();  // slot 1 holds a facet: the wall behind it
void CreateClearanceDimension();  // slot 1 holds a facet: the next surface in front
void CreateVertexAnnotation();
void CreatePointAnnotation();
void CreateEdgeDimension();
void CreateBoxDimension();
// A note at slot 1's point, "New Note", shown in the note memo (g.UiState.Measure.NoteMemo).
void CreateNoteAnnotation();
// A note on the facet under window point (x, y) (pixels from the top left); nothing on a miss.
void QuickNoteAt(int x, int y);

// The label text of annotation `index` by its kind and anchors (mode 0); mode 1 removes it
// (the record is freed, the entry left null for the caller to pack); mode 2 first tells the
// user that the dimension is invalid and must be deleted. An index outside the list or a null
// entry is ignored.
void UpdateDimensionText(int index, int mode);
// Drops the null entries of the list; the active and the dragged annotation keep naming the
// same record (-1 when theirs went).
void PackAnnotations();

// Moves one end of a distance so that it is measured perpendicular to a face or an axis.
// Kinds as the pick slots have them (1 face, 2 point, 8 axis); mode 1 moves A first, 2 B first,
// 0 the end whose foot lies nearer.
void AdjustDimensionPoints(int mode, int kind_a, TVector3& point_a, const TVector3& dir_a,
                           int kind_b, TVector3& point_b, const TVector3& dir_b);
// The apex of angle `index` from its anchors (a null entry or another kind: nothing).
void RecomputeAngleApex(int index);
// The boundary of the face the facets of slot `slot` start: the facets reached over neighbours
// whose normals differ by less than tolerance_deg, their outer edges chained into polylines
// (one run per loop or open chain; a closed loop repeats its first point at its end), points on
// a straight line merged (directions within 0.01 degrees). Runs shorter than two points are not
// kept.
void BuildFaceOutline(int slot, TPointRuns& outline, float tolerance_deg);

// The texts, for the panels and tests.
std::string DimensionText(const TAnnotation& a);

}  // namespace vx
