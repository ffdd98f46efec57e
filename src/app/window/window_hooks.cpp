// The core hooks bound to the main window.

#include "app/main_window.h"
#include "app/qt_helpers.h"

#include <QFileDialog>

namespace vx {

void TMainWindowHooks::StatusBarText(const std::string& text) {
  if (window_) window_->StatusBarText(text);
}
void TMainWindowHooks::StatusBusy() {
  if (window_) window_->StatusBusy();
}
void TMainWindowHooks::StatusReady() {
  if (window_) window_->StatusReady();
}
void TMainWindowHooks::SetMouseCursor(int id) {
  if (window_) window_->SetMouseCursor(id);
}
void TMainWindowHooks::ProgressStep() {
  if (window_) window_->StepProgress();
}
void TMainWindowHooks::ProgressSet(int pos) {
  if (window_) window_->SetProgress(pos);
}
void TMainWindowHooks::ProcessMessages() {
  if (window_) window_->fProcessMessages();
}
bool TMainWindowHooks::EscPressedSinceLastQuery() { return window_ && window_->TakeEscPress(); }
void TMainWindowHooks::RedrawView() {
  if (window_) window_->RedrawView();
}
void TMainWindowHooks::UiStateChanged() {
  if (window_) {
    window_->SyncControls();
    g.Display.CurrentRenderState.RefreshOnPaint = 1;
    window_->RedrawView();
  }
}
void TMainWindowHooks::RefreshRenderState() {
  if (window_) window_->SetCurrentRenderState();
}
void TMainWindowHooks::CalcStatusBar() {
  if (window_) window_->CalcStatusBar();
}

void TMainWindowHooks::DisableShellNumberButtons() {
  if (window_) window_->DisableShellNumberButtons();
}

bool TMainWindowHooks::OpenFileDialog(const TOpenDialogRequest& request,
                                      std::vector<std::string>& names, int& filter_index) {
  QFileDialog dialog(window_, QString::fromStdString(request.Title));
  dialog.setObjectName(QStringLiteral("FileOpenDialog"));
  dialog.setFileMode(request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList filters = FileDialogNameFilters(request.Filters);
  dialog.setNameFilters(filters);
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  FitFileDialogColumns(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  names.clear();
  for (const QString& f : dialog.selectedFiles()) names.push_back(f.toStdString());
  const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  filter_index = index >= 0 ? index + 1 : request.FilterIndex;
  return !names.empty();
}

}  // namespace vx
