// Scenes for the drawing tests: boxes and triangles built with the scene code, a camera fitted
// to them, one frame painted into the test framebuffer, and expectations taken from the camera
// on the processor (where a point lands in the frame).
#pragma once

#include "gl_fixture.h"
#include "model/vector_types.h"
#include "support/mesh_fixtures.h"

#include <string>
#include <vector>

namespace vx::test {

struct TRgb {
  float R = 0, G = 0, B = 0;
};

// Materials 1..3 of the drawing scenes.
inline constexpr TRgb kGreen{0.1f, 0.8f, 0.2f};
inline constexpr TRgb kRed{0.8f, 0.1f, 0.1f};
inline constexpr TRgb kBlue{0.2f, 0.3f, 0.9f};
inline constexpr TRgb kBackground{0.15f, 0.15f, 0.15f};

class DrawingTest : public GLContextTest {
 protected:
  void SetUp() override;
  // Leaves the shared context, as far as the frame changes it, as a new one would be.
  void TearDown() override;

  // Materials 1..3, the background, the fixed GL state of a new context, 3D data loaded.
  void PrepareScene();
  // Edge lists and strip streams of every shell (as after a load).
  void FinishMeshes();
  // Zoom to fit the shown scene under `rotation`, the render state following the camera.
  void FitCamera(const TMatrix4& rotation = TMatrix4());
  // One frame into the test framebuffer; returns the frame's out value.
  float Paint(bool main_view = false);

  // Where model point p lands: pixel x, y (from the bottom left) of the frame.
  bool ProjectPixel(const TVector3& p, int& x, int& y);
  TPixel PixelAt(const TVector3& p);
  // True when a pixel within `radius` of the projection of p is within `tolerance` of c.
  bool NearbyPixelIs(const TVector3& p, const TRgb& c, int tolerance = 2, int radius = 1);
  std::string Describe(const TPixel& p);
};

// Channel value as the framebuffer holds it.
int Byte(float c);
bool PixelIs(const TPixel& p, const TRgb& c, int tolerance = 2);

}  // namespace vx::test
