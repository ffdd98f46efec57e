// Reader of 2D DXF drawings, ASCII and binary, into the plain records of cad_records.h.
//
// Entities: LINE, POINT, CIRCLE, ARC, ELLIPSE, LWPOLYLINE and POLYLINE (bulges as arc points),
// SPLINE, TEXT, ATTRIB, MTEXT, SOLID, TRACE, 3DFACE (its visible edges), HATCH (solid fill as an
// area with its loops, a pattern as lines clipped to the boundary) and, through their blocks,
// INSERT (nested, arrayed) and DIMENSION. Layers with their on/off state, colours (by layer, by
// block, indexed and true colours), line types (by layer, by block, scaled by the entity's
// scale), $LTSCALE. Texts are decoded by $DWGCODEPAGE up to DXF R2004 and as UTF-8 after.
//
// Hostile input: a group code or a number that cannot be read, a count that disagrees with the
// data that follow, a block that inserts itself, block references that would place more than
// MaxInsertedEntities entities, or a file that ends before its EOF marker: the read fails
// with a message that names the line (binary files: the byte offset). Nothing is read past the
// buffer and no count from the file is trusted for an allocation.
#pragma once

#include "draw2d/cad_records.h"
#include "import/dxf/dxf_insert.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

struct TDxfReadOptions {
  int ArcResolution = 32;  // points per half turn of polyline bulges and hatch arcs
  int64_t MaxInsertedEntities = kMaxInsertedDxfEntities;
};

// True and `doc` filled (one page) when the data are a readable DXF drawing; else false with
// `error` set (a sentence ending in the place, e.g. "... (line 12)").
bool ReadDxf2D(const uint8_t* data, size_t size, TCadDocument& doc, std::string& error,
               const TDxfReadOptions& options = {});

// True when the data start as a binary DXF file.
bool IsBinaryDxf(const uint8_t* data, size_t size);

}  // namespace vx
