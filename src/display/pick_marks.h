// The marks of what the tools have picked and of what lies under the measuring tool's mouse,
// drawn over the scene: the facets of pick slot 1 in green and of slot 2 in yellow (pulled in
// front of the surfaces they cover by a polygon offset), vertex, reference and circle points,
// circles, the marks of the coordinate planes a slot holds, the wall-thickness line, slot 1's
// kind mark, and the hover pick in the hover colour (display/annotation_drawing.h). A point mark
// is a red dot of 5 pixels with a 3-pixel dot of the slot's colour on top. GL context needed;
// the operations leave the GL state they set for the next caller to set.
#pragma once

namespace vx {

// Both slots' marks; with lit false the picked facets are filled flat in the slot colour.
// Nothing while parts are dragged in the placement tool.
void DrawPickedFacets(bool lit);
// The rectangle of the camera's scene box in the plane z = 0 (XY), y = 0 (XZ), x = 0 (YZ) and
// one diagonal, in yellow.
void DrawPlaneMarkXY();
void DrawPlaneMarkXZ();
void DrawPlaneMarkYZ();
// The hover pick (g.Pick.Hover) by its kind; a hovered element is filled, and it leaves the
// element lists of the highlight and the transform tools so that they do not draw over it.
void DrawHoverMark();

}  // namespace vx
