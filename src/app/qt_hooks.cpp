#include "app/qt_hooks.h"

#include "app/dialogs/cad_import_box.h"
#include "app/dialogs/choose_page_box.h"
#include "app/dialogs/faceter_options_box.h"
#include "app/dialogs/import_window.h"
#include "app/dialogs/options_box.h"
#include "app/dialogs/wall_thickness_window.h"
#include "app/qt_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <memory>

namespace vx {

QPoint CenteredDialogPosition(const QRect& form, const QSize& dialog, const QRect& screen) {
  // C++ division truncates toward zero, as the rule asks.
  int left = form.left() + form.width() / 2 - dialog.width() / 2;
  int top = form.top() + form.height() / 2 - dialog.height() / 2;
  if (left + dialog.width() > screen.left() + screen.width()) {
    left = screen.left() + screen.width() - dialog.width();
  }
  if (top + dialog.height() > screen.top() + screen.height()) {
    top = screen.top() + screen.height() - dialog.height();
  }
  left = std::max(left, screen.left());
  top = std::max(top, screen.top());
  return QPoint(left, top);
}

QWidget* ActiveFormOrMainWindow() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

namespace {

struct TButtonMap {
  uint32_t Bit;
  QMessageBox::StandardButton Button;
  int Result;
};
constexpr TButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::YesToAll, mrAll},
};

// The box centres itself once Qt has given it its final size, before it appears.
class TCenteredMessageBox : public QMessageBox {
 public:
  explicit TCenteredMessageBox(QWidget* form) : QMessageBox(form), form_(form) {}

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    if (form_) {
      QScreen* screen = form_->screen();
      QRect screen_rect = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
      move(CenteredDialogPosition(form_->frameGeometry(), frameGeometry().size(), screen_rect));
    }
    raise();
    activateWindow();
  }

 private:
  QWidget* form_;
};

int RunBox(const std::string& msg, TMsgDlgType type, uint32_t buttons, bool* dont_show_again,
           const std::string& caption = std::string()) {
  std::unique_ptr<QMessageBox> box = BuildMessageBox(QApplication::activeWindow(), msg, type,
                                                     buttons, dont_show_again != nullptr, caption);
  box->exec();
  if (dont_show_again) *dont_show_again = box->checkBox()->isChecked();
  QAbstractButton* clicked = box->clickedButton();
  for (const auto& b : kButtons) {
    if (clicked && clicked == box->button(b.Button)) return b.Result;
  }
  return (buttons & mbCancel) ? mrCancel : mrNone;
}

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* form, const std::string& msg,
                                             TMsgDlgType type, uint32_t buttons, bool with_check,
                                             const std::string& caption) {
  auto box = std::make_unique<TCenteredMessageBox>(form);
  switch (type) {
    case TMsgDlgType::Warning:
      box->setIcon(QMessageBox::Warning);
      box->setWindowTitle(QStringLiteral("Warning"));
      break;
    case TMsgDlgType::Error:
      box->setIcon(QMessageBox::Critical);
      box->setWindowTitle(QStringLiteral("Error"));
      break;
    case TMsgDlgType::Information:
      box->setIcon(QMessageBox::Information);
      box->setWindowTitle(QStringLiteral("Information"));
      break;
    case TMsgDlgType::Confirmation:
      box->setIcon(QMessageBox::Question);
      box->setWindowTitle(QStringLiteral("Confirmation"));
      break;
    case TMsgDlgType::Custom:
      box->setWindowTitle(QApplication::applicationDisplayName());
      break;
  }
  if (!caption.empty()) box->setWindowTitle(QString::fromStdString(caption));
  box->setText(QString::fromStdString(msg));
  QMessageBox::StandardButtons set;
  for (const auto& b : kButtons) {
    if (buttons & b.Bit) set |= b.Button;
  }
  if (!set) set = QMessageBox::Ok;
  box->setStandardButtons(set);
  if (buttons & mbAll) box->button(QMessageBox::YesToAll)->setText(QStringLiteral("&All"));
  // The box lays the check box out in its own row below the text, clear of the buttons.
  if (with_check) box->setCheckBox(new QCheckBox(QStringLiteral("Don't show me again.")));
  return box;
}

int TQtUiHooks::MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int) {
  return RunBox(msg, type, buttons, nullptr);
}

int TQtUiHooks::MessageDlgWithCheck(const std::string& msg, TMsgDlgType type, uint32_t buttons, int,
                                    bool* dont_show_again) {
  bool checked = false;
  int result = RunBox(msg, type, buttons, &checked);
  if (dont_show_again) *dont_show_again = checked;
  return result;
}

int TQtUiHooks::CaptionedMessageDlg(const std::string& caption, const std::string& msg,
                                    TMsgDlgType type, uint32_t buttons, int) {
  return RunBox(msg, type, buttons, nullptr, caption);
}

QStringList FileDialogNameFilters(const std::vector<TFileFilter>& filters) {
  QStringList out;
  for (const TFileFilter& f : filters) {
    QString patterns = QString::fromStdString(f.Patterns);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QString::fromStdString(f.Description) + QStringLiteral(" (") + patterns +
               QStringLiteral(")");
  }
  return out;
}

bool TQtUiHooks::SaveFileDialog(const TSaveDialogRequest& request, std::string& name,
                                int& filter_index) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.Title));
  dialog.setObjectName(QStringLiteral("FileSaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = FileDialogNameFilters(request.Filters);
  dialog.setNameFilters(filters);
  const int index =
      request.FilterIndex >= 1 && request.FilterIndex <= filters.size() ? request.FilterIndex : 1;
  if (!filters.isEmpty()) dialog.selectNameFilter(filters[index - 1]);
  if (!request.InitialDir.empty()) dialog.setDirectory(QString::fromStdString(request.InitialDir));
  if (!request.FileName.empty()) dialog.selectFile(QString::fromStdString(request.FileName));
  FitFileDialogColumns(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  name = dialog.selectedFiles().front().toStdString();
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  filter_index = chosen >= 0 ? chosen + 1 : index;
  return true;
}

void TQtUiHooks::RunImportWindow(const TImportWindowView& view, const std::function<void()>& work) {
  RunImportWindowDialog(view, work);
}

void TQtUiHooks::SetImportLabel(const std::string& text) { SetImportWindowLabel(text); }

void TQtUiHooks::RunWallThicknessWindow(const std::string& type_label,
                                        const std::function<void()>& work) {
  RunWallThicknessDialog(type_label, work);
}

void TQtUiHooks::SetWallThicknessInfo(const std::string& text) { SetWallThicknessWindowInfo(text); }

int TQtUiHooks::FaceterOptionsDialog(TFaceterOptionsView& view) {
  return RunFaceterOptionsDialog(view);
}

int TQtUiHooks::OptionsDialog(TOptionsDialogView& view) { return RunOptionsDialog(view); }

int TQtUiHooks::ChoosePageDialog(const std::vector<std::string>& pages) {
  return RunChoosePageDialog(pages);
}

void TQtUiHooks::RunCADImportWindow(const TCADImportWindowView& view,
                                    const std::function<void()>& work) {
  RunCADImportWindowDialog(view, work);
}

void TQtUiHooks::CADImportWindowChanged(const TCADImportWindowView& view) {
  ShowCADImportWindowView(view);
}

}  // namespace vx
