// STEP and IGES fixtures written by OpenCASCADE itself, and what OpenCASCADE's own mesher makes
// of a file, to compare the import with.
#pragma once

#include <string>

namespace vx::test {

enum class TCadFormat { StepAP203, StepAP214, Iges };

// The fixtures, each written to `path` in `format`:
// - kAssembly: "Car" holding the sub-assembly "Frame" twice (at the origin and 200 mm up) and
//   the part "Pin" (a cylinder r 5, h 40, blue, at y 100); "Frame" holds the part "Bolt" (a box
//   10 x 20 x 30, red) twice, at the origin and at x 100.
// - kSolid: the part "Block", one solid (a box with a cylindrical hole), green.
// - kSurfaces: the part "Skin": two B-spline faces that are not a solid.
// - kCurves: the part "Wires": edges only.
// - kInchBox: the part "Cube", a box of 1 inch, written with inches as the file's unit.
// - kBoxes: the assembly "Row" of the parts "Small", "Middle" and "Large" (boxes of 10, 20 and
//   30 mm, at x 0, 100 and 200), each its own solid.
// - kSheets: wireframe and surfaces without a solid: the part "Hood" (the side and top of a
//   cylinder r 10, h 30, sewn at their common edge, the side turned inside out, so that the
//   faces disagree in orientation along that edge) and the part "Guides" (curves only).
enum class TCadFixture { kAssembly, kSolid, kSurfaces, kCurves, kInchBox, kBoxes, kSheets };
void WriteCadFixture(TCadFixture fixture, TCadFormat format, const std::string& path);

// A generated assembly "Grid" of `parts` parts "Wave" (each a solid bounded by B-spline faces),
// placed side by side.
void WriteBsplineAssembly(int parts, const std::string& path);

// The triangles OpenCASCADE's mesher makes of every face of the file, read without the import
// layer, for a chord height in millimetres and an angle tolerance in degrees (every placement
// of a shared part counted).
int MeshedTriangleCount(const std::string& path, double chord_height, double angle_degrees);

}  // namespace vx::test
