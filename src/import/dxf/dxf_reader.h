// Reader of the 3D faces of an ASCII DXF file: 3DFACE entities and polyface meshes (a POLYLINE
// with flag 64 whose vertices carry positions and face records). Other entities, tables and
// headers are passed over. Faces go to the raw lists of Files[LoadFileIndex]; each colour number
// met gets one scene material (colour 256, by layer, the default colour).
//
// Blocks: faces inside a BLOCK definition are not drawn where they are defined but wherever an
// INSERT places the block (insertion point, scales, rotation, extrusion, column and row arrays,
// nested inserts up to 16 levels); a block that is never inserted adds nothing. Colour 0 (by
// block) takes the inserting entity's colour; a negative colour (layer off) counts by its
// absolute value.
//
// Hostile input: a group value that is no number where one is needed ends the read with an error
// naming the line (a failed status); face references are checked against the positions read;
// instanced faces are limited in number; UTF-16 text is refused.
#pragma once

#include "import/dxf/dxf_insert.h"
#include "model/byte_source.h"
#include "model/status.h"

#include <cstdint>
#include <string>

namespace vx {

TStatus ImportDXF3D(const std::string& file_name);
TStatus ImportDXF3DFrom(TByteSource& source);

}  // namespace vx
