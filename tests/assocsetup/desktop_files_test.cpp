// The texts the association tool writes, read back by the desktop's own tools: the defaults as
// `xdg-mime default` writes them, the MIME package as update-mime-database compiles it.
#include "assoc_sandbox.h"

#include "assocsetup/desktop_files.h"
#include "assocsetup/file_types.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::ReadAll;
using test::RunProgram;
using test::WriteAll;

TEST(ExecProgram, QuotesWhatTheLauncherWouldRead) {
  struct Row {
    const char* path;
    const char* value;  // as it stands in the file
  };
  const Row rows[] = {
      {"/usr/bin/vexlora", "/usr/bin/vexlora"},
      {"/opt/my apps/vexlora", "\"/opt/my apps/vexlora\""},
      {"/opt/$HOME/vexlora", "\"/opt/\\\\$HOME/vexlora\""},
      {"/opt/a\"b/vexlora", "\"/opt/a\\\\\"b/vexlora\""},
      {"/opt/a\\b/vexlora", "\"/opt/a\\\\\\\\b/vexlora\""},
      {"/opt/a`b/vexlora", "\"/opt/a\\\\`b/vexlora\""},
      {"/opt/it's/vexlora", "\"/opt/it's/vexlora\""},
      // The desktop's launcher looks for the program before it reads "%%" as "%".
      {"/opt/50%/vexlora", ""},
      {"bin/vexlora", ""},
      {"/opt/a\nb/vexlora", ""},
      {"/opt/a\tb/vexlora", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ExecProgram(QString::fromUtf8(row.path)).toStdString(), row.value);
  }
}

// mimeapps.list as `xdg-mime default vexlora.desktop TYPE` leaves it, one type after the other.
QByteArray XdgMimeDefaults(const QByteArray& before, bool file_there, const QStringList& types) {
  QTemporaryDir dir;
  const QString list = dir.path() + QStringLiteral("/config/mimeapps.list");
  QDir().mkpath(dir.path() + QStringLiteral("/config"));
  if (file_there) WriteAll(list, before);
  QProcessEnvironment env = test::TAssocSandbox().Env();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
  for (const QString& type : types) {
    const test::TRun run =
        RunProgram(QStringLiteral("xdg-mime"), {QStringLiteral("default"), kDesktopId, type}, env);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  }
  return ReadAll(list);
}

TEST(MimeappsDefaults, AsXdgMimeWritesThem) {
  struct Row {
    const char* name;
    QByteArray before;
    bool there;
  };
  const Row rows[] = {
      {"no file", "", false},
      {"empty file", "", true},
      {"lines without a group", "some words\nkey=value\n", true},
      {"only added associations", "[Added Associations]\nmodel/stl=other.desktop;\n", true},
      {"our type set to another program, blanks before the next group",
       "[Default Applications]\nmodel/stl=other.desktop;\ntext/plain=edit.desktop\n\n\n"
       "[Added Associations]\ntext/plain=edit.desktop;\n",
       true},
      {"two default groups",
       "[Default Applications]\ntext/plain=edit.desktop\n[Removed Associations]\nx/y=z;\n"
       "[Default Applications]\nmodel/stl=other.desktop\n",
       true},
      {"broken lines, CR LF and no final line break",
       "[Default Applications\r\nmodel/stl\r\n=\r\n[Default Applications]\r\ntext/plain=e.desktop",
       true},
  };
  const QStringList types = {QStringLiteral("model/stl"),
                             QStringLiteral("application/x-vexlora-scene")};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray ours = WithDefaults(row.before, types, QString::fromLatin1(kDesktopId));
    EXPECT_EQ(ours.toStdString(), XdgMimeDefaults(row.before, row.there, types).toStdString());
    // A second registration changes nothing.
    EXPECT_EQ(WithDefaults(ours, types, QString::fromLatin1(kDesktopId)), ours);
  }
}

// The globs2 lines update-mime-database makes of the package, without the comment lines.
QStringList CompiledGlobs(const QByteArray& package) {
  QTemporaryDir dir;
  WriteAll(dir.path() + QStringLiteral("/mime/packages/vexlora.xml"), package);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
  const test::TRun run = RunProgram(QStringLiteral("update-mime-database"),
                                    {dir.path() + QStringLiteral("/mime")}, env);
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Err.toStdString(), "") << "the package is read without a warning";
  QStringList lines;
  for (const QByteArray& line : ReadAll(dir.path() + QStringLiteral("/mime/globs2")).split('\n'))
    if (!line.isEmpty() && !line.startsWith('#')) lines.append(QString::fromUtf8(line));
  return lines;
}

TEST(MimePackage, GlobsOtherTypesHoldAreLeftToThem) {
  struct Row {
    const char* name;
    const char* type;
    std::vector<std::pair<const char*, const char*>> claims;
    QStringList globs;  // what the compiled database gives the type
  };
  const Row rows[] = {
      {"a standard type gets the extensions it lacks",
       "application/vnd.hp-hpgl",
       {{"*.hpgl", "application/vnd.hp-hpgl"}},
       {"50:application/vnd.hp-hpgl:*.plt", "50:application/vnd.hp-hpgl:*.plo",
        "50:application/vnd.hp-hpgl:*.hp2", "50:application/vnd.hp-hpgl:*.hpg",
        "50:application/vnd.hp-hpgl:*.hg", "50:application/vnd.hp-hpgl:*.hgl"}},
      {"an extension another program holds is left out",
       "application/vnd.hp-hpgl",
       {{"*.plt", "application/x-plotter"}, {"*.HG", "text/x-other"}},
       {"50:application/vnd.hp-hpgl:*.plo", "50:application/vnd.hp-hpgl:*.hp2",
        "50:application/vnd.hp-hpgl:*.hpg", "50:application/vnd.hp-hpgl:*.hgl"}},
      {"a type with a content match takes a shared extension at a low weight",
       "application/x-vexlora-asc",
       {{"*.asc", "text/plain"}, {"*.asc", "application/pgp-signature"}},
       {"10:application/x-vexlora-asc:*.asc"}},
      {"the globs our own package gave before are kept",
       "application/x-vexlora-scene",
       {{"*.vxl", "application/x-vexlora-scene"}},
       {"50:application/x-vexlora-scene:*.vxl"}},
      {"a standard type with all its extensions gets nothing", "model/stl", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TGlobClaims claims;
    for (const auto& [pattern, type] : row.claims)
      AddGlobClaims(QByteArray("50:") + type + ':' + pattern + '\n', claims);
    QStringList globs = CompiledGlobs(MimePackageText({QString::fromLatin1(row.type)}, claims));
    QStringList expected = row.globs;
    globs.sort();
    expected.sort();
    EXPECT_EQ(globs.join('\n').toStdString(), expected.join('\n').toStdString());
  }
}

TEST(DesktopEntry, TypesOfTheEntryAreReadBack) {
  const QStringList types = {QStringLiteral("model/stl"), QStringLiteral("model/step")};
  EXPECT_EQ(DesktopEntryMimeTypes(DesktopEntryText(QStringLiteral("/v"), types)), types);
  // Only the types of the entry's own group count.
  EXPECT_EQ(DesktopEntryMimeTypes("[Desktop Action x]\nMimeType=a/b;\n[Desktop Entry]\n"
                                  "MimeType = model/stl; ;model/obj\n"),
            QStringList({QStringLiteral("model/stl"), QStringLiteral("model/obj")}));
}

}  // namespace
}  // namespace vx
