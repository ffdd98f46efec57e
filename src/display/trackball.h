// Mouse navigation of the 3D view: the virtual trackball (left button), pan (right), zoom drag
// (middle), and the rotation centre that follows the surface under the middle of the view. The
// wheel is the switchboard's (WMMouseWheel, view_input.h). State lives in g.Pick.Nav and the
// camera g.Display.ViewState.
#pragma once

#include "model/vector_types.h"

namespace vx {

// Height of the trackball surface over (x, y): the sphere of radius r near the centre, the
// hyperbolic sheet beyond r x 0.70710678.
float TrackballProject(float x, float y, float r);
// The turn that carries p1 to p2 (window coordinates normalised to -1..1, y up): axis the
// (unnormalised) cross product of the two trackball points, angle in degrees with the gain
// 1.5 + width x height / 1500000 of g.Pick.Nav's trackball size. Equal points: angle 0, axis kept.
void TrackballRotate(TVector3& axis, float& angle, float p1x, float p1y, float p2x, float p2y);

// Applies the pending trackball turn to the camera (Rotation := Rotation x R) and clears it;
// the render-state refresh before each frame calls it.
void ApplyPendingRotation();

struct TMouseButtons {
  bool Left = false, Middle = false, Right = false;
};

// One mouse move with buttons down at window pixel (x, y): zoom, then rotate, then pan. The
// measuring tool's hover readout is cleared unless the left button is down and the press has
// not moved (g.Input.MouseMovedSinceDown).
void MouseDragView(int x, int y, TMouseButtons buttons);

// In 3D: the surface point under the view centre (or the middle of the scene box along that
// ray) becomes the rotation centre, the pan is cleared; False when nothing lies on the ray.
bool UpdateRotationCentre();

}  // namespace vx
