// One QApplication for the whole test program, on the off-screen platform so the tests need
// no display.
#pragma once

#include <QApplication>

namespace vx {

inline void EnsureQtApp() {
  if (QApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vx_app_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the test program ends
}

}  // namespace vx
