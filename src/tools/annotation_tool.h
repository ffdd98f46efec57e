// The annotation (measuring) tool and the information tool as the right panel shows them: opening
// and closing them, the measuring mode and what the panel shows for it, the pick filters and the
// second reference, the options, deleting annotations, and the information panel's texts.
//
// Every procedure works on the control record (g.UiState.Measure, g.UiState.Information), the
// pick slots and the scene, then calls Ui().UiStateChanged() and redraws; the panels only forward
// their clicks here.
#pragma once

#include "model/state/ui_state.h"

#include <functional>
#include <string>
#include <vector>

namespace vx {

// The Tools item of the annotation tool was clicked: its check toggles; on, the tool opens on
// its page in the mode it had last (the note mode when a note is the active annotation); off,
// AnnotationToolDone.
void ToggleAnnotationTool();
// The panel's Done button: back to the element list, the tool's check cleared.
void AnnotationToolDone();
// A mode button: the interaction modes end and the mode's controls are shown (SetMeasureMode
// with the background mode also leaves no annotation active).
void SetMeasureMode(TMeasureMode mode);
// What the mode shows, the slots cleared, the next pick into slot 1.
void MeasureModeChange();
// A filter button pressed (kFilter... index): the automatic filters combine, a manual one
// releases all others and an automatic one both manual ones.
void MeasureFilterClick(int index);
// The second reference of an angle (by mouse or a main plane).
void SecondReferenceClick(TSecondReference reference);
// Dim_Option1 (true) or Dim_Option2 checked.
void MeasureOptionClick(bool option1);
// "Delete" and "Delete all", each after its question.
void DeleteActiveAnnotation();
void DeleteAllAnnotations();

// The note dialog: the lines of the text and the text height as typed (both in and out); false
// when cancelled. The window binds it.
using TNoteDialog = std::function<bool(std::vector<std::string>& lines, std::string& height)>;
// "Add Text": a background text from the dialog (lines joined by "@@"); a height that is not a
// whole number from 4 to 60 is replaced by 14 after a message.
void AddBackgroundTextByDialog(const TNoteDialog& dialog);
// "Change Text" on the active background text (any other active kind: nothing); an invalid
// height keeps the old one after a message.
void ChangeBackgroundTextByDialog(const TNoteDialog& dialog);

// The Tools item of the information tool: on, the panel shows all files (or the one file, and
// its one shell); off, InformationToolDone.
void ToggleInformationTool();
void InformationToolDone();
// The panel's texts for g.Display.InfoFileIndex / InfoShellIndex (0: all).
void UpdateInfoFilePanel();
// "<<" (step -1) and ">>" (+1) through the shells of the shown file, all shells between the
// last and the first; nothing for a file of one shell.
void StepInfoShell(int step);

}  // namespace vx
