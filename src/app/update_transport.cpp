#include "app/update_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace vx {

TQtUpdateTransport::TQtUpdateTransport(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

bool TQtUpdateTransport::Busy() const { return reply_ && reply_->isRunning(); }

QNetworkReply* TQtUpdateTransport::Start(const TUpdateRequest& r,
                                         const std::function<void()>& failed) {
  const QUrl url(QString::fromStdString(r.Url), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https")) {
    QTimer::singleShot(0, this, failed);
    return nullptr;
  }
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(r.Agent));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(r.TimeoutMs);
  for (const auto& [name, value] : r.Headers)
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  request.setSslConfiguration(ssl);
  QNetworkReply* reply = r.Post ? manager_->post(request, QByteArray()) : manager_->get(request);
  reply_ = reply;
  return reply;
}

namespace {

// Whether a finished reply is an answer: no error, a 2xx status, not cut off.
bool Answered(QNetworkReply* reply, bool too_long) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return !too_long && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

// Cuts the reply off once more than `limit` bytes are announced or have arrived. The reply holds
// at most one byte beyond the limit unread, so the network stops delivering there: an answer
// that is too long is never fetched on behind the check's back.
void WatchLength(QNetworkReply* reply, size_t limit, const std::shared_ptr<bool>& too_long) {
  reply->setReadBufferSize(static_cast<qint64>(limit) + 1);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, too_long] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toULongLong() > limit) {
      *too_long = true;
      reply->abort();
    }
  });
  // A full buffer is not reported as progress: its fill is looked at as it comes.
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit, too_long] {
    if (!*too_long && reply->bytesAvailable() > static_cast<qint64>(limit)) {
      *too_long = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply, limit, too_long](qint64 got, qint64) {
                     if (got > static_cast<qint64>(limit)) {
                       *too_long = true;
                       reply->abort();
                     }
                   });
}

}  // namespace

void TQtUpdateTransport::Get(const TUpdateRequest& request,
                             std::function<void(const std::string&)> done,
                             std::function<void(bool)> error) {
  QNetworkReply* reply = Start(request, [error] { error(false); });
  if (!reply) return;
  auto too_long = std::make_shared<bool>(false);
  WatchLength(reply, request.Limit, too_long);
  connect(reply, &QNetworkReply::finished, this, [reply, too_long, done, error] {
    reply->deleteLater();
    if (!Answered(reply, *too_long)) {
      error(*too_long);
      return;
    }
    done(reply->readAll().toStdString());
  });
}

void TQtUpdateTransport::Post(const TUpdateRequest& request,
                              std::function<void(const std::string&)> data,
                              std::function<void(int code)> complete,
                              std::function<void(const std::string&)> error_text) {
  QNetworkReply* reply =
      Start(request, [error_text] { error_text("The address is not an https address."); });
  if (!reply) return;
  auto too_long = std::make_shared<bool>(false);
  WatchLength(reply, request.Limit, too_long);
  // The chunks handed on empty the reply's buffer, so they are counted against the limit too.
  auto received = std::make_shared<size_t>(0);
  const size_t limit = request.Limit;
  connect(reply, &QNetworkReply::readyRead, this, [reply, too_long, received, limit, data] {
    if (*too_long) return;
    const QByteArray chunk = reply->readAll();
    *received += static_cast<size_t>(chunk.size());
    if (*received > limit) {
      *too_long = true;
      reply->abort();
      return;
    }
    data(chunk.toStdString());
  });
  connect(reply, &QNetworkReply::finished, this, [reply, too_long, data, complete, error_text] {
    reply->deleteLater();
    if (!Answered(reply, *too_long)) {
      error_text(reply->errorString().toStdString());
      return;
    }
    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty()) data(rest.toStdString());
    complete(0);
  });
}

}  // namespace vx
