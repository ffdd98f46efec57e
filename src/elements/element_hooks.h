// What the element list needs of the window: the list control that shows the rows of
// g.Scene.List, and the dialogs its commands ask (a colour, the sort options, a destination for
// moving or grouping elements, the name of a custom view). The window binds both; tests bind
// fakes. Unbound, the list control does nothing (captions measure 7 pixels a character) and
// every dialog is cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// The list control. The element list changes g.Scene.List and tells the control here; the
// control shows the record and writes the user's selection back into it.
class TElementListView {
 public:
  virtual ~TElementListView() = default;
  // The rows, their number or the column width changed (the selection was reset with them).
  virtual void RowsChanged() {}
  // The selection or the focused row was set by code.
  virtual void SelectionChanged() {}
  virtual void Repaint() {}
  // Scrolls so that `row` is the top row; TopRow is the row at the top now.
  virtual void ScrollRowToTop(int /*row*/) {}
  virtual int TopRow() { return 0; }
  // The width in pixels of a row's caption: file rows in the file-row font (bold, underlined),
  // the others in the list's font.
  virtual int TextWidth(const std::string& text, bool file_row) {
    return static_cast<int>(text.size()) * (file_row ? 8 : 7);
  }
};

TElementListView& ElementListView();
// nullptr restores the silent default. The caller keeps ownership.
void SetElementListView(TElementListView* view);

// The sort dialog's choice: the file sorted (0: every file, else the active part only), the key
// (1 facets, 2 volume, 3 box volume, 4 bad edges, 5 name), the direction (1 up, 2 down),
// "Rename shells".
struct TSortChoice {
  int FileIndex = 0;
  int Key = 3;
  int Direction = 2;
  bool Rename = false;
};

// One node of the destination dialog's tree: a file or an assembly level.
struct TDestinationNode {
  std::string Text;
  int Image = 4;          // 0 the new group, 2 the active file or the group's file, 3 another file,
                          // 4 an assembly
  int State = -1;         // -1 taken from the element tree, 1 made in the dialog
  int Parent = -1;        // index in the dialog's node list; -1 a top-level node
  bool Expanded = false;  // shown expanded when the dialog opens
};

// The destination dialog (moving elements into a file and assembly, or grouping them).
struct TDestinationDialog {
  enum TMode { GroupMode = 1, ReArrangeMode = 2 } Mode = ReArrangeMode;
  int FileFilter = 0;                   // group mode: the file whose tree is shown
  std::string Caption;                  // the window's caption and its top panel's
  std::string NameText;                 // group mode: the name box (the new group's name)
  std::vector<TDestinationNode> Nodes;  // each names its parent by index
  int Initial = -1;                     // the node expanded with all below it when shown
  int Group = -1;                       // group mode: the node of the new group
  int Chosen = -1;                      // the selected node (re-arrange) or the group's parent
};

// The dialogs of the element commands. A colour is red + green x 256 + blue x 65536.
struct TElementDialogs {
  // The colour dialog, starting on `initial` (null: the colour it showed last); true with the
  // chosen colour on OK.
  std::function<bool(const uint32_t* initial, uint32_t& chosen)> ChooseColour;
  std::function<bool(TSortChoice& choice)> AskSortOptions;
  // Shows the filled dialog; true on OK with the choice in it.
  std::function<bool(TDestinationDialog& dialog)> ChooseDestination;
  // The custom view name dialog: true on OK with the name and the index of the view to replace
  // (-1: a new view).
  std::function<bool(std::string& name, int& overwrite)> AskViewName;
  // The order of two names for the name sort: below 0, 0, above 0. Unbound: letter case ignored,
  // byte order otherwise.
  std::function<int(const std::string& a, const std::string& b)> CompareNames;
};

TElementDialogs& ElementDialogs();

}  // namespace vx
