// The association tool run in temporary desktop folders, its work checked with the desktop's own
// tools: desktop-file-validate, xdg-mime, gio and update-mime-database's compiled database.
#include "assoc_sandbox.h"

#include "assocsetup/desktop_files.h"
#include "assocsetup/file_types.h"
#include "assocsetup/registration.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QSvgRenderer>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <set>

namespace vx {
namespace {

using test::ReadAll;
using test::RunProgram;
using test::Snapshot;
using test::TAssocSandbox;
using test::TRun;
using test::WriteAll;

// Drawing the icons needs the fonts of an application; no window is shown.
void EnsureGuiApp() {
  static std::unique_ptr<QGuiApplication> app;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vx_assocsetup_tests";
  static char* argv[] = {name, nullptr};
  app = std::make_unique<QGuiApplication>(argc, argv);
}

// Another program's entry, defaults and MIME type, which a registration leaves alone.
const QByteArray kOtherEntry =
    "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n"
    "MimeType=text/plain;model/stl;\n";
const QByteArray kOtherPackage =
    "<?xml version=\"1.0\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-other\"><comment>Other</comment>"
    "<glob pattern=\"*.oth\"/></mime-type>\n</mime-info>\n";
const QByteArray kOtherDefaults =
    "[Added Associations]\n"
    "text/plain=other.desktop;\n"
    "\n"
    "[Default Applications]\n"
    "text/plain=other.desktop\n"
    "model/stl=other.desktop;\n";
// GLib reads no line of a file with a broken line; xdg-mime reads the others.
const QByteArray kBrokenLine = "a broken line\n";

void AddOtherProgram(const TAssocSandbox& box, bool broken_line = false) {
  WriteAll(box.Data() + QStringLiteral("/applications/other.desktop"), kOtherEntry);
  WriteAll(box.Data() + QStringLiteral("/mime/packages/other.xml"), kOtherPackage);
  WriteAll(box.Config() + QStringLiteral("/mimeapps.list"),
           kOtherDefaults + (broken_line ? kBrokenLine : QByteArray()));
}

QString ContentType(const TAssocSandbox& box, const QString& file) {
  const TRun run = RunProgram(QStringLiteral("gio"),
                              {QStringLiteral("info"), QStringLiteral("-a"),
                               QStringLiteral("standard::content-type"), file},
                              box.Env());
  for (const QByteArray& line : run.Out.split('\n')) {
    const QByteArray t = line.trimmed();
    if (t.startsWith("standard::content-type:"))
      return QString::fromUtf8(t.mid(sizeof("standard::content-type:") - 1).trimmed());
  }
  return QStringLiteral("(none: %1)").arg(QString::fromUtf8(run.Err));
}

QString QueryDefault(const TAssocSandbox& box, const QString& type) {
  const TRun run =
      RunProgram(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), type}, box.Env());
  return QString::fromUtf8(run.Out.trimmed());
}

// Every type the silent run registers.
QStringList RegisteredTypes() {
  QStringList types;
  for (const TFileTypeRow& row : FileTypeRows())
    for (const TAssocExtension& e : row.Extensions)
      if (e.MimeType && !types.contains(QLatin1String(e.MimeType)))
        types.append(QLatin1String(e.MimeType));
  return types;
}

