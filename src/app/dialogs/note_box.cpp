#include "app/dialogs/note_box.h"

#include "app/dialog_rules.h"
#include "model/hooks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

TNoteBox::TNoteBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("NoteBox"), QStringLiteral("Enter Note Text"), false) {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Enter Note Text"), 39);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("TextHeight"), this);
  label->setObjectName(QStringLiteral("No_La1"));
  row->addWidget(label);
  height_ = new QComboBox(this);
  height_->setObjectName(QStringLiteral("No_CB1"));
  height_->setEditable(true);
  for (const char* h : {"10", "12", "14", "16", "18", "20", "24", "28", "32", "36", "40"})
    height_->addItem(QString::fromLatin1(h));
  height_->setCurrentText(QStringLiteral("14"));
  height_->installEventFilter(this);
  row->addWidget(height_, 1);
  layout->addLayout(row);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("No_Text"));
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->installEventFilter(this);
  auto* memo_row = new QHBoxLayout;
  // The memo stands 21 pixels from the form's left edge (see resizeEvent for its width).
  memo_row->addSpacing(std::max(0, 21 - layout->contentsMargins().left()));
  memo_row->addWidget(memo_);
  memo_row->addStretch(1);
  layout->addLayout(memo_row, 1);
  auto* buttons = new QHBoxLayout;
  AddButton(this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { OkClicked(); });
  AddButton(this, buttons, "ButtonAbort", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  setMinimumSize(199, 204);
  resize(QSize(191, 216).expandedTo(minimumSize()));
  memo_->setFocus();
}

QStringList TNoteBox::Lines() const { return memo_->toPlainText().split(QLatin1Char('\n')); }

int TNoteBox::Height() const { return height_->currentText().trimmed().toInt(); }

bool TNoteBox::HeightChecked() {
  if (height_->isHidden() || NoteTextHeightValid(height_->currentText().trimmed().toStdString()))
    return true;
  // The message takes the focus from the combo box; that loss is not checked again.
  if (checking_) return false;
  checking_ = true;
  CenteredMessageDlg("Please enter a numeric Value!", TMsgDlgType::Error, mbOK);
  height_->setFocus();
  checking_ = false;
  return false;
}

void TNoteBox::OkClicked() {
  if (memo_->toPlainText().isEmpty()) {
    CenteredMessageDlg("Please enter Text!", TMsgDlgType::Confirmation, mbOK);
    memo_->setFocus();
    return;
  }
  accept();
}

void TNoteBox::done(int result) {
  // Closing is refused while the text height is not valid.
  if (!HeightChecked()) return;
  TVxDialog::done(result);
}

bool TNoteBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == height_ && e->type() == QEvent::FocusOut) HeightChecked();
  if (watched == memo_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
      memo_->toPlainText().trimmed().isEmpty()) {
    reject();
    return true;
  }
  return TVxDialog::eventFilter(watched, e);
}

void TNoteBox::resizeEvent(QResizeEvent* e) {
  TVxDialog::resizeEvent(e);
  memo_->setFixedWidth(std::max(0, width() - 50));
}

}  // namespace vx
