// Changing annotations after they were made: note texts through the note memo, background
// pictures and texts, dragging end points and labels with the mouse, keeping dimensions on the
// shells the transforms move (and dropping those that no longer measure anything), pointing
// references at the whole file after its shells changed, and the thickness read-out of the
// wall-thickness tool. The record and its fields are those of tools/annotations.h.
//
// Background items ('A' pictures, 'B' texts) live in window space: P1's x and y are the pixel
// position of their corner (y from the top of the view), P2 a picture's width and height; they
// refer to no file or shell (-1).
//
// Index arguments that name no annotation (or a null entry) are ignored.
#pragma once

#include "model/vector_types.h"

#include <string>
#include <vector>

namespace vx {

// The memo g.UiState.Measure.NoteMemo shows the lines of a note (kind 32) or background text
// (66) annotation; other kinds leave it alone.
void ShowNoteMemo(int index);
// The note's text := the lines joined by "@@"; the view is redrawn.
void SetNoteTextFromMemo(int index, const std::vector<std::string>& lines);
// The memo's lines changed (typed by the user): they are kept in the control record, and with
// a note active its text follows them.
void NoteMemoChanged(const std::vector<std::string>& lines);

// A background picture from a BMP or JPEG file (by its extension, any case: ".bmp", ".jpg",
// ".jpeg"): its bytes are kept and its size read from its header. "Only BMP or JPG Pictures are
// supported." for other names; a file that cannot be read or whose header is not that of a
// picture gives a message saying so; nothing is added then. Files above 256 MB are refused.
// Returns whether a picture was added.
bool AddPictureAnnotation(const std::string& file_name);
void AddBackgroundText(const std::string& text, int size);
// Background texts only: text and size replaced.
void ChangeAnnotationText(int index, const std::string& text, int size);

// Mouse drags of an annotation's handles, with the window point (x, y) of the mouse (pixels
// from the top left). The first call of a drag (g.Pick.Nav.MouseDragging off) only records the
// point; a step that cannot place the handle ends the drag.
// An end point (part 1 the first, other parts the second) or a note's anchor.
void AnnotationDragStart(int x, int y, int index, int part);
// A label, or a whole background item.
void AnnotationDragMove(int x, int y, int index);

// The transform follow-ups, called by the transforms of the selected shells
// (g.Scene.SelectedShells): MarkAnnotationsOfSelection before, then one Follow call, which moves
// the marked ends, checks every moved dimension (relabelling it, or removing it with a message)
// and packs the list.
void MarkAnnotationsOfSelection();
void AnnotationsFollowMove(const TVector3& delta);
// A turn by angle_deg about `axis` through the point -minus_centre.
void AnnotationsFollowRotate(const TVector3& minus_centre, const TVector3& axis, float angle_deg);
// The mirror in the plane through `point`: 0 X-Y, 1 X-Z, 2 Y-Z.
void AnnotationsFollowMirror(const TVector3& point, int plane);
void AnnotationsFollowScale(const TVector3& centre, const TVector3& factors);
// Whether annotation `index` still measures something after its ends moved; a distance that
// does is measured again (its ends moved onto the faces and axes it stands on). Directions
// count as parallel (or upright) within 0.01 degrees.
bool AnnotationStillValid(int index);
// Shell references of file `file` point at the whole file (only those beyond its shell count
// with only_beyond_count).
void ResetAnnotationShellRefs(int file, bool only_beyond_count);

// The wall-thickness tool's thickness at window point (x, y): the surface point and the opposite
// wall into the two pick slots, their distance into g.UiState.Wall.PickedText.
void MeasureThicknessAtPoint(int x, int y);

// Binds the annotation slots of the services (model/services.h): the transform follow-ups, the
// reference reset, the hover readout's clearing and the textures of background pictures. The
// program's start and the tests call it.
void InitAnnotationServices();

}  // namespace vx
