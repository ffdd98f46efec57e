// The one camera of the 3D and 2D view (g.Display.ViewState): reset, fitting to the scene, stored
// views (previous, saved, one per display mode) and the scene extent that fitting rests on.
// Everything here is computed on the processor (projection.h), so it runs without a GL context.
#pragma once

#include "model/display_records.h"
#include "model/vector_types.h"

namespace vx {

// The scene extent: the box of all considered shells and the box of the shown ones, from the
// eight corners of each shell's box (under the shell's Transform when `transformed`, the shell
// has one, and explode is shown or a transition moves elements). File 0: every file (only the
// current one in the repair tool); shell 0: every shell of the file. Shells whose box is empty
// (no vertices: minimum above maximum) are skipped, so they cannot stretch the box to the
// start values. No shell: the all box is -5..5; none shown: the shown box is the all box.
// Spans are the largest edges of the boxes.
struct TSceneExtent {
  TVector3 AllMin, AllMax, ShownMin, ShownMax;
  float AllSpan = 0, ShownSpan = 0;
};
// With `with_annotations`, in 3D and over the whole scene (file 0), the all box also takes in
// every annotation (AnnotationExtent) and the shown box the shown ones, when the annotation tool
// is open or, with annotations displayed, no tool or the slide show runs. Annotations count as
// no shell: with no shell the boxes fall back as above.
// With `with_platform`, in 3D with the build-platform layout open and over the whole scene, both
// boxes also take in the active platform's floor, which counts as a shown shell.
TSceneExtent CalcSceneExtent(int file_index, int shell_index, bool transformed,
                             bool with_annotations = true, bool with_platform = false);
// The same extent as custom view `view_index` (index into g.Scene.CustomViews) shows it: every
// shell of every file, shown when the view's state of it is visible, its corners under the view's
// placement of it when `transformed`, the state's HasTransform and the view's ShowExplode are
// set; no platform. With `with_annotations` the all box takes in every annotation and, when the
// view shows annotations, the shown box those visible in the view. A 2D view, or an index
// outside the list, gives the fall-back boxes.
TSceneExtent CalcCViewSceneExtent(int view_index, bool transformed, bool with_annotations);

// Both attachments of annotation `annotation` (index into g.Scene.Annotations) are visible in
// custom view `view` (index into g.Scene.CustomViews): an attachment to no shell counts as visible,
// one to a file beyond the loaded files as not, otherwise the view's visible flag of that shell (a
// shell the view does not know: not visible). False for a null entry or an index outside
// either list.
bool AnnotationVisibleInCView(int view, int annotation);

// The box (min, max; the start values 1e20 and -1e20 when nothing adds a point) of the
// annotations' points: anchors, label and leader points, angle arcs, outline runs, and for a box
// annotation the box of its shell (or of its whole file for shell 0). With only_shown, only the
// annotations shown now (AnnotationShown; view_index -1) or in custom view view_index
// (AnnotationVisibleInCView). Background pictures and texts add nothing; points that are not
// finite are skipped.
void AnnotationExtent(TVector3& min, TVector3& max, bool only_shown, int view_index);

// Largest edge of the shown box over the whole scene, transforms applied (with the build-platform
// layout open, the platform's floor included).
float SceneRadius();

// Camera to its reset values (RotationCentre and RotateAboutCentre kept), Rotation the isometric
// view; the section plane's D := 0, side mode 1, side +1.
void ResetCamera();

// Fits the camera's box to the shown scene: BoxMin, BoxMax, CentreOffset and SceneSize. Model
// offset, zoom, pan and rotation are left alone, so the picture does not move; with the section
// shown its slider follows the new box (SetSectionPosition, sync only).
void ZoomToFit();
// Centres the camera on its box and finds the zoom factor, from 5.0 down in steps of 0.05, at
// which all eight box corners still lie 2 pixels inside the viewport. When no step brings a
// corner out (a box of no size, a viewport too small) it stays at 5.0; a scene of no size
// gets a half size of 1 so that the projection stays finite.
void FitZoomToViewport(bool is_2d);
// The "Fit to Screen" command: rotation about the centre off, the zoom window ended, the
// automatic rotation stopped; then, unless nothing is visible in 3D, the box fitted (3D) and
// the zoom fitted to the viewport, and with the section shown in 3D the section placed again at
// its position; a redraw in every case.
void FitToScreen();
// True when NothingVisible: no shell of any loaded file is visible (only the current file's
// shells count in the repair tool).
bool NothingVisible();

// True when window point (x, y) lies outside the viewport shrunk by 2 pixels; exactly 2 pixels
// from an edge is inside.
bool PointOutsideViewport(float x, float y);

// Stored views.
void CaptureViewState(TSavedView& view);
void StorePreviousView();
void StoreSavedView();
void StoreStandardView(int slot);
// Puts a valid stored view back: the zoom window ends, the automatic rotation stops, the
// interaction modes are reset, the views combo loses its selection and the previous view is
// stored; then the camera takes the view (TransitionToView in 3D, a direct copy in 2D). An
// invalid view does nothing.
void RestoreView(const TSavedView& view);
// The camera's move to a stored view in 3D: the animated view transition the window binds
// (Services().StartViewTransition, zoom fit off, animation on), which ends with zoom factor =
// Zoom / HalfSize (the picture keeps its size when the scene's size changed) and the view's
// rotation, offsets, pan and RotateAboutCentre.
void TransitionToView(const TSavedView& view);
// The camera takes a stored view at once (zoom factor := Zoom / HalfSize; rotation, offsets,
// pan and RotateAboutCentre; the eye distance stays) and the view is redrawn.
void JumpToView(const TSavedView& view);
// The camera of display mode slot (0 3D, 1 2D), after the zoom window ends and the automatic
// rotation stops; slot 0 also restores the eye distance, with it the perspective check (on
// exactly when the distance is above 0) and ticks rotation about the screen centre when the
// view had it. An invalid slot changes no camera and redraws nothing.
void RestoreStandardView(int slot);
// The camera's box for the 2D view of a drawing whose bounds are lo..hi: the box widened by 1
// below and above in z, the reference size (SceneSize) its largest extent, no pan, and the
// model and centre offsets at minus its centre.
void SetCamera2DBox(const TVector3& lo, const TVector3& hi);

// The zoom-window mode ends: g.Input.ZoomInMode off (the window shows its check and buttons
// released), the default cursor.
void CancelZoomInMode();
// The continuous rotation and the slide show stop: g.UiState.AutoRotation and the slide show's
// tick cleared, the window's rotation timers stopped (ViewInput().StopRotationTimers()).
void StopAutoRotation();
// Everything that runs on the view stops before a tool acts: the highlight timer, the zoom
// window, the automatic rotation; the transform undo buttons are disabled and the views combo
// loses its selection.
void CancelViewActivity();

// Binds the display's slots of the services (model/services.h): the camera fit, the zoom-window
// end, the scene radius, the 2D area tessellation, smoothing, the pick slots, the frame painter
// and the context set-up.
void InitDisplayServices();

}  // namespace vx
