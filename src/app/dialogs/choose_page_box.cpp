#include "app/dialogs/choose_page_box.h"

#include "app/caption_panel.h"
#include "app/help_file.h"
#include "app/qt_hooks.h"
#include "model/globals.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vx {

namespace {

// Items of a fixed height of 14 pixels.
class TFixedItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(14);
    return s;
  }
};

}  // namespace

TImp_ChosePageBox::TImp_ChosePageBox(const std::vector<std::string>& pages, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("Imp_ChosePageBox"), QStringLiteral("Choose page")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  TCaptionPanel* bar =
      AddCaptionBar(this, layout, QStringLiteral("Select, which Page should be loaded."));
  bar->setObjectName(QStringLiteral("I_CP_CPTop"));
  auto* label = new QLabel(QStringLiteral("There are several Pages in the File."), this);
  label->setObjectName(QStringLiteral("I_CP_La1"));
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  pages_ = new QComboBox(this);
  pages_->setObjectName(QStringLiteral("I_CP_CBPages"));
  pages_->setItemDelegate(new TFixedItemDelegate(pages_));
  for (const std::string& p : pages) pages_->addItem(QString::fromStdString(p.substr(0, 20)));
  pages_->setCurrentIndex(pages.empty() ? -1 : 0);
  pages_->installEventFilter(this);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(24, 0, 24, 0);
  row->addWidget(pages_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = AddButton(
      this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { accept(); }, true);
  buttons->addStretch();
  layout->addLayout(buttons);
  FixClientSize(kClientWidth, kClientHeight);
}

int TImp_ChosePageBox::Chosen() const { return std::max(0, pages_->currentIndex()); }

bool TImp_ChosePageBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == pages_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      return true;
    }
  }
  return TVxDialog::eventFilter(watched, e);
}

void TImp_ChosePageBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelp(g.Startup.HelpFileName, kHelpContext);
    return;
  }
  TVxDialog::keyPressEvent(e);
}

int RunChoosePageDialog(const std::vector<std::string>& pages) {
  TImp_ChosePageBox box(pages, ActiveFormOrMainWindow());
  ExecDialog(box);
  return box.Chosen();
}

}  // namespace vx
