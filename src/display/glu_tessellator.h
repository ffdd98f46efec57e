// Polygons cut into triangles by the GLU tessellator (through the bound table of gl_library.h;
// no GL context is needed, only the loaded GLU library).
//
// - TessellatePolygon: one face of a reader (corners in order, three floats each) becomes index
//   triples of its corners. Triangles, strips and fans of the tessellator all come out as
//   separate triangles with the turning sense of the input face.
// - TessellateContours: the closed section contours of shells become each shell's section cap,
//   filled by the odd winding rule (where two contours overlap nothing is filled).
//
// Hostile input: counts that are not a multiple of three lose their tail, fewer than three
// corners or a non-finite coordinate give no triangles, a contour chain that ends early (a
// count larger than the nodes that follow) is read only as far as it goes.
#pragma once

#include "model/drawing2d.h"
#include "model/vector_types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vx {

// Triangulates the face whose corners are coords[3i], coords[3i+1], coords[3i+2] and replaces
// `indices` by the 0-based corner numbers of its triangles, three per triangle. A face that
// crosses itself still gives triangles: where edges cross, the tessellator's new point is
// replaced by the nearest of the crossing corners, so every index names an input corner.
// False (indices empty) when the GLU library is not loaded or the face has fewer than three
// usable corners.
bool TessellatePolygon(std::span<const float> coords, std::vector<int32_t>& indices);
// The same into the program-wide g.Display.TessIndices.
bool TessellatePolygon(std::span<const float> coords);

// Triangulates filled area `area` of `drawing` when it is built from boundary loops (default
// winding rule, one contour per loop, the loop points at z 0) and stores the stream with
// SetAreaLoopSizes2D: 0 and the primitive type for each primitive, then the numbers of its loop
// points. Where loops cross, the tessellator's new point is replaced by the heaviest of the
// crossing points, so every entry names a loop point. False, and the area unchanged, when the
// GLU library is not loaded, the area has no loops, the tessellator reports an error or the
// stream would hold fewer than 5 entries.
bool TessellateAreaLoops2D(TGeometry2D& drawing, int area);

// Rebuilds SectionCap and SectionCapCount of the chosen shells (file 0: every shell of every
// file; shell 0: every shell of the file) from their SectionContours chains. A chain is a
// sequence of contours, each a count node (Value = N points), a flag node (1 closed, 0 open) and
// N point nodes; a count of 0 or a flag above 1 ends it. Only closed contours take part. The
// cap holds three corners per triangle, points by value (points made where contours cross
// included), and SectionCapCount is the number of corners. A shell whose contours give no
// triangle keeps its cap and count as they were. The chains are not changed, so the call can be
// repeated. False when the GLU library is not loaded.
bool TessellateContours(int file_index, int shell_index);

// The triangle assembly behind TessellatePolygon: fed with the primitives the tessellator
// reports (GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN; others are ignored) and their
// vertex numbers, it appends one triple per triangle to `out`, all with the same turning sense.
struct TTriangleAssembler {
  std::vector<int32_t>* Out = nullptr;
  uint32_t Primitive = 0;
  int VertexCount = 0;
  int32_t Corners[3] = {0, 0, 0};
  void Begin(uint32_t primitive);
  void Vertex(int32_t v);
};

}  // namespace vx
