// The binary STL writer: the triangles of one loaded file, optionally with a 5-5-5 colour per
// triangle in the attribute word and "COLOR=" in the header.
//
// Layout: an 80-byte header (the target's file name part padded with blanks; bytes 70..75
// "COLOR=" in the coloured variant; bytes 76..79 0xFF), the record count (the file's
// FacetTotal), then one 50-byte record per facet: the stored normal, the three corners as
// stored (no shell transform) and the attribute word. Every shell is written, shown or not.
#pragma once

#include "publish/writers.h"

#include <cstdint>

namespace vx {

// The attribute word of a colour: each component times 31, rounded half to even, red in bits
// 0..4, green 5..9, blue 10..14.
uint16_t StlColorWord(float red, float green, float blue);

// The writer of both STL rows: file request.FileIndex, coloured when request.Options.Coloured.
// Fails (writing nothing more) when the sink fails or when the file's facet lists do not hold
// FacetTotal facets, since the count in the header must describe the records.
TStatus WriteBinarySTL(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                       TWriteReport& report);

}  // namespace vx
