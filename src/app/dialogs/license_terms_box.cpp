#include "app/dialogs/license_terms_box.h"

#include "model/globals.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

static void InitVexloraLicenseResource() { Q_INIT_RESOURCE(vexlora); }

namespace vx {

// ---- Licence terms ----

QString LicenseTermsText() {
  InitVexloraLicenseResource();
  QFile file(QStringLiteral(":/vexlora/LicenseRes"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

TLicenseTermsBox::TLicenseTermsBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LicenseTermsBox"));
  setWindowTitle(QStringLiteral("Vexlora License Terms"));
  setFixedSize(440, 308);
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("LicTerms_MemoLicense"));
  memo_->setReadOnly(true);
  memo_->setPlainText(LicenseTermsText());
  memo_->moveCursor(QTextCursor::Start);
  layout->addWidget(memo_);
  auto* third = new QLabel(this);
  third->setObjectName(QStringLiteral("La_3rdParty"));
  third->setTextFormat(Qt::PlainText);
  third->setText(QStringLiteral("3rd Party Software Licenses:") + QLatin1Char(' ') +
                 QString::fromStdString(g.Startup.WebAddress) + QStringLiteral("/licenses"));
  layout->addWidget(third);
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("LicTerms_ButtonOK"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}

QString TLicenseTermsBox::Terms() const { return memo_->toPlainText(); }

}  // namespace vx
