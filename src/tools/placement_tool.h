// The placement tool: the active part (a whole file, g.Scene.CurrentFileIndex) is placed
// against another part or a fixed element of space through two references picked into the pick
// slots (slot 1 on the active part, slot 2 on the other). "Align" turns the active part so that
// the references' normals become parallel (the same or the opposite direction); "Translate"
// moves it so that reference 1 meets reference 2, along the chosen axes only when "All" is off.
// Both write the transform undo record (kinds 2 and 1). The tool's page is PlacePanel; its
// controls are g.UiState.Placement. Window thread only.
//
// Reference kinds (the combo items + 1): 1 point on a surface, 2 centre of the circle through
// three vertices, 3 centre / 4 minimum / 5 maximum of the part's box, 6 vertex, 7 triangle,
// 8 planar face; reference 2 also 9 origin, 10 X-Y, 11 X-Z, 12 Y-Z plane.
#pragma once

#include "model/vector_types.h"

namespace vx {

void TogglePlacementTool();
void OpenPlacementTool();
void ClosePlacementTool();

// A kind chosen for reference 1 or 2 (or the reference started again): the slot emptied, and
// filled at once for the kinds that need no click.
void PlaceRef1KindChanged();
void PlaceRef2KindChanged();
// The "Pick Ref" buttons: the next left click in the view picks the reference.
void StartPlaceRef1Pick();
void StartPlaceRef2Pick();
void AlignPlacementRefs();
void TranslatePlacementRefs();
// "All": the three axis boxes are enabled only while it is unchecked.
void UpdatePlaceTranslateAxes();
// With both references set: Align for two normals (Translate too when they are parallel
// already), else Translate.
void UpdatePlacementButtons();
void DisablePlacementButtons();
// The kind of reference 1 or 2.
int GetPlaceRefKind(int which);
// The check mark of reference `which` shows that it is set.
void SetPlaceRefChecked(int which, bool checked);
// The active part changed while the tool is open: its name is shown and reference 1 starts
// again.
void RefreshPlacementForPart();

// The move of the active part that brings reference 1 (of kind1) to reference 2 (of kind2):
// point to point, or along a plane's normal onto that plane; the points and directions of both
// references are left in the slots' display fields for the overlay. False when a reference the
// kinds need is missing.
bool CalcPlacementTranslation(int kind1, int kind2, TVector3& v);
// A unit vector perpendicular to n (n not zero).
TVector3 PerpendicularAxis(const TVector3& n);
// The turn axis of Align for normals that are already parallel or opposite (a half turn for
// opposite ones), from n = (x, y, z) by swapping components: x = 0 gives (0, z, y), else y = 0
// gives (z, 0, x), else (y, x, z); for n = (0, 0, 1) that is (0, 1, 0). The swap is
// perpendicular to n for the normals along a coordinate axis, but not for most others (for
// (1, 1, 1) it is n itself, and a half turn about it would leave n as it is): where it is not
// perpendicular to n, PerpendicularAxis(n) is the axis.
TVector3 HalfTurnAxis(const TVector3& n);

}  // namespace vx
