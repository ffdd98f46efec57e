// "Sort Element List": how the element list's sort orders the shells.
#pragma once

#include "app/dialog_rules.h"
#include "app/dialogs/dialog_support.h"

#include <functional>

class QCheckBox;
class QRadioButton;

namespace vx {

// The sort key (five choices; "By Name of Shells" disables "Rename shells"), the direction and
// whether only the active part is sorted. Ok hands the choice to `sort`, which performs it, and
// closes.
class TSortTreeBox : public TVxDialog {
 public:
  using TSort = std::function<void(const TSortChoice& choice)>;
  TSortTreeBox(TSort sort, QWidget* parent = nullptr);
  TSortChoice Choice() const;
  QRadioButton* Key(int key) const { return keys_[key - 1]; }  // 1..5
  QCheckBox* Rename() const { return rename_; }
  QRadioButton* Up() const { return up_; }
  QRadioButton* PartOnly() const { return part_only_; }

 private:
  TSort sort_;
  QRadioButton* keys_[5] = {};
  QCheckBox* rename_ = nullptr;
  QRadioButton* up_ = nullptr;
  QRadioButton* down_ = nullptr;
  QRadioButton* part_only_ = nullptr;
  QRadioButton* all_parts_ = nullptr;
};

}  // namespace vx
