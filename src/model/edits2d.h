// Edits of the loaded 2D drawing (g.Scene.Drawing2D) and its colour table (g.Scene.Colors2D,
// entries from 1; an entity's colour is an index into it): delete the selection, give the
// selection or a layer a colour, move the selection, and drop unused colours. The window asks
// its questions and runs the colour dialog; these only change the drawing.
#pragma once

#include <cstdint>

namespace vx {

class TGeometry2D;

// Every entity of the seven kinds.
int EntityCount2D(const TGeometry2D& d);

// Deletes every selected entity (kind by kind), then CompactPalette2D. When no entity remains
// the drawing is dropped (g.Scene.Drawing2D empty, Data2DLoaded false, the stored 2D camera
// invalid) and the result is true. Nothing happens without a loaded drawing.
bool DeleteSelected2DEntities();

// The colour number of (r, g, b) (components 0..1): the first entry that equals it exactly, or a
// new last entry (alpha 1).
int Colour2DNumber(float r, float g, float b);
// Every selected entity gets colour number `colour`; then CompactPalette2D and every selection
// mark cleared.
void RecolorSelected2D(int colour);
// Every entity of layer `layer` (0-based) gets colour number `colour`; then CompactPalette2D.
void RecolorLayer2D(int layer, int colour);

// Drops the entries no entity uses and renumbers the entities' colours to match. Colour numbers
// outside 1 .. last entry name no entry: they are neither counted nor renumbered.
void CompactPalette2D();

// Moves the selected entities by (dx, dy) drawing units.
void MoveSelected2DEntities(double dx, double dy);

}  // namespace vx
