#include "elements/element_menus.h"

#include "elements/element_list.h"
#include "model/globals.h"
#include "model/scene_files.h"

namespace vx {

THiddenShellPage HiddenShellsPage(int page, int only_file) {
  // The counting is that of the menu as users know it: a header counts twice on the page that
  // shows it and not at all on a page that skips it, so pages break where they always did.
  THiddenShellPage out;
  int c = 0, n = 0;
  ForEachFile([&](int f, const TFileSet& file) {
    if (only_file > 0 && f != only_file) return;
    bool header_shown = false, header_counted = false;
    for (int s = 1; s <= file.ShellCount; ++s) {
      if (file.Shells[static_cast<size_t>(s)].Visible) continue;
      if (c % kHiddenShellsPerPage == 0) header_counted = false;
      if (!header_counted) {
        ++c;
        header_counted = true;
      }
      ++c;
      if (page * kHiddenShellsPerPage >= c) continue;
      if (n >= kHiddenShellsPerPage) {
        out.More = true;
        continue;
      }
      if (!header_shown) {
        ++c;
        header_shown = true;
        out.Entries.push_back({f, 0});
        ++n;
      }
      out.Entries.push_back({f, s});
      ++n;
    }
  });
  return out;
}

bool AnyShellHidden() {
  bool hidden = false;
  ForEachFileShell([&hidden](int, int, const TShell& s) { hidden = hidden || !s.Visible; });
  return hidden;
}

TElementListMenu ElementListMenuFor(const TElementListMenu& previous) {
  TElementListMenu m = previous;
  m.SectionOnOff = g.UiState.SectionShown;
  const TVTNode* n = RowNode(FirstSelectedRow());
  if (!n) return m;
  const int count = SelectedRowCount();
  m.Rename = IsShellNode(n) && count == 1;
  if (n->IsAssembly || count >= 2) {
    m.Show = m.Hide = true;
  } else if (IsShellNode(n) && ValidShellIndex(n->FileIndex, n->ShellIndex)) {
    const bool visible = ShellAt(n->FileIndex, n->ShellIndex).Visible != 0;
    m.Show = !visible;
    m.Hide = visible;
  }
  m.SplitInShells = IsShellNode(n) && ValidShellIndex(n->FileIndex, n->ShellIndex) &&
                    ShellAt(n->FileIndex, n->ShellIndex).Unsplit;
  return m;
}

}  // namespace vx
