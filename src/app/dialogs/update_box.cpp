#include "app/dialogs/update_box.h"

#include "app/qt_helpers.h"
#include "app/update_check.h"
#include "model/globals.h"
#include "model/settings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

std::string UpdateDownloadPage() {
  if (!g.Startup.DownloadPageUrl.empty()) return g.Startup.DownloadPageUrl;
  return UpdateUrlFor(g.Settings.UpdateHost, DownloadPagePath);
}

TUpdateBox::TUpdateBox(const std::string& answer, bool automatic, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("UpdateBox"), QStringLiteral("Vexlora Update Check")),
      automatic_(automatic) {
  centre_on_screen_ = true;
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Vexlora Update Information"));
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("Label1"));
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  layout->addWidget(message_);
  auto* download = new QPushButton(QStringLiteral("Go to Download Site"), this);
  download->setObjectName(QStringLiteral("Upd_Download"));
  connect(download, &QPushButton::clicked, this, [] { OpenURL(UpdateDownloadPage()); });
  layout->addWidget(download, 0, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  again_label_ = new QLabel(QStringLiteral("Check again in :"), this);
  again_label_->setObjectName(QStringLiteral("Label2"));
  row->addWidget(again_label_);
  again_ = new QComboBox(this);
  again_->setObjectName(QStringLiteral("ComboBox1"));
  again_->addItems({QStringLiteral("Next Start"), QStringLiteral("1 Day"), QStringLiteral("1 Week"),
                    QStringLiteral("30 Days"), QStringLiteral("Never")});
  again_->setCurrentIndex(0);
  row->addWidget(again_, 1);
  layout->addLayout(row);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("Upd_OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);

  again_label_->setVisible(automatic);
  again_->setVisible(automatic);
  const QString point = QLocale::system().decimalPoint();
  const TUpdateMessage m =
      FormatUpdateMessage(answer, ProgramVersion, g.Startup.UpdateInfoUrl, g.Startup.WebAddress,
                          point.isEmpty() ? '.' : point.at(0).toLatin1());
  if (!answer.empty() && automatic) again_->setCurrentIndex(0);
  if (m.Set) {
    QString text = QString::fromUtf8(m.Text.data(), static_cast<qsizetype>(m.Text.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    message_->setText(text);
  }
  const int extra = m.Taller ? 40 : 0;
  message_->setFixedSize(298, 80 + extra);
  FixClientSize(312, 221 + extra);
}

QString TUpdateBox::Message() const { return message_->text(); }

void TUpdateBox::done(int result) {
  if (!closed_) {
    closed_ = true;
    if (automatic_) SaveNextUpdate(NextUpdateDay(TodayDayNumber(), again_->currentIndex()));
  }
  TVxDialog::done(result);
}

}  // namespace vx
