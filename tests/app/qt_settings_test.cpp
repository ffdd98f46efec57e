#include "app/qt_settings_storage.h"
#include "model/globals.h"
#include "model/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(StoredText, KindsSurviveTheTextForm) {
  const struct {
    const char* label;
    TStoredValue value;
    std::string text;
  } rows[] = {
      {"integer", TStoredValue::FromInteger(-12), "-12"},
      {"binary", TStoredValue::FromBinary({0x9a, 0x00, 0xff}), "hex:9a00ff"},
      {"empty binary", TStoredValue::FromBinary({}), "hex:"},
      {"plain string", TStoredValue::FromString("C:/a b.stl"), "C:/a b.stl"},
      {"empty string", TStoredValue::FromString(""), ""},
      {"string of digits", TStoredValue::FromString("42"), "str:42"},
      {"string like binary", TStoredValue::FromString("hex:00"), "str:hex:00"},
      {"string with the marker", TStoredValue::FromString("str:x"), "str:str:x"},
      {"string like bad binary", TStoredValue::FromString("hex:zz"), "hex:zz"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(EncodeStoredText(r.value), r.text);
    EXPECT_EQ(DecodeStoredText(r.text), r.value);
  }
  // Hand-written texts that are none of the two number forms read as strings.
  for (const char* text : {"hex:abc", "99999999999", "0.5", "12abc", " 7"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DecodeStoredText(text).Kind, TStoredKind::String);
  }
}

class QtSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    user_path = dir.filePath("user/Vexlora.conf").toStdString();
    machine_path = dir.filePath("machine/Vexlora.conf").toStdString();
    ResetProgramState();
    Rebind();
  }
  void TearDown() override { SetSettingsBackend(nullptr); }

  // A new backend object, as after a restart of the program.
  void Rebind() {
    backend = std::make_unique<TQtSettingsBackend>(user_path, machine_path);
    SetSettingsBackend(backend.get());
  }
  void WriteFile(const std::string& path, const char* text) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  QString ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
  }
  TStoredValue Stored(const std::string& name) {
    auto k = backend->OpenUserKey(false);
    TStoredValue v;
    EXPECT_TRUE(k && k->Read(name, v)) << name;
    return v;
  }

  QTemporaryDir dir;
  std::string user_path, machine_path;
  std::unique_ptr<TQtSettingsBackend> backend;
};

TEST_F(QtSettingsTest, FreshFileGetsEveryDefaultAndSurvivesARestart) {
  EXPECT_EQ(backend->OpenUserKey(false), nullptr);
  LoadSettings();
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(user_path)));
  EXPECT_EQ(Stored("FirstStart"), TStoredValue::FromInteger(80));
  EXPECT_EQ(Stored("StlColorR"), TStoredValue::FromBinary(EncodeDouble(0.7)));
  EXPECT_EQ(Stored("ShortMessageFile"), TStoredValue::FromString(""));

  g.Settings.ShortMessageFile = "12345";  // digits only: must come back as a string
  g.Settings.StlColorG = 0.125f;
  g.Settings.Setting2D_BackgroundColor = 3;
  g.Settings.PerspectiveView = true;
  SaveSettings(false);
  AddRecentFile("1/tmp/a, b.stl");
  AddRecentFile("2/tmp/plan.dxf");

  ResetProgramState();
  Rebind();
  LoadSettings();
  LoadRecentFiles();
  EXPECT_EQ(g.Settings.ShortMessageFile, "12345");
  EXPECT_FLOAT_EQ(g.Settings.StlColorG, 0.125f);
  EXPECT_EQ(g.Settings.Setting2D_BackgroundColor, 3);
  EXPECT_TRUE(g.Settings.PerspectiveView);
  ASSERT_EQ(g.Store.RecentFiles.size(), 2u);
  EXPECT_EQ(g.Store.RecentFiles[0], "2/tmp/plan.dxf");
  EXPECT_EQ(g.Store.RecentFiles[1], "1/tmp/a, b.stl");
}

TEST_F(QtSettingsTest, HandEditedValuesOfTheWrongKindAreRewritten) {
  WriteFile(user_path,
            "[General]\n"
            "FirstStart=80\n"
            "StlColorR=abc\n"
            "InfoWindowSize=200\n"
            "Transparency=400\n"
            "WinWidth=1000\n"
            "Back_Red=hex:0000000000000000\n"
            "Units=a, b\n");
  LoadSettings();
  EXPECT_FLOAT_EQ(g.Settings.StlColorR, 0.7f);
  EXPECT_EQ(g.Settings.InfoWindowSize, 154);
  EXPECT_EQ(g.Settings.Transparency, 55);
  EXPECT_EQ(g.Settings.WinWidth, 1000);
  EXPECT_FLOAT_EQ(g.Settings.Back_Red, 0.753f);  // Back_Top missing: the group defaults
  Rebind();
  EXPECT_EQ(Stored("StlColorR"), TStoredValue::FromBinary(EncodeDouble(0.7)));
  EXPECT_EQ(Stored("InfoWindowSize"), TStoredValue::FromInteger(200));
  EXPECT_EQ(Stored("Transparency"), TStoredValue::FromInteger(55));
  EXPECT_EQ(Stored("Back_Red"), TStoredValue::FromBinary(EncodeDouble(0.0)));
  EXPECT_EQ(Stored("Units"), TStoredValue::FromInteger(g.Startup.LocaleUnits));
}

TEST_F(QtSettingsTest, PlatformsComeBackInNumberOrder) {
  g.Store.PlatformList.assign(1, TRPPlatform());
  for (int i = 1; i <= 11; ++i) {
    TRPPlatform p;
    p.Name = "P" + std::to_string(i);
    p.SizeY = static_cast<float>(i);
    g.Store.PlatformList.push_back(p);
  }
  SavePlatforms();
  ResetProgramState();
  Rebind();
  {
    // The file lists Pf10 and Pf11 before Pf2.
    auto k = backend->OpenUserKey(false)->OpenSubKey("Platforms", false);
    ASSERT_TRUE(k);
    auto names = k->ValueNames();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[1], "Pf10");
  }
  LoadSettings();
  ASSERT_EQ(g.Store.PlatformList.size(), 12u);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(g.Store.PlatformList[i].Name, "P" + std::to_string(i));
}

TEST_F(QtSettingsTest, MachineFileIsReadButNeverWritten) {
  const char* machine = "[General]\nMail=admin@example.org\nLanguage=deu\n";
  WriteFile(machine_path, machine);
  LoadSettings();
  EXPECT_EQ(g.Startup.SupportMail, "admin@example.org");
  EXPECT_EQ(g.Startup.LanguageCode, "deu");
  EXPECT_EQ(ReadFile(machine_path), QString::fromLatin1(machine));
}

TEST_F(QtSettingsTest, CustomColoursCreateNothingWhenAbsent) {
  LoadCustomColors();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(user_path)));
  g.Store.CustomColorValues[0] = 0x123456;
  SaveCustomColors();
  EXPECT_TRUE(ReadFile(user_path).contains("ColorA=str:123456"));
  g.Store.CustomColorValues[0] = 0;
  Rebind();
  LoadCustomColors();
  EXPECT_EQ(g.Store.CustomColorValues[0], 0x123456u);
}

}  // namespace
}  // namespace vx
