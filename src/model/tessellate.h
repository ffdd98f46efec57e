// Triangulation of one planar polygon, for readers whose faces have more than three corners.
//
// The polygon is given by its corners in order (closing edge implied). It is triangulated in its
// own plane (Newell normal), so concave polygons come out right; the triangles keep the
// polygon's winding. Collinear and repeated corners produce no zero-area triangles. A
// self-intersecting or non-planar polygon still gives triangles over every corner, though they
// may overlap. The display may later put the GLU tessellator behind this same function.
//
// Any input is safe: fewer than three corners or a polygon without area give no triangles;
// non-finite coordinates give none either. Work is bounded: beyond a fixed budget of ear tests
// the remaining corners are cut off without testing (reported by the result).
#pragma once

#include "model/vector_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vx {

using TTriangleIndices = std::array<int32_t, 3>;  // 0-based positions in the polygon

// Clears `triangles` and fills it with index triples into `points`. Returns false when the
// budget ran out and some triangles were cut without the ear test (the result may overlap).
bool TessellatePolygon(std::span<const TVector3> points, std::vector<TTriangleIndices>& triangles);

}  // namespace vx
