#include "display/view_orientation.h"

#include "model/constants.h"
#include "model/geometry.h"

#include <algorithm>
#include <cmath>

namespace vx {

TMatrix4 NearestAxisView(const TMatrix4& rotation) {
  TMatrix4 inverse;
  MatrixInvert(rotation, inverse);
  const TMatrix4* const views[] = {&ViewMatrixFront, &ViewMatrixBack, &ViewMatrixLeft,
                                   &ViewMatrixRight, &ViewMatrixTop,  &ViewMatrixBottom};
  float best_angle = 360;
  TMatrix4 best = ViewMatrixFront;
  for (const TMatrix4* view : views) {
    for (int k = 0; k < 4; ++k) {
      TMatrix4 candidate, difference;
      MatrixMultiply(*view, CreateRotationMatrixDeg({0, 0, 1}, static_cast<float>(k * 90)),
                     candidate);
      MatrixMultiply(candidate, inverse, difference);
      TQuaternion q;
      MatrixToQuaternion(difference, q);
      TVector3 axis;
      float angle = 0;
      QuaternionToAxisAngle(q, axis, angle);
      // q and -q are one rotation: the turn is the shorter way round.
      angle = std::min(angle, static_cast<float>(2 * M_PI) - angle);
      if (angle < best_angle) {
        best_angle = angle;
        best = candidate;
      }
    }
  }
  return best;
}

TMatrix4 TurnedAboutScreenAxis(const TMatrix4& rotation, int axis, float angle_deg) {
  TVector3 a;
  if (axis == 0) {
    CameraAxisX(rotation, a);
  } else if (axis == 1) {
    CameraAxisY(rotation, a);
  } else {
    CameraAxisZ(rotation, a);
  }
  TMatrix4 turned;
  MatrixMultiply(CreateRotationMatrixDeg(a, angle_deg), rotation, turned);
  return turned;
}

float ZoomedOutFactor(const TCamera& camera, const TViewport& viewport, double aspect_ratio) {
  const double w = viewport.Width, h = viewport.Height;
  double ratio = 0.75;
  if (w > 0 && h > 0) ratio = h > w ? (w / 4 * 3) / w : (h / 4 * 3 * aspect_ratio) / w;
  if (!(ratio > 0)) ratio = 0.75;
  double z = camera.ZoomFactor / ratio;
  if (camera.HalfSize > 0 && z * camera.HalfSize / camera.SceneSize > 50)
    z = 50.0 * camera.SceneSize / camera.HalfSize;
  return static_cast<float>(z);
}

}  // namespace vx
