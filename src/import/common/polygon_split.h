// Triangles of a polygon face. A face without a reflex corner becomes the fan (0, i, i + 1) that
// AddPolygon makes; a concave face is cut by ear clipping in its own plane, so no triangle lies
// outside the face. Faces whose boundary touches itself (a hole joined by a two-way bridge edge)
// are handled as long as no edges cross.
#pragma once

#include "model/vector_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vx {

// Ear clipping is quadratic; larger faces keep the fan.
constexpr size_t kMaxEarClipCorners = 5000;

// True when no corner turns against the face's orientation (collinear corners and repeated
// points are allowed).
bool IsConvexPolygon(std::span<const TVector3> points);

// Corner index triples covering the face (n - 2 of them for a convex face; fewer when repeated
// or collinear corners are dropped). Nothing for fewer than three points.
void SplitPolygon(std::span<const TVector3> points, std::vector<std::array<int, 3>>& triangles);

// AddPolygon for convex faces; otherwise the ear-clipped triangles go to AddTriangle with the
// corners' own normals (when `normals` holds one per corner) or (0, 0, 1). True when at least one
// triangle was accepted; `added` counts them.
bool AddFacePolygon(uint8_t kind, std::span<const TVector3> points,
                    std::span<const TVector3> normals, int color_index, int& added);

}  // namespace vx
