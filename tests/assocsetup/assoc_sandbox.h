// Temporary desktop folders for the association tool's tests: a user's data, config and home
// folders, the system folders left in XDG_DATA_DIRS, a copy of the tool beside a stand-in for
// the viewer that records its arguments, and the desktop's own tools run on them.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

namespace vx::test {

struct TRun {
  int ExitCode = -1;
  QByteArray Out, Err;
};

// Runs `program` with `args` in `env` and waits for it to end.
TRun RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env);

// Every file below `folder` (paths relative to it) with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes, bool executable = false);

// The arguments that make the tool register silently; run by root it is kept to the test's
// folders ("--user").
QStringList SilentArgs();

class TAssocSandbox {
 public:
  // `bin_name`: the folder of the tool and the viewer's stand-in, below the sandbox.
  explicit TAssocSandbox(const QString& bin_name = QStringLiteral("bin"), bool with_viewer = true);

  QString Root() const { return dir_.path(); }
  QString Data() const { return Root() + QStringLiteral("/data"); }
  QString Config() const { return Root() + QStringLiteral("/config"); }
  QString Bin() const { return bin_; }
  QString Tool() const { return bin_ + QStringLiteral("/vexlora-assocsetup"); }
  QString Viewer() const { return bin_ + QStringLiteral("/vexlora"); }
  // Where the viewer's stand-in writes the count and the lines of its arguments.
  QString Record() const { return Root() + QStringLiteral("/arguments.txt"); }

  // The environment of the tool and of the desktop's tools: only the sandbox's user folders,
  // no desktop session, the system folders in XDG_DATA_DIRS.
  QProcessEnvironment Env() const { return env_; }
  void SetEnv(const QString& name, const QString& value) { env_.insert(name, value); }

  TRun RunTool(const QStringList& args) const { return RunProgram(Tool(), args, env_); }
  TRun RunSilent() const { return RunTool(SilentArgs()); }

 private:
  QTemporaryDir dir_;
  QString bin_;
  QProcessEnvironment env_;
};

}  // namespace vx::test
