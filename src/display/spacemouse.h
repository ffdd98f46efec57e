// The six-axis 3D mouse: motion of the cap (rotation and translation) and the device's buttons,
// read from the spacenavd daemon through libspnav behind a small source interface so that tests
// drive it with a fake. Without a daemon (or without the library) the device does not load and
// stays inert for the whole run, silently: no message, no events.
//
// Axes are those of the view: x right, y up, z towards the viewer (the daemon's z points into
// the screen and is turned round here).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vx {

struct TSixAxisEvent {
  enum TKind { Motion, Button } Kind = Motion;
  int X = 0, Y = 0, Z = 0;     // translation, raw device units
  int RX = 0, RY = 0, RZ = 0;  // rotation, raw device units
  unsigned Period = 0;         // milliseconds since the previous motion event
  int ButtonNumber = 0;
  bool Pressed = false;
};

class TSixAxisSource {
 public:
  virtual ~TSixAxisSource() = default;
  virtual bool Open(const std::string& client_name) = 0;  // False: no device
  virtual int Fd() const = 0;                             // to watch for events, -1 none
  virtual bool Poll(TSixAxisEvent& event) = 0;            // False: nothing pending
  virtual void Close() = 0;
};

// The libspnav source (an inert one when the library was not built in).
std::unique_ptr<TSixAxisSource> MakeSpnavSource();

// Raw units to degrees and to translation units of the motion handlers.
constexpr double kSpaceMouseDegreesPerUnit = 0.1;
constexpr double kSpaceMouseTranslationPerUnit = 0.25;

class T3DConnexionDevice {
 public:
  // Opens the source under the product's name; Loaded() tells whether it worked.
  T3DConnexionDevice(const std::string& name, std::unique_ptr<TSixAxisSource> source);
  ~T3DConnexionDevice();
  T3DConnexionDevice(const T3DConnexionDevice&) = delete;
  T3DConnexionDevice& operator=(const T3DConnexionDevice&) = delete;

  bool Loaded() const { return loaded_; }
  int Fd() const { return loaded_ ? source_->Fd() : -1; }

  // Plain handlers: axis (x, y, z) and angle in degrees; vector (x, y, z) and its length.
  std::function<void(double, double, double, double)> OnRotation;
  std::function<void(double, double, double, double)> OnTranslation;
  // Taken only while loaded; otherwise the assignment is ignored.
  void SetOnSensorInput(std::function<void()> fn);
  void SetOnKeyboardInput(std::function<void(int key, bool pressed)> fn);

  // Reads every pending event: a motion is kept and announced through OnSensorInput, a button
  // goes to OnKeyboardInput with its number and press state.
  void ProcessEvents();
  // Fires OnRotation, then OnTranslation, with the last motion (zero when none); True when
  // either part moves.
  bool GetSensorMotion();
  // The period of the last motion event in milliseconds; 0 before the first.
  double SensorPeriod() const;

 private:
  std::unique_ptr<TSixAxisSource> source_;
  bool loaded_ = false;
  bool have_motion_ = false;
  TSixAxisEvent motion_;
  std::function<void()> on_sensor_input_;
  std::function<void(int, bool)> on_keyboard_input_;
};

}  // namespace vx
