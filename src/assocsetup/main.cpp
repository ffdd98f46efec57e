// vexlora-assocsetup: tells the desktop that vexlora, in this program's own folder, opens the
// viewer's file types. "-s" registers them all without a window: failures are said on standard
// error and the exit status is 1.
#include "assocsetup/assoc_form.h"
#include "assocsetup/command_line.h"
#include "assocsetup/registration.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const QString viewer = vx::FindViewerExe(vx::OwnFolder());
  const std::vector<std::string> args(argv + 1, argv + argc);
  const vx::TStartChoice start = vx::ChooseStart(args, !viewer.isEmpty(), vx::IsUserAdmin());
  const vx::TAssocSetup setup =
      vx::SetupFor(viewer, start.System, QProcessEnvironment::systemEnvironment());
  // Silent mode shows nothing, so it needs no display; the icons are still drawn.
  if (start.Silent) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("assocsetup"));
  if (start.Silent) {
    const vx::TRegisterOutcome outcome = vx::RegisterFileTypes(vx::AllAvailableRows(), setup);
    if (!outcome.Failed) return 0;
    std::fprintf(stderr, "%s\n", outcome.Message.toLocal8Bit().constData());
    return 1;
  }
  vx::TForm1 form(setup);
  form.show();
  return app.exec();
}
