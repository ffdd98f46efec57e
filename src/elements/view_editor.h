// The custom view editor's working list: the stored views as entries that the user renames,
// deletes and reorders, a filter over them (all, 3D, orthogonal, perspective, 2D, or the views
// of one animation) and the animations that go with deleted views. Nothing changes in the scene
// until Commit (the dialog's OK); dropping the editor drops every change.
#pragma once

#include <string>
#include <vector>

namespace vx {

struct TCViewEditEntry {
  std::string Name;   // as edited, at most 50 characters
  int NewIndex = 0;   // -1 once deleted; Commit writes the new index
  int ViewIndex = 0;  // the view's index when the editor opened (the entry's identity)
  int Shown = 0;      // the filter lists it
};

class TCViewEditor {
 public:
  // From g.Scene.CustomViews and g.Scene.Animations.
  TCViewEditor();

  // "All Views", "All 3D-Views", "Ortho. Views", "Persp. Views", "All 2D-Views", then the names
  // of the animations that are kept.
  std::vector<std::string> FilterItems() const;
  int Filter() const { return filter_; }
  // Chooses a filter item and lists its entries; Up and Down only for the first, second and
  // fifth item.
  void SetFilter(int item);
  bool MoveEnabled() const { return move_enabled_; }

  int RowCount() const { return static_cast<int>(rows_.size()); }
  const TCViewEditEntry& Row(int row) const {
    return entries_[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
  }
  // Image of the row: 124 a 2D view, 125 a 3D view.
  int RowImage(int row) const;
  // "3D - Perspective Projection", "3D - Orthogonal Projection" or "2D - View".
  std::string DetailInfo(int row) const;
  // Names of the kept animations whose key frames use the row's view.
  std::vector<std::string> AnimationsOf(int row) const;

  // Trimmed and cut to 50 characters; an empty name is accepted.
  void Rename(int row, const std::string& text);
  // Asks ("This View is part of an Animation: ..." or "Do you want to delete View: ..."); true
  // when the entry was deleted (the filter returns to "All Views").
  bool Delete(int row);
  // The entries of row and the row above (below) exchange places; returns the row selected
  // then (the same row when nothing moved).
  int MoveUp(int row);
  int MoveDown(int row);

  bool Changed() const { return changed_; }
  // OK: the dropped animations go, the views take the new order and names, and every key frame
  // names the same view as before.
  void Commit();

 private:
  void ListRows();
  std::vector<TCViewEditEntry> entries_;
  std::vector<unsigned char> keep_animations_;
  std::vector<int> rows_;               // positions in entries_ of the listed rows
  std::vector<int> filter_animations_;  // animation index of filter item 5 + k
  int filter_ = 0;
  bool move_enabled_ = true;
  bool changed_ = false;
};

}  // namespace vx
