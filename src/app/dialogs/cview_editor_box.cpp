#include "app/dialogs/cview_editor_box.h"

#include "app/dialogs/dialog_support.h"
#include "app/resource_images.h"
#include "display/offscreen_render.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

constexpr int kPreviewWidth = 160, kPreviewHeight = 120;

}  // namespace

TCViewEditorBox::TCViewEditorBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CViewEditorBox"));
  setWindowTitle(QStringLiteral("Custom View Editor"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(QStringLiteral("Edit Names and Order of Custom Views"), this);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  layout->addWidget(caption);
  auto* filter_row = new QHBoxLayout();
  filter_row->addWidget(new QLabel(QStringLiteral("Filter:"), this));
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("CVED_CBFilter"));
  filter_->setMaxVisibleItems(12);
  filter_row->addWidget(filter_, 1);
  layout->addLayout(filter_row);
  auto* body = new QHBoxLayout();
  rows_ = new QListWidget(this);
  rows_->setObjectName(QStringLiteral("CVED_LVcViews"));
  rows_->setMinimumSize(200, 220);
  body->addWidget(rows_, 1);
  auto* buttons = new QVBoxLayout();
  auto* rename =
      AddGlyphButton(this, "CVED_BitBtnRename", "Rename Custom View", 132, QStringLiteral("Ab"));
  auto* del =
      AddGlyphButton(this, "CVED_BitBtnDelete", "Delete Custom View", 102, QStringLiteral("X"));
  up_ = AddGlyphButton(this, "CVED_BitBtnUp", "Move selected custom View up", 130,
                       QString(QChar(0x2191)));
  down_ = AddGlyphButton(this, "CVED_BitBtnDown", "Move selected custom View down", 131,
                         QString(QChar(0x2193)));
  for (QToolButton* b : {rename, del, up_, down_}) buttons->addWidget(b);
  buttons->addStretch(1);
  body->addLayout(buttons);
  auto* details = new QVBoxLayout();
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("CVED_PreviewImage"));
  preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
  details->addWidget(preview_, 0, Qt::AlignHCenter);
  detail_ = new QLabel(this);
  detail_->setObjectName(QStringLiteral("CVED_LaDetailInfo"));
  detail_->setAlignment(Qt::AlignCenter);
  detail_->setMinimumWidth(180);
  details->addWidget(detail_);
  details->addWidget(new QLabel(QStringLiteral("View is used in Animation"), this));
  animations_ = new QListWidget(this);
  animations_->setObjectName(QStringLiteral("CVED_DetailAnim"));
  animations_->setFocusPolicy(Qt::NoFocus);
  animations_->setMaximumHeight(100);
  details->addWidget(animations_);
  details->addStretch(1);
  body->addLayout(details);
  layout->addLayout(body, 1);
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ButtonOk"));
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BuCancel"));
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);

  connect(filter_, QOverload<int>::of(&QComboBox::activated), this, [this](int item) {
    editor_.SetFilter(item);
    FillRows(0);
  });
  connect(rows_, &QListWidget::currentRowChanged, this, [this] { ShowDetails(); });
  connect(rows_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_) return;
    const int row = rows_->row(item);
    editor_.Rename(row, item->text().toStdString());
    FillRows(row);
  });
  connect(rename, &QToolButton::clicked, this, [this] {
    if (QListWidgetItem* item = rows_->currentItem()) rows_->editItem(item);
  });
  connect(del, &QToolButton::clicked, this, [this] {
    const int row = SelectedRow();
    if (row < 0 || !editor_.Delete(row)) return;
    FillFilter();
    FillRows(std::min(row, editor_.RowCount() - 1));
  });
  connect(up_, &QToolButton::clicked, this, [this] {
    if (SelectedRow() >= 0) FillRows(editor_.MoveUp(SelectedRow()));
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    if (SelectedRow() >= 0) FillRows(editor_.MoveDown(SelectedRow()));
  });
  FillFilter();
  FillRows(0);
}

void TCViewEditorBox::accept() {
  if (editor_.Changed()) editor_.Commit();
  QDialog::accept();
}

void TCViewEditorBox::reject() {
  if (editor_.Changed() && CenteredMessageDlg("Some Views are changed. Really Exit?",
                                              TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  QDialog::reject();
}

int TCViewEditorBox::SelectedRow() const { return rows_->currentRow(); }

void TCViewEditorBox::FillFilter() {
  filling_ = true;
  filter_->clear();
  for (const std::string& item : editor_.FilterItems())
    filter_->addItem(QString::fromStdString(item));
  filter_->setCurrentIndex(editor_.Filter());
  filling_ = false;
}

void TCViewEditorBox::FillRows(int select) {
  filling_ = true;
  rows_->clear();
  const QImage& strip = ResourceImages().ImageListToolBar;
  for (int r = 0; r < editor_.RowCount(); ++r) {
    auto* item = new QListWidgetItem(QString::fromStdString(editor_.Row(r).Name), rows_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (!strip.isNull()) item->setIcon(GlyphIcon(strip, nullptr, editor_.RowImage(r)));
  }
  filling_ = false;
  if (select >= 0 && select < editor_.RowCount()) rows_->setCurrentRow(select);
  up_->setEnabled(editor_.MoveEnabled());
  down_->setEnabled(editor_.MoveEnabled());
  ShowDetails();
}

void TCViewEditorBox::ShowDetails() {
  const int row = SelectedRow();
  animations_->clear();
  if (row < 0 || row >= editor_.RowCount()) {
    detail_->clear();
    return;
  }
  detail_->setText(QString::fromStdString(editor_.DetailInfo(row)));
  for (const std::string& name : editor_.AnimationsOf(row))
    animations_->addItem(QString::fromStdString(name));
  DrawcView(editor_.Row(row).ViewIndex);
}

void TCViewEditorBox::DrawcView(int v) {
  QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB888);
  image.fill(Qt::white);
  if (v >= 0 && v < static_cast<int>(g.Scene.CustomViews.size())) {
    // The thumbnail starts from the state the controls give; the renderer puts it back after.
    Ui().RefreshRenderState();
    const TOffscreenImage picture =
        RenderCViewThumbnail(g.Scene.CustomViews[static_cast<size_t>(v)], kPreviewWidth,
                             kPreviewHeight, 0, false, true, true);
    QPainter p(&image);
    p.drawImage(0, 0, ImageOfPicture(picture));
  }
  preview_->setPixmap(QPixmap::fromImage(image));
  preview_->show();
}

}  // namespace vx
