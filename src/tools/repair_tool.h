// The repair tool (Tools > Repair): mends the mesh of the active file (g.Scene.CurrentFileIndex)
// on the pages of RepairPanel: stitch near edges and orient (the first page), delete or reverse
// picked facets, create a facet from three picked vertices, and move one vertex onto another.
// While it is open only the active file is drawn, back faces in the back-face colour, with its
// open and inconsistent edges shown. Its controls are g.UiState.Repair; its state g.Tools.Repair*.
//
// Leaving the page settles the file: unless the answer No is remembered, "Keep Shell Relations
// of the current File?" is asked, and No rebuilds the file's shells from its connected edges.
// This runs in LeaveRepairPage, which every change of the right panel's page calls (through
// ShowRightPanelPage): so a tool opened while the repair tool is open gets the question asked
// before it starts, and the part stepping before it steps.
#pragma once

#include "model/state/ui_state.h"

#include <string>

namespace vx {

// Tools > Repair: opens the tool when its item is unticked, else closes it.
void ToggleRepairTool();
void OpenRepairTool();
void CloseRepairTool();
// The closing work of the page (above); with page_closes false only the file is settled (the
// part stepping repairs the next part). True when the file was removed and the view is to be
// fitted. Bound to the LeaveRepairPage service.
bool LeaveRepairPage(bool page_closes = true);

// The page control shows `page`: the picks of the other pages are dropped; the delete and
// normal pages draw the picked facets.
void RepairPageChanged(TRepairPage page);
// The pick kind buttons of the delete and normal pages (1 Triangle .. 6 By Color).
void RepairPickKindChosen(int kind);
// "Pick": the next click (or, for "Rectangle", drag) in the view picks facets of that kind.
void RepairStartPick();
// "Unmark all".
void RepairUnmark();
// "Delete marked" and "Invert marked": nothing while no facet is picked.
void RepairDeleteMarked();
void RepairInvertMarked();
void RepairInvertAll();
void RepairAutoOrient();

// The near-edge repairs: "Search Near Edges", "Search Near + Orient" and "By Tolerance" (the
// tolerance typed in g.UiState.Repair.Tolerance; a value that is no number or not above 0 gives
// the message, the field is focused and nothing changes).
enum class TNearEdgeRepair : uint8_t { NearBy, CorrectAll, ByTolerance };
void RunNearEdgeRepair(TNearEdgeRepair kind);
// The typed tolerance: true with the value when it is a number above 0 ("," read as ".").
bool ParseRepairTolerance(const std::string& text, float& value);

// The "New" page: "Pick" arms the next click; "Start again" forgets the points picked.
void RepairNewPick();
void RepairNewStartAgain();
// A click of the armed new-facet pick at (x, y) of the view.
void RepairCreateTriangleAt(int x, int y);
// One point of a new facet (the vertex of `shell` at `p`): the third creates the facet.
void RepairAddNewPoint(int shell, const TVector3& p);

// The "Move" page: "Pick Point 1", "Pick Point 2", a click of the armed pick, "Confirm".
void RepairMovePoint1();
void RepairMovePoint2();
void RepairPickMovePointAt(int x, int y);
void RepairAddMovePoint(int shell, const TVector3& p);
void RepairConfirmMovePoint();

// Another file became the active part while the tool is open.
void RepairPartChanged();

// The texts of the tool.
inline constexpr char kRepairToleranceMessage[] =
    "Please enter a numeric Value for the Tolerance ( >0 )!";
inline constexpr char kRepairCollinearMessage[] =
    "The selected Points are all on a Line.\r\nCannot create Triangle!";
inline constexpr char kKeepShellsOnLeaving[] =
    "Keep Shell Relations of the current File?\r\n\r\nYes: Keep the Shell Relations.\r\nNo : Build "
    "new Shell Relations based on Connected Edges.";
inline constexpr char kKeepShellsBeforeStitch[] =
    "Keep Shell Relations of the current File?\r\n\r\nYes: Check each Shell separately - Keep the "
    "Shell Relations.\r\nNo : Check globally for all Shells together - Build new Shell Relations.";

}  // namespace vx
