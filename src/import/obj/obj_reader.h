// Wavefront OBJ reader with MTL material libraries. Positions, normals, polygon faces, mtllib and
// usemtl are read; groups, objects, smoothing groups and texture coordinates are not kept. Faces
// go to the raw lists of Files[LoadFileIndex]; every usemtl appends a scene material.
//
// The text is read whole (a file is mapped) and taken apart on all cores (obj_parse.h); the
// result is that of reading it line by line.
//
// Hostile input: indices are checked against the lists read so far (faces that refer outside are
// skipped and counted in one message), numbers are parsed strictly (a bad number ends the read
// with an error and a failed status), UTF-16 text is refused, and a material library is opened
// only when its path stays inside the OBJ file's folder.
#pragma once

#include "model/byte_source.h"
#include "model/status.h"

#include <cstddef>
#include <string>

namespace vx {

TStatus ImportOBJ(const std::string& file_name);
// The same over an open source; material libraries are looked for in `folder` (may be empty:
// the current directory). The text is taken apart in chunks of about `chunk_bytes` on all cores
// (0: a size from the text's length and the cores; the result never depends on it).
TStatus ImportOBJFrom(TByteSource& source, const std::string& folder, size_t chunk_bytes = 0);

}  // namespace vx
