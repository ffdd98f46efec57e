// An HTTPS server on 127.0.0.1 for the update check's tests: a key and a self-signed certificate
// for 127.0.0.1 are made with the openssl command at start, the certificate is added to the
// default TLS configuration's authorities (so the client trusts this server and no other
// self-signed one), and every request gets the scripted answer. Runs on the caller's event loop,
// or on a thread of its own (as a server elsewhere would, never waiting for the client's
// thread); the answer's settings are then read by that thread, so they are set before the
// requests, and the counts are read through RequestCount and BytesSent.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

class TLocalHttpsServer {
 public:
  struct TRequest {
    QByteArray Method, Path, Head;
  };
  // The status line and the body of every answer.
  QByteArray Status = "200 OK";
  QByteArray Body;
  // When not 0, the body is this many bytes of filler instead, sent as the connection drains
  // (at most 64 KiB waiting at a time), so that what the client does not read is never sent.
  qint64 StreamedBody = 0;
  // Without Content-Length the body ends when the connection closes.
  bool AnnounceLength = true;
  // When not empty, a GET is answered with this status and no body (the POST as above).
  QByteArray GetStatus;
  std::vector<TRequest> Requests;  // on the caller's loop only
  std::atomic<int> RequestCount{0};
  // Bytes of answers (head and body, encrypted) the server has sent on its connections.
  std::atomic<qint64> BytesSent{0};

  // False (with the reason in Failure) when no certificate could be made or no port opened.
  bool Start(bool own_thread = false) {
    if (!dir_.isValid()) return Fail("no temporary folder");
    const QString key = dir_.filePath("key.pem"), cert = dir_.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
      return Fail("openssl could not make a certificate");
    QFile key_file(key), cert_file(cert);
    if (!key_file.open(QIODevice::ReadOnly) || !cert_file.open(QIODevice::ReadOnly))
      return Fail("the certificate files cannot be read");
    const QSslKey private_key(&key_file, QSsl::Rsa);
    const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&cert_file);
    if (private_key.isNull() || chain.isEmpty()) return Fail("the certificate is unusable");
    certificate_ = chain.front();
    QSslConfiguration server = QSslConfiguration::defaultConfiguration();
    server.setLocalCertificate(certificate_);
    server.setPrivateKey(private_key);
    server.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(server);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_,
                     [this] { Accept(); });
    if (!server_.listen(QHostAddress::LocalHost, 0)) return Fail("no port");
    if (own_thread) {
      own_thread_ = true;
      server_.moveToThread(&thread_);
      thread_.start();
    }
    // The client side trusts this certificate, as an installed authority would be trusted.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    saved_ = client;
    client.addCaCertificate(certificate_);
    QSslConfiguration::setDefaultConfiguration(client);
    trusted_ = true;
    return true;
  }
  ~TLocalHttpsServer() {
    if (own_thread_) {
      // The server and its connections end on their thread.
      QMetaObject::invokeMethod(
          &server_,
          [this] {
            for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->abort();
            server_.close();
            server_.moveToThread(QCoreApplication::instance()->thread());
          },
          Qt::BlockingQueuedConnection);
      thread_.quit();
      thread_.wait();
    }
    if (trusted_) QSslConfiguration::setDefaultConfiguration(saved_);
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }
  std::string Failure;

 private:
  bool Fail(const char* why) {
    Failure = why;
    return false;
  }
  void Accept() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
        *buffer += s->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer->left(end);
        const QList<QByteArray> words = head.split(' ');
        if (!own_thread_) Requests.push_back({words.value(0), words.value(1), head});
        ++RequestCount;
        if (!GetStatus.isEmpty() && words.value(0) == "GET") {
          s->write("HTTP/1.1 " + GetStatus + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          s->disconnectFromHost();
          return;
        }
        const qint64 length = StreamedBody ? StreamedBody : Body.size();
        QByteArray answer = "HTTP/1.1 " + Status + "\r\nContent-Type: text/plain\r\n";
        if (AnnounceLength) answer += "Content-Length: " + QByteArray::number(length) + "\r\n";
        answer += "Connection: close\r\n\r\n";
        if (!StreamedBody) {
          s->write(answer + Body);
          s->disconnectFromHost();
          return;
        }
        // Written on only while less than a chunk waits, encrypted or not, to go out.
        auto* tls = qobject_cast<QSslSocket*>(s);
        auto left = std::make_shared<qint64>(StreamedBody);
        auto feed = [tls, left] {
          static const QByteArray chunk(65536, ' ');
          if (*left <= 0 || tls->state() != QAbstractSocket::ConnectedState ||
              tls->bytesToWrite() + tls->encryptedBytesToWrite() >= chunk.size())
            return;
          const qint64 n = std::min<qint64>(*left, chunk.size());
          tls->write(chunk.constData(), n);
          *left -= n;
          if (*left == 0) tls->disconnectFromHost();
        };
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, feed);
        tls->write(answer);
        feed();
      });
      // What went out on the connection (encrypted).
      if (auto* tls = qobject_cast<QSslSocket*>(s))
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls,
                         [this](qint64 n) { BytesSent += n; });
      QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  }

  QTemporaryDir dir_;
  QThread thread_;
  bool own_thread_ = false;
  QSslServer server_;
  QSslCertificate certificate_;
  QSslConfiguration saved_;
  bool trusted_ = false;
};

}  // namespace vx::test