// Files of the kinds the viewer reads and of kinds it leaves to others, with the type the
// desktop gives each after the registration (nullptr: the one it gave before).
struct TSample {
  const char* name;
  QByteArray bytes;
  const char* type;
};
const std::vector<TSample>& Samples() {
  static const std::vector<TSample> samples = {
      {"scene.vxl", QByteArray("VXL\x08Start2\x05\x00\x09", 13), "application/x-vexlora-scene"},
      {"box.asc",
       "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\nNamed object: \"Quad\"\n"
       "Tri-mesh, Vertices: 3     Faces: 1\nVertex list:\nVertex 0:  X:0 Y:0 Z:0\n",
       "application/x-vexlora-asc"},
      {"x.asc",
       "-----BEGIN PGP SIGNATURE-----\n\niHUEABYKAB0WIQRxdC5JlnLQ1Y1I2T0F8o3r\n"
       "-----END PGP SIGNATURE-----\n",
       nullptr},
      {"notes.asc", "Shopping list: bread, milk\n", nullptr},
      {"x.hp", "#pragma once\nint Area(int w, int h);\n", nullptr},
      {"part.stp", "ISO-10303-21;\nHEADER;\nENDSEC;\n", "model/step"},
      {"part.step", "ISO-10303-21;\nHEADER;\nENDSEC;\n", "model/step"},
      {"plot.plt", "IN;SP1;PU0,0;PD100,0;", "application/vnd.hp-hpgl"},
      {"plot.hg", "IN;SP1;PU0,0;PD100,0;", "application/vnd.hp-hpgl"},
      {"plot.hgl", "IN;SP1;PU0,0;PD100,0;", "application/vnd.hp-hpgl"},
      {"model.iv", "#Inventor V2.1 ascii\n\nSeparator { }\n", "application/x-vexlora-iv"},
      {"model.slp", "solid part\nendsolid\n", "application/x-vexlora-slp"},
      {"model.xgl", "<WORLD></WORLD>\n", "application/x-vexlora-xgl"},
      {"model.stl", "solid part\nendsolid part\n", "model/stl"},
      {"picture.vda", QByteArray("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\0\0\0", 21), nullptr},
      {"house.pli", "whatever\n", nullptr},
  };
  return samples;
}

// One silent run in folders that hold another program's entry, package and defaults.
class AssocSilentRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    box_ = new TAssocSandbox();
    AddOtherProgram(*box_, true);
    for (const TSample& s : Samples())
      WriteAll(box_->Root() + QStringLiteral("/samples/") + s.name, s.bytes);
    for (const TSample& s : Samples()) types_before_[s.name] = ContentType(*box_, SamplePath(s));
    text_default_before_ = QueryDefault(*box_, QStringLiteral("text/plain"));
    run_ = new TRun(box_->RunSilent());
  }
  static void TearDownTestSuite() {
    delete run_;
    delete box_;
  }
  static QString SamplePath(const TSample& s) {
    return box_->Root() + QStringLiteral("/samples/") + s.name;
  }
  static inline TAssocSandbox* box_ = nullptr;
  static inline TRun* run_ = nullptr;
  static inline std::map<std::string, QString> types_before_;
  static inline QString text_default_before_;
};

TEST_F(AssocSilentRun, EndsWellAndQuietly) {
  EXPECT_EQ(run_->ExitCode, 0);
  EXPECT_EQ(run_->Err.toStdString(), "");
}

TEST_F(AssocSilentRun, TheEntryPassesDesktopFileValidate) {
  const TRun run =
      RunProgram(QStringLiteral("desktop-file-validate"),
                 {box_->Data() + QStringLiteral("/applications/vexlora.desktop")}, box_->Env());
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ((run.Out + run.Err).toStdString(), "");
}

TEST_F(AssocSilentRun, TheDatabaseMapsEveryRegisteredExtension) {
  const QByteArray globs = ReadAll(box_->Data() + QStringLiteral("/mime/globs2")) +
                           ReadAll(QStringLiteral("/usr/share/mime/globs2"));
  for (const TFileTypeRow& row : FileTypeRows()) {
    for (const TAssocExtension& e : row.Extensions) {
      SCOPED_TRACE(e.Suffix);
      const QByteArray line = QByteArray(":") + (e.MimeType ? e.MimeType : "") + ":*" + e.Suffix;
      const bool mapped = globs.contains(line + '\n') || globs.contains(line + ':');
      EXPECT_EQ(mapped, e.MimeType != nullptr);
    }
  }
  // Another program's type is still in the database, its package as it was.
  EXPECT_TRUE(globs.contains(":application/x-other:*.oth\n"));
  EXPECT_EQ(ReadAll(box_->Data() + QStringLiteral("/mime/packages/other.xml")), kOtherPackage);
  EXPECT_EQ(ReadAll(box_->Data() + QStringLiteral("/applications/other.desktop")), kOtherEntry);
}

