// Reader of the ASCII scene files of the 3D Studio family (.asc): "Vertex n: X: Y: Z: [U: V:]"
// lines, "Face n: A: B: C: ..." lines and "AMB_DIFF" colour lines. Each face is one triangle in
// the raw lists of Files[LoadFileIndex]; each colour line appends a scene material.
//
// Face corner numbers count from 0 within their object: every "Named object" (or "Tri-mesh")
// heading starts a new object, and its faces refer to the vertices read after that heading.
// Faces whose corners lie outside that object's vertices are skipped. A number that cannot be
// read ends the read with an error (a failed status); UTF-16 text is refused.
#pragma once

#include "model/byte_source.h"
#include "model/status.h"

#include <string>

namespace vx {

TStatus ImportASC(const std::string& file_name);
TStatus ImportASCFrom(TByteSource& source);

}  // namespace vx
