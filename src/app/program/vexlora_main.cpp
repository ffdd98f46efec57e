// Vexlora's entry: the application object, the settings file, the hooks of the core bound to
// the main window, the main window and the event loop. The exit status is 0, or 3 when a batch
// run (/s) could not publish.
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/qt_settings_storage.h"
#include "display/camera.h"
#include "display/gl_library.h"
#include "draw2d/cad_import.h"
#include "elements/element_services.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The renderer is chosen before the application connects to the display.
  vx::TQtSettingsBackend settings;
  vx::SetSettingsBackend(&settings);
  vx::ChooseRenderer(vx::StoredHardwareAcceleration());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexlora"));
  QApplication::setApplicationDisplayName(QStringLiteral("Vexlora"));
  int code = 0;
  try {
    vx::BindDialogAnswersToSettings();
    vx::TMainWindowHooks hooks;
    vx::SetUiHooks(&hooks);
    // Without OpenGL and GLU the program says so and ends.
    vx::MaskFloatingPointExceptions();
    if (!vx::CheckOpenGLLibraries()) {
      vx::SetUiHooks(nullptr);
      vx::SetSettingsBackend(nullptr);
      return 1;
    }
    vx::InitDisplayServices();
    vx::InitElementServices();
    vx::InitAnnotationServices();
    vx::InitToolServices();
    vx::InitDrawing2DImportServices();
    {
      vx::TglRender window;
      hooks.SetWindow(&window);
      window.show();
      code = app.exec();
      if (window.State().ExitCode != 0) code = window.State().ExitCode;
      hooks.SetWindow(nullptr);
    }
    vx::SetUiHooks(nullptr);
    vx::SetSettingsBackend(nullptr);
    vx::ResetProgramState();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Vexlora: unexpected error: %s\n", e.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "Vexlora: unexpected error\n");
    return 1;
  }
  return code;
}
