#include "app/batch_publish.h"

#include "app/command_line.h"
#include "app/windowless_services.h"
#include "display/camera.h"
#include "draw2d/cad_import.h"
#include "elements/element_services.h"
#include "import/loader.h"
#include "model/byte_source.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "model/settings.h"
#include "publish/save_commands.h"
#include "publish/viewer/archive.h"
#include "publish/vxl/vxl_reader.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace vx {

namespace {

// Every message goes to standard error as one line; every question gets its default answer.
class TBatchHooks : public TUiHooks {
 public:
  int MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int) override {
    if (type == TMsgDlgType::Error || type == TMsgDlgType::Warning) Print(msg);
    return DefaultAnswer(buttons);
  }
  int MessageDlgWithCheck(const std::string& msg, TMsgDlgType type, uint32_t buttons, int help,
                          bool* dont_show_again) override {
    if (dont_show_again) *dont_show_again = false;
    return MessageDlg(msg, type, buttons, help);
  }
  bool Reported() const { return reported_; }

 private:
  // One line: each line break (CR LF, CR or LF) becomes a blank.
  void Print(const std::string& msg) {
    std::string line;
    for (size_t i = 0; i < msg.size(); ++i) {
      const char c = msg[i];
      if (c == '\r' && i + 1 < msg.size() && msg[i + 1] == '\n') continue;
      line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    std::fprintf(stderr, "Vexlora: %s\n", line.c_str());
    reported_ = true;
  }
  bool reported_ = false;
};

std::string OwnProgram() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

bool IsBatchRun(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "/s" || a == "-s" || a == "/S" || a == "-S") return true;
  return false;
}

int RunBatchPublish(const std::vector<std::string>& args) {
  TCommandLineOptions o = ParseCommandLine(
      args, false, [](const std::string& p) { return FileReadProblem(p).empty(); },
      std::getenv(kZipPasswordEnvironment));
  if (o.FileToLoad.empty()) {
    for (const std::string& item : o.NotFiles)
      std::fprintf(stderr, "Vexlora: %s\n", FileReadProblem(item).c_str());
    std::fprintf(stderr, "Vexlora: no file to publish.\n");
    WipeSecret(o.ZipPassword);
    return 2;
  }
  TBatchHooks hooks;
  SetUiHooks(&hooks);
  InitDisplayServices();
  InitElementServices();
  InitAnnotationServices();
  InitToolServices();
  InitDrawing2DImportServices();
  BindWindowlessServices();
  BindNativeSceneReaders();
  LoadSettings();
  g.Startup.OwnExePath = OwnProgram();
  g.Display.BackgroundRed = g.Settings.Back_Red;
  g.Display.BackgroundGreen = g.Settings.Back_Green;
  g.Display.BackgroundBlue = g.Settings.Back_Blue;
  g.Display.BackgroundTop = g.Settings.Back_Top;
  g.Display.BackgroundBlend = g.Settings.Blend_Background;
  g.UiState.Display.Smooth = true;
  g.Startup.SilentMode = true;
  g.Startup.ZipPassword = o.ZipPassword;
  WipeSecret(o.ZipPassword);
  g.Startup.StartMessage = o.StartMessage;
  g.Startup.OutputExeName = o.OutputExeName;
  g.Startup.CreateZip = o.CreateZip;
  g.Startup.ViewerLanguage = o.ViewerLanguage;
  int code = 0;
  if (LoadSingleFile(o.FileToLoad) <= 0) {
    if (!hooks.Reported())
      std::fprintf(stderr, "Vexlora: %s could not be loaded.\n", o.FileToLoad.c_str());
    code = 1;
  } else if (!PublishFileDialog(true, 1)) {
    if (!hooks.Reported()) std::fprintf(stderr, "Vexlora: the viewer could not be written.\n");
    code = 1;
  }
  WipeSecret(g.Startup.ZipPassword);
  SetUiHooks(nullptr);
  ResetProgramState();
  return code;
}

}  // namespace vx
