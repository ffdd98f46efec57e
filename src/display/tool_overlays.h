// What the frame paint draws for the transform, repair and build-platform tools: the marks of
// the shells that follow the running drag (TShell::DrawMark, read by every drawing of the
// frame), the mirror plane of the mirror panel, the repair tool's picked vertices and the build
// platform. A current context is needed for the drawings; MarkDraggedShells only writes the
// scene's marks.
#pragma once

namespace vx {

// Clears every shell's DrawMark; while a drag runs (DrawFlags.Dragging) marks the shells it
// moves: under the placement and build-platform tools every shell of the active part, under the
// explode tool (not in off-screen frames) the picked element with the panel's "Mouse"
// selection, otherwise every shell under a selected row of the element list.
void MarkDraggedShells();

// The mirror plane of the render state's MirrorPlane (1 X-Y, 2 X-Z, 3 Y-Z; 0 none) through
// g.Tools.MirrorCentre: the outline of the scene box in that plane and one diagonal, in yellow,
// through the model. Leaves lighting and the depth test off.
void DrawMirrorPlane();

// The repair tool's picks (g.Tools.RepairPicks): the snap points while its step picks vertices,
// the picked facets while its Delete or Normal page marks them (DrawFlags.MarksDirty), then each
// picked vertex as a red point with a centre that is green, or on the Move page green for the
// first and yellow for the others. Drawn through the model; leaves the depth test off.
void DrawRepairOverlay();

// The build-platform tool: the platform, the active part's boxes and the picked facets.
void DrawRPLayoutOverlay();

// The first platform of g.Store.PlatformList in the plane z = 0 from the origin to (SizeX,
// SizeY): a red outline, a grey grid of FieldsX x FieldsY cells and a blue surface seen from
// above only (back faces culled), behind its lines. Nothing without a platform record.
void DrawBuildPlatform();

}  // namespace vx
