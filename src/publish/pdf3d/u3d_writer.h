// The U3D stream of a 3D-PDF (ECMA-363), made from the IDTF text of idtf_writer.h.
//
// The stream holds the file header; per node a modifier chain with the node block (group,
// model, light or view) and, for a model node that has one, its shading modifier; per model
// resource a modifier chain with its CLOD mesh declaration; the lit texture shaders and the
// materials in the order of the IDTF's lists; then the continuation blocks, one CLOD base mesh
// per model resource, which carry every position, normal and face of the mesh. So mesh i of the
// stream is the i-th model resource of the text, and the materials keep their order behind the
// material palette's default entry (index 0), which is what the document's script counts on.
// Names are written as UTF-8, exactly as in the text.
#pragma once

#include "model/status.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vx {

// Parses `idtf` and writes its U3D stream into `u3d` (emptied first). Text that is not IDTF
// of the kinds above (a missing brace, a count that does not match its list, an index outside
// its list, a name no block defines) gives a BadData status with the line of the fault, and
// leaves `u3d` empty.
TStatus ConvertIDTFToU3D(std::string_view idtf, std::vector<uint8_t>& u3d);

}  // namespace vx
