// Readers of binary STL, ASCII STL, SLP and gzip-compressed SLP. Each fills the raw lists of
// Files[LoadFileIndex] through the facet intake and reports by setting g.Load.LoadSucceeded.
#pragma once

#include "model/byte_source.h"

#include <string>

namespace vx {

void ReadBinarySTL(const std::string& file_name);
void ReadAsciiSTL(const std::string& file_name);
void ReadSLP(const std::string& file_name);
void ReadSLPGz(const std::string& file_name);

// The same readers over an open source (tests feed memory buffers).
void ReadBinarySTLFrom(TByteSource& source);
void ReadAsciiSTLFrom(TByteSource& source);
void ReadSLPFrom(TByteSource& source);
void ReadSLPGzFrom(TByteSource& source, int64_t uncompressed_size = -1);

}  // namespace vx
