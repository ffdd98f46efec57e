#include "elements/view_editor.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/text_utils.h"

#include <algorithm>

namespace vx {

namespace {

constexpr size_t kViewNameMax = 50;

std::string FirstCharacters(const std::string& s, size_t chars) {
  size_t at = 0;
  for (size_t n = 0; at < s.size() && n < chars; ++n) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return s.substr(0, at);
}

const TcView* ViewAt(int index) {
  const auto& views = g.Scene.CustomViews;
  return index >= 0 && index < static_cast<int>(views.size()) ? &views[static_cast<size_t>(index)]
                                                              : nullptr;
}

bool Uses(const TAnimation& a, int view) {
  return std::find(a.ViewIndices.begin(), a.ViewIndices.end(), view) != a.ViewIndices.end();
}

}  // namespace

TCViewEditor::TCViewEditor() {
  keep_animations_.assign(g.Scene.Animations.size(), 1);
  for (int i = 0; i < static_cast<int>(g.Scene.CustomViews.size()); ++i)
    entries_.push_back({g.Scene.CustomViews[static_cast<size_t>(i)].Name, i, i, 0});
  SetFilter(0);
}

std::vector<std::string> TCViewEditor::FilterItems() const {
  std::vector<std::string> items = {"All Views", "All 3D-Views", "Ortho. Views", "Persp. Views",
                                    "All 2D-Views"};
  for (int a : filter_animations_) items.push_back(g.Scene.Animations[static_cast<size_t>(a)].Name);
  return items;
}

void TCViewEditor::SetFilter(int item) {
  filter_animations_.clear();
  for (int a = 0; a < static_cast<int>(g.Scene.Animations.size()); ++a)
    if (keep_animations_[static_cast<size_t>(a)]) filter_animations_.push_back(a);
  filter_ = std::clamp(item, 0, 4 + static_cast<int>(filter_animations_.size()));
  move_enabled_ = filter_ == 0 || filter_ == 1 || filter_ == 4;
  ListRows();
}

void TCViewEditor::ListRows() {
  rows_.clear();
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    TCViewEditEntry& e = entries_[static_cast<size_t>(i)];
    e.Shown = 0;
    const TcView* v = ViewAt(e.ViewIndex);
    if (e.NewIndex == -1 || !v) continue;
    const bool is_2d = v->Kind == kViewKind2D;
    bool shown = false;
    switch (filter_) {
      case 0:
        shown = true;
        break;
      case 1:
        shown = !is_2d;
        break;
      case 2:
        shown = !is_2d && v->EyeDistance == 0;
        break;
      case 3:
        shown = !is_2d && v->EyeDistance != 0;
        break;
      case 4:
        shown = is_2d;
        break;
      default: {
        const int a = filter_animations_[static_cast<size_t>(filter_ - 5)];
        shown = keep_animations_[static_cast<size_t>(a)] &&
                Uses(g.Scene.Animations[static_cast<size_t>(a)], e.ViewIndex);
        break;
      }
    }
    if (shown) {
      e.Shown = 1;
      rows_.push_back(i);
    }
  }
}

int TCViewEditor::RowImage(int row) const {
  const TcView* v = ViewAt(Row(row).ViewIndex);
  return v && v->Kind == kViewKind2D ? 124 : 125;
}

std::string TCViewEditor::DetailInfo(int row) const {
  const TcView* v = ViewAt(Row(row).ViewIndex);
  if (!v || v->Kind == kViewKind2D) return "2D - View";
  return v->EyeDistance > 0 ? "3D - Perspective Projection" : "3D - Orthogonal Projection";
}

std::vector<std::string> TCViewEditor::AnimationsOf(int row) const {
  std::vector<std::string> names;
  const int view = Row(row).ViewIndex;
  for (size_t a = 0; a < g.Scene.Animations.size(); ++a)
    if (keep_animations_[a] && Uses(g.Scene.Animations[a], view))
      names.push_back(g.Scene.Animations[a].Name);
  return names;
}