TEST_F(AssocSilentRun, StandardTypesAreNotRedefined) {
  // update-mime-database writes a file for every type a package of the folder names.
  std::set<QString> named;
  QDirIterator it(box_->Data() + QStringLiteral("/mime"), {QStringLiteral("*.xml")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.contains(QStringLiteral("/packages/"))) continue;
    const QString type = QDir(box_->Data() + QStringLiteral("/mime")).relativeFilePath(path);
    named.insert(type.left(type.size() - 4));
  }
  std::set<QString> expected = {QStringLiteral("application/x-other"),
                                QStringLiteral("application/vnd.hp-hpgl")};
  for (const TMimeTypeInfo& info : MimeTypeInfos())
    if (info.Comment) expected.insert(QString::fromLatin1(info.Type));
  EXPECT_EQ(QStringList(named.begin(), named.end()).join(' ').toStdString(),
            QStringList(expected.begin(), expected.end()).join(' ').toStdString());
  // The HPGL type only gets globs: its name, comment and icon stay the system's.
  const QByteArray hpgl =
      ReadAll(box_->Data() + QStringLiteral("/mime/application/vnd.hp-hpgl.xml"));
  EXPECT_FALSE(hpgl.contains("<comment")) << hpgl.toStdString();
  EXPECT_FALSE(hpgl.contains("icon")) << hpgl.toStdString();
}

TEST_F(AssocSilentRun, XdgMimeNamesTheViewerAsDefault) {
  for (const QString& type : RegisteredTypes()) {
    SCOPED_TRACE(type.toStdString());
    EXPECT_EQ(QueryDefault(*box_, type).toStdString(), kDesktopId);
  }
  EXPECT_EQ(text_default_before_.toStdString(), "other.desktop");
  EXPECT_EQ(QueryDefault(*box_, QStringLiteral("text/plain")), text_default_before_);
  // Everything but our lines is kept around them.
  const QByteArray list = ReadAll(box_->Config() + QStringLiteral("/mimeapps.list"));
  EXPECT_TRUE(
      list.startsWith("[Added Associations]\ntext/plain=other.desktop;\n\n"
                      "[Default Applications]\ntext/plain=other.desktop\n"
                      "model/stl=vexlora.desktop\na broken line\n"))
      << list.toStdString();
}

TEST_F(AssocSilentRun, GioGivesOurTypesOnlyToOurFiles) {
  for (const TSample& s : Samples()) {
    SCOPED_TRACE(s.name);
    const QString expected = s.type ? QString::fromLatin1(s.type) : types_before_[s.name];
    EXPECT_EQ(ContentType(*box_, SamplePath(s)).toStdString(), expected.toStdString());
  }
}

TEST_F(AssocSilentRun, TheIconsLoadAtTheirSizes) {
  EnsureGuiApp();
  const QString hicolor = box_->Data() + QStringLiteral("/icons/hicolor");
  for (int size : IconSizes()) {
    SCOPED_TRACE(size);
    QImageReader png(hicolor + QStringLiteral("/%1x%1/apps/vexlora.png").arg(size));
    EXPECT_EQ(png.format(), "png");
    EXPECT_EQ(png.read().size(), QSize(size, size));
  }
  QSvgRenderer svg(hicolor + QStringLiteral("/scalable/apps/vexlora.svg"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBoxF().width(), svg.viewBoxF().height());
  // The icon theme finds every size by the entry's icon name.
  QIcon::setThemeSearchPaths(
      {box_->Data() + QStringLiteral("/icons"), QStringLiteral("/usr/share/icons")});
  QIcon::setThemeName(QStringLiteral("hicolor"));
  const QIcon icon = QIcon::fromTheme(QString::fromLatin1(kIconName));
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (int size : IconSizes()) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  // The desktop's own picture loader draws the scalable icon: an opaque middle, round corners.
  const QString drawn = box_->Root() + QStringLiteral("/svg_drawn.png");
  const TRun run = RunProgram(QStringLiteral("gdk-pixbuf-thumbnailer"),
                              {QStringLiteral("-s"), QStringLiteral("64"),
                               hicolor + QStringLiteral("/scalable/apps/vexlora.svg"), drawn},
                              box_->Env());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QImage picture(drawn);
  ASSERT_EQ(picture.size(), QSize(64, 64));
  EXPECT_EQ(qAlpha(picture.pixel(32, 32)), 255);
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(63, 0)), 0) << "the right corners are round as well";
}

