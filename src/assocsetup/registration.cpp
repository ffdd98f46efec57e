#include "assocsetup/registration.h"

#include "assocsetup/desktop_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace vx {

namespace {

constexpr int kToolTimeoutMs = 120000;

QString AbsoluteOrEmpty(const QString& path) { return path.startsWith('/') ? path : QString(); }

// Whether `folder` is there as a folder this process may write, or can be made below one.
bool CanWriteFolder(const QString& folder) {
  QString p = QDir::cleanPath(folder);
  for (;;) {
    const QFileInfo fi(p);
    if (fi.exists() || fi.isSymLink()) {
      if (!fi.isDir()) return false;
      return faccessat(AT_FDCWD, QFile::encodeName(p).constData(), W_OK | X_OK, AT_EACCESS) == 0;
    }
    const QString parent = fi.path();
    if (parent == p) return false;
    p = parent;
  }
}

// The file's bytes; false when it is there but cannot be read. A missing file reads as empty.
bool ReadIfThere(const QString& path, QByteArray& bytes, bool& there) {
  bytes.clear();
  there = QFileInfo::exists(path);
  if (!there) return true;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  bytes = f.readAll();
  return f.error() == QFileDevice::NoError;
}

// `bytes` into `path` through a temporary file beside it that is renamed over it; a file that
// holds these bytes already is left alone.
bool WriteBeside(const QString& path, const QByteArray& bytes) {
  QByteArray old;
  bool there = false;
  if (ReadIfThere(path, old, there) && there && old == bytes) return true;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

// Runs the database tool `name` on `folder` when it is installed; false, with the message, when
// it fails.
bool RunTool(const QString& name, const QString& folder, const QProcessEnvironment& env,
             QString& message) {
  const QStringList path = env.value(QStringLiteral("PATH")).split(':', Qt::SkipEmptyParts);
  const QString program = QStandardPaths::findExecutable(name, path);
  if (program.isEmpty()) return true;
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(program, {folder});
  bool done = p.waitForFinished(kToolTimeoutMs);
  if (!done) {
    p.kill();
    p.waitForFinished();
  }
  if (done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
  if (said.size() > 400) said = said.left(400) + QStringLiteral("...");
  message = QStringLiteral("Set File Associations unsuccessful. %1 %2 failed%3")
                .arg(name, folder, said.isEmpty() ? QStringLiteral(".") : ": " + said);
  return false;
}

QByteArray LogoSvg() {
  QFile f(QStringLiteral(":/assocsetup/logo.svg"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The square at the left end of the logo: its height on a side, where the mark sits.
QRectF IconSquare(const QByteArray& logo) {
  QXmlStreamReader r(logo);
  while (!r.atEnd() && !r.isStartElement()) r.readNext();
  QRectF box;
  const QStringList v = r.attributes().value(QStringLiteral("viewBox")).toString().split(' ');
  if (v.size() == 4) {
    box = QRectF(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
  } else {
    box = QRectF(0, 0, r.attributes().value(QStringLiteral("width")).toDouble(),
                 r.attributes().value(QStringLiteral("height")).toDouble());
  }
  const double side = std::min(box.width(), box.height());
  return QRectF(box.x(), box.y(), side, side);
}

// The icon's corners are as round as the logo's: an eighth of its side.
constexpr double kCornerShare = 0.125;

}  // namespace

QString CannotWriteMessage(const QString& folder) {
  return QStringLiteral("Set File Associations unsuccessful. Please make sure you can write to %1.")
      .arg(folder);
}

bool IsUserAdmin() { return geteuid() == 0; }

TAssocFolders TargetFolders(bool system, const QProcessEnvironment& env) {
  TAssocFolders f;
  if (system) {
    f.Data = QStringLiteral("/usr/local/share");
    f.Config = QStringLiteral("/etc/xdg");
    f.System = true;
    return f;
  }
  // Relative paths in these variables are not to be used.
  const QString home = AbsoluteOrEmpty(env.value(QStringLiteral("HOME")));
  f.Data = AbsoluteOrEmpty(env.value(QStringLiteral("XDG_DATA_HOME")));
  f.Config = AbsoluteOrEmpty(env.value(QStringLiteral("XDG_CONFIG_HOME")));
  if (f.Data.isEmpty() && !home.isEmpty()) f.Data = home + QStringLiteral("/.local/share");
  if (f.Config.isEmpty() && !home.isEmpty()) f.Config = home + QStringLiteral("/.config");
  if (f.Data.isEmpty() || f.Config.isEmpty())
    f.Problem = QStringLiteral(
        "Set File Associations unsuccessful. Please set HOME (or XDG_DATA_HOME and "
        "XDG_CONFIG_HOME) to your folders.");
  return f;
}

QStringList SystemDataFolders(const QProcessEnvironment& env) {
  QStringList dirs;
  for (const QString& d : env.value(QStringLiteral("XDG_DATA_DIRS")).split(':'))
    if (d.startsWith('/')) dirs.append(d);
  if (dirs.isEmpty()) dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
  return dirs;
}

QString FindViewerExe(const QString& folder) {
  if (folder.isEmpty()) return {};
  const QString path = folder + '/' + QLatin1String(kViewerProgramName);
  const QFileInfo fi(path);
  return fi.isFile() && fi.isExecutable() ? path : QString();
}

QString OwnFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return QFile::decodeName(QByteArray::fromStdString(self.parent_path().string()));
}

TAssocSetup SetupFor(const QString& viewer_exe_path, bool system, const QProcessEnvironment& env) {
  TAssocSetup s;
  s.ViewerExePath = viewer_exe_path;
  s.Folders = TargetFolders(system, env);
  s.SystemDataDirs = SystemDataFolders(env);
  s.Environment = env;
  return s;
}

const std::vector<int>& IconSizes() {
  static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

QByteArray IconSvg() {
  const QByteArray logo = LogoSvg();
  const int open = logo.indexOf("<svg");
  const int open_end = open < 0 ? -1 : logo.indexOf('>', open);
  const int close = logo.lastIndexOf("</svg>");
  if (open_end < 0 || close < open_end) return {};
  const QRectF sq = IconSquare(logo);
  const QString box =
      QStringLiteral("%1 %2 %3 %4").arg(sq.x()).arg(sq.y()).arg(sq.width()).arg(sq.height());
  QString root = QString::fromUtf8(logo.mid(open, open_end - open));
  static const QRegularExpression size_attrs(
      QStringLiteral("\\s(width|height|viewBox)=\"[^\"]*\""));
  root.remove(size_attrs);
  root += QStringLiteral(" width=\"256\" height=\"256\" viewBox=\"%1\">").arg(box);
  const QString corners =
      QStringLiteral(
          "<defs><clipPath id=\"vexlora-icon-corners\"><rect x=\"%1\" y=\"%2\" width=\"%3\" "
          "height=\"%3\" rx=\"%4\"/></clipPath></defs><g clip-path=\"url(#vexlora-icon-corners)\">")
          .arg(sq.x())
          .arg(sq.y())
          .arg(sq.width())
          .arg(sq.width() * kCornerShare);
  return root.toUtf8() + '\n' + corners.toUtf8() + logo.mid(open_end + 1, close - open_end - 1) +
         "</g>\n</svg>\n";
}

QByteArray IconPng(int size) {
  const QByteArray logo = LogoSvg();
  QSvgRenderer renderer(logo);
  if (!renderer.isValid()) return {};
  renderer.setViewBox(IconSquare(logo));
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, size, size), size * kCornerShare, size * kCornerShare);
    p.setClipPath(corners);
    renderer.render(&p, QRectF(0, 0, size, size));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

TRegisterOutcome RegisterFileTypes(const TFileTypeChoice& choice, const TAssocSetup& setup) {
  TRegisterOutcome outcome;
  auto fail = [&outcome](const QString& message) {
    outcome.Failed = true;
    outcome.Message = message;
    return outcome;
  };
  // The types of the chosen rows.
  std::set<QString> chosen;
  const std::vector<TFileTypeRow>& rows = FileTypeRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!choice[i]) continue;
    for (const TAssocExtension& e : rows[i].Extensions)
      if (e.MimeType && !e.LeftOut) chosen.insert(QString::fromLatin1(e.MimeType));
  }
  if (chosen.empty()) return outcome;
  if (setup.ViewerExePath.isEmpty()) return fail(QString::fromLatin1(kCannotFindViewer));
  if (!setup.Folders.Problem.isEmpty()) return fail(setup.Folders.Problem);
  const QString exec = ExecProgram(setup.ViewerExePath);
  if (exec.isEmpty())
    return fail(QStringLiteral("Set File Associations unsuccessful. The path %1 cannot be "
                               "written in a desktop entry.")
                    .arg(setup.ViewerExePath));

  const QString& data = setup.Folders.Data;
  const QString applications = data + QStringLiteral("/applications");
  const QString packages = data + QStringLiteral("/mime/packages");
  const QString hicolor = data + QStringLiteral("/icons/hicolor");
  const QString entry_path = applications + '/' + QLatin1String(kDesktopId);
  const QString package_path = packages + QStringLiteral("/vexlora.xml");
  const QString mimeapps_path = setup.Folders.Config + QStringLiteral("/mimeapps.list");

  // The types registered before stay registered.
  QByteArray old_entry;
  bool there = false;
  ReadIfThere(entry_path, old_entry, there);
  std::set<QString> registered = chosen;
  for (const QString& t : DesktopEntryMimeTypes(old_entry))
    if (FindMimeTypeInfo(t.toStdString())) registered.insert(t);
  QStringList types, defaults;
  for (const TMimeTypeInfo& info : MimeTypeInfos()) {
    const QString t = QString::fromLatin1(info.Type);
    if (registered.count(t)) types.append(t);
    if (chosen.count(t)) defaults.append(t);
  }

  // The globs other programs' types hold.
  TGlobClaims claims;
  QStringList data_dirs = setup.SystemDataDirs;
  data_dirs.prepend(data);
  for (const QString& dir : data_dirs) {
    QFile f(dir + QStringLiteral("/mime/globs2"));
    if (f.open(QIODevice::ReadOnly)) AddGlobClaims(f.readAll(), claims);
  }

  struct TOutput {
    QString Path;
    QByteArray Bytes;
  };
  std::vector<TOutput> icons;
  icons.push_back({hicolor + QStringLiteral("/scalable/apps/vexlora.svg"), IconSvg()});
  for (int size : IconSizes())
    icons.push_back({hicolor + QStringLiteral("/%1x%1/apps/vexlora.png").arg(size), IconPng(size)});
  for (const TOutput& icon : icons)
    if (icon.Bytes.isEmpty())
      return fail(QStringLiteral("Set File Associations unsuccessful. The icon %1 could not be "
                                 "drawn.")
                      .arg(icon.Path));
  const QByteArray package = MimePackageText(types, claims);
  const QByteArray entry = DesktopEntryText(exec, types);

  // Every folder is checked before anything is written.
  QStringList folders = {applications, packages};
  for (const TOutput& icon : icons) folders.append(QFileInfo(icon.Path).path());
  folders.append(setup.Folders.Config);
  for (const QString& folder : folders)
    if (!CanWriteFolder(folder)) return fail(CannotWriteMessage(folder));
  QStringList files = {entry_path, package_path, mimeapps_path};
  for (const TOutput& icon : icons) files.append(icon.Path);
  for (const QString& file : files)
    if (QFileInfo(file).isDir()) return fail(CannotWriteMessage(file));
  QByteArray mimeapps;
  if (!ReadIfThere(mimeapps_path, mimeapps, there)) return fail(CannotWriteMessage(mimeapps_path));

  for (const QString& folder : folders)
    if (!QDir().mkpath(folder)) return fail(CannotWriteMessage(folder));
  for (const TOutput& icon : icons)
    if (!WriteBeside(icon.Path, icon.Bytes))
      return fail(CannotWriteMessage(QFileInfo(icon.Path).path()));
  if (!WriteBeside(package_path, package)) return fail(CannotWriteMessage(packages));
  QString message;
  if (!RunTool(QStringLiteral("update-mime-database"), data + QStringLiteral("/mime"),
               setup.Environment, message))
    return fail(message);
  if (!WriteBeside(entry_path, entry)) return fail(CannotWriteMessage(applications));
  if (!RunTool(QStringLiteral("update-desktop-database"), applications, setup.Environment, message))
    return fail(message);
  if (!WriteBeside(mimeapps_path,
                   WithDefaults(mimeapps, defaults, QString::fromLatin1(kDesktopId))))
    return fail(CannotWriteMessage(setup.Folders.Config));
  return outcome;
}

}  // namespace vx
