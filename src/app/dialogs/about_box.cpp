#include "app/dialogs/about_box.h"

#include "app/dialog_rules.h"
#include "app/qt_helpers.h"
#include "model/globals.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

namespace {

TClickLabel* CentredLabel(QWidget* parent, const char* name, const std::string& text) {
  auto* l = new TClickLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  l->setText(QString::fromStdString(text));
  return l;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("AboutBox"), QStringLiteral("About Vexlora")) {
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAutoFillBackground(true);
  QPalette cream = panel->palette();
  cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
  cream.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(cream);
  auto* inner = new QVBoxLayout(panel);
  inner->setSpacing(10);
  auto* icon = new QLabel(panel);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  const QImage logo = ProgramLogo(QSize(145, 40));
  if (!logo.isNull()) icon->setPixmap(QPixmap::fromImage(logo));
  icon->setFixedSize(145, 40);
  inner->addWidget(icon, 0, Qt::AlignHCenter);
  inner->addWidget(CentredLabel(panel, "LA_Version", AboutVersionText(ProgramVersion)));
  TClickLabel* www = CentredLabel(panel, "La_www", g.Startup.WebAddress);
  www->setCursor(Qt::PointingHandCursor);
  www->OnClick = [] { OpenURL(g.Startup.WebAddress); };
  inner->addWidget(www);
  TClickLabel* mail = CentredLabel(panel, "La_Email", AboutMailText(g.Startup.SupportMail));
  mail->setCursor(Qt::PointingHandCursor);
  mail->OnClick = [] { SendMailTo(g.Startup.SupportMail); };
  inner->addWidget(mail);
  inner->addWidget(
      CentredLabel(panel, "Label6", AboutHardwareText(g.Display.HardwareAccelerationUsed)));
  inner->addStretch(1);
  layout->addWidget(panel, 1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  FixClientSize(264, 278);
}

}  // namespace vx
