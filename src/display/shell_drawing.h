// Drawing of single shells in the display modes of the 3D view, in immediate mode under the
// current model-view (the frame's camera): filled facets as triangles or strips with material
// colours, transparency and flat or smooth normals; triangle outlines; feature and silhouette
// edges; points; bounding boxes; the hidden-line fill; the snap points of the measuring tools.
//
// File and shell are 1-based indices into g.Scene.Files and the file's shells; indices that name no
// file or shell draw nothing. Material numbers outside the table draw in grey. Every operation
// leaves the matrix stack as it found it and leaves the GL state it set (polygon mode, lighting,
// shade model, offset, line width, colour, the cached switches) for the next caller to set.
// A current context is needed.
//
// Facets and feature edges go out through client vertex arrays (GL 1.1, sent on every frame)
// made from the shell's display data and kept between frames; they are remade whenever the
// shell's DisplayStamp or one of its list heads changes. Code that changes a shell's vertices,
// facets, normals, materials or edges in place must therefore rebuild its strips or edge lists,
// or call MarkShellDisplayChanged (model/strips.h). Anything the arrays cannot carry (a stream
// or facet without its vertex or normal) is sent in immediate mode, as it is with the arrays
// switched off: both paths send the same primitives in the same order with the same colours and
// normals, so they draw the same pixels.
#pragma once

#include "model/display_records.h"

namespace vx {

// The shell's facets for display mode `mode` (two passes in mode 3: lit faces pushed back by a
// polygon offset, then unlit outlines). With use_colours the facets of a transparent shell are
// drawn only when transparent_pass is set (in alpha g.Display.PaintTransparency), the others only
// when it is not; without it every facet is drawn in the colour the caller set. Strips are used
// when the DrawStrips setting is on and the shell has a strip stream.
void DrawShellFacets(int file, int shell, bool transparent_pass, bool use_colours, bool smooth,
                     bool set_clipping, int mode);
// Mode 0: the facets, then the feature edges in black.
void DrawShellShadedWithEdges(int file, int shell, bool transparent_pass, bool use_colours,
                              bool smooth);
// Modes 10 (colour_variant: fill in the background colour, edges in their colours) and 11
// (white fill, black edges).
void DrawShellHiddenLine(int file, int shell, bool colour_variant, bool silhouettes);
// Mode 4: every vertex, in the colour of the last facet in list order that uses it.
void DrawShellPoints(int file, int shell);
// Feature edges; with silhouettes also the edges between a front- and a back-facing facet.
// An edge whose colour equals a plain background exactly is drawn inverted.
void DrawShellEdges(int file, int shell, bool use_colours, bool silhouettes);
// Feature edges of several shells (0 = all): with file 0 the shown shells only, with a file
// given all its shells.
void DrawShownShellEdges(int file, int shell, bool use_colours);
// Wire boxes: file -1 one box round every shell (orange), file 0 every file's box (yellow),
// file > 0 that file's box or, with shell > 0, the shell's box (orange).
void DrawBoundingBoxes(int file, int shell);
// Vertices and section points of the shown shells as orange snap markers.
void DrawSnapPoints();
// The open and inconsistently oriented edges of every shown shell in yellow, through the model
// (the depth test off), each shell placed as it is drawn.
void DrawBadEdges();

// The colour of material m (alpha 1); grey for a number outside the table.
void MaterialColour(int m, float rgb[3]);

// Vertex arrays on (the default) or off (everything in immediate mode, for comparison).
void SetShellVertexArrays(bool on);
bool ShellVertexArraysOn();
// Frees the kept arrays of shells that no longer exist or whose display data changed; the
// frame paint calls it after every 3D frame. ReleaseShellArrays frees all of them.
void ReleaseStaleShellArrays();
void ReleaseShellArrays();

}  // namespace vx
