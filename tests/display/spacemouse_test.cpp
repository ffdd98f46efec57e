/*
 * Checks how a six-axis input device turns raw events into rotation, translation and key
 * callbacks. Events come from a source the device owns: a scripted queue in two tests, the real
 * spnav source in the one without a daemon. Handlers are attached after construction, and
 * ProcessEvents then drains the source and calls them. A device whose source did not open must
 * stay silent and report neutral values.
 */
#include "display/spacemouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

namespace vx::test {
namespace {

class TFakeSource : public TSixAxisSource {
 public:
  bool opens = true;
  std::deque<TSixAxisEvent> events;
  bool Open(const std::string&) override { return opens; }
  int Fd() const override { return 42; }
  // Hands out events in the order queued and returns false once the queue is empty, which tells
  // the device to stop polling.
  bool Poll(TSixAxisEvent& e) override {
    if (events.empty()) return false;
    e = events.front();
    events.pop_front();
    return true;
  }
  void Close() override {}
};

struct TCall {
  // The kind is stored so that one list can show the order of the two handlers. The amount is an
  // angle for a rotation and a length for a translation.
  char kind;  // 'r' rotation, 't' translation
  double x, y, z, amount;
};

TEST(SpaceMouse, WithoutADaemonTheDeviceStaysSilentAndInert) {
  // Point the library at a socket that cannot exist.
  setenv("SPNAV_SOCKET", "/nonexistent/vexlora-test/spnav.sock", 1);
  // Capturing starts before the device is built, because a failed open could already print
  // something there.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  T3DConnexionDevice device("Vexlora", MakeSpnavSource());
  bool called = false;
  device.SetOnSensorInput([&] { called = true; });
  device.SetOnKeyboardInput([&](int, bool) { called = true; });
  device.ProcessEvents();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(device.Loaded());
  EXPECT_EQ(device.Fd(), -1);
  EXPECT_EQ(device.SensorPeriod(), 0);
  EXPECT_FALSE(called);
  // The environment belongs to the whole process, so the setting is removed to keep it from later
  // tests.
  unsetenv("SPNAV_SOCKET");
}

TEST(SpaceMouse, EventsBecomeRotationTranslationAndKeys) {
  struct TRow {
    const char* name;
    TSixAxisEvent motion;
    bool moving;
    TCall rotation, translation;
  };
  auto motion = [](int x, int y, int z, int rx, int ry, int rz) {
    TSixAxisEvent e;
    e.X = x;
    e.Y = y;
    e.Z = z;
    e.RX = rx;
    e.RY = ry;
    e.RZ = rz;
    e.Period = 16;
    return e;
  };
  // A rotation arrives as a unit axis and an angle: (30, 0, 40) has the length 50 and becomes
  // (0.6, 0, 0.8) with 50 * k. A translation keeps its scaled components and gets their length
  // besides: (30, 40, 0) gives 30 * t, 40 * t and 50 * t.
  const double k = kSpaceMouseDegreesPerUnit, t = kSpaceMouseTranslationPerUnit;
  const TRow rows[] = {
      {"at rest both handlers still run",
       motion(0, 0, 0, 0, 0, 0),
       false,
       {'r', 0, 0, 0, 0},
       {'t', 0, 0, 0, 0}},
      {"turn about x",
       motion(0, 0, 0, 100, 0, 0),
       true,
       {'r', 1, 0, 0, 100 * k},
       {'t', 0, 0, 0, 0}},
      {"turn about a slanted axis",
       motion(0, 0, 0, 30, 0, 40),
       true,
       {'r', 0.6, 0, 0.8, 50 * k},
       {'t', 0, 0, 0, 0}},
      {"push right and up",
       motion(30, 40, 0, 0, 0, 0),
       true,
       {'r', 0, 0, 0, 0},
       {'t', 30 * t, 40 * t, 0, 50 * t}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    auto source = std::make_unique<TFakeSource>();
    // Taken before the move, because the device owns the source afterwards. The pointer is good
    // only as long as the device lives.
    TFakeSource* fake = source.get();
    T3DConnexionDevice device("Vexlora", std::move(source));
    ASSERT_TRUE(device.Loaded());
    // The period stays 0 until a motion event brings one; after the event it is 16.
    EXPECT_EQ(device.SensorPeriod(), 0);
    std::vector<TCall> calls;
    int sensor_events = 0;
    device.OnRotation = [&](double x, double y, double z, double a) {
      calls.push_back({'r', x, y, z, a});
    };
    device.OnTranslation = [&](double x, double y, double z, double l) {
      calls.push_back({'t', x, y, z, l});
    };
    device.SetOnSensorInput([&] { ++sensor_events; });
    fake->events.push_back(r.motion);
    device.ProcessEvents();
    EXPECT_EQ(sensor_events, 1);
    EXPECT_EQ(device.SensorPeriod(), 16);
    EXPECT_EQ(device.GetSensorMotion(), r.moving);
    // Each motion event runs both handlers, even at rest, where they receive zeros.
    ASSERT_EQ(calls.size(), 2u);
    const TCall expected[2] = {r.rotation, r.translation};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(calls[i].kind, expected[i].kind);  // rotation first
      EXPECT_NEAR(calls[i].x, expected[i].x, 1e-9);
      EXPECT_NEAR(calls[i].y, expected[i].y, 1e-9);
      EXPECT_NEAR(calls[i].z, expected[i].z, 1e-9);
      EXPECT_NEAR(calls[i].amount, expected[i].amount, 1e-9);
    }
  }
  // Buttons: press and release with the number unchanged.
  auto source = std::make_unique<TFakeSource>();
  TFakeSource* fake = source.get();
  T3DConnexionDevice device("Vexlora", std::move(source));
  std::vector<std::pair<int, bool>> keys;
  device.SetOnKeyboardInput([&](int key, bool pressed) { keys.push_back({key, pressed}); });
  TSixAxisEvent b;
  b.Kind = TSixAxisEvent::Button;
  b.ButtonNumber = 3;
  b.Pressed = true;
  // The queue stores a copy, so the same event can be changed and pushed again as the release.
  fake->events.push_back(b);
  b.Pressed = false;
  fake->events.push_back(b);
  device.ProcessEvents();
  EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
}

TEST(SpaceMouse, HandlersOfADeviceThatDidNotLoadAreIgnored) {
  auto source = std::make_unique<TFakeSource>();
  // Has to be set before the source is handed over, since the device is already loaded or not when
  // its constructor returns.
  source->opens = false;
  TSixAxisEvent b;
  b.Kind = TSixAxisEvent::Button;
  source->events.push_back(b);
  // A default event is a motion, so one event of each kind is waiting and either handler would be
  // noticed if it ran.
  source->events.push_back(TSixAxisEvent());
  T3DConnexionDevice device("Vexlora", std::move(source));
  int calls = 0;
  device.SetOnSensorInput([&] { ++calls; });
  device.SetOnKeyboardInput([&](int, bool) { ++calls; });
  device.ProcessEvents();
  EXPECT_FALSE(device.Loaded());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(device.SensorPeriod(), 0);
}

}  // namespace
}  // namespace vx::test
