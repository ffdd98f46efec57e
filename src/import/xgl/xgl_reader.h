// Reader of XGL files (an XML scene of objects, meshes, materials and transforms) and of ZGL
// files (the same text compressed in the zlib format). Every MESH becomes a shell of
// Files[LoadFileIndex] named "Mesh %d"; object and mesh references are expanded into placed
// copies, every shell ends in world coordinates. Materials are appended to Materials as they are
// read. The reader returns how the read ended and sets g.Load.FacetsAdded; its messages go to
// the report of the read (common/read_report.h).
//
// Hostile input: the document is streamed (never held whole); ids may be any text: they index
// hash maps, never tables sized from them, and negative ids are never registered. References to
// undefined ids, object references to the object that holds them (directly or through other
// objects) and instance counts beyond the reader's limits are skipped and reported once per read.
// A document or zlib stream that breaks off keeps what was read before the break and is reported.
#pragma once

#include "model/byte_source.h"
#include "model/status.h"

#include <string>

namespace vx {

// Chooses the ZGL form when the lower-cased extension of the name is ".zgl".
TStatus ImportXGL(const std::string& file_name);
TStatus ReadXGL(const std::string& file_name);
TStatus ReadZGL(const std::string& file_name);

// The same read over an open source (tests feed memory buffers); `zgl`: the source holds the
// zlib-compressed form. The progress bar follows the document text over `text_size` bytes: -1
// takes the source's size for XGL and shows no progress for ZGL, whose inflated length the caller
// measures with InflatedLength over a second source of the same bytes.
TStatus ReadXGLFrom(TByteSource& source, bool zgl, int64_t text_size = -1);
// The length of the zlib-compressed text of `source` once inflated (up to where damaged data end
// it); the source is read to its end.
int64_t InflatedLength(TByteSource& source);

// Messages of the reader, exactly as shown.
extern const char* const kXglIncludeMessage;
extern const char* const kXglUndefinedIdMessage;
extern const char* const kXglCycleMessage;
extern const char* const kXglLimitMessage;
extern const char* const kXglBrokenMessage;  // first line of the damaged-file message

}  // namespace vx
