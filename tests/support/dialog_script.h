// Dialogs in the test programs that link the window: every dialog the program runs through
// ExecDialog (app/dialogs/dialog_support.h) comes here instead of waiting for a user. A dialog
// with a handler of its object name is given to the handler, which may show it, work its
// controls and close it, and returns its result; any other dialog is closed at once, unshown,
// as if cancelled. Only test programs that link vx_app compile dialog_script.cpp.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace vx::test {

using TDialogHandler = std::function<int(QDialog& dialog)>;

// Handlers by object name while the script lives (scripts nest; the innermost one wins).
class TDialogScript {
 public:
  explicit TDialogScript(std::map<QString, TDialogHandler> handlers);
  ~TDialogScript();
  TDialogScript(const TDialogScript&) = delete;
  TDialogScript& operator=(const TDialogScript&) = delete;
};

// The object names of the dialogs run, in order, since the last call of ClearDialogsRun.
const std::vector<QString>& DialogsRun();
void ClearDialogsRun();

// Shows a dialog as the handler's first step and lets it lay itself out.
void ShowForScript(QDialog& dialog);

}  // namespace vx::test
