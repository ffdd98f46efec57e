// The cut of the shells by the section plane: the raw segments that the section line shows
// (CutShellsByPlane) and the contours chained from them that the filled section and the DXF
// export use (BuildSectionContours). Headless: the caller hands in the plane and whether the
// shells' own transformations count.
//
// Every facet is tested in its shell's own coordinates (the plane is brought into them once per
// shell) and every result is stored there; the display draws it under the shell's
// transformation. A point where an edge crosses the plane is computed once per undirected edge,
// from its two end points taken in a fixed order (by their coordinates), so the two facets that
// share the edge produce the bit-identical point, also far from the origin.
//
// Contours: a corner exactly on the plane counts as lying on the plane's positive side (the side
// the normal points to), so the contours of a closed mesh are closed loops whatever the plane
// touches: a ridge or a valley that only touches the plane gives no contour, and a face lying in
// the plane gives its outline when the part lies on the negative side of it and nothing when it
// lies on the positive side. A segment that two facets give alike (a crease lying in the plane
// whose two facets lie on the same side) is dropped with its twin. Open ends (open meshes, or
// loose triangles) are joined when they lie closer than the merge tolerance, then bridged by a new
// segment when they lie within 2 % of the shell's box diagonal and the bridge continues both ends
// forwards (so that unrelated contours lying side by side are not joined). The results do not
// depend on the kept side.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

#include <functional>
#include <vector>

namespace vx {

struct TSectionCut {
  // The plane Normal . X + D = 0 in world coordinates (the layout of g.Display.SectionPlane).
  float Plane[4] = {0, 0, 1, 0};
  // A shell that has a transformation (HasTransform) is cut where it is drawn under it.
  bool ShellTransforms = false;
};

// Appends the cut segments of the chosen shells (file 0: every shell of every file; shell 0:
// every shell of the file), shown or not, to their SectionSegments: per facet that crosses the
// plane the segment between its two crossing points; a facet lying in the plane gives its three
// edges, one with exactly two corners on the plane that edge. The caller frees the old ones
// first (FreeShellSectionData).
void CutShellsByPlane(int file_index, int shell_index, const TSectionCut& cut);

// Replaces the SectionContours chains of the chosen shells, shown or not, by their contours (see
// above), then tessellates their caps from the closed ones (TessellateContours). Segments of at
// most 1e-7 length are dropped. Within a chain the open contours come first (in the order of
// their first ends), then the closed loops.
void BuildSectionContours(int file_index, int shell_index, const TSectionCut& cut);

// Calls fn(points, closed) for each contour of a chain, in order. Stops at a count node of 0 or
// below, at a flag node above 1 and where the nodes end.
void ForEachSectionContour(const TSectionContourNode* chain,
                           const std::function<void(const std::vector<TVector3>&, bool)>& fn);

// The tolerance below which two open contour ends of a shell whose coordinates reach `magnitude`
// become one point: 1e-6, or eight steps of single precision at that magnitude when larger.
double SectionMergeTolerance(double magnitude);

}  // namespace vx
