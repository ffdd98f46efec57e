// Refinement of a faceted surface by edge bisection, for the faceting limits the mesher itself
// cannot keep: a maximal edge length and a maximal aspect ratio.
//
// Each pass splits, at its midpoint, every edge longer than the limit of a triangle it belongs
// to, and re-triangulates each triangle from its split edges (one split: two triangles, two:
// three, three: four), so the mesh stays conforming: an edge shared by several triangles is
// split for all of them at one point. The limit of a triangle is MaxEdgeLength, lowered for a
// triangle of the input whose aspect ratio (longest edge / shortest height) exceeds
// MaxAspectRatio to MaxAspectRatio times its shortest height; triangles made by a split keep the
// limit of the triangle they came from. So a long thin triangle is cut along its length until
// its pieces are at most MaxAspectRatio heights long; the pieces at its sharp corners keep its
// shape (bisection cannot widen them), so the ratio is not reached by every triangle. Midpoints
// stay on their edge (no projection onto a surface), so the refined mesh deviates from the
// surface no more than the input did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

struct TRefineMesh {
  std::vector<double> Points;       // x, y, z per point
  std::vector<uint32_t> Triangles;  // three point indices per triangle, counter-clockwise
  std::vector<int32_t> Tags;        // one per triangle, copied to the triangles split from it
};

struct TRefineLimits {
  double MaxEdgeLength = 0;   // 0 = not used
  double MaxAspectRatio = 0;  // 0 = not used
  double MinEdgeLength = 0;   // edges this short or shorter are never split
  size_t MaxTriangles =
      0;  // the refinement stops before the mesh would grow beyond this; 0 = no limit
};

enum class TRefineStatus { Done, LimitReached, Stopped };

// Refines `mesh` in place. Point indices must be below Points.size() / 3 and Tags must have one
// entry per triangle (the caller's contract). `stop`, when set, is asked between passes.
// LimitReached: MaxTriangles or the pass limit ended the refinement with some edges still
// beyond their limit.
TRefineStatus RefineMesh(TRefineMesh& mesh, const TRefineLimits& limits,
                         const std::function<bool()>& stop = {});

// Longest edge divided by the shortest height; 0 for a triangle without area.
double TriangleAspectRatio(const double* a, const double* b, const double* c);

}  // namespace vx
