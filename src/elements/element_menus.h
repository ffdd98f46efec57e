// What the context menus of the view and of the element list offer, apart from their widgets.
//
// The view's menu for a click on empty space lists the hidden shells file by file, in pages of
// 30 entries (file headers count), so that single shells can be shown again.
#pragma once

#include <vector>

namespace vx {

constexpr int kHiddenShellsPerPage = 30;

// One entry of a page: a file's header (Shell 0) or one of its hidden shells.
struct THiddenShellEntry {
  int File = 0;
  int Shell = 0;
};
struct THiddenShellPage {
  std::vector<THiddenShellEntry> Entries;
  bool More = false;  // later pages have entries (">>>")
};
// Page `page` (0 first) of the hidden shells; only_file > 0 lists that file only (the repair
// tool).
THiddenShellPage HiddenShellsPage(int page, int only_file);
// Some shell of some file is hidden ("Show all").
bool AnyShellHidden();

// The element list's menu for the selected rows.
struct TElementListMenu {
  bool Rename = false;  // one shell row
  bool Show = true, Hide = true;
  bool SplitInShells = false;  // the row's shell still holds its file's facets
  bool SectionOnOff = false;   // the section is on
};
// The row with the selection (the first selected row) and the number of selected rows decide;
// `previous` is what a single file row keeps.
TElementListMenu ElementListMenuFor(const TElementListMenu& previous);

}  // namespace vx
