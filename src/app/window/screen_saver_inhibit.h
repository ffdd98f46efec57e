// Keeps the desktop's screen saver and the monitor's power saving off while the full-screen view
// is shown: the session's org.freedesktop.ScreenSaver service is asked to hold off (Inhibit) and
// told when it may start again (UnInhibit with the cookie it gave). Without a session bus or
// without that service nothing is said and nothing is held; the view works as before. A program
// that ends without releasing loses its hold with its connection.
#pragma once

#include <QString>

#include <cstdint>

namespace vx {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's runtime folder's bus
// socket when there is one; empty without either.
QString SessionBusAddress();

class TScreenSaverInhibit {
 public:
  TScreenSaverInhibit() = default;
  TScreenSaverInhibit(const TScreenSaverInhibit&) = delete;
  TScreenSaverInhibit& operator=(const TScreenSaverInhibit&) = delete;
  ~TScreenSaverInhibit() { Release(); }

  // Asks the screen saver to stay off (nothing when it already does); true when it agreed.
  bool Acquire(const QString& application, const QString& reason);
  // Lets it start again, when it was held.
  void Release();
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  uint32_t cookie_ = 0;
};

}  // namespace vx
