// The painter (Tools > Painter, the page PainterPanel) and the lookup of colours in the material
// table.
//
// The painter colours the facets picked in the view (the pick kinds of the repair tool, into pick
// slot 1), gives every part, shell or surface its own colour from the palette PaintColors (used
// in turn, entry 1 again after entry 100), and sets the transparency of transparent shells and
// the brightness of the specular colour. Facet colours are material numbers (from 1) into
// g.Scene.Materials; a colour not yet in the table is appended, and the table is compacted after
// every painting, so unused entries go and every facet keeps a number within 1..MaterialCount.
// A file is marked modified only when one of its facets really changes colour.
//
// While the page is open the triangle strips are off; leaving the page rebuilds them when
// anything was painted (tools/tool_pages.cpp). Its controls are g.UiState.Painter.
#pragma once

#include <cstdint>
#include <functional>

namespace vx {

// The number of the material of exactly this colour (components compared exactly), appended
// (alpha 1) when the table holds none.
int MaterialIndexOfRGB(float red, float green, float blue);
// MaterialIndexOfColor (a colour value 0x00BBGGRR) and SetShellsMaterial are the element list's
// (elements/element_list.h).

// Tools > Painter: opens the page when the item is unticked, else closes it.
void TogglePainterTool();
void OpenPainterTool();
void ClosePainterTool();

// The two track bars: the transparency (position / 100, kept within 5..75) and the brightness
// (specular colour p, p, p, 1 with p = position / 100, kept within 1..100).
void SetGlobalTransparency(int position);
void SetGlobalShininess(int position);

// The pick kind buttons (1 Triangle .. 6 By Color), "Pick" and "Unmark All".
void PainterPickKindChosen(int kind);
void PainterStartPick();
void UnmarkPainterSelection();

// Asks for the new colour of the picked facets: starts at `color` (0x00BBGGRR), True with the
// colour chosen, False when cancelled.
using TPainterColorDialog = std::function<bool(uint32_t& color)>;
// "Change Color": without picked facets "Nothing is selected."; else the dialog, and the picked
// facets take the chosen colour (the pick is used up). A cancelled dialog changes nothing.
void PaintMarkedFacets(const TPainterColorDialog& ask);

// "Parts": one palette colour per file, in order.
void AutoColorParts();
// One palette colour per shell, continuing across the files (file 0: all files).
void AutoColorShells(int file_index);
// One palette colour per surface: a surface is grown breadth-first from a shell's first
// unvisited facet over edge neighbours whose normal lies less than SurfaceTolerance degrees from
// the normal of the facet they are reached from (so a gently curving face stays one surface).
void AutoColorSurfaces(int file_index);
// "Shells" and "Surfaces": with "Pick Part" chosen and two files or more, asks which part to
// colour (OK arms the part pick, the next click in the view names it); otherwise all parts at
// once.
void StartAutoColorShells();
void StartAutoColorSurfaces();
// A click of the armed part pick at (x, y) of the view: the part hit gets its colours.
void PainterPickPartAt(int x, int y, bool surfaces);

// The texts of the tool.
inline constexpr char kPainterNothingSelected[] = "Nothing is selected.";
inline constexpr char kPainterPickPart[] = "Pick a Part to change Color";

}  // namespace vx
