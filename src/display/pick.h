// Ray picking on the processor: everything the user points at in the 3D view is found by
// casting a ray through the mouse position (pixels from the top left of the view) with the
// matrices of GetPickMatrices. Facets are searched per shell through display/pick_index.h,
// whose answer equals a walk over the facet lists in file, shell and list order.
//
// A pick that finds nothing returns false or null and leaves its out values as they were
// (PickVertex excepted, see there). Out-of-range files or shells are never touched.
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

#include <cstdint>

namespace vx {

// The shell is drawn (and picked) under its own transformation: it has one and explode is shown.
bool ShellUsesTransform(const TShell& shell);

// The pick ray through (x, y): world coordinates, or the shell's own when `shell` uses its
// transformation (the model-view is the shell's transformation followed by the camera's).
// False when the matrices cannot be inverted.
bool MakePickRay(int x, int y, const TShell* shell, TVector3& near_point, TVector3& far_point);

// Clears and sets TShell::Mark (1 = candidate) of the shells of the files that take part: every
// file with all_files, or in the element-select and section-indication modes, or with the
// annotation, painter, explode, draft-angle, placement or layout tool open; in the repair tool
// the current file. A shown shell is a candidate when its box grown by margin (model units) is
// met by the ray from near along far - near. Returns the number of candidates.
int MarkPickCandidateShells(int x, int y, bool all_files, float margin);

// The nearest facet (or, with with_caps and a filled section, section-cap triangle) under the
// mouse. facet not null on entry: no search; the hit is where the ray's line meets that facet's
// plane (unchanged when parallel). A hit: the default cursor, the wall-point mode ends, facet
// := the facet (null for a cap), normal := its stored normal (a cap: the axis of the section
// plane choice) turned to face the viewer, hit in world coordinates, file and shell set; True.
// With with_caps and cap_refused a cap hit shows "Filled Section cannot be selected.\r\nPlease
// try again." and gives False.
bool PickFacet(int x, int y, TVector3& hit, TVector3& normal, TFacet*& facet, int& file, int& shell,
               bool all_files, bool with_caps, bool cap_refused);

// The vertex nearest the ray within `tolerance` pixels (turned into model units by a second ray
// that many pixels to the left, or to the right near the left edge). File and shell are set to
// the nearest vertex's even when it lies beyond the tolerance and null is returned.
TVertex* PickVertex(int x, int y, int tolerance, int& file, int& shell);

// Reader of a primitive stream of 32-bit words: 0 starts a primitive, the next word is its kind
// (4 separate triangles, 5 strip, 6 fan), then vertex words. Pos and Remaining advance; Kind is
// the kind of the primitive being read (0 before the first).
struct TStripCursor {
  const int32_t* Pos = nullptr;
  int32_t Remaining = 0;
  bool NewPrimitive = false;
  int32_t Kind = 0;
};
// The next triangle (a, b, c). False, consuming nothing more, at the end, for an unknown kind or
// when too few words remain; the walk then ends.
bool NextStripTriangle(TStripCursor& cursor, int32_t& a, int32_t& b, int32_t& c);

// PickFacet with all_files False, with_caps True, cap_refused False and no given facet.
TFacet* PickFacetAt(int x, int y, int& file, int& shell);
bool PickShellAt(int x, int y, int& file, int& shell);
// Picks a shell; with select it becomes the current file's selected element in the list (the
// whole file while the placement, annotation, layout or draft-angle tool is open, then shell 0
// is returned), the modes are reset and the view redrawn; with highlight (information tool
// closed) g.Scene.HintShells holds just that element and the highlight timer starts again.
bool PickAndSelectElement(int x, int y, bool select, bool highlight, int& file, int& shell);
// The element (file, shell; shell 0 the whole file) is the one the view highlights, from now for
// the highlight timer's 600 ms; the view is redrawn.
void HighlightElement(int file, int shell);
bool PickedFileIsCurrent(int x, int y);
bool PickedShellIsSelected(int x, int y);

}  // namespace vx
