#include "app/window/screen_saver_inhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariant>

namespace vx {

namespace {

// A connection of its own, made when it is needed and gone again once the screen saver is
// released.
const QString kConnection = QStringLiteral("vexlora-screen-saver");
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A screen saver that does not answer within this time is taken as absent.
constexpr int kCallTimeoutMs = 2000;

}  // namespace

QString SessionBusAddress() {
  const QString named = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!named.isEmpty()) return named;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return {};
  const QString socket = runtime + QStringLiteral("/bus");
  return QFileInfo(socket).exists() ? QStringLiteral("unix:path=") + socket : QString();
}

bool TScreenSaverInhibit::Acquire(const QString& application, const QString& reason) {
  if (held_) return true;
  // The address is read now, not once per process, so the bus the desktop names at this moment
  // is the one asked.
  const QString address = SessionBusAddress();
  if (address.isEmpty()) return false;
  QDBusConnection bus = QDBusConnection::connectToBus(address, kConnection);
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(kConnection);
    return false;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
  call << application << reason;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
      !reply.arguments().front().canConvert<uint>()) {
    QDBusConnection::disconnectFromBus(kConnection);
    return false;
  }
  cookie_ = reply.arguments().front().toUInt();
  held_ = true;
  return true;
}

void TScreenSaverInhibit::Release() {
  if (!held_) return;
  held_ = false;
  QDBusConnection bus(kConnection);
  if (bus.isConnected()) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie_;
    bus.call(call, QDBus::Block, kCallTimeoutMs);
  }
  QDBusConnection::disconnectFromBus(kConnection);
}

}  // namespace vx
