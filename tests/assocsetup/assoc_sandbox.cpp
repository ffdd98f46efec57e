#include "assoc_sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace vx::test {

TRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  TRun run;
  if (!p.waitForStarted() || !p.waitForFinished(180000)) {
    p.kill();
    p.waitForFinished();
    run.Err = "did not start or end: " + program.toUtf8();
    return run;
  }
  run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.Out = p.readAllStandardOutput();
  run.Err = p.readAllStandardError();
  return run;
}

std::map<QString, QByteArray> Snapshot(const QString& folder) {
  std::map<QString, QByteArray> files;
  const QDir base(folder);
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[base.relativeFilePath(path)] = ReadAll(path);
  }
  // Empty folders count too: a failed run must not leave them.
  QDirIterator dirs(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (dirs.hasNext()) files[base.relativeFilePath(dirs.next()) + '/'] = QByteArray();
  return files;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes, bool executable) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(bytes);
  f.close();
  if (executable)
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

QStringList SilentArgs() {
  QStringList args = {QStringLiteral("-s")};
  if (geteuid() == 0) args.append(QStringLiteral("--user"));
  return args;
}

TAssocSandbox::TAssocSandbox(const QString& bin_name, bool with_viewer) {
  bin_ = Root() + '/' + bin_name;
  QDir().mkpath(bin_);
  QDir().mkpath(Root() + QStringLiteral("/home"));
  QDir().mkpath(Root() + QStringLiteral("/run"));
  QFile::setPermissions(Root() + QStringLiteral("/run"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::copy(QStringLiteral(VX_ASSOCSETUP_PROGRAM), Tool());
  if (with_viewer)
    WriteAll(Viewer(),
             "#!/bin/sh\n"
             "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
             "> \"$VX_RECORD.part\" && mv \"$VX_RECORD.part\" \"$VX_RECORD\"\n",
             true);
  env_ = QProcessEnvironment::systemEnvironment();
  for (const char* name :
       {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
        "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
        "XDG_CONFIG_DIRS", "XDG_MENU_PREFIX", "DBUS_SESSION_BUS_ADDRESS"})
    env_.remove(QString::fromLatin1(name));
  env_.insert(QStringLiteral("HOME"), Root() + QStringLiteral("/home"));
  env_.insert(QStringLiteral("XDG_DATA_HOME"), Data());
  env_.insert(QStringLiteral("XDG_CONFIG_HOME"), Config());
  env_.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
  env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Root() + QStringLiteral("/run"));
  env_.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
  env_.insert(QStringLiteral("VX_RECORD"), Record());
}

}  // namespace vx::test
