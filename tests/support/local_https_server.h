// An HTTPS server on 127.0.0.1 for the update check's tests: a key and a self-signed certificate
// for 127.0.0.1 are made with the openssl command at start, the certificate is added to the
// default TLS configuration's authorities (so the client trusts this server and no other
// self-signed one), and every request gets the scripted answer. Runs on the caller's event loop.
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
  std::vector<TRequest> Requests;

  // False (with the reason in Failure) when no certificate could be made or no port opened.
  bool Start() {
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
    // The client side trusts this certificate, as an installed authority would be trusted.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    saved_ = client;
    client.addCaCertificate(certificate_);
    QSslConfiguration::setDefaultConfiguration(client);
    trusted_ = true;
    return true;
  }
  ~TLocalHttpsServer() {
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
        Requests.push_back({words.value(0), words.value(1), head});
        QByteArray answer = "HTTP/1.1 " + Status + "\r\nContent-Type: text/plain\r\n" +
                            "Content-Length: " + QByteArray::number(Body.size()) +
                            "\r\nConnection: close\r\n\r\n" + Body;
        s->write(answer);
        s->disconnectFromHost();
      });
      QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
  }

  QTemporaryDir dir_;
  QSslServer server_;
  QSslCertificate certificate_;
  QSslConfiguration saved_;
  bool trusted_ = false;
};

}  // namespace vx::test
