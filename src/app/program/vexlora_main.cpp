// Vexlora's entry: the application object, the settings file, the hooks of the core bound to
// the main window, the main window and the event loop.
//
// Before anything else the entry reads its own program file's end: a program that carries a
// published scene (import/common/published_program.h) runs as the viewer of that scene, reads
// the user's settings only as they are and writes none of them. A command line that asks for
// batch publishing ("/s") runs without a window (app/batch_publish.h). The exit status is 0, or
// the batch's.
#include "app/batch_publish.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/qt_settings_storage.h"
#include "app/viewer_mode.h"
#include "display/camera.h"
#include "display/gl_library.h"
#include "draw2d/cad_import.h"
#include "elements/element_services.h"
#include "import/common/published_program.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <QApplication>
#include <QCoreApplication>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

std::string OwnProgramFile() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string own = OwnProgramFile();
  const bool viewer = vx::HasPublishedMark(own);
  vx::TQtSettingsBackend settings;
  if (!viewer && vx::IsBatchRun(args)) {
    QCoreApplication app(argc, argv);
    vx::SetSettingsBackend(&settings);
    const int code = vx::RunBatchPublish(args);
    vx::SetSettingsBackend(nullptr);
    return code;
  }
  vx::TMemorySettingsBackend snapshot;
  if (viewer) {
    vx::g.Startup.ViewerMode = vx::g.Startup.ExeCarriesData = true;
    vx::g.Startup.OwnExePath = own;
    vx::CopySettings(settings, snapshot);
    vx::SetSettingsBackend(&snapshot);
  } else {
    vx::SetSettingsBackend(&settings);
  }
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // The renderer is chosen before the application connects to the display; the viewer starts
  // without hardware acceleration.
  vx::ChooseRenderer(viewer ? false : vx::StoredHardwareAcceleration());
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
    // The start settings a published file carries are read by the publish side's reader.
    vx::SetCarriedSettingsReader(vx::ReadCarriedSettings);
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
