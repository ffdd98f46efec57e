// "Choose page": the page of a 2D plot file with several pages. Lists the pages with the first
// selected; Ok, or Enter in the list, closes it with the page chosen.
#pragma once

#include "app/dialogs/dialog_support.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace vx {

class TImp_ChosePageBox : public TVxDialog {
 public:
  static constexpr int kClientWidth = 240, kClientHeight = 126;
  static constexpr int kHelpContext = 1000;

  explicit TImp_ChosePageBox(const std::vector<std::string>& pages, QWidget* parent = nullptr);
  QComboBox* Pages() const { return pages_; }
  QPushButton* ButtonOk() const { return ok_; }
  int Chosen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QComboBox* pages_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Runs the dialog over the active window; the index chosen (0 when there is no page).
int RunChoosePageDialog(const std::vector<std::string>& pages);

}  // namespace vx
