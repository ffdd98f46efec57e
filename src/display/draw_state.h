// The display's cache of three GL switches (two-sided lighting, clip plane 0, face culling) and
// the small helpers of the frame paint: which tools are open, which shells a highlight overlay
// draws this frame, and the vertices of the rotation-drag preview.
//
// The cache operations skip the GL call when the requested state is already in force, so they
// are only correct while g.Display.DrawFlags mirrors the context: the frame paint forces all three
// at the start of every frame (ForceKnownGLSwitches) and InitGLState writes them for a new context.
// Every routine that calls GL needs a current context.
#pragma once

#include "model/vector_types.h"

namespace vx {

void EnableTwoSidedLighting();
void DisableTwoSidedLighting();
// Enabling clip plane 0 always switches culling off (the cut opens the shell's inside).
void EnableSectionClipPlane();
// Switching clip plane 0 off switches culling back on only in back-face mode 3 (back faces not
// drawn), also when the plane was already off.
void DisableSectionClipPlane();
void EnableBackFaceCulling();
void DisableBackFaceCulling();
// Clip and one side kept (side mode below 3): the plane on; otherwise off.
void SetSectionClipping(bool clip);
// Two-sided lighting off, clip plane 0 off, culling on, by direct GL calls; the cache follows.
void ForceKnownGLSwitches();

// A tool working on picked elements is open (explode panel with a pick button down, a
// move/rotate/scale/mirror panel, the drag-and-translate panel with a pick button down, the
// placement tool).
bool SelectionOverlayActive();
// A tool that moves the selection is open (as above, but the explode panel only in its second
// selection mode with its first or second pick button down).
bool TransformToolActive();

// Recomputes every shell's Highlighted flag from the highlight list (while the highlight
// blinks), the transform tools' list (main view with a selection tool open) and the hovered
// whole element. A node with file index 0 marks the whole scene, shell index 0 its whole file;
// indices that name no file or shell mark nothing.
void MarkHighlightedShells(bool main_view);

// The rotation-drag preview: P rotated about g.Display.DragRotationCentre by the upper-left 3 x 3
// of g.Display.DragRotation, sent with glVertex3fv (RotatedVertex is the same computation without
// GL). The matrix is applied as the shell drawing applies it (row vectors, glMultMatrixf), so the
// preview turns the same way as the dragged shells.
TVector3 RotatedVertex(const TVector3& p);
TVector3 RotatedNormal(const TVector3& n);
void EmitRotatedVertex(const TVector3& p);
void EmitRotatedNormal(const TVector3& n);

}  // namespace vx
