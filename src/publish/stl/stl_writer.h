// The binary STL writer: the triangles of one loaded file, optionally with a 5-5-5 colour per
// triangle in the attribute word and "COLOR=" in the header.
//
// Layout: an 80-byte header (the target's file name part padded with blanks; bytes 70..75
// "COLOR=" in the coloured variant; bytes 76..79 0xFF), the record count (the file's
// FacetTotal), then one 50-byte record per facet: the stored normal, the three corners as
// stored (no shell transform) and the attribute word. Every shell is written, shown or not.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// The attribute word of a colour: each component times 31, rounded half to even, red in bits
// 0..4, green 5..9, blue 10..14.
uint16_t StlColorWord(float red, float green, float blue);

// Writes Files[file_index] to file_name through a temporary file beside it, so a failed write
// leaves an existing file as it was. SaveKind becomes 3. On failure: the status lamp ready,
// SaveFailed, "I/O error while saving a File" and the file marked modified again. The progress
// bar goes to 0 and the status text is cleared in every case. True when the file was written.
bool WriteBinarySTL(int file_index, const std::string& file_name, bool coloured);

}  // namespace vx
