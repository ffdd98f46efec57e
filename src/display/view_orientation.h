// The orientations the View commands turn the camera to: the nearest of the 24 axis-aligned
// orientations, the fixed turns about the screen axes, and the zoom-out step.
#pragma once

#include "model/display_records.h"
#include "model/vector_types.h"

namespace vx {

// The axis-aligned orientation nearest to `rotation`: one of the six side views turned by a
// quarter turn k = 0..3 about the viewing axis, the one whose turn from `rotation` has the
// smallest angle; of equally near ones the first in the order Front, Back, Left, Right, Top,
// Bottom, k = 0..3. The 3D view is never the answer.
TMatrix4 NearestAxisView(const TMatrix4& rotation);

// The camera's rotation turned first by `angle_deg` about one of its own screen axes (0 right,
// 1 up, 2 towards the viewer), counter-clockwise seen from the axis tip.
TMatrix4 TurnedAboutScreenAxis(const TMatrix4& rotation, int axis, float angle_deg);

// The zoom factor one Zoom Out gives: the current one divided by 0.75 (the step ratio of the
// viewport), limited so that zoom factor x half-size never exceeds 50 times the scene size.
float ZoomedOutFactor(const TCamera& camera, const TViewport& viewport, double aspect_ratio);

}  // namespace vx
