// Drawing of the dimensions and notes of g.Scene.Annotations into the 3D frame: marker points
// at the measured points, extension and dimension lines with flat arrow heads, the arc of an
// angle, leaders with cone arrows, thickness and clearance marks, measured edges and boxes, face
// outlines, and one text label per annotation in window space. Background pictures and texts are
// drawn by display/picture_notes.h. The frame paint calls DrawAnnotations after its passes with
// the frame's camera model-view current; a GL context is needed.
//
// Also the geometry both the drawing and the hit tests (display/annotation_hits.h) use, so that
// an annotation is hit where it is drawn.
#pragma once

#include "display/screen_labels.h"
#include "model/annotations.h"
#include "model/vector_types.h"

#include <string>
#include <vector>

namespace vx {

inline constexpr float kHoverColour[4] = {0.5f, 1.0f, 1.0f, 1.0f};

// main_view: the frame goes to the main view (label sizes as stored; other frames scale them).
// Writes every annotation's Visible flag, may clear the active annotation while background
// pictures are added, and leaves lighting and the depth test off with an unbounded projection.
void DrawAnnotations(bool main_view);

// glColor4d(1, 0, 0, 1).
void SetAnnotationRed();
// The flat arrow head: K = 0.035 x the view scale, A = tip + K/2 direction, the triangle tip,
// A + K/4 side, A - K/4 side.
void DrawFlatArrowHead(const TVector3& tip, const TVector3& direction, const TVector3& side);

// The anchor of an annotation's label and how the label sits on it (centre for distances,
// edges and angles, middle-left for the others); false for kinds without a label.
bool AnnotationLabelAnchor(const TAnnotation& a, TVector3& anchor, TLabelAnchor& code);
// What its label shows: the text, for a box "File: " or "Shell: " and the element's name.
std::string AnnotationLabelText(const TAnnotation& a);
// The points of an angle's arc of radius r from leg dir1 towards dir2 about the apex, one per
// 3.6 degrees (floor(100 x angle / 360) + 1 points), then the end on the second leg.
std::vector<TVector3> AngleArcPoints(const TVector3& apex, const TVector3& dir1,
                                     const TVector3& dir2, float r);
// The size of the arrow cones: 0.035 x the view scale, at most 17.5 (from a scale of 500).
float ConeArrowScale();
// The cone's placement (row vectors): scaled by ConeArrowScale, its axis `reference` turned
// onto `direction` (both unit vectors), its tip at q.
TMatrix4 ConeMatrix(const TVector3& q, const TVector3& reference, const TVector3& direction);

}  // namespace vx
