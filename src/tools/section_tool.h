// The section tool: one axis-parallel plane (X-Y, X-Z or Y-Z) cuts the shown model. The plane
// lives in g.Display.SectionPlane (Normal . X + D = 0, D = minus the position along the axis)
// with the kept side in g.Display.SectionSideMode and SectionSide; the section panel's controls
// are g.UiState.Section (the slider, the plane choice, the position field, the line and fill
// boxes) and g.UiState.SectionShown (View > Section ticked, the panel shown).
//
// The panel's widgets write their value into the record and call the matching procedure below;
// the procedures change the record and report it (Ui().UiStateChanged()), ask for a redraw and
// recompute the section: the segments of the cut (section line only), or the contours and caps
// (filled section). While the slider is dragged the computation is suspended
// (g.Tools.SectionSuspended): the display clips at the moving plane and the section is rebuilt
// once the slider is released. Everything runs on the window thread.
#pragma once

namespace vx {

// ---- Entry points of the rest of the program -------------------------------------------------

// The panel shown and the section computed once its controls are set; with keep_plane the plane
// stays, otherwise the plane facing the view is chosen (NearestStandardView: front and back
// X-Z, left and right Y-Z, top and bottom X-Y) and the side facing the viewer is cut away.
void SectionOn(bool keep_plane);
// The panel hidden, the indicate mode ended, every shell's section data freed.
void SectionOff();
// View > Section and TBTop_Section: the indicate mode ends; the check toggles; SectionOn(false)
// or SectionOff.
void ToggleSectionCommand();
// Unless sync_only the plane goes to `position` (D := -position) and the section is computed;
// in every case the slider and the position field follow the plane. A position outside the
// scene's box stays the plane's; only the slider is held at its ends.
void SetSectionPosition(bool sync_only, float position);
// A stored section put back: the plane index (0 XY, 1 XZ, 2 YZ) and position, then SectionOn
// keeping that plane.
void SetSectionPlane(int axis_index, float position);
// The section of the chosen shells (file 0: all; shell 0: every shell of the file) computed
// again from the current plane, unless the section is off or suspended.
void UpdateSection(int file_index, int shell_index);
// Frees the chosen shells' section data and, unless the section is off or suspended, computes
// it again: with the filled section the contours and caps (timed into
// g.Tools.SectionBuildSeconds), otherwise the segments of the cut.
void ComputeSectionContours(int file_index, int shell_index);
// The standard view nearest to the camera's rotation: 1 front, 2 back, 3 left, 4 right, 5 top,
// 6 bottom (each also turned by 90, 180, 270 degrees about the view's axis; the first of equal
// angles wins).
int NearestStandardView();

// ---- The panel's controls --------------------------------------------------------------------

// SecTrackBar changed (its position in g.UiState.Section.TrackPosition).
void SectionPositionTracked();
// The mouse left SecTrackBar: the section is computed once at the slider's position.
void SectionTrackReleased();
// SecComboBoxPlanes changed (g.UiState.Section.PlaneIndex).
void SectionPlaneAxisChanged();
// Enter in SecValue (g.UiState.Section.Value): a number moves the plane there; anything else
// shows "Please enter a numeric Value for the Position!" and the field keeps the focus.
void SectionValueEntered();
// The four side buttons: keep side 1, side 2, both sides, or only the section.
void SetSectionSideOne();
void SetSectionSideTwo();
void SetSectionSideBoth();
void SetSectionSideOnly();
// SecIndicate: the next click on a surface puts the plane there.
void StartIndicateSection();
// A click in the view while the indicate mode is armed: on a hit the plane goes through the hit
// point; a click beside the model changes nothing and the mode stays.
void IndicateSectionAt(int x, int y);
// SecLine or SecCloseSection clicked (their checks in the record).
void SectionLineToggled();
// SecOnOff: asks "Turn On Section for all Parts?" and on Yes lets the section cut every part
// again (bit 0 of every shell's SectionFlags cleared).
void AskTurnOnSectionForAllParts();

// ---- Slider and plane arithmetic (pure) ------------------------------------------------------

// The position of slider value `track` (0..kSectionTrackMax) over the box lo..hi along the axis:
// the slider's ends lie 1 % of the box beyond its faces.
float SectionPositionOfTrack(int track, float lo, float hi);
// The slider value of a position: (position - lo) * Max / (hi - lo), rounded and held within the
// slider; 500 when the box has no extent along the axis (or is not finite).
int SectionTrackOfPosition(float position, float lo, float hi);
// The coordinate (0 x, 1 y, 2 z) that plane index 0 (XY), 1 (XZ), 2 (YZ) runs along.
int SectionAxisOfPlane(int plane_index);

}  // namespace vx
