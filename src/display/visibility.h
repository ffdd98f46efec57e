// Which shells the view shows in the active tool, and which points the section removes. They
// read g.Display.CurrentRenderState (tool code, section values) and the scene.
#pragma once

#include "model/vector_types.h"

namespace vx {

// The shell's Visible flag, overridden by the active tool: the build-platform layout shows
// every shell; the wall thickness exactly the current file's; the repair tool the current
// file's visible shells and nothing else; the information tool the chosen file (or all) and
// within it the chosen shell (or all). False for a file or shell that does not exist.
bool IsShellShown(int file_index, int shell_index);

// With the section on: P lies on the removed side by more than 0.1 mm (0.01 in inch units).
// The side mode is not looked at. Used for annotations and the hover readout.
bool PointCutBySection(const TVector3& p);
// Exact test for picking: True with side mode 4 (only the section shown), and with side mode 1
// or 2 when P lies on the removed side; False with both sides kept or the section off.
bool PointRemovedBySection(const TVector3& p);

// Annotation `index` of g.Scene.Annotations (0-based, drawing order) is drawn in the active tool:
// only with no tool, the annotation tool or the slide show; each of its two attachments counts as
// shown when it is bound to no shell (file or shell 0 or below), as not shown when its file is
// beyond the loaded files, else by IsShellShown. False for a null entry or an index outside the
// list.
bool AnnotationShown(int index);
// The section hides annotation `index`: always when it is not shown (a null entry or an index
// outside the list excepted: False); with the section on, always when both sides are kept or
// only the section is shown; otherwise when its measured points lie on the removed side (with
// the margin of PointCutBySection) on shells the section cuts (bit 0 of SectionFlags exempts a
// shell): distances, radii, thicknesses and edges when both ends are cut, angles when both
// sides are cut at the apex, points and notes when their point is cut; never other kinds.
bool AnnotationHiddenBySection(int index);

}  // namespace vx
