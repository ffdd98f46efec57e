// "About Vexlora" of Help > About and of a double click on the main window's logo.
#pragma once

#include "app/dialogs/dialog_support.h"

namespace vx {

// The logo, the version, the web and mail addresses as links (a click opens them), and whether
// OpenGL runs with hardware acceleration (g.Display.HardwareAccelerationUsed).
class TAboutBox : public TVxDialog {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace vx
