#include "support/dialog_script.h"

#include "app/dialogs/dialog_support.h"

#include <QCoreApplication>

namespace vx::test {

namespace {

std::vector<std::map<QString, TDialogHandler>>& Scripts() {
  static std::vector<std::map<QString, TDialogHandler>> scripts;
  return scripts;
}

std::vector<QString>& Run() {
  static std::vector<QString> run;
  return run;
}

int RunScripted(QDialog& dialog) {
  Run().push_back(dialog.objectName());
  for (auto it = Scripts().rbegin(); it != Scripts().rend(); ++it) {
    auto h = it->find(dialog.objectName());
    if (h != it->end()) return h->second(dialog);
  }
  return QDialog::Rejected;
}

// Bound before any test runs, for the whole program.
const bool kBound = [] {
  SetDialogRunner(RunScripted);
  return true;
}();

}  // namespace

TDialogScript::TDialogScript(std::map<QString, TDialogHandler> handlers) {
  Scripts().push_back(std::move(handlers));
}

TDialogScript::~TDialogScript() { Scripts().pop_back(); }

const std::vector<QString>& DialogsRun() { return Run(); }
void ClearDialogsRun() { Run().clear(); }

void ShowForScript(QDialog& dialog) {
  dialog.show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace vx::test
