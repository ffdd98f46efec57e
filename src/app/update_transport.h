// The update check's requests over HTTPS (Qt Network): certificates are checked against the
// authorities of the default TLS configuration (the system's), only https addresses are asked,
// redirects are not followed, each request ends after its time-out, and an answer longer than the
// request's limit is cut off at the limit (no more of it is fetched) and reported as a failure,
// a GET's as cut for size. Events arrive on the thread of the caller.
#pragma once

#include "app/update_check.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

namespace vx {

class TQtUpdateTransport : public QObject, public TUpdateTransport {
 public:
  explicit TQtUpdateTransport(QObject* parent = nullptr);

  // WARNING: the callbacks run from the event loop after Get/Post return; whoever passes them
  // must outlive the request (the update service owns both the checker and this transport).
  void Get(const TUpdateRequest& request, std::function<void(const std::string&)> done,
           std::function<void(bool)> error) override;
  void Post(const TUpdateRequest& request, std::function<void(const std::string&)> data,
            std::function<void(int code)> complete,
            std::function<void(const std::string&)> error_text) override;
  bool Busy() const override;

 private:
  // Starts the request; null (after `failed` was queued) for an address that is not https.
  QNetworkReply* Start(const TUpdateRequest& request, const std::function<void()>& failed);

  QNetworkAccessManager* manager_;
  QPointer<QNetworkReply> reply_;
};

}  // namespace vx
