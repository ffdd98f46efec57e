// Registering the viewer with the desktop: the desktop entry, the MIME package, the icons and
// the defaults, per user (or, run by root, for everyone), each file written beside its target
// and renamed over it.
#pragma once

#include "assocsetup/file_types.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

inline constexpr char kViewerProgramName[] = "vexlora";
inline constexpr char kCannotFindViewer[] = "Sorry, cannot find vexlora";
inline constexpr char kRegisterSucceeded[] = "Set File Associations successful.";

// The failure message naming what could not be written.
QString CannotWriteMessage(const QString& folder);

// Where the files go.
struct TAssocFolders {
  QString Data;    // applications/, mime/ and icons/ go below it
  QString Config;  // holds mimeapps.list
  bool System = false;
  QString Problem;  // why there are no folders (no home folder); empty when there are
};

// Run by root: the files go to the system folders.
bool IsUserAdmin();
// The folders of a user ($XDG_DATA_HOME, $XDG_CONFIG_HOME and their defaults below $HOME), or
// for `system` /usr/local/share and /etc/xdg.
TAssocFolders TargetFolders(bool system, const QProcessEnvironment& env);
// $XDG_DATA_DIRS, or its default: where the installed MIME databases are.
QStringList SystemDataFolders(const QProcessEnvironment& env);

// The path of the viewer in `folder` when it is there as a program, otherwise empty.
QString FindViewerExe(const QString& folder);
// The folder of the running program.
QString OwnFolder();

// What one registration works with.
struct TAssocSetup {
  QString ViewerExePath;
  TAssocFolders Folders;
  QStringList SystemDataDirs;
  QProcessEnvironment Environment;  // its PATH finds the database tools
};
TAssocSetup SetupFor(const QString& viewer_exe_path, bool system, const QProcessEnvironment& env);

struct TRegisterOutcome {
  bool Failed = false;
  QString Message;  // the failure's message
};

// Registers the chosen rows (left-out extensions never; rows registered before stay). Nothing
// is written when no row is chosen. A folder that cannot be written is found before any file
// is: the outcome names it and nothing is changed.
TRegisterOutcome RegisterFileTypes(const TFileTypeChoice& choice, const TAssocSetup& setup);

// The icon sizes written as pictures beside the scalable one.
const std::vector<int>& IconSizes();
// The square icon of the viewer drawn from its logo, as SVG and as a PNG of `size` pixels.
QByteArray IconSvg();
QByteArray IconPng(int size);

}  // namespace vx
