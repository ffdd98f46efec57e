// The measuring tool's hover pick: on every mouse move over the 3D view, the entity under the
// cursor that the tool's mode can use (a plane region, an edge, a vertex, a surface point, a
// circle centre, an element box, or an annotation's label or end point) goes into
// g.Pick.Hover, the readout labels of the measuring panel (g.UiState.Measure) show its
// coordinates, and with a first pick stored the distance or angle to it; a click stores it into
// the next pick slot. Headless: picking runs on the processor (display/pick.h); the marks are
// drawn by display/pick_marks.h.
#pragma once

namespace vx {

// Bits of the pick filter.
enum : int {
  kHoverFilterPlane = 1,
  kHoverFilterEdge = 2,
  kHoverFilterVertex = 4,
  kHoverFilterRadiusCentre = 8,
  kHoverFilterSurfacePoint = 16,
  kHoverFilterThreePointRadius = 32,
  kHoverFilterFileBox = 64,
  kHoverFilterElementBox = 128,
};

// The filter of the measuring panel's mode and filter buttons.
int PickFilterMask();
// The hover tolerance in pixels: 7 with the plane filter, else 10.
int HoverPixelTolerance(int filter);

// Finds what lies under window point (x, y) (pixels from the top left) for `filter` and puts it
// into g.Pick.Hover; true when what the hover holds changed.
bool HotPickAt(int x, int y, int filter);
// The mouse moved: the hover, the readout and the live measurement; true when the view should
// be redrawn.
bool HotPickMouseMove(int x, int y);
// A click: the hover goes into the slot g.Pick.MeasurePickCount names; true when it stored one.
bool HotPickMouseUp();
// The hover is dropped and the readout captions and values emptied.
void ClearHotPickReadout();
// The hover's kind := none (what it holds stays until the next move).
void ResetHoverPickKind();

}  // namespace vx
