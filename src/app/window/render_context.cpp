// Options > Hardware Acceleration and the rebuilding of the OpenGL panel with a new context.
#include "app/caption_panel.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "model/annotations.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"

#include <QSplitter>

#include <vector>

namespace vx {

namespace {

constexpr const char* kHardwareWarning =
    "Enabling Hardware Acceleration may result in graphical Problems.\r\n\r\n"
    "If you try Hardware Acceleration first time on this computer,\r\n"
    "its advised to save your changes in all open Programs before continuing.";

}  // namespace

void TglRender::ToggleHardwareAcceleration() {
  TOptionChecks& options = g.UiState.Options;
  if (!options.HardwareAcceleration)
    MessageDlgDontShowAgain(kHardwareWarning, TMsgDlgType::Warning, mbOK, 0, "Dlg_HWAcceleration");
  options.HardwareAcceleration = !options.HardwareAcceleration;
  g.Settings.HardwareAcceleration = !g.Settings.HardwareAcceleration;
  // The renderer follows the stored choice when the program starts next.
  StoreHardwareAcceleration(g.Settings.HardwareAcceleration);
  RecreateGLPanel();
}

bool TglRender::RecreateGLPanel() {
  if (full_screen_ || !gl_panel_) return false;
  // The panels that ride on the view move to the new one; the old panel goes with its context.
  std::vector<std::pair<QWidget*, bool>> riders;
  for (QWidget* panel : panels_.Floating) riders.emplace_back(panel, panel->isHidden());
  riders.emplace_back(panels_.Section, panels_.Section->isHidden());
  for (auto& [panel, hidden] : riders) panel->setParent(nullptr);
  QWidget* fresh = OpenGLContextAvailable() ? static_cast<QWidget*>(new TOpenGLPanel(this, nullptr))
                                            : new TPlainPanel(this, nullptr);
  QWidget* old = panels_.Splitter->replaceWidget(0, fresh);
  gl_panel_ = fresh;
  for (auto& [panel, hidden] : riders) {
    panel->setParent(fresh);
    panel->setHidden(hidden);
  }
  delete old;
  FreePictureTextures();
  fresh->show();
  ShowPanelsOfRecord();
  FormResize();
  SetMouseCursor(g.Input.InputCursorId);
  RedrawView();
  return true;
}

}  // namespace vx
