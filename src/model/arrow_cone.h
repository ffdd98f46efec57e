// The small solid cone drawn as the arrow head of dimension lines, leaders and notes, in its own
// unit coordinates: apex at the origin, tip pointing along +Y, base disc of radius tan 15 deg in
// the plane Y = -1 (half opening angle 15 deg). The caller places, turns and scales it with the
// model-view matrix; the annotation hit test tests pick rays against the same ConeShape.
#pragma once

#include "model/vector_types.h"

namespace vx {

constexpr int kConeRimPoints = 18;

// Point 0 is the apex; points 1..18 the rim, (r cos t, -1, r sin t) with r = tan 15 deg and
// t = (k - 1) * 20 deg for point k.
extern const TVector3 ConeShape[kConeRimPoints + 1];

// Unit normals of the cone, by index:
// - kConeBaseNormal: (0, -1, 0), the base disc;
// - 1..18: the rim normal of rim point k, (cos 15 cos t, sin 15, cos 15 sin t);
// - ConeApexNormal(k), k = 1..18: the normal at the apex for the side sector between rim points
//   k and k + 1, (0.92447 cos m, 0.38125, 0.92447 sin m) with m the sector's middle angle.
constexpr int kConeBaseNormal = 0;
constexpr int ConeApexNormal(int sector) { return kConeRimPoints + sector; }
extern const TVector3 ConeNormals[2 * kConeRimPoints + 1];

// GL primitive mode of the cone's one begin/end pair (GL_TRIANGLES).
constexpr unsigned kGLTriangles = 0x0004;

// Immediate-mode target: the display binds it to glBegin, glNormal3fv, glVertex3fv and glEnd.
// The vectors passed live in the constant tables above.
struct TImmediateSink {
  virtual ~TImmediateSink() = default;
  virtual void Begin(unsigned mode) = 0;
  virtual void Normal(const TVector3& n) = 0;
  virtual void Vertex(const TVector3& v) = 0;
  virtual void End() = 0;
};

// Emits the cone as one triangle list: 18 side triangles (rim k + 1, rim k, apex, each vertex
// after its normal), then the base normal once and a fan of 16 base triangles from rim point 1.
// Must be called outside any begin/end pair; the current normal ends as the base normal and
// nothing else is changed.
void DrawArrowCone(TImmediateSink& gl);

}  // namespace vx
