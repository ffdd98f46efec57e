// The focus rule of the view: a side control that keeps the keyboard focus after its use would
// take the wheel and the keys from the view, so on every mouse move over the view the focus goes
// to a neutral control of the same panel. Each rule names the control that holds the focus (or a
// combo box that was used: its selection changed since it last lost the focus), a condition and
// the control that takes the focus. The panels register their rules when they build their
// controls, so a rule never names a control that does not exist.
#pragma once

#include <functional>
#include <vector>

class QComboBox;
class QWidget;

namespace vx {

struct TFocusRule {
  QWidget* Source = nullptr;      // the control that holds the focus, or a combo box
  bool WhenUsed = false;          // the source is a combo box: the rule applies once it was used
  bool KeepUsed = false;          // the combo box stays marked used when the focus moves
  std::function<bool()> Applies;  // a further condition (null: none)
  QWidget* Target = nullptr;      // takes the focus (when it can)
  bool InFullScreen = false;      // also while the full-screen window is open
};

class TFocusRules {
 public:
  void Add(TFocusRule rule) { rules_.push_back(std::move(rule)); }
  // A combo box counts as used once its selection changes, until the focus is moved from it.
  static void WatchCombo(QComboBox* combo);
  static bool Used(const QWidget* combo);
  // Applies the first rule whose source holds the focus (or was used) and whose conditions hold.
  void Apply(bool full_screen) const;

 private:
  std::vector<TFocusRule> rules_;
};

}  // namespace vx
