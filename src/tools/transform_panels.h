// The Move, Rotate, Scale and Mirror panels that float at the right edge of the view: opening
// and closing them, and applying the values typed into them to the elements selected in the
// element list (the whole active part under the placement, layout, draft-angle, information and
// annotation tools). Their controls are g.UiState.Transform; a failed number shows the field's
// message and gives the field the focus (g.UiState.FocusRequest), with nothing changed and the
// undo record kept. The apply procedures do nothing while no row of the element list is
// selected. Window thread only.
#pragma once

namespace vx {

// The right panel is made narrow before a floating panel opens when it is narrower than that.
void TransformPanelMinWidth();

void OpenMovePanel();
void CloseMovePanel();
void ApplyMoveFromPanel();
// Enter in field 0 (x), 1 (y) or 2 (z): x and y hand the focus on, z applies.
void MoveFieldEntered(int field);

void OpenRotatePanel();
void CloseRotatePanel();
void ApplyRotateFromPanel();

void OpenScalePanel();
void CloseScalePanel();
// ScaleScaleCBox changed: the three factor fields show the preset (disabled) or 1.00 (custom).
void ScaleModeChanged();
// Scale_CBUniform toggled: unchecked, the y factor is copied into x and z.
void ScaleUniformToggled();
void ApplyScaleFromPanel();
// Enter in factor field 0..2: with uniform scaling the y field applies; otherwise x and y hand
// the focus on and z applies.
void ScaleFieldEntered(int field);

void OpenMirrorPanel();
void CloseMirrorPanel();
// The mirror plane's point (g.Tools.MirrorCentre) from the selection and the centre choice.
void UpdateMirrorCentre();
void ApplyMirrorFromPanel();

}  // namespace vx
