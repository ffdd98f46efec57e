// Helpers of the 2D import tests: temporary files, the fixtures that ezdxf writes, and the
// outside programs (python3 with ezdxf, hp2xx) the tests compare with.
#pragma once

#include "model/drawing2d.h"

#include <string>
#include <vector>

namespace vx::test {

// Writes `text` to a temporary file of this process named `name`; its path.
std::string Write2DFile(const std::string& name, const std::string& text);
std::string ReadText(const std::string& path);

// The folder of the DXF fixtures written by tests/draw2d/dxf_fixtures.py (once per process);
// empty when python3 or ezdxf is missing.
const std::string& DxfFixtureFolder();

// Runs a command; its exit status (0 ok).
int Run(const std::string& command);
bool HaveEzdxf();
bool HaveHp2xx();

// Number of entities of each kind: polylines, splines, arcs, solids, areas, points, texts.
std::vector<int> KindCounts(const TGeometry2D& d);

// A small drawing held as the loaded one (two polylines on layer "Old").
void LoadOldDrawing();
bool OldDrawingKept();

}  // namespace vx::test