// The arguments the viewer's stand-in was started with, once it has run: a launch does not wait
// for the program.
QString RecordedArguments(const TAssocSandbox& box) {
  const QDeadlineTimer deadline(60000);
  while (!QFileInfo::exists(box.Record()) && !deadline.hasExpired()) QThread::msleep(20);
  const QString said = QString::fromUtf8(ReadAll(box.Record()));
  QFile::remove(box.Record());
  return said;
}

TEST(AssocLaunch, GioStartsTheViewerWithTheFileAsItsOneArgument) {
  const TAssocSandbox box(QStringLiteral("odd dir $HOME \"q\" 'q' back\\slash"));
  AddOtherProgram(box);
  const TRun run = box.RunSilent();
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QString entry = box.Data() + QStringLiteral("/applications/vexlora.desktop");
  const TRun valid = RunProgram(QStringLiteral("desktop-file-validate"), {entry}, box.Env());
  EXPECT_EQ(valid.ExitCode, 0) << valid.Out.toStdString();
  const QString file = box.Root() + QStringLiteral("/my part's \"best\" $1.stl");
  WriteAll(file, "solid a\nendsolid a\n");
  const TRun launch =
      RunProgram(QStringLiteral("gio"), {QStringLiteral("launch"), entry, file}, box.Env());
  ASSERT_EQ(launch.ExitCode, 0) << launch.Err.toStdString();
  EXPECT_EQ(RecordedArguments(box).toStdString(), ("1\n" + file + "\n").toStdString());
  // Opening a file as a double click in the file manager does: its type's default program.
  const QString scene = box.Root() + QStringLiteral("/the scene.vxl");
  WriteAll(scene, QByteArray("VXL\x08Start2\x05\x00\x09", 13));
  for (const QString& f : {file, scene}) {
    SCOPED_TRACE(f.toStdString());
    const TRun open = RunProgram(QStringLiteral("gio"), {QStringLiteral("open"), f}, box.Env());
    ASSERT_EQ(open.ExitCode, 0) << open.Err.toStdString();
    EXPECT_EQ(RecordedArguments(box).toStdString(), ("1\n" + f + "\n").toStdString());
  }
}

TEST(AssocSecondRun, LeavesEveryFileByteForByte) {
  const TAssocSandbox box;
  AddOtherProgram(box);
  ASSERT_EQ(box.RunSilent().ExitCode, 0);
  const auto first = Snapshot(box.Root());
  ASSERT_EQ(box.RunSilent().ExitCode, 0);
  const auto second = Snapshot(box.Root());
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [path, bytes] : first) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(second.count(path));
    EXPECT_TRUE(second.at(path) == bytes);
  }
  const QByteArray list = ReadAll(box.Config() + QStringLiteral("/mimeapps.list"));
  EXPECT_TRUE(list.startsWith("[Added Associations]\ntext/plain=other.desktop;\n"));
  EXPECT_TRUE(list.contains("\ntext/plain=other.desktop\n"));
}

TEST(AssocFailures, NameTheFolderAndChangeNothing) {
  struct Row {
    const char* name;
    const char* data;     // below the sandbox
    const char* config;   // below the sandbox
    const char* blocked;  // what the message names, below the sandbox
    bool root_can;        // root writes there all the same: the row needs another user
  };
  const Row rows[] = {
      {"data folder below a file", "blocker/data", "config", "blocker/data/applications", false},
      {"config folder below a file", "data", "blocker/config", "blocker/config", false},
      {"mimeapps.list is a folder", "data", "config", "config/mimeapps.list", false},
      {"data folder without write permission", "locked/data", "config", "locked/data/applications",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.root_can && geteuid() == 0) continue;
    TAssocSandbox box;
    AddOtherProgram(box);
    WriteAll(box.Root() + QStringLiteral("/blocker"), "a file\n");
    QDir().mkpath(box.Root() + QStringLiteral("/locked"));
    QFile::setPermissions(box.Root() + QStringLiteral("/locked"),
                          QFile::ReadOwner | QFile::ExeOwner);
    if (QString(row.blocked) == QLatin1String("config/mimeapps.list")) {
      QFile::remove(box.Config() + QStringLiteral("/mimeapps.list"));
      QDir().mkpath(box.Config() + QStringLiteral("/mimeapps.list/inside"));
    }
    box.SetEnv(QStringLiteral("XDG_DATA_HOME"), box.Root() + '/' + row.data);
    box.SetEnv(QStringLiteral("XDG_CONFIG_HOME"), box.Root() + '/' + row.config);
    const auto before = Snapshot(box.Root());
    const TRun run = box.RunSilent();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err.toStdString(),
              (CannotWriteMessage(box.Root() + '/' + row.blocked) + '\n').toStdString());
    EXPECT_TRUE(Snapshot(box.Root()) == before) << "nothing is written, not even a folder";
  }
}

