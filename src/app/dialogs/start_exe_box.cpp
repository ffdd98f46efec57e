#include "app/dialogs/start_exe_box.h"

#include "app/dialogs/license_terms_box.h"
#include "app/qt_helpers.h"
#include "app/resource_images.h"
#include "app/viewer_mode.h"
#include "model/globals.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

// ---- Start dialog ----

namespace {
void Place(QWidget* w, const TControlPlace& p) {
  w->setGeometry(p.Left, p.Top, p.Width, p.Height);
  w->setVisible(p.Visible);
}
}  // namespace

TStartExeBox::TStartExeBox(const std::string& message, bool viewer, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("StartExeBox"));
  setWindowTitle(QStringLiteral("User Message"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The layout's fixed places are measured for the dialogs' font.
  QFont dialog_font(QStringLiteral("Arial"));
  dialog_font.setPixelSize(11);
  setFont(dialog_font);
  const bool has_message = !message.empty();
  const TStartExeLayout l = StartExeBoxLayout(has_message, viewer);
  setFixedSize(l.ClientWidth, l.ClientHeight);
  // Controls a layout hides are not made at all.
  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("SE_ImLogo"));
  const QString logo_name = g.Startup.LogoResourceName.empty()
                                ? QStringLiteral("VEXLORA_LOGO_256")
                                : QString::fromStdString(g.Startup.LogoResourceName);
  const QImage image = LoadResourceImage(logo_name, QSize(l.Logo.Width, l.Logo.Height));
  if (!image.isNull()) logo->setPixmap(QPixmap::fromImage(image));
  Place(logo, l.Logo);
  auto* link = new QPushButton(QString::fromStdString(g.Startup.WebAddress), this);
  link->setObjectName(QStringLiteral("SE_Lawww"));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet(QStringLiteral("color: blue; text-align: left;"));
  connect(link, &QPushButton::clicked, this, [] { OpenURL(g.Startup.WebAddress); });
  Place(link, l.Link);
  auto* maker = new QLabel(QStringLiteral("Made with Vexlora"), this);
  maker->setObjectName(QStringLiteral("SE_LaMaker"));
  maker->setTextFormat(Qt::PlainText);
  Place(maker, l.Maker);
  if (has_message) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("SE_MemoMsg"));
    memo->setReadOnly(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    memo->setFont(f);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(QString::fromStdString(StartMessageShown(message)));
    Place(memo, l.Memo);
  } else {
    auto* none = new QLabel(QStringLiteral("This File contains no Message."), this);
    none->setObjectName(QStringLiteral("SE_LaNoMsg"));
    none->setTextFormat(Qt::PlainText);
    none->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    none->setFont(f);
    Place(none, l.NoMessage);
  }
  if (viewer) {
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("SE_GBHWAccel"));
    auto* group_layout = new QVBoxLayout(group);
    group_layout->setContentsMargins(3, 2, 3, 2);
    hw_ = new QCheckBox(QStringLiteral("Enable Hardware Acceleration"), group);
    hw_->setObjectName(QStringLiteral("SE_CBUseHWAccel"));
    hw_->setToolTip(QStringLiteral("Enable Hardware Acceleration if available"));
    hw_->setChecked(g.Settings.HardwareAcceleration);
    group_layout->addWidget(hw_);
    auto* note = new QLabel(
        QStringLiteral("Check to speed up the display, but this may result in graphic problems"),
        group);
    note->setObjectName(QStringLiteral("SE_LaHWAccel1"));
    note->setWordWrap(true);
    group_layout->addWidget(note);
    Place(group, l.HWGroup);
    auto* license_label = new QLabel(this);
    license_label->setObjectName(QStringLiteral("SE_LaLicense"));
    Place(license_label, l.LicenseLabel);
    auto* license = new QPushButton(QStringLiteral("Show License"), this);
    license->setObjectName(QStringLiteral("ButtonLicense"));
    connect(license, &QPushButton::clicked, this, [this] {
      TLicenseTermsBox box(this);
      box.exec();
    });
    Place(license, l.LicenseButton);
  }
  auto* start = new QPushButton(QStringLiteral("Start"), this);
  start->setObjectName(QStringLiteral("ButtonStart"));
  start->setDefault(true);
  connect(start, &QPushButton::clicked, this, &QDialog::accept);
  Place(start, l.Start);
  if (viewer) {
    auto* abort = new QPushButton(QStringLiteral("Abort"), this);
    abort->setObjectName(QStringLiteral("ButtonAbort"));
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects as well
    Place(abort, l.Abort);
  }
}

bool TStartExeBox::UseHardwareAcceleration() const { return hw_ && hw_->isChecked(); }

void TStartExeBox::SetHardwareAcceleration(bool on) {
  if (hw_) hw_->setChecked(on);
}

}  // namespace vx
