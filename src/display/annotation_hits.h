// Which annotation lies under the mouse of the measuring tool, so that labels, end points and
// note arrows can be dragged and notes edited: the label rectangles of the 3D annotations, the
// background pictures and texts placed in window coordinates, and the end points of distances
// and angles and the arrow cones of notes. Window points are pixels from the top left of the
// view (the mouse's). All three read g.Scene.Annotations in list order, skip null entries and
// return an index into it, or -1; of several hits the last in the list wins. They compute on the
// processor with the pick matrices (display/projection.h) and the label sizes of
// display/screen_labels.h, so they need no GL context.
#pragma once

namespace vx {

// Within the label rectangle (borders excluded) of an annotation of kind up to 32 that is shown.
// Refreshes every annotation's Visible flag.
int HitTestAnnotationLabel(int x, int y);
// Within a background picture that has its texture, or within a background text's label
// (borders included). -1 at once when the list holds neither.
int HitTestPictureNote(int x, int y);
// Near (within 10 pixels) an end point of a distance or the apex of an angle, or on a note's
// arrow cone. which: 1 the first end (a note's anchor), 2 the second; movable: false for an end
// fixed to a point pick.
int HitTestAnnotationLeader(int x, int y, int& which, bool& movable);

}  // namespace vx
