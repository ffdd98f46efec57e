// The platform dialog ("Setup RP System"): the stored build platforms with the chosen one's
// values, Delete, and New, which shows the fields of a new platform (its name and sizes, the
// height parts sit at, the gaps and the grid) with "Create RP System" and Cancel. The dialog works
// on a copy of the list (g.Store.PlatformListEdit); Ok makes the copy the list and stores it
// (not in the viewer of a published file), Cancel drops it. Choosing a platform makes it the
// current one (g.Settings.CurrentPlatform); the caller puts the old one back on Cancel.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "tools/rp_packing.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vx {

class TRPSystemBox : public TVxDialog {
 public:
  explicit TRPSystemBox(QWidget* parent = nullptr);

  void SystemChanged();
  void DeleteClicked();
  void NewClicked();
  // False (after the message of the first bad field, which gets the focus) when a field is no
  // number in its range; the panel then stays open.
  bool CreateClicked();
  void CancelCreateClicked();
  void OkClicked();

 private:
  QComboBox* systems_ = nullptr;
  std::array<QLabel*, 6> values_{};
  QWidget* new_panel_ = nullptr;
  QLineEdit* name_ = nullptr;
  std::array<QLineEdit*, kRPFieldCount> fields_{};
};

}  // namespace vx
