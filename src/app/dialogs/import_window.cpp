#include "app/dialogs/import_window.h"

#include "import/loader.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

namespace {

TImp_FormWindow* running = nullptr;

QLabel* CaptionLabel(const QString& text, const QString& colour, int point_size, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font("Arial", point_size);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: " + colour + ";");
  return label;
}

}  // namespace

TImp_FormWindow::TImp_FormWindow(const TImportWindowView& view, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("Imp_Form");
  setWindowTitle("Import");
  setModal(true);
  setFixedSize(323, 103);
  // A navy frame (Panel2) around a lighter panel (Panel1) with the two captions, and the file
  // name underneath.
  auto* panel2 = new QWidget(this);
  panel2->setObjectName("Panel2");
  panel2->setAutoFillBackground(true);
  panel2->setStyleSheet("#Panel2 { background: #000080; }");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel2);
  auto* layout = new QVBoxLayout(panel2);
  layout->setContentsMargins(6, 6, 6, 4);
  auto* panel1 = new QWidget(panel2);
  panel1->setObjectName("Panel1");
  panel1->setStyleSheet("#Panel1 { background: #c0c0e0; }");
  auto* inner = new QVBoxLayout(panel1);
  type_label_ = CaptionLabel(
      view.TypeLabel.empty() ? "Import - File" : QString::fromStdString(view.TypeLabel), "#ff0000",
      11, panel1);
  type_label_->setObjectName("TypeLabel");
  label1_ = new QLabel(QString::fromStdString(view.Label1), panel1);
  label1_->setObjectName("Label1");
  label1_->setAlignment(Qt::AlignCenter);
  label1_->setVisible(view.Label1Visible);
  inner->addWidget(type_label_);
  inner->addWidget(label1_);
  layout->addWidget(panel1);
  file_label_ = CaptionLabel(QString::fromStdString(view.FileName), "#ffff00", 9, panel2);
  file_label_->setObjectName("La_FileName");
  layout->addWidget(file_label_);
}

void RunWhileShown(QDialog& form, QWidget* owner, const std::function<void()>& work) {
  if (owner) {
    const QRect o = owner->frameGeometry();
    const QRect screen =
        owner->screen() ? owner->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const TWindowRect r =
        ImportWindowPlacement({o.left(), o.top(), o.width(), o.height()}, screen.right() + 1,
                              screen.bottom() + 1, form.width(), form.height());
    form.move(r.Left, r.Top);
  }
  // The work starts from the event loop of the shown window, so the window is painted first.
  QTimer::singleShot(0, &form, [&form, &work] {
    form.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    work();
    form.accept();
  });
  form.exec();
}

void RunImportWindowDialog(const TImportWindowView& view, const std::function<void()>& work) {
  QWidget* owner = QApplication::activeWindow();
  TImp_FormWindow form(view, owner);
  TImp_FormWindow* outer = running;
  running = &form;
  RunWhileShown(form, owner, work);
  running = outer;
}

void SetImportWindowLabel(const std::string& text) {
  if (!running) return;
  running->Label1()->setText(QString::fromStdString(text));
  running->Label1()->setVisible(true);
  running->Label1()->repaint();
}

TImp_FormWindow* RunningImportWindow() { return running; }

}  // namespace vx
