// The 2D view: the loaded drawing (g.Scene.Drawing2D) drawn with OpenGL into the current frame,
// in two passes (the shown entities in their colours and widths, then the selected ones
// highlighted), and the small drawing routines it is made of.
//
// Dash pieces of line types and the points of arcs are derived once per entity and kept until
// the drawing (its Id or Revision), the arc resolution or the line-type scale changes. From
// them the lines are drawn in batches (one call for a run of entities), thinned for the zoom
// (a strip keeps only the vertices it needs to stay within a quarter of a pixel of its full
// form; made again when the zoom changes, kept while panning), and entities whose box lies
// outside the view are passed over, as are texts whose glyphs' box holds no pixel centre.
#pragma once

#include "model/vector_types.h"

#include <cstdint>
#include <vector>

namespace vx {

class TGeometry2D;

// The highlight of selected entities.
constexpr double kSelected2DColour[4] = {1.0, 0.25, 0.0, 1.0};
constexpr float kSelected2DWidth = 3.0f;

// Draws g.Scene.Drawing2D (nothing when there is none) with the current matrices.
void Draw2DView();

// Drawing units per screen pixel of the current camera.
float PixelSizeInDrawingUnits();
// The colour of drawing colour `c` (g.Scene.Colors2D): black or white against the background
// in black-and-white display; the background's complement for a colour equal to it. A colour
// number outside the table draws as entry 0 (black).
void Set2DColour(int c);
// The points as one line strip (pairs false) or as pieces taken two by two, a pair of equal
// points being one point and a last unpaired point ignored (pairs true). z = 0.
void DrawSegmentList(const std::vector<TVector3>& pts, bool pairs);
// The triangles of filled area `index`; False when it has no triangle stream.
bool DrawFilledArea2D(const TGeometry2D& drawing, int index);

// The derived-geometry cache; off, every frame derives everything again (the reference the
// cached frames are compared with). On by default.
void SetView2DCacheEnabled(bool on);
// Whether the batches are thinned for the zoom (on by default; off, the kept frames draw exactly
// what the direct ones draw).
void SetView2DThinning(bool on);
// How often the cache was (re)built since the start, for tests.
int View2DCacheBuilds();
// The line segments of polylines, splines and arcs, and the texts, the last 2D frame sent, for
// tests.
int64_t View2DSegmentsLastFrame();
int View2DTextsLastFrame();

}  // namespace vx
