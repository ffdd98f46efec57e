// "Options": up to three yes/no options of a file being written.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "model/hooks.h"

class QCheckBox;

namespace vx {

// The three check boxes start hidden and checked; callers show those they need, may set their
// captions and read them after "OK".
class TOptionsBox : public TVxDialog {
 public:
  explicit TOptionsBox(QWidget* parent = nullptr);
  // 0 "Include smooth Information", 1 "Include Color Information", 2 "Create UDO-File".
  QCheckBox* Option(int i) const { return options_[i]; }

 private:
  QCheckBox* options_[3] = {};
};

// The box of a save's options: the view's caption on the caption bar, its shown check boxes with
// their captions and ticks. OK (mrOk) puts the ticks back into the view; Abort gives mrCancel.
int RunOptionsDialog(TOptionsDialogView& view);

}  // namespace vx
