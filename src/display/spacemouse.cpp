/*
 * Turns six-axis device events into view motions and button presses. T3DConnexionDevice opens its
 * source once, in the constructor, and that result decides whether anything works afterwards.
 * ProcessEvents drains the source, keeps the newest motion and announces it; raw counts become
 * degrees and lengths only in GetSensorMotion, which a handler may call during the announcement.
 */
#include "display/spacemouse.h"

#include <cmath>
#include <utility>

#ifdef VX_HAVE_SPNAV
#include <spnav.h>
#endif

namespace vx {

namespace {

#ifdef VX_HAVE_SPNAV
class TSpnavSource : public TSixAxisSource {
 public:
  ~TSpnavSource() override { Close(); }
  bool Open(const std::string& client_name) override {
    if (open_) return true;
    if (spnav_open() == -1) return false;  // no daemon: quietly without a device
    open_ = true;
    spnav_client_name(client_name.c_str());
    return true;
  }
  int Fd() const override { return open_ ? spnav_fd() : -1; }
  bool Poll(TSixAxisEvent& e) override {
    if (!open_) return false;
    spnav_event ev;
    // Other kinds of event are consumed inside the loop, so false means that the queue is empty;
    // ProcessEvents relies on this to drain it.
    while (spnav_poll_event(&ev) != 0) {
      if (ev.type == SPNAV_EVENT_MOTION) {
        e = TSixAxisEvent();
        e.Kind = TSixAxisEvent::Motion;
        e.X = ev.motion.x;
        e.Y = ev.motion.y;
        e.Z = -ev.motion.z;
        e.RX = ev.motion.rx;
        e.RY = ev.motion.ry;
        e.RZ = -ev.motion.rz;
        e.Period = ev.motion.period;
        return true;
      }
      if (ev.type == SPNAV_EVENT_BUTTON) {
        e = TSixAxisEvent();
        e.Kind = TSixAxisEvent::Button;
        e.ButtonNumber = ev.button.bnum;
        e.Pressed = ev.button.press != 0;
        return true;
      }
      // Device and configuration events do not move the view.
    }
    return false;
  }
  // The flag makes a second call harmless: the device's destructor closes the source, and the
  // source's own destructor then closes it again.
  void Close() override {
    if (open_) spnav_close();
    open_ = false;
  }

 private:
  bool open_ = false;
};
#else
class TSpnavSource : public TSixAxisSource {
 public:
  bool Open(const std::string&) override { return false; }
  int Fd() const override { return -1; }
  bool Poll(TSixAxisEvent&) override { return false; }
  void Close() override {}
};
#endif

}  // namespace

std::unique_ptr<TSixAxisSource> MakeSpnavSource() { return std::make_unique<TSpnavSource>(); }

T3DConnexionDevice::T3DConnexionDevice(const std::string& name,
                                       std::unique_ptr<TSixAxisSource> source)
    : source_(std::move(source)) {
  loaded_ = source_ && source_->Open(name);
}

T3DConnexionDevice::~T3DConnexionDevice() {
  if (source_) source_->Close();
}

void T3DConnexionDevice::SetOnSensorInput(std::function<void()> fn) {
  if (loaded_) on_sensor_input_ = std::move(fn);
}

void T3DConnexionDevice::SetOnKeyboardInput(std::function<void(int, bool)> fn) {
  if (loaded_) on_keyboard_input_ = std::move(fn);
}

void T3DConnexionDevice::ProcessEvents() {
  if (!loaded_) return;
  TSixAxisEvent e;
  while (source_->Poll(e)) {
    if (e.Kind == TSixAxisEvent::Motion) {
      // Stored before the handler runs, so that a handler calling GetSensorMotion sees this event
      // and not the one before.
      motion_ = e;
      have_motion_ = true;
      if (on_sensor_input_) on_sensor_input_();
    } else if (on_keyboard_input_) {
      on_keyboard_input_(e.ButtonNumber, e.Pressed);
    }
  }
}

// Raw RX 3, RY 4, RZ 0 give r = 5, hence the axis (0.6, 0.8, 0) and 0.5 degrees; raw X 8 alone
// gives a translation of 2. The kept motion is not used up, so a second call reports it again.
bool T3DConnexionDevice::GetSensorMotion() {
  const TSixAxisEvent m = have_motion_ ? motion_ : TSixAxisEvent();
  const double rx = m.RX, ry = m.RY, rz = m.RZ;
  const double r = std::sqrt(rx * rx + ry * ry + rz * rz);
  const double angle = r * kSpaceMouseDegreesPerUnit;
  if (OnRotation) {
    // At rest the axis would be 0/0, so zeros are sent and the handler still learns that the
    // rotation stopped.
    if (r > 0) {
      OnRotation(rx / r, ry / r, rz / r, angle);
    } else {
      OnRotation(0, 0, 0, 0);
    }
  }
  const double k = kSpaceMouseTranslationPerUnit;
  const double tx = m.X * k, ty = m.Y * k, tz = m.Z * k;
  const double length = std::sqrt(tx * tx + ty * ty + tz * tz);
  if (OnTranslation) OnTranslation(tx, ty, tz, length);
  return angle != 0 || length != 0;
}

double T3DConnexionDevice::SensorPeriod() const {
  return loaded_ && have_motion_ ? static_cast<double>(motion_.Period) : 0.0;
}

}  // namespace vx