// The registration as the window runs it, in this process.
class AssocRegister : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  TAssocSetup Setup() const { return SetupFor(box_.Viewer(), false, box_.Env()); }
  static TFileTypeChoice Boxes(std::initializer_list<int> numbers) {
    TFileTypeChoice choice{};
    const std::vector<TFileTypeRow>& rows = FileTypeRows();
    for (size_t i = 0; i < rows.size(); ++i)
      for (int n : numbers) choice[i] = choice[i] || rows[i].Box == n;
    return choice;
  }
  QStringList EntryTypes() const {
    return DesktopEntryMimeTypes(
        ReadAll(box_.Data() + QStringLiteral("/applications/vexlora.desktop")));
  }
  QByteArray Defaults() const { return ReadAll(box_.Config() + QStringLiteral("/mimeapps.list")); }
  TAssocSandbox box_;
};

TEST_F(AssocRegister, TypesRegisteredBeforeStay) {
  ASSERT_FALSE(RegisterFileTypes(Boxes({1}), Setup()).Failed);
  EXPECT_EQ(EntryTypes(), QStringList({QStringLiteral("application/x-vexlora-scene")}));
  EXPECT_EQ(Defaults(), "\n[Default Applications]\napplication/x-vexlora-scene=vexlora.desktop\n");
  // The user sets another program for our scenes; a later registration of STL keeps that.
  WriteAll(box_.Config() + QStringLiteral("/mimeapps.list"),
           "[Default Applications]\napplication/x-vexlora-scene=other.desktop\n");
  ASSERT_FALSE(RegisterFileTypes(Boxes({2}), Setup()).Failed);
  EXPECT_EQ(EntryTypes(), QStringList({QStringLiteral("application/x-vexlora-scene"),
                                       QStringLiteral("model/stl")}));
  EXPECT_EQ(Defaults(),
            "[Default Applications]\napplication/x-vexlora-scene=other.desktop\n"
            "model/stl=vexlora.desktop\n");
  EXPECT_TRUE(ReadAll(box_.Data() + QStringLiteral("/mime/globs2"))
                  .contains(":application/x-vexlora-scene:*.vxl"));
}

TEST_F(AssocRegister, ALinkedMimeappsListStaysALink) {
  // Settings kept in a folder of their own and linked into place.
  const QString kept = box_.Root() + QStringLiteral("/dotfiles/mimeapps.list");
  WriteAll(kept, "[Default Applications]\ntext/plain=other.desktop\n");
  QDir().mkpath(box_.Config());
  ASSERT_TRUE(QFile::link(kept, box_.Config() + QStringLiteral("/mimeapps.list")));
  ASSERT_FALSE(RegisterFileTypes(Boxes({2}), Setup()).Failed);
  EXPECT_TRUE(QFileInfo(box_.Config() + QStringLiteral("/mimeapps.list")).isSymLink());
  EXPECT_EQ(ReadAll(kept),
            "[Default Applications]\ntext/plain=other.desktop\nmodel/stl=vexlora.desktop\n");
}

TEST_F(AssocRegister, LeftOutRowsRegisterNothing) {
  const TRegisterOutcome outcome = RegisterFileTypes(Boxes({10, 15, 16, 17}), Setup());
  EXPECT_FALSE(outcome.Failed);
  EXPECT_TRUE(Snapshot(box_.Data()).empty());
  EXPECT_TRUE(Snapshot(box_.Config()).empty());
}

