#include "app/dialogs/wall_thickness_window.h"

#include "app/dialogs/import_window.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vx {

namespace {

TWallThicknessWindow* running = nullptr;

QLabel* BoldLabel(const QString& text, const char* name, const QString& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont font(QStringLiteral("Arial"), 9);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: " + colour + ";");
  return label;
}

}  // namespace

TWallThicknessWindow::TWallThicknessWindow(const std::string& type_label, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("WallThickness_Form"));
  setWindowTitle(QStringLiteral("Wall Thickness"));
  setModal(true);
  setFixedSize(290, 95);
  auto* panel2 = new QWidget(this);
  panel2->setObjectName(QStringLiteral("Panel2"));
  panel2->setAutoFillBackground(true);
  panel2->setStyleSheet(QStringLiteral("#Panel2 { background: #000080; }"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel2);
  auto* layout = new QVBoxLayout(panel2);
  layout->setContentsMargins(8, 6, 8, 8);
  layout->setSpacing(6);
  info_label_ = BoldLabel(QStringLiteral("Calculate new mesh"), "InfoLabel", "#ffff00", panel2);
  layout->addWidget(info_label_);
  auto* panel1 = new QFrame(panel2);
  panel1->setObjectName(QStringLiteral("Panel1"));
  panel1->setFrameShape(QFrame::Panel);
  panel1->setFrameShadow(QFrame::Sunken);
  panel1->setStyleSheet(QStringLiteral("#Panel1 { background: #ffffe1; }"));
  auto* inner = new QVBoxLayout(panel1);
  inner->setContentsMargins(4, 4, 4, 4);
  type_label_ = BoldLabel(
      type_label.empty() ? QStringLiteral("Calculate") : QString::fromStdString(type_label),
      "TypeLabel", "#ff0000", panel1);
  inner->addWidget(type_label_);
  layout->addWidget(panel1, 1);
}

void RunWallThicknessDialog(const std::string& type_label, const std::function<void()>& work) {
  QWidget* owner = QApplication::activeWindow();
  TWallThicknessWindow form(type_label, owner);
  TWallThicknessWindow* outer = running;
  running = &form;
  RunWhileShown(form, owner, work);
  running = outer;
}

void SetWallThicknessWindowInfo(const std::string& text) {
  if (!running) return;
  running->InfoLabel()->setText(QString::fromStdString(text));
  running->InfoLabel()->repaint();
}

TWallThicknessWindow* RunningWallThicknessWindow() { return running; }

}  // namespace vx
