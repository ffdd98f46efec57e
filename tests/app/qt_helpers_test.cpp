#include "app/qt_helpers.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"

#include <QColorDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <deque>

namespace vx {
namespace {

TEST(OpenURL, OnlyWebAndMailAddressesReachTheDesktop) {
  std::vector<QString> opened;
  SetUrlOpener([&](const QUrl& u) {
    opened.push_back(u.toString());
    return true;
  });
  const std::string long_url = "https://www.example.org/" + std::string(120, 'a');
  const struct {
    std::string url;
    bool allowed;
  } rows[] = {
      {"http://www.example.org/pages/en/download_e.htm", true},
      {"https://www.example.org/eula/eula_e.htm", true},
      {"HTTPS://WWW.EXAMPLE.ORG/", true},
      {"mailto:support@example.org", true},
      {long_url, true},  // passed whole, not cut at 79 characters
      {"file:///usr/bin/xterm", false},
      {"/usr/bin/xterm", false},
      {"xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/x", false},
      {"http:///nohost", false},
      {"", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.url);
    opened.clear();
    EXPECT_EQ(OpenURL(r.url), r.allowed);
    EXPECT_EQ(opened.size(), r.allowed ? 1u : 0u);
  }
  opened.clear();
  EXPECT_TRUE(SendMailTo("help@example.org"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "mailto:help@example.org");
  opened.clear();
  EXPECT_EQ(OpenURL(long_url), true);
  EXPECT_EQ(opened[0].toStdString(), long_url);
  SetUrlOpener({});
}

// A file just written reaches the desktop as a file: address; a folder, a missing file, a
// relative path and an executable file do not.
TEST(OpenLocalFile, OnlyAWrittenDocumentReachesTheDesktop) {
  std::vector<QUrl> opened;
  SetUrlOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString doc = dir.filePath(QStringLiteral("scene \u00D8 #1.pdf"));
  const QString program = dir.filePath(QStringLiteral("run.sh"));
  for (const QString& name : {doc, program}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.7\n");
  }
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const struct {
    QString path;
    bool opened;
  } rows[] = {
      {doc, true},
      {program, false},
      {dir.path(), false},
      {dir.filePath(QStringLiteral("missing.pdf")), false},
      {QStringLiteral("scene.pdf"), false},
      {QString(), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path.toStdString());
    opened.clear();
    EXPECT_EQ(OpenLocalFile(r.path.toStdString()), r.opened);
    ASSERT_EQ(opened.size(), r.opened ? 1u : 0u);
    if (r.opened) {
      EXPECT_EQ(opened[0].scheme(), QStringLiteral("file"));
      EXPECT_EQ(opened[0].toLocalFile(), r.path) << "the name arrives whole, its # and all";
    }
  }
  SetUrlOpener({});
}

TEST(ParseEditFloat, CommaDegreeAndBlanks) {
  // A German number locale must not change how typed numbers are read.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  // The test command installs the locale (scripts/install-deps.sh).
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing";
  const struct {
    const char* text;
    bool ok;
    float value;
  } rows[] = {
      {"12,5\xC2\xB0", true, 12.5f},
      {" 3.25 ", true, 3.25f},
      {"-7", true, -7.0f},
      {"+2,5", true, 2.5f},
      {"1e3", true, 1000.0f},
      {"45\xC2\xB0 ", true, 45.0f},
      {"1,5,5", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"12 5", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
      {"++1", false, 0},
      {"1e99", false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    float v = -1;
    EXPECT_EQ(ParseEditFloat(r.text, v), r.ok);
    if (r.ok) {
      EXPECT_FLOAT_EQ(v, r.value);
    }
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

class QtHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
    SetUiHooks(&hooks);
  }
  void TearDown() override { SetUiHooks(nullptr); }
  TScriptedHooks hooks;
};

TEST_F(QtHelperTest, ReadFloatFromEditReportsTheCallersMessage) {
  QLineEdit edit;
  float v = 0;
  edit.setText(QString::fromUtf8("12,5°"));
  EXPECT_FALSE(ReadFloatFromEdit(&edit, "Please enter a number!", v));
  EXPECT_FLOAT_EQ(v, 12.5f);
  EXPECT_TRUE(hooks.Messages.empty());
  edit.setText("twelve");
  EXPECT_TRUE(ReadFloatFromEdit(&edit, "Please enter a number!", v));
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, "Please enter a number!");
  EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(hooks.Messages[0].Buttons, static_cast<uint32_t>(mbOK));
  EXPECT_FLOAT_EQ(v, 12.5f);
}

TEST_F(QtHelperTest, ChooseSaveFileName) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  {
    QFile f(QString::fromStdString(folder + "old.stl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    const char* label;
    const char* ext;
    std::vector<std::string> dialog;  // names the dialog returns, in turn; then cancel
    std::deque<int> answers;
    std::string expected;
    size_t questions;
  } rows[] = {
      {"extension appended", "stl", {"new"}, {}, "new.stl", 0},
      {"extension kept in other case", ".stl", {"New.STL"}, {}, "New.STL", 0},
      {"other extension gets one more", "stl", {"part.obj"}, {}, "part.obj.stl", 0},
      {"existing file, Yes", "stl", {"old.stl"}, {mrYes}, "old.stl", 1},
      {"existing file, No, then a new name", "stl", {"old", "other"}, {mrNo}, "other.stl", 1},
      {"cancelled", "stl", {}, {}, "", 0},
      {"No, then cancelled", "stl", {"old.stl"}, {mrNo}, "", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    hooks.Messages.clear();
    hooks.Answers = r.answers;
    size_t next = 0;
    std::string name = "leftover";
    ChooseSaveFileName(r.ext, name, [&](std::string& chosen) {
      if (next >= r.dialog.size()) return false;
      chosen = folder + r.dialog[next++];
      return true;
    });
    EXPECT_EQ(name, r.expected.empty() ? "" : folder + r.expected);
    ASSERT_EQ(hooks.Messages.size(), r.questions);
    if (r.questions) {
      EXPECT_EQ(hooks.Messages[0].Text,
                "File " + folder + "old.stl exists! Do you want to overwrite it?");
      EXPECT_EQ(hooks.Messages[0].Buttons, static_cast<uint32_t>(mbYes | mbNo));
    }
  }
}

TEST_F(QtHelperTest, ColourDialogCustomColoursRoundTrip) {
  TMemorySettingsBackend store;
  SetSettingsBackend(&store);
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, QColor(i, 2 * i, 3 * i));
  StoreColorDialogCustomColors();
  EXPECT_EQ(g.Store.CustomColorValues[5], 0x0F0A05u);  // red in the low byte
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, QColor(Qt::black));
  LoadColorDialogCustomColors();
  EXPECT_EQ(QColorDialog::customColor(5), QColor(5, 10, 15));
  SetSettingsBackend(nullptr);
}

}  // namespace
}  // namespace vx
