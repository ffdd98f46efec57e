// The element list: the tree of files, assemblies and shells rebuilt from the shells' assembly
// paths, the rows it shows (g.Scene.List), the selection of rows and the shells it names, and
// the element commands that change only what the view shows: show, hide, show only (with one
// step of undo), section on or off, transparency, the shell's own display mode, a new colour,
// picking an element in the view and activating a part.
//
// The tree (g.Scene.ElementTree) is rebuilt from Files after every structural change of the
// scene; a rebuild frees every node, so row lists, g.Scene.SelectedShells, HintShells,
// ExplodeShells and ExplodePickedNode are emptied with it. The expanded state of an assembly
// is kept in the marks of the shells' paths ("+:+" expanded, "-:-" collapsed): whoever changes
// Expanded flags or renames assembly nodes calls StoreAssemblyPaths before the next rebuild.
//
// Invariant: a shell node hangs directly under its file node exactly when its path names no
// level; shells whose paths share a prefix share the assembly nodes of that prefix.
//
// Everything runs on the window thread; the list control is told through ElementListView().
#pragma once

#include "model/element_tree.h"
#include "model/vector_types.h"

#include <string>
#include <vector>

namespace vx {

// Kinds of rows.
inline bool IsFileNode(const TVTNode* n) {
  return n && n->Parent && n->ShellIndex == 0 && !n->IsAssembly;
}
inline bool IsAssemblyNode(const TVTNode* n) { return n && n->Parent && n->IsAssembly; }
inline bool IsShellNode(const TVTNode* n) { return n && n->ShellIndex > 0 && !n->IsAssembly; }

// ---- Tree and rows --------------------------------------------------------------------------

// The tree from Files: one node per file under the root (expanded), the levels of each shell's
// path below it, one node per shell in shell order. The rows are emptied (the control is told);
// callers refresh the rows next.
void RebuildElementTree();
// The rows from the tree: every node below the root whose ancestors are all expanded, in
// depth-first order; the column width (at least 10); the selection is reset.
void RefreshElementList();
// No rows and no tree below the root (a new scene).
void ClearElementList();

int ElementRowCount();
TVTNode* RowNode(int row);           // null outside the rows
int RowOfNode(const TVTNode* node);  // -1 when the node is no row

// ---- Selection ------------------------------------------------------------------------------

bool RowSelected(int row);
int SelectedRowCount();
int FirstSelectedRow();  // -1 without a selection
int LastSelectedRow();
// Sets the record only; the caller tells the control (ElementListView().SelectionChanged()).
void SetRowSelected(int row, bool selected);
// Clears the selection of the rows (the control is told, without a selection-change command).
void ClearListSelectionQuiet();
// Rows to nodes: every node's Selected := its row's state (nodes that are no row: cleared).
void StoreListSelection();
// Nodes to rows: each row selected exactly when its node has Selected set.
void RestoreListSelection();

// Appends to g.Scene.SelectedShells the node when it is a shell node, else every shell node
// below it, skipping nodes already in the list.
void CollectShellNodes(TVTNode* node);
// SelectedShells := the shells of the selected rows, in row order, each once.
void CollectSelectedElements();
// The union of the stored boxes of SelectedShells; (1e20...) and (-1e20...) when empty.
void GetSelectionBounds(TVector3& min, TVector3& max);
// The same over the eight corners of each box, moved by the shell's placement when
// use_transforms and the shell has one in force.
void GetSelectionBoundsExploded(bool use_transforms, TVector3& min, TVector3& max);

// ---- Assembly paths -------------------------------------------------------------------------

// The path naming `node`: empty for the root and for a shell directly under its file; else the
// node's name and mark, after the names and marks of its named assembly ancestors.
std::string GetAssemblyPath(const TVTNode* node);
// Writes the structure and expanded state below `node` (the node included) into the paths of
// the shells that hang under assembly nodes.
void StoreAssemblyPaths(TVTNode* node);
// Every node below the root in depth-first order.
std::vector<TVTNode*> FlattenTree();

// ---- Bringing an element into view ------------------------------------------------------------

// Expands the collapsed ancestors (the paths follow), refreshes the rows keeping the selection,
// then focuses and selects the node's row (row 0 when it is no row) and scrolls it to the top.
// clear: the other rows are deselected first. A null node does nothing.
void ShowNodeInList(TVTNode* node, bool clear);
// The node of (file, shell), shell 0 the file; the file index is clamped to the loaded files.
void ShowShellInList(int file, int shell, bool clear);
// The assembly node at `path` in the file.
void ShowAssemblyInList(int file, const std::string& path, bool clear);

// Expand box of an assembly or file row: toggles the node, its paths follow, and the rows are
// refreshed keeping the selection and the top row.
void ToggleRowExpanded(int row);
// Element List > Expand all / Collapse all.
void ExpandAllElements();
void CollapseAllElements();

// ---- Renaming and finding ---------------------------------------------------------------------

// The end of an in-place rename of row `row` to `text` (file rows are never renamed). A text
// with assembly marks places the element anew: for a shell the levels before its new name are
// added below its assembly, for an assembly its name becomes those levels; leading and trailing
// marks are dropped and "-:-" counts as "+:+". An assembly name that a sibling has already asks
// whether to merge the two (No numbers it). The element's file is marked modified.
void RenameRowElement(int row, const std::string& text);
// The first node after `start` (null: the root) in depth-first order, collapsed ones included,
// whose name matches `pattern` anywhere ('*' any run, '?' one character; without match_case
// ASCII letters compare upper-cased); null when none.
TVTNode* FindElementAfter(TVTNode* start, const std::string& pattern, bool match_case);
// Find in the element list: from the first selected row on; the found element is shown and
// selected alone. At the end of the tree: "Search String not found. Do you like to start again
// at beginning?" (a second pass over the whole tree that finds nothing ends the search).
bool FindInElementList(const std::string& text, bool match_case);

// ---- Display commands -----------------------------------------------------------------------

enum : int {
  kToggleVisible = 0,
  kShowSelected = 1,
  kHideSelected = 2,
  kShowOnlySelected = 4,
  kShowAllElements = 8,
  kHideAllElements = 16,
};

// The display state before a show or hide (the shells' states only) becomes the undo view;
// "Undo last Show/Hide" and "Previous View" are enabled.
void SaveShowHideUndo();
// Both are disabled (the undo view no longer matches the shells).
void DisableShowHideUndo();
// Visible of the shells (callers fill SelectedShells first): toggle, show, hide, show only the
// selection, show all, hide all. Files are marked modified (not for show all and hide all, and
// never a file loaded or saved as STL). The view is refitted and redrawn.
void ShowHideElements(int mode);
// Bit 0 of SectionFlags of SelectedShells flips (the section no longer cuts them, or again).
void ToggleSectionOfElements();
// Transparent of SelectedShells; switching it on ticks Display > Transparency.
void SetTransparencyOfElements(bool on);
// The selected rows' shells take `mode` (kModeOfView: the view's mode again).
void SetRenderModeOfElements(int mode);
// Every shell of `file` (0: all files), or only shell `shell` (0: all), takes `mode`.
void SetShellRenderMode(int file, int shell, int mode);
// The colour dialog; on OK every facet of SelectedShells takes the chosen colour.
void NewColorOfElements();
// The next click in the view selects an element.
void StartPickShell();
// The file of the first selected row becomes the active file.
void ActivatePart();
// Element List > Highlight Selection: the selected shells blink for a moment.
void HighlightSelectedElements();

// The index in Materials of exactly the colour red + green x 256 + blue x 65536 (components
// / 255), appended when missing.
int MaterialIndexOfColor(uint32_t colour);
// The strip stream of the shells (file or 0, shell or 0) draws in material `material`.
void SetShellsMaterial(int file, int shell, int material);

}  // namespace vx
