// The 3D-Studio import: 3DS scenes, PRJ projects and MLI material libraries. One shell per
// triangle mesh of Files[LoadFileIndex], coloured by the file's materials (alpha from their
// transparency), with corner normals from the smoothing groups; the key framer's object nodes
// place instanced copies of the meshes.
//
// Hostile input: every chunk, count and index is checked (3ds_file.h). A chunk larger than its
// parent or the file, a face corner beyond the mesh's points, a material group naming a face the
// mesh lacks or any other damage ends the read with the reader's message, returned as its
// status (the chunk file's E3DSError never leaves the reader); the file record and the material
// table are then left as they were before the read.
#pragma once

#include "model/byte_source.h"
#include "model/status.h"

#include <cstdint>
#include <span>
#include <string>

namespace vx {

TStatus Import3DSFile(const std::string& file_name);
// The three extensions of the loader, all read by Import3DSFile.
TStatus Read3DS(const std::string& file_name);
TStatus ReadPRJ(const std::string& file_name);
TStatus ReadMLI(const std::string& file_name);

// The same import over bytes in memory (kept by the caller until the call returns) or a source.
TStatus Read3DSFromMemory(std::span<const uint8_t> bytes);
TStatus Read3DSFrom(TByteSource& source);

}  // namespace vx
