// The faceting values of a CAD import as the faceter options dialog shows them: the values
// offered by default, their texts (chord height and edge length in inches when the program works
// in inches) and the check and conversion of what the user typed. Numbers are written and read
// with a decimal point whatever the user's locale; a decimal comma is accepted when typed.
#pragma once

#include "model/hooks.h"
#include "model/state/load_state.h"

#include <string>

namespace vx {

// The values offered for a file of import kind `kind` (1 IGES, 2..5 the others): chord height
// 0.025, angle 15, no edge or aspect limit, blanked entities not read, B-reps created when the
// setting IGS_CreateBreps (IGES) or STEP_CreateBreps (the others) is on.
TFacetValues DefaultFacetValues(int kind);

// The dialog's controls for `values`: caption "Faceter Options for: " + name; chord height,
// edge length and aspect ratio with three decimals, the angle with two; chord height and edge
// length divided by 25.4 when units is 2 (inch).
TFaceterOptionsView FaceterOptionsFor(const TFacetValues& values, const std::string& name,
                                      int units);

// The text of a number field as a value: blanks around it are ignored, the first comma counts as
// a decimal point; false unless the whole text is one finite number.
bool ParseFaceterNumber(const std::string& text, double& value);

// The message for the first of chord height, angle tolerance, edge length and aspect ratio that
// is not a number of at least 0, or empty when all four are.
std::string FaceterInputError(const TFaceterOptionsView& view);

// The values the controls hold (in millimetres: chord height and edge length times 25.4 when
// units is 2); false when a number field does not hold a valid number.
bool FacetValuesFrom(const TFaceterOptionsView& view, int units, TFacetValues& values);

}  // namespace vx
