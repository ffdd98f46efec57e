// The draft-angle analysis (Tools > Draft Angle Analysis, the page AnglePanel): every facet of
// all loaded files is classed by the angle θ between its normal and a reference direction (the
// normal of the XY-, XZ- or YZ-plane, or of a facet picked in the view), as a mould maker checks
// a part before tooling. The class goes to TFacet::AngleClass, which the display turns into the
// colours of AnalysisColors while the tool is open (display/analysis_colouring.h); no other
// field of the facets is touched, so shells, marks and picks stay as they are.
//
// Three pages:
// - "Parting": the top side (class 5, a = 90 - θ above the tolerance) and the bottom side
//   (class 1, a below minus the tolerance) of a mould; each connected region between them goes
//   to the side it borders eight times more often than the other, else to the preferred side
//   ("Neutral": class 11, white).
// - "Draft": draft towards side 1 (class 5), towards side 2 (class 1), none within the tolerance
//   (class 8, red).
// - "Angle": a graded scale of range R with a legend. Direction +1 or -1: a = (90 - θ) x
//   direction ("Small Angle": a = θ or 180 - θ, towards the reference's sense), classes 1
//   (a <= 0), 2..9 (steps of R/8) and 10 (a > R). Direction 0: a = 90 - θ ("Small Angle": the
//   smaller of θ and 180 - θ) on a scale symmetric about 0: 6 within ±R/4, 7, 8, 9, 10 above
//   R/4, R/2, 3R/4, R and 4, 3, 2, 1 below -R/4, -R/2, -3R/4, -R, the nine bands of its legend.
//
// The page's controls are g.UiState.DraftAngle; the results and the scale are g.Tools
// (AngleCalculated, AngleLegendRange, AngleDirection, AngleReference, AngleReferenceSet).
#pragma once

#include "model/vector_types.h"

#include <string>

namespace vx {

struct TFacet;

// ---- Classification ------------------------------------------------------------------------

// The class of a facet at angle theta (degrees, 0..180) from the reference on the Angle page.
int DraftScaleClass(float theta, float range, int direction, bool small_angle);
// On the Draft page: 5 (a > tolerance), 1 (a < -tolerance) or 8, with a = 90 - theta.
int DraftSideClass(float theta, float tolerance);
// On the Parting page before the regions are resolved: 5, 1 or 12 (undecided).
int PartingSideClass(float theta, float tolerance);
// Gives the undecided region (class 12, connected through the neighbours) around `start` one
// side: 5 or 1 by the eight-to-one majority of the region's neighbours of those classes, else
// by `prefer` (kPreferTop 5, kPreferBottom 1, kPreferNeutral 11).
void ResolvePartingRegion(TFacet* start, int prefer);
// Classes every facet of every file for `page` (kDraftPage...) with the reference direction
// (a unit vector) and the page's value (range or tolerance).
void ClassifyDraftAngles(int page, const TVector3& reference, float value, int direction,
                         bool small_angle, int prefer);
// The text of a value field: the first comma is a decimal point; spaces round it are allowed.
// False for anything else that is not a finite number, and for values below 0.009.
bool ParseDraftValue(const std::string& text, float& value);

// ---- The tool ------------------------------------------------------------------------------

void ToggleDraftAngleTool();
// Opens the page: references "Not Set", the parting preference "Bottom", the legend of the
// current direction; the direction and the angle value stay from earlier in the run.
void OpenDraftAngleTool();
void CloseDraftAngleTool();
// A reference combo changed to `item` (kRefPlane...): the three combos follow, the reference is
// set for the three planes (and the facets classed), cleared for "Custom" and "Not Set".
void ChooseDraftRefPlane(int item);
// Applies the active page's combo (as after ChooseDraftRefPlane).
void ApplyDraftRefPlane();
void DraftAnglePageChanged(int page);
// "Pick Plane": the combos go to "Custom" and the next click in the view picks the plane.
void StartDraftRefPlanePick();
// A click of the armed plane pick: the facet hit gives the reference (nothing without a hit).
void PickDraftRefPlaneAt(int x, int y);
// "Direction": -1 -> 0 -> +1 -> -1, with its legend.
void ToggleDraftDirection();
// "Draft Angle" / "Small Angle" chosen: the facets are classed again when they were.
void ChooseDraftSmallAngle(bool small_angle);
// The parting preference chosen (kPrefer...): the facets are classed again.
void ChooseDraftPartingPrefer(int prefer);
// The angle value's text and the five legend labels from the range and the direction.
void UpdateDraftLegend();
// Reads the active page's value and classes all facets. A value that is not a number or is
// below 0.009 gets kDraftValueMessage, its field the focus, and nothing changes.
void CalcDraftAngles();
// Shift in one of the value fields: the combos go to "Custom" and the pick cursor shows.
void DraftValueShift();

inline constexpr char kDraftValueMessage[] = "Please enter a numeric Value > 0.01!";

}  // namespace vx
