// "Vexlora Update Check": the result of an online update check (Help > Check for Updates, or the
// automatic check at start).
#pragma once

#include "app/dialogs/dialog_support.h"

#include <string>

class QComboBox;
class QPushButton;

namespace vx {

// Shows the message the answer gives (as plain text: the server's words never become markup),
// "Go to Download Site" (the download page of the configured host, or the one an automatic
// check's answer named) and, for an automatic check, when to check again, which closing saves
// as "NextUpdate".
class TUpdateBox : public TVxDialog {
 public:
  TUpdateBox(const std::string& answer, bool automatic, QWidget* parent = nullptr);
  QString Message() const;
  void done(int result) override;

 private:
  bool automatic_;
  QLabel* message_ = nullptr;
  QLabel* again_label_ = nullptr;
  QComboBox* again_ = nullptr;
  bool closed_ = false;
};

// The page "Go to Download Site" opens.
std::string UpdateDownloadPage();

}  // namespace vx
