// Readers of binary STL, ASCII STL, SLP and gzip-compressed SLP. Each fills the raw lists of
// Files[LoadFileIndex] through the facet intake and returns how the read ended (read_run.h,
// TReadRun::Outcome); its messages are in the read's report.
#pragma once

#include "model/byte_source.h"
#include "model/status.h"

#include <string>

namespace vx {

TStatus ReadBinarySTL(const std::string& file_name);
TStatus ReadAsciiSTL(const std::string& file_name);
TStatus ReadSLP(const std::string& file_name);
TStatus ReadSLPGz(const std::string& file_name);

// The same readers over an open source (tests feed memory buffers).
TStatus ReadBinarySTLFrom(TByteSource& source);
TStatus ReadAsciiSTLFrom(TByteSource& source);
TStatus ReadSLPFrom(TByteSource& source);
TStatus ReadSLPGzFrom(TByteSource& source, int64_t uncompressed_size = -1);

}  // namespace vx
