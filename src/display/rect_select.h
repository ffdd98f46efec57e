// Rubber-band selection in the view: the facets of the 3D scene inside a rectangle (into a pick
// slot), the entities of the 2D drawing that touch a rectangle, and the 2D text under the mouse.
// Everything is computed on the processor with the matrices of GetPickMatrices; window corners
// are mouse positions (pixels from the top left of the view), in any order.
#pragma once

#include "model/vector_types.h"

namespace vx {

class TGeometry2D;

// Marks (TFacet::PickMark) and appends to g.Pick.PickRecord[slot].Facets every facet of a shown
// shell that the rectangle covers at any depth and that does not carry the mark yet. Nothing with
// the section on in side mode 4; with side mode 1 or 2 only the part of a facet the section keeps
// counts (vertices beyond the plane by the section margin are cut away). front_only drops facets
// facing away from the viewer where the view culls back faces. Redraws when something was
// added. Returns the number of facets added; slots other than 1 and 2 give 0.
int SelectFacetsInRect(int slot, int x1, int y1, int x2, int y2, bool front_only);

// Selects the entities of Drawing2D on visible layers that touch the rectangle (at least 5
// pixels wide and high about its centre), then the whole group of every polyline and text
// selected; ends the interaction modes and recounts the status bar. Nothing without a loaded
// drawing. Returns the number of entities the rectangle selected itself (group members not
// counted).
int Select2DEntitiesInRect(int x1, int y1, int x2, int y2);

// The first text entity (list order, visible layers) whose box the pick ray at (x, y) meets;
// -1 when none or without a loaded drawing.
int Pick2DText(int x, int y);

// The box of text `index`: corners[0] the insertion point, [1] along the text direction, [2]
// the far corner, [3] below the insertion point; 1.6 x the height tall, as wide as the glyph
// advances (g.Display.GlyphMetrics; an empty text counts as one blank) times that height times the
// width factor (a factor not above 0 counts as 1, as the view draws it). False for a bad index.
bool TextBox2D(const TGeometry2D& drawing, int index, TVector3 corners[4]);

}  // namespace vx
