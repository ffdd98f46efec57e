// The program's window on a real display (Xvfb in the test run): the application (whose command
// line names a small box model, so every window loads it at its first show), a recording hook
// binding, model files, and the frame read back from the OpenGL panel.
#pragma once

#include "app/main_window.h"
#include "support/window_hooks.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

class QApplication;

namespace vx::test {

// An ASCII STL of the axis-aligned box lo..hi (12 facets) in this process's temporary folder.
std::string WriteBox(const std::string& name, float lo, float hi);
// A VRML assembly of three cubes of edge 2 in this process's temporary folder: "wheels" holds
// "left" (at x -4) and "right" (at x 4); "body" (at y 4) stands beside it.
std::string WriteAssembly();
// The same cubes with their group names: the assembly "wheels" with the shells "left" and
// "right", and the shell "body" directly under the file.
std::string WriteNamedAssembly();
// An ASCII STL of axis-aligned boxes {x0, y0, z0, x1, y1, z1}, apart from each other: a shell
// each.
std::string WriteBoxes(const std::string& name, const std::vector<std::array<float, 6>>& boxes);
// The box the application's command line names.
const std::string& CommandLineModel();
QApplication& GuiApp();

// Processes events until `done` holds (or 20 seconds pass).
template <class Done>
bool Spin(Done done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The base of the window tests: a display, OpenGL, the display's services and the hooks.
class GuiWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A shown window of w x h that has loaded the command line's model and painted it.
  void OpenWindow(TglRender& w, int width = 900, int height = 700);
  // The frame the panel shows after one more paint.
  QImage Frame(TglRender& w);
  // The window's control of that name and type (a failed expectation when there is none).
  template <class T>
  static T* Control(TglRender& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // A mouse event at point p of the window's 3D panel, then the events it queued.
  static void SendMouse(TglRender& w, QEvent::Type type, QPoint p, Qt::MouseButton button,
                        Qt::MouseButtons buttons);
  // Lets queued events run.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  TWindowTestHooks hooks_;
};

// The number of pixels in which two frames of one size differ.
int DifferentPixels(const QImage& a, const QImage& b);

}  // namespace vx::test
