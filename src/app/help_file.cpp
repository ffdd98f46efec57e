#include "app/help_file.h"

#include "model/hooks.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace vx {

namespace {
std::function<bool(const QUrl&)> help_opener;
}  // namespace

void SetHelpOpener(std::function<bool(const QUrl&)> opener) { help_opener = std::move(opener); }

std::string HelpFilePath(const std::string& program_folder) {
  if (program_folder.empty()) return kHelpFileName;
  const char last = program_folder.back();
  return program_folder + (last == '/' ? "" : "/") + kHelpFileName;
}

QUrl HelpUrl(const std::string& path, int context) {
  QUrl url = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
  if (context > 0) url.setFragment(QStringLiteral("context-%1").arg(context));
  return url;
}

THelpOpen OpenHelpFile(const std::string& path, int context) {
  if (path.empty()) return THelpOpen::Missing;
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || !info.isFile()) return THelpOpen::Missing;
  const QUrl url = HelpUrl(path, context);
  const bool opened = help_opener ? help_opener(url) : QDesktopServices::openUrl(url);
  return opened ? THelpOpen::Opened : THelpOpen::Failed;
}

std::string HelpMissingMessage(const std::string& path) {
  return "The help file was not found:\r\n" + path;
}

std::string HelpFailedMessage(const std::string& path) {
  const QString full = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  return "No web browser was found to show the help.\r\nThe help file is:\r\n" + full.toStdString();
}

bool ShowHelp(const std::string& path, int context) {
  switch (OpenHelpFile(path, context)) {
    case THelpOpen::Opened:
      return true;
    case THelpOpen::Missing:
      CenteredMessageDlg(HelpMissingMessage(path), TMsgDlgType::Error, mbOK);
      return false;
    case THelpOpen::Failed:
      CenteredMessageDlg(HelpFailedMessage(path), TMsgDlgType::Error, mbOK);
      return false;
  }
  return false;
}

}  // namespace vx