TEST_F(AssocRegister, WithoutTheDatabaseToolsTheFilesAreStillWritten) {
  QDir().mkpath(box_.Root() + QStringLiteral("/nothing"));
  box_.SetEnv(QStringLiteral("PATH"), box_.Root() + QStringLiteral("/nothing"));
  EXPECT_FALSE(RegisterFileTypes(Boxes({2}), Setup()).Failed);
  EXPECT_EQ(EntryTypes(), QStringList({QStringLiteral("model/stl")}));
  EXPECT_FALSE(QFileInfo::exists(box_.Data() + QStringLiteral("/mime/globs2")));
  EXPECT_FALSE(QFileInfo::exists(box_.Data() + QStringLiteral("/applications/mimeinfo.cache")));
}

TEST_F(AssocRegister, AFailingDatabaseToolIsReported) {
  WriteAll(box_.Root() + QStringLiteral("/tools/update-mime-database"),
           "#!/bin/sh\necho 'the database is broken' >&2\nexit 3\n", true);
  box_.SetEnv(QStringLiteral("PATH"),
              box_.Root() + QStringLiteral("/tools:") + box_.Env().value(QStringLiteral("PATH")));
  const TRegisterOutcome outcome = RegisterFileTypes(Boxes({1, 2}), Setup());
  EXPECT_TRUE(outcome.Failed);
  EXPECT_EQ(outcome.Message.toStdString(),
            ("Set File Associations unsuccessful. update-mime-database " + box_.Data() +
             "/mime failed: the database is broken")
                .toStdString());
  // The defaults come last: they are not set for types the desktop does not know.
  EXPECT_FALSE(QFileInfo::exists(box_.Config() + QStringLiteral("/mimeapps.list")));
}

TEST_F(AssocRegister, APathTheEntryCannotHoldIsRefused) {
  const QString odd = box_.Bin() + QStringLiteral("/line\nbreak");
  QDir().mkpath(odd);
  WriteAll(odd + QStringLiteral("/vexlora"), "#!/bin/sh\n", true);
  TAssocSetup setup = Setup();
  setup.ViewerExePath = FindViewerExe(odd);
  ASSERT_FALSE(setup.ViewerExePath.isEmpty());
  const TRegisterOutcome outcome = RegisterFileTypes(Boxes({1}), setup);
  EXPECT_TRUE(outcome.Failed);
  EXPECT_TRUE(outcome.Message.contains(QStringLiteral("cannot be written in a desktop entry")));
  EXPECT_TRUE(Snapshot(box_.Data()).empty());
}

TEST(AssocFolders, UserAndSystemFolders) {
  struct Row {
    const char* name;
    bool system;
    std::vector<std::pair<const char*, const char*>> env;
    const char* data;
    const char* config;
    bool problem;
  };
  const Row rows[] = {
      {"the user's variables",
       false,
       {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
       "/d",
       "/c",
       false},
      {"their defaults below the home folder",
       false,
       {{"HOME", "/home/u"}},
       "/home/u/.local/share",
       "/home/u/.config",
       false},
      {"relative paths are not used",
       false,
       {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", "c"}},
       "/home/u/.local/share",
       "/home/u/.config",
       false},
      {"no home folder", false, {{"XDG_DATA_HOME", "/d"}}, "/d", "", true},
      {"root: the system folders",
       true,
       {{"HOME", "/root"}, {"XDG_DATA_HOME", "/d"}},
       "/usr/local/share",
       "/etc/xdg",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QProcessEnvironment env;
    for (const auto& [name, value] : row.env) env.insert(name, value);
    const TAssocFolders f = TargetFolders(row.system, env);
    EXPECT_EQ(f.Data.toStdString(), row.data);
    EXPECT_EQ(f.Config.toStdString(), row.config);
    EXPECT_EQ(f.System, row.system);
    EXPECT_EQ(!f.Problem.isEmpty(), row.problem);
  }
}

}  // namespace
}  // namespace vx