void TCViewEditor::Rename(int row, const std::string& text) {
  if (row < 0 || row >= RowCount()) return;
  TCViewEditEntry& e = entries_[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
  const std::string name = FirstCharacters(Trim(text), kViewNameMax);
  if (name != e.Name) changed_ = true;
  e.Name = name;
}

bool TCViewEditor::Delete(int row) {
  if (row < 0 || row >= RowCount()) return false;
  TCViewEditEntry& e = entries_[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
  std::vector<int> using_view;
  std::string names;
  for (size_t a = 0; a < g.Scene.Animations.size(); ++a) {
    if (!keep_animations_[a] || !Uses(g.Scene.Animations[a], e.ViewIndex)) continue;
    using_view.push_back(static_cast<int>(a));
    if (!names.empty()) names += ", ";
    names += g.Scene.Animations[a].Name;
  }
  const TcView* v = ViewAt(e.ViewIndex);
  const std::string question =
      !names.empty() ? "This View is part of an Animation: " + names +
                           ".\r\nTo delete this View the Animation(s) must be deleted "
                           "too.\r\n\r\nDo you still want to delete this View?"
                     : "Do you want to delete View: " + (v ? v->Name : e.Name) + " ?";
  if (CenteredMessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes) return false;
  changed_ = true;
  e.NewIndex = -1;
  for (int a : using_view) keep_animations_[static_cast<size_t>(a)] = 0;
  SetFilter(0);
  return true;
}

int TCViewEditor::MoveUp(int row) {
  if (!move_enabled_ || row < 1 || row >= RowCount()) return row;
  changed_ = true;
  std::swap(entries_[static_cast<size_t>(rows_[static_cast<size_t>(row - 1)])],
            entries_[static_cast<size_t>(rows_[static_cast<size_t>(row)])]);
  ListRows();
  return row - 1;
}

int TCViewEditor::MoveDown(int row) {
  if (!move_enabled_ || row < 0 || row + 1 >= RowCount()) return row;
  changed_ = true;
  std::swap(entries_[static_cast<size_t>(rows_[static_cast<size_t>(row)])],
            entries_[static_cast<size_t>(rows_[static_cast<size_t>(row + 1)])]);
  ListRows();
  return row + 1;
}

void TCViewEditor::Commit() {
  if (!changed_) return;
  bool moved = false;
  for (size_t i = 0; i < entries_.size(); ++i)
    moved = moved || entries_[i].NewIndex == -1 || entries_[i].ViewIndex != static_cast<int>(i);
  std::vector<TAnimation>& anims = g.Scene.Animations;
  for (size_t a = anims.size(); a-- > 0;)
    if (a < keep_animations_.size() && !keep_animations_[a])
      anims.erase(anims.begin() + static_cast<std::ptrdiff_t>(a));
  if (moved) {
    const std::vector<TcView> old = g.Scene.CustomViews;
    std::vector<TcView> views;
    std::vector<int> new_of_old(old.size(), -1);
    for (TCViewEditEntry& e : entries_) {
      if (e.NewIndex == -1 || e.ViewIndex < 0 || e.ViewIndex >= static_cast<int>(old.size()))
        continue;
      e.NewIndex = static_cast<int>(views.size());
      new_of_old[static_cast<size_t>(e.ViewIndex)] = e.NewIndex;
      views.push_back(old[static_cast<size_t>(e.ViewIndex)]);
    }
    g.Scene.CustomViews = std::move(views);
    for (TAnimation& a : anims) {
      for (size_t k = a.ViewIndices.size(); k-- > 0;) {
        const int v = a.ViewIndices[k];
        const int mapped = v >= 0 && v < static_cast<int>(new_of_old.size())
                               ? new_of_old[static_cast<size_t>(v)]
                               : -1;
        if (mapped >= 0) {
          a.ViewIndices[k] = mapped;
        } else {
          // A key frame that named no view of the list: dropped.
          a.ViewIndices.erase(a.ViewIndices.begin() + static_cast<std::ptrdiff_t>(k));
          if (k < a.Times.size()) a.Times.erase(a.Times.begin() + static_cast<std::ptrdiff_t>(k));
        }
      }
    }
  }
  for (const TCViewEditEntry& e : entries_)
    if (e.NewIndex >= 0 && e.NewIndex < static_cast<int>(g.Scene.CustomViews.size()))
      g.Scene.CustomViews[static_cast<size_t>(e.NewIndex)].Name =
          FirstCharacters(e.Name, kViewNameMax);
  changed_ = false;
}

}  // namespace vx
