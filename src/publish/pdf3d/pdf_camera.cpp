#include "publish/pdf3d/pdf_camera.h"

#include "display/camera.h"
#include "model/geometry.h"

#include <cmath>

namespace vx {

TPdfCamera PdfCameraOfBox(const TVector3& min, const TVector3& max) {
  TVector3 lo = min, hi = max;
  const bool finite = std::isfinite(lo.X) && std::isfinite(lo.Y) && std::isfinite(lo.Z) &&
                      std::isfinite(hi.X) && std::isfinite(hi.Y) && std::isfinite(hi.Z);
  const bool empty = !finite || lo.X > hi.X || lo.Y > hi.Y || lo.Z > hi.Z;
  TPdfCamera c;
  if (!empty) {
    c.Centre = {(hi.X - lo.X) / 2 + lo.X, (hi.Y - lo.Y) / 2 + lo.Y, (hi.Z - lo.Z) / 2 + lo.Z};
    const double dx = hi.X - lo.X, dy = hi.Y - lo.Y, dz = hi.Z - lo.Z;
    c.Size = static_cast<float>(1.05 * std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  if (empty || !(c.Size > 0) || !std::isfinite(c.Size) || !std::isfinite(1.0f / c.Size)) {
    if (!finite) c.Centre = {};
    c.Size = static_cast<float>(1.05 * std::sqrt(300.0));
  }
  c.Distance = static_cast<float>(c.Size / 2 / std::tan(15.0 * 3.14159265358979323846 / 180.0));
  c.EyeOffset = {0, 0, -c.Distance};
  c.OrthoScale = 1.0f / c.Size;
  return c;
}

TPdfCamera PdfSceneCamera() {
  const TSceneExtent e = CalcSceneExtent(0, 0, false, false, false);
  return PdfCameraOfBox(e.ShownMin, e.ShownMax);
}

void ViewCameraMatrix(const TMatrix4& view, const TVector3& target, const TVector3& eye_offset,
                      float camera_to_world[16]) {
  const TMatrix4 turn = CreateRotationMatrixDeg({0, 1, 0}, 180);
  TMatrix4 m, inverse;
  MatrixMultiply(view, turn, m);
  MatrixInvert(m, inverse);
  TVector3 eye;
  VectorTransform(eye_offset, inverse, eye);
  for (int i = 0; i < 12; ++i) camera_to_world[i] = inverse[i];
  camera_to_world[12] = eye.X + target.X;
  camera_to_world[13] = eye.Y + target.Y;
  camera_to_world[14] = eye.Z + target.Z;
  camera_to_world[15] = inverse[15];
}

float OrbitDistance(const float camera_to_world[16], const TVector3& target) {
  const double dx = camera_to_world[12] - target.X, dy = camera_to_world[13] - target.Y,
               dz = camera_to_world[14] - target.Z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace vx
