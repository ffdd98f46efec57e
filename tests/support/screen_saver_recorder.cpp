// A stand-in for the desktop's screen saver, for the tests of the full-screen view: it takes the
// name org.freedesktop.ScreenSaver on the session bus it is started on, answers Inhibit with a
// new cookie and UnInhibit with an empty reply, and writes one line per call to the file named
// by its argument ("Inhibit <application> | <reason> -> <cookie>", "UnInhibit <cookie>"). It
// prints "ready" once the name is its own and runs until it is ended.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>

#include <cstdio>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

class TRecorder : public QDBusVirtualObject {
 public:
  explicit TRecorder(const QString& log) : log_(log) {}

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.ScreenSaver\">"
        "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
        "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.interface() != kInterface) return false;
    const QList<QVariant> a = m.arguments();
    if (m.member() == QStringLiteral("Inhibit") && a.size() == 2) {
      const uint cookie = ++next_;
      Append(QStringLiteral("Inhibit %1 | %2 -> %3")
                 .arg(a[0].toString(), a[1].toString())
                 .arg(cookie));
      bus.send(m.createReply(QVariant::fromValue(cookie)));
    } else if (m.member() == QStringLiteral("UnInhibit") && a.size() == 1) {
      Append(QStringLiteral("UnInhibit %1").arg(a[0].toUInt()));
      bus.send(m.createReply());
    } else {
      bus.send(m.createErrorReply(QDBusError::UnknownMethod, m.member()));
    }
    return true;
  }

 private:
  void Append(const QString& line) {
    QFile f(log_);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write((line + QLatin1Char('\n')).toUtf8());
  }
  QString log_;
  uint next_ = 40;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
    return 2;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  TRecorder recorder(QString::fromLocal8Bit(argv[1]));
  if (!bus.isConnected() || !bus.registerService(kInterface) ||
      !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &recorder)) {
    std::fprintf(stderr, "no session bus or the name is taken\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
