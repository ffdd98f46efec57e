#include "app/dialogs/cad_import_box.h"

#include "app/dialogs/import_window.h"
#include "app/qt_hooks.h"

#include <QFont>
#include <QLabel>

namespace vx {

namespace {

TImp_HWLibBoxWindow* running = nullptr;

QWidget* Panel(QWidget* parent, const char* name, const char* colour, QRect r) {
  auto* p = new QWidget(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                       .arg(QString::fromLatin1(name), QString::fromLatin1(colour)));
  p->setAttribute(Qt::WA_StyledBackground);
  p->setGeometry(r);
  return p;
}

QLabel* Label(QWidget* parent, const char* name, const char* colour, int point_size, bool bold,
              Qt::Alignment align, QRect r) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  QFont font(QStringLiteral("Arial"), point_size);
  font.setBold(bold);
  label->setFont(font);
  label->setAlignment(align | Qt::AlignVCenter);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
  label->setGeometry(r);
  return label;
}

}  // namespace

TImp_HWLibBoxWindow::TImp_HWLibBoxWindow(const TCADImportWindowView& view, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Imp_HWLibBox"));
  setWindowTitle(QStringLiteral("Import"));
  setModal(true);
  setFixedSize(kClientWidth, kClientHeight);
  QWidget* navy = Panel(this, "Panel2", "#000080", QRect(0, 0, kClientWidth, kClientHeight));
  QWidget* title = Panel(navy, "Panel1", "#e0e0f0", QRect(8, 8, 307, 38));
  label1_ = Label(title, "Label1", "#ff0000", 13, true, Qt::AlignHCenter, QRect(0, 0, 307, 38));
  file_name_ =
      Label(navy, "LA_FileName", "#ffff00", 9, true, Qt::AlignHCenter, QRect(8, 52, 307, 18));
  name_ = Label(navy, "LabelName", "#ffffff", 8, false, Qt::AlignHCenter, QRect(8, 72, 307, 18));
  QWidget* progress = Panel(navy, "Panel3", "#e0e0f0", QRect(8, 94, 307, 64));
  message_ =
      Label(progress, "label_message", "#000000", 8, false, Qt::AlignLeft, QRect(8, 6, 260, 20));
  heart_ =
      Label(progress, "LabelHeart", "#000000", 10, true, Qt::AlignHCenter, QRect(276, 6, 24, 20));
  auto* label4 =
      Label(progress, "Label4", "#000000", 8, false, Qt::AlignLeft, QRect(8, 36, 70, 20));
  label4->setText(QString::fromStdString(view.Label4));
  label5_ = Label(progress, "Label5", "#000000", 8, true, Qt::AlignLeft, QRect(80, 36, 200, 20));
  SetView(view);
}

void TImp_HWLibBoxWindow::SetView(const TCADImportWindowView& view) {
  label1_->setText(QString::fromStdString(view.Label1));
  file_name_->setText(QString::fromStdString(view.LA_FileName));
  label5_->setText(QString::fromStdString(view.Label5));
  message_->setText(QString::fromStdString(view.label_message));
  message_->setStyleSheet(view.MessageRed ? QStringLiteral("color: #ff0000;")
                                          : QStringLiteral("color: #000000;"));
  heart_->setText(QString::fromStdString(view.LabelHeart));
  name_->setText(QString::fromStdString(view.LabelName));
  repaint();
}

void RunCADImportWindowDialog(const TCADImportWindowView& view, const std::function<void()>& work) {
  QWidget* owner = ActiveFormOrMainWindow();
  TImp_HWLibBoxWindow form(view, owner);
  TImp_HWLibBoxWindow* outer = running;
  running = &form;
  RunWhileShown(form, owner, work);
  running = outer;
}

void ShowCADImportWindowView(const TCADImportWindowView& view) {
  if (running) running->SetView(view);
}

TImp_HWLibBoxWindow* RunningCADImportWindow() { return running; }

}  // namespace vx
