// The cameras of the 3D-PDF's views: where they look from, and the camera-to-world matrix the
// document's view dictionaries carry.
#pragma once

#include "model/vector_types.h"

namespace vx {

// The camera data of the document's eight views, from the box of the scene.
struct TPdfCamera {
  TVector3 Centre;         // the middle of the box
  float Size = 0;          // 1.05 x the box's diagonal; a box without extent counts as 10 x 10 x 10
  float Distance = 0;      // (Size / 2) / tan(15 degrees): the whole box inside a 30 degree view
  TVector3 EyeOffset;      // (0, 0, -Distance)
  float FieldOfView = 30;  // degrees, perspective views
  float OrthoScale = 0;    // 1 / Size, orthographic views
};

// The camera data of the box min..max. A box that is empty (min above max), not finite or of
// no size is taken as the 10-unit cube about its centre (about the origin when not finite), so
// Size and OrthoScale stay finite and positive.
TPdfCamera PdfCameraOfBox(const TVector3& min, const TVector3& max);

// The camera data of the scene: the box of the shown shells of every file, untransformed (the
// document shows every shell where it lies in its file), or of all shells when none is shown.
TPdfCamera PdfSceneCamera();

// The camera-to-world matrix (row vectors, translation in elements 12..14) of a view that
// looks at `target` with orientation `view` (a standard view matrix), the eye at `eye_offset`
// in the camera's frame: M := inverse(view x R) with R the turn by 180 degrees about Y; the
// rotation part of the result is M's, its translation eye_offset x M + target.
void ViewCameraMatrix(const TMatrix4& view, const TVector3& target, const TVector3& eye_offset,
                      float camera_to_world[16]);

// The distance from the camera of `camera_to_world` to `target` (the view's orbit distance).
float OrbitDistance(const float camera_to_world[16], const TVector3& target);

}  // namespace vx
