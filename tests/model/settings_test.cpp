#include "model/settings.h"
#include "model/dialog_answers.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetSettingsBackend(&store);
    SetUiHooks(&hooks);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    SetDialogAnswerStore({});
    ClearInMemoryDialogAnswers();
  }

  TMemorySettingsBackend::Node& Root() { return store.User; }
  void Put(const std::string& name, TStoredValue v) {
    store.UserExists = true;
    Root().Values[name] = std::move(v);
  }
  void PutFloat(const std::string& name, double v) {
    Put(name, TStoredValue::FromBinary(EncodeDouble(v)));
  }
  bool Has(const std::string& name) { return Root().Values.count(name) != 0; }
  const TStoredValue& At(const std::string& name) { return Root().Values.at(name); }
  double StoredDouble(const std::string& name) {
    double d = -1;
    EXPECT_TRUE(DecodeDouble(At(name).Bytes, d)) << name;
    return d;
  }
  // A start after the first one: the questions are not asked.
  void MarkStarted() { Put("FirstStart", TStoredValue::FromInteger(80)); }

  TMemorySettingsBackend store;
  TScriptedHooks hooks;
};

// ---- Fresh store ----

TEST_F(SettingsTest, FreshStoreHoldsEveryDefaultAfterFirstStart) {
  g.Startup.LocaleUnits = 1;
  g.Startup.WheelMousePresent = true;
  LoadSettings();

  struct Row {
    const char* name;
    TStoredKind kind;
    double value;
  };
  const Row rows[] = {
      {"AutoUpdate", TStoredKind::Integer, 1},
      {"PreHighlighte", TStoredKind::Integer, 1},
      {"SaveStrips", TStoredKind::Integer, 1},
      {"TipVersion", TStoredKind::Integer, 79},
      {"LastTip", TStoredKind::Integer, 0},
      {"FirstStart", TStoredKind::Integer, 80},
      {"InfoWindowSize", TStoredKind::Integer, 154},
      {"SortShellsOnLoad", TStoredKind::Integer, 3},
      {"SortShellsOnLoadDirection", TStoredKind::Integer, 2},
      {"Units", TStoredKind::Integer, 1},
      {"RotScreenCenter", TStoredKind::Integer, 1},
      {"PerspectiveView", TStoredKind::Integer, 0},
      {"Load_sBad", TStoredKind::Integer, 1},
      {"FastMove", TStoredKind::Integer, 3},
      {"DisplayMode", TStoredKind::Integer, 1},
      {"FastMoveAutoOn", TStoredKind::Integer, 1},
      {"FastMoveAutoOff", TStoredKind::Integer, 2},
      {"DisplayBackfaces", TStoredKind::Integer, 3},
      {"ShowOrientation", TStoredKind::Integer, 1},
      {"ShowCS0", TStoredKind::Integer, 0},
      {"ShowBadEdges", TStoredKind::Integer, 0},
      {"ResetLokalShadeMode", TStoredKind::Integer, 1},
      {"SaveWindowSize", TStoredKind::Integer, 1},
      {"StlRandomColor", TStoredKind::Integer, 1},
      {"StlColorR", TStoredKind::Binary, 0.7},
      {"StlColorG", TStoredKind::Binary, 0.825},
      {"StlColorB", TStoredKind::Binary, 0.825},
      {"LoadColored", TStoredKind::Integer, 1},
      {"SaveColored", TStoredKind::Integer, 1},
      {"Transparency", TStoredKind::Integer, 55},
      {"Shiness", TStoredKind::Integer, 50},
      {"LightPosition0", TStoredKind::Binary, 4},
      {"LightPosition1", TStoredKind::Binary, 4},
      {"LightPosition2", TStoredKind::Binary, 26},
      {"HardwareAcceleration", TStoredKind::Integer, 0},
      {"DrawStrips", TStoredKind::Integer, 1},
      {"WheelZoom", TStoredKind::Integer, 60},
      {"PrintFormat", TStoredKind::Integer, 2},
      {"JpegQuality", TStoredKind::Integer, 90},
      {"AppyAA", TStoredKind::Integer, 1},
      {"Create3DSSmoothGroups", TStoredKind::Integer, 0},
      {"IGS_CreateBreps", TStoredKind::Integer, 0},
      {"STEP_CreateBreps", TStoredKind::Integer, 0},
      {"Back_Red", TStoredKind::Binary, 0.753},
      {"Back_Green", TStoredKind::Binary, 0.753},
      {"Back_Blue", TStoredKind::Binary, 0.753},
      {"Back_Top", TStoredKind::Binary, 0.5},
      {"Blend_Background", TStoredKind::Integer, 1},
      {"Smooth_Angle", TStoredKind::Binary, 0},
      {"Wire_Angle", TStoredKind::Binary, 20},
      {"WinLeft", TStoredKind::Integer, 0},
      {"WinTop", TStoredKind::Integer, 0},
      {"WinWidth", TStoredKind::Integer, 800},
      {"WinHeight", TStoredKind::Integer, 640},
      {"WindowState", TStoredKind::Integer, 1},
      {"PlaneTolerance", TStoredKind::Binary, 2},
      {"SurfaceTolerance", TStoredKind::Binary, 25},
      {"CView_LoadShow", TStoredKind::Integer, 0},
      {"AniTime", TStoredKind::Binary, 1.5},
      {"2D_Resolution", TStoredKind::Integer, 32},
      {"2D_CustomBackground_r", TStoredKind::Binary, 0.75},
      {"2D_CustomBackground_g", TStoredKind::Binary, 0.75},
      {"2D_CustomBackground_b", TStoredKind::Binary, 0.75},
      {"2D_BackgroundColor", TStoredKind::Integer, 1},
      {"Use2D_AALines", TStoredKind::Integer, 0},
      {"UseSmallLines", TStoredKind::Integer, 0},
      {"CurrentPlatform", TStoredKind::Integer, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(Has(r.name));
    ASSERT_EQ(At(r.name).Kind, r.kind);
    if (r.kind == TStoredKind::Integer) {
      EXPECT_EQ(At(r.name).Integer, r.value);
    } else {
      EXPECT_DOUBLE_EQ(StoredDouble(r.name), r.value);
    }
  }
  ASSERT_TRUE(Has("ShortMessageFile"));
  EXPECT_EQ(At("ShortMessageFile"), TStoredValue::FromString(""));
  EXPECT_TRUE(store.User.SubKeys.count("Platforms"));

  // Memory holds the defaults of the value record, plus the derived state.
  TSettingValues defaults;
  const TSettingValues& s = g.Settings;
  EXPECT_EQ(s.InfoWindowSize, defaults.InfoWindowSize);
  EXPECT_FLOAT_EQ(s.StlColorG, defaults.StlColorG);
  EXPECT_FLOAT_EQ(s.LightPosition[2], 26.0f);
  EXPECT_FLOAT_EQ(s.LightPosition[3], 0.0f);
  EXPECT_FLOAT_EQ(s.Back_Top, 0.5f);
  EXPECT_FLOAT_EQ(g.Display.BackgroundRed, 0.753f);
  EXPECT_FLOAT_EQ(g.Display.BackgroundTop, 0.5f);
  EXPECT_TRUE(g.Startup.ShowTips);
  EXPECT_EQ(g.Store.PlatformList.size(), 1u);
  // Nothing differs from the system here, so no question is asked.
  EXPECT_TRUE(hooks.Messages.empty());
}

TEST_F(SettingsTest, DefaultsThatFollowTheMachine) {
  g.Startup.LocaleUnits = 2;
  g.Startup.WheelMousePresent = false;
  g.Display.DrawStripsActive = false;
  LoadSettings();
  EXPECT_EQ(g.Settings.Units, 2);
  EXPECT_EQ(g.Settings.WheelZoom, 15);
  EXPECT_FALSE(g.Settings.DrawStrips);
  EXPECT_EQ(At("DrawStrips").Integer, 0);
  // A stored value decides whether strips are drawn.
  ResetProgramState();
  MarkStarted();
  Put("DrawStrips", TStoredValue::FromInteger(1));
  g.Display.DrawStripsActive = false;
  LoadSettings();
  EXPECT_TRUE(g.Display.DrawStripsActive);
}

// ---- Repair of bad values ----

TEST_F(SettingsTest, BadValuesAreReplacedByTheirDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* label;
    const char* name;
    TStoredValue stored;
    TStoredValue expected_after;  // what the store holds after the read
  };
  const TStoredValue binary_07 = TStoredValue::FromBinary(EncodeDouble(0.7));
  const Row rows[] = {
      {"int in range kept", "Transparency", TStoredValue::FromInteger(40),
       TStoredValue::FromInteger(40)},
      {"int above range", "Transparency", TStoredValue::FromInteger(76),
       TStoredValue::FromInteger(55)},
      {"int below range", "Transparency", TStoredValue::FromInteger(4),
       TStoredValue::FromInteger(55)},
      {"int as string", "Transparency", TStoredValue::FromString("40"),
       TStoredValue::FromInteger(55)},
      {"int as binary", "JpegQuality", TStoredValue::FromBinary({1, 2, 3, 4}),
       TStoredValue::FromInteger(90)},
      {"bool as string", "ShowCS0", TStoredValue::FromString("1"), TStoredValue::FromInteger(0)},
      {"float as string", "StlColorR", TStoredValue::FromString("0.5"), binary_07},
      {"float as integer", "StlColorR", TStoredValue::FromInteger(0), binary_07},
      {"float of 4 bytes", "StlColorR", TStoredValue::FromBinary({0, 0, 0, 0}), binary_07},
      {"float NaN", "StlColorR", TStoredValue::FromBinary(EncodeDouble(nan)), binary_07},
      {"float above range", "StlColorR", TStoredValue::FromBinary(EncodeDouble(1.0001)), binary_07},
      {"float at range end kept", "StlColorR", TStoredValue::FromBinary(EncodeDouble(1.0)),
       TStoredValue::FromBinary(EncodeDouble(1.0))},
      {"string as integer", "ShortMessageFile", TStoredValue::FromInteger(3),
       TStoredValue::FromString("")},
      {"info width 200 kept in store", "InfoWindowSize", TStoredValue::FromInteger(200),
       TStoredValue::FromInteger(200)},
      {"info width 400", "InfoWindowSize", TStoredValue::FromInteger(400),
       TStoredValue::FromInteger(154)},
      {"last tip 43", "LastTip", TStoredValue::FromInteger(43), TStoredValue::FromInteger(0)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    ResetProgramState();
    store = TMemorySettingsBackend();
    MarkStarted();
    Put(r.name, r.stored);
    LoadSettings();
    ASSERT_TRUE(Has(r.name));
    EXPECT_EQ(At(r.name), r.expected_after);
  }
}

TEST_F(SettingsTest, InfoWindowSizeSnapsToTheTwoWidths) {
  const struct {
    int32_t stored, in_memory;
  } rows[] = {{0, 154}, {200, 154}, {307, 154}, {308, 308}, {400, 154}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    ResetProgramState();
    MarkStarted();
    Put("InfoWindowSize", TStoredValue::FromInteger(r.stored));
    LoadSettings();
    EXPECT_EQ(g.Settings.InfoWindowSize, r.in_memory);
  }
}

TEST_F(SettingsTest, ABrokenBackgroundValueResetsTheWholeGroupInMemoryOnly) {
  MarkStarted();
  PutFloat("Back_Red", 0.1);
  PutFloat("Back_Green", 0.2);
  PutFloat("Back_Blue", 0.3);
  Put("Blend_Background", TStoredValue::FromInteger(0));
  LoadSettings();
  const TSettingValues& s = g.Settings;
  EXPECT_FLOAT_EQ(s.Back_Red, 0.753f);
  EXPECT_FLOAT_EQ(s.Back_Green, 0.753f);
  EXPECT_FLOAT_EQ(s.Back_Blue, 0.753f);
  EXPECT_FLOAT_EQ(s.Back_Top, 0.5f);
  EXPECT_TRUE(s.Blend_Background);
  // Only the missing value was written.
  EXPECT_DOUBLE_EQ(StoredDouble("Back_Red"), 0.1);
  EXPECT_DOUBLE_EQ(StoredDouble("Back_Blue"), 0.3);
  EXPECT_EQ(At("Blend_Background").Integer, 0);
  EXPECT_DOUBLE_EQ(StoredDouble("Back_Top"), 0.5);

  // With the group complete, the stored values are used.
  ResetProgramState();
  LoadSettings();
  EXPECT_FLOAT_EQ(g.Settings.Back_Red, 0.1f);
  EXPECT_FALSE(g.Settings.Blend_Background);
}

// ---- Round trip ----

TEST_F(SettingsTest, SavedPreferencesSurviveAFreshRead) {
  MarkStarted();
  TSettingValues& s = g.Settings;
  s.AutoUpdate = false;
  s.ShortMessageFile = "/home/u/start message.txt";
  s.InfoWindowSize = 308;
  s.Units = 2;
  s.FastMove = 1;
  s.FastMoveAutoOn = 4;
  s.FastMoveAutoOff = 6;
  s.StlColorR = 0.25f;
  s.Transparency = 30;
  s.LightPosition[1] = 12.5f;
  s.WheelZoom = 33;
  s.AniTime = 0;
  s.Setting2D_Resolution = 64;
  s.Setting2D_CustomBackgroundB = 200;
  s.UseSmallLines = true;
  SaveSettings(true);
  const TSettingValues saved = s;

  ResetProgramState();
  LoadSettings();
  EXPECT_EQ(g.Settings.AutoUpdate, saved.AutoUpdate);
  EXPECT_EQ(g.Settings.ShortMessageFile, saved.ShortMessageFile);
  EXPECT_EQ(g.Settings.InfoWindowSize, 308);
  EXPECT_EQ(g.Settings.Units, 2);
  EXPECT_EQ(g.Settings.FastMove, 1);
  EXPECT_EQ(g.Settings.FastMoveAutoOn, 4);
  EXPECT_EQ(g.Settings.FastMoveAutoOff, 6);
  EXPECT_FLOAT_EQ(g.Settings.StlColorR, 0.25f);
  EXPECT_EQ(g.Settings.Transparency, 30);
  EXPECT_FLOAT_EQ(g.Settings.LightPosition[1], 12.5f);
  EXPECT_EQ(g.Settings.WheelZoom, 33);
  EXPECT_FLOAT_EQ(g.Settings.AniTime, 0.0f);
  EXPECT_EQ(g.Settings.Setting2D_Resolution, 64);
  EXPECT_FLOAT_EQ(g.Settings.Setting2D_CustomBackgroundB, 200.0f);
  EXPECT_TRUE(g.Settings.UseSmallLines);
}

TEST_F(SettingsTest, FastMoveAutoIsWrittenOnlyWhenAsked) {
  g.Settings.FastMoveAutoOn = 7;
  SaveSettings(false);
  EXPECT_FALSE(Has("FastMoveAutoOn"));
  SaveSettings(true);
  EXPECT_EQ(At("FastMoveAutoOn").Integer, 7);
}

// ---- First start ----

TEST_F(SettingsTest, FirstStartAsksAndResetsTheFirstStartValues) {
  g.Startup.LocaleUnits = 1;
  Put("FirstStart", TStoredValue::FromInteger(79));
  Put("HardwareAcceleration", TStoredValue::FromInteger(1));
  Put("Units", TStoredValue::FromInteger(2));
  PutFloat("Smooth_Angle", 30);
  PutFloat("Wire_Angle", 45);
  Put("LastTip", TStoredValue::FromInteger(12));
  Put("FastMoveAutoOn", TStoredValue::FromInteger(5));
  PutFloat("Back_Red", 0.2);
  hooks.Answers = {mrOk, mrYes, mrYes};
  LoadSettings();

  ASSERT_EQ(hooks.Messages.size(), 3u);
  EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Information);
  EXPECT_NE(hooks.Messages[1].Text.find("Set Vexlora Units to: mm"), std::string::npos);
  EXPECT_NE(hooks.Messages[2].Text.find("Disable creation of Smooth Information"),
            std::string::npos);
  EXPECT_EQ(At("FirstStart").Integer, 80);
  EXPECT_EQ(At("LastTip").Integer, 0);
  EXPECT_EQ(At("FastMoveAutoOn").Integer, 1);
  EXPECT_DOUBLE_EQ(StoredDouble("Wire_Angle"), 20.0);
  EXPECT_DOUBLE_EQ(StoredDouble("Back_Red"), 0.753);
  EXPECT_EQ(At("Units").Integer, 1);
  EXPECT_DOUBLE_EQ(StoredDouble("Smooth_Angle"), 0.0);
  EXPECT_EQ(g.Settings.Units, 1);
  EXPECT_FLOAT_EQ(g.Settings.Wire_Angle, 20.0f);
  EXPECT_FLOAT_EQ(g.Settings.Back_Red, 0.753f);
  EXPECT_FLOAT_EQ(g.Display.BackgroundBlue, 0.753f);

  // The questions come once.
  hooks.Messages.clear();
  ResetProgramState();
  LoadSettings();
  EXPECT_TRUE(hooks.Messages.empty());
}

TEST_F(SettingsTest, FirstStartAnswersNoKeepTheUnitsAndSmoothing) {
  g.Startup.LocaleUnits = 2;
  Put("Units", TStoredValue::FromInteger(1));
  PutFloat("Smooth_Angle", 30);
  hooks.Answers = {mrNo, mrNo};
  LoadSettings();
  ASSERT_EQ(hooks.Messages.size(), 2u);
  EXPECT_NE(hooks.Messages[0].Text.find("Set Vexlora Units to: inch"), std::string::npos);
  EXPECT_EQ(g.Settings.Units, 1);
  EXPECT_FLOAT_EQ(g.Settings.Smooth_Angle, 30.0f);
  EXPECT_DOUBLE_EQ(StoredDouble("Smooth_Angle"), 30.0);
}

// ---- Window ----

TEST_F(SettingsTest, WindowIsFittedIntoTheWorkArea) {
  const TScreenRect wa{40, 0, 1920, 1040};
  const struct {
    const char* label;
    int32_t l, t, w, h;
    int32_t el, et, ew, eh;
  } rows[] = {
      {"inside", 100, 100, 800, 640, 100, 100, 800, 640},
      {"left of the area", -20, 10, 800, 640, 40, 10, 800, 640},
      {"right overhang", 1500, 0, 800, 640, 1500, 0, 320, 640},
      {"bottom overhang", 100, 600, 800, 640, 100, 600, 800, 340},
      // 1800 + 800 overhangs by so much that the width would be 20: keep 300 and move left.
      {"far right", 1800, 0, 800, 640, 1620, 0, 300, 640},
      {"far down", 0, 1000, 800, 640, 40, 830, 800, 210},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    int32_t l = r.l, t = r.t, w = r.w, h = r.h;
    FitWindowToWorkArea(l, t, w, h, wa);
    EXPECT_EQ(l, r.el);
    EXPECT_EQ(t, r.et);
    EXPECT_EQ(w, r.ew);
    EXPECT_EQ(h, r.eh);
  }
}

TEST_F(SettingsTest, StoredWindowLeftOfTheScreenOpensAtTheWorkAreaEdge) {
  MarkStarted();
  Put("WinLeft", TStoredValue::FromInteger(-20));
  TDesktopInfo desktop;
  desktop.WorkArea = {64, 0, 1920, 1080};
  LoadSettings(desktop);
  EXPECT_EQ(g.Settings.WinLeft, 64);
  EXPECT_EQ(At("WinLeft").Integer, 0);  // out of range, rewritten
}

TEST_F(SettingsTest, WindowPlacementAtShutdown) {
  const struct {
    const char* label;
    bool save_size;
    TWindowPlacement window;
    bool writes_state, state, writes_rect;
  } rows[] = {
      {"normal", true, {TWindowShowState::Normal, 10, 20, 900, 700}, true, false, true},
      {"maximised", true, {TWindowShowState::Maximized, 10, 20, 900, 700}, true, true, false},
      {"minimised", true, {TWindowShowState::Minimized, 10, 20, 900, 700}, false, false, false},
      {"saving off", false, {TWindowShowState::Normal, 10, 20, 900, 700}, false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    store = TMemorySettingsBackend();
    g.Settings.SaveWindowSize = r.save_size;
    g.Settings.CurrentPlatform = 3;
    SaveWindowPlacement(r.window);
    EXPECT_EQ(At("CurrentPlatform").Integer, 3);
    ASSERT_EQ(Has("WindowState"), r.writes_state);
    if (r.writes_state) {
      EXPECT_EQ(At("WindowState").Integer != 0, r.state);
    }
    ASSERT_EQ(Has("WinWidth"), r.writes_rect);
    if (r.writes_rect) {
      EXPECT_EQ(At("WinLeft").Integer, 10);
      EXPECT_EQ(At("WinTop").Integer, 20);
      EXPECT_EQ(At("WinWidth").Integer, 900);
      EXPECT_EQ(At("WinHeight").Integer, 700);
    }
  }
}

// ---- Platforms ----

TEST_F(SettingsTest, PlatformsKeepTheirOrderAcrossARestart) {
  MarkStarted();
  g.Store.PlatformList.assign(1, TRPPlatform());
  for (int i = 1; i <= 12; ++i) {
    TRPPlatform p;
    p.Name = "Machine " + std::to_string(i);
    p.SizeX = 100.0f + i;
    p.FieldsY = i;
    g.Store.PlatformList.push_back(p);
  }
  const auto saved = g.Store.PlatformList;
  SavePlatforms();
  ASSERT_EQ(store.User.SubKeys["Platforms"].Values.size(), 12u);

  ResetProgramState();
  LoadSettings();
  ASSERT_EQ(g.Store.PlatformList.size(), 13u);
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.Store.PlatformList[i], saved[i]);  // Pf2 before Pf10
  }
}

TEST_F(SettingsTest, PlatformValuesOfTheWrongShapeAreSkipped) {
  MarkStarted();
  Put("CurrentPlatform", TStoredValue::FromInteger(9));
  TRPPlatform good;
  good.Name = "Good";
  good.SizeZ = 250;
  auto bytes = EncodeRPPlatform(good);
  auto& pf = store.User.SubKeys["Platforms"].Values;
  pf["Pf1"] = TStoredValue::FromBinary(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  pf["Pf2"] = TStoredValue::FromBinary(std::vector<uint8_t>(51, 7));
  pf["Pf3"] = TStoredValue::FromString("not a platform");
  pf["Other"] = TStoredValue::FromInteger(1);
  LoadSettings();
  ASSERT_EQ(g.Store.PlatformList.size(), 4u);
  EXPECT_EQ(g.Store.PlatformList[1], good);
  EXPECT_EQ(g.Store.PlatformList[2], TRPPlatform());
  EXPECT_EQ(g.Store.PlatformList[3], TRPPlatform());
  EXPECT_TRUE(g.Store.SettingsChanged);
  EXPECT_EQ(g.Settings.CurrentPlatform, 3);  // lowered to the last platform
  EXPECT_EQ(pf.count("Pf2"), 1u);            // nothing is written over a bad platform
}

TEST(RPPlatformCodec, FiftyTwoBytesLittleEndian) {
  TRPPlatform p;
  p.Name = "A name of twenty chars";
  p.SizeX = 350;
  p.PartZ0 = 10.5f;
  p.FieldsX = 10;
  p.FieldsY = -2;
  auto b = EncodeRPPlatform(p);
  EXPECT_EQ(b[0], 16);  // cut to 16 characters
  EXPECT_EQ(b[17], 0);
  EXPECT_EQ(b[20 + 3], 0x43);  // 350.0f = 0x43AF0000
  EXPECT_EQ(b[20 + 2], 0xAF);
  EXPECT_EQ(b[44], 10);
  EXPECT_EQ(b[51], 0xFF);
  TRPPlatform back = DecodeRPPlatform(b.data());
  EXPECT_EQ(back.Name, "A name of twenty");
  EXPECT_FLOAT_EQ(back.PartZ0, 10.5f);
  EXPECT_EQ(back.FieldsY, -2);
  b[0] = 200;  // a hostile length byte reads no further than the name field
  EXPECT_EQ(DecodeRPPlatform(b.data()).Name.size(), 16u);
}

// ---- Machine-wide values ----

TEST_F(SettingsTest, MachineValuesReplaceTheAddressesUnlessViewer) {
  MarkStarted();
  store.MachineExists = true;
  store.Machine.Values["Mail"] = TStoredValue::FromString("help@example.org");
  store.Machine.Values["www"] = TStoredValue::FromString("");
  store.Machine.Values["Language"] = TStoredValue::FromString("deu");
  const std::string web = g.Startup.WebAddress;
  LoadSettings();
  EXPECT_EQ(g.Startup.SupportMail, "help@example.org");
  EXPECT_EQ(g.Startup.WebAddress, web);  // empty values are ignored
  EXPECT_EQ(g.Startup.LanguageCode, "deu");
  EXPECT_EQ(store.Machine.Values.size(), 3u);

  ResetProgramState();
  g.Startup.ViewerMode = true;
  LoadSettings();
  EXPECT_EQ(g.Startup.LanguageCode, "eng");
}

// ---- Single values and dialog answers ----

TEST_F(SettingsTest, SingleValuesHaveTheirDefaultsAndRanges) {
  EXPECT_TRUE(LoadUseSpaceMouse());
  EXPECT_TRUE(LoadAllowOnlineUpdate());
  SaveAllowOnlineUpdate(false);
  EXPECT_FALSE(LoadAllowOnlineUpdate());
  EXPECT_FALSE(LoadUseFileInfo());
  EXPECT_EQ(LoadTipVersion(), TipVersionCurrent - 1);
  SaveTipVersion(1001);
  EXPECT_EQ(LoadTipVersion(), TipVersionCurrent - 1);
  const int32_t today = TodayDayNumber();
  EXPECT_GT(today, 45000);  // after 2023
  EXPECT_LT(today, 999999);
  EXPECT_EQ(LoadNextUpdate(), today);
  SaveNextUpdate(1000000);
  EXPECT_EQ(LoadNextUpdate(), today);
  SaveNextUpdate(50000);
  EXPECT_EQ(LoadNextUpdate(), 50000);
  SaveSettingFloat("Smooth_Angle", 12.5f);
  EXPECT_DOUBLE_EQ(StoredDouble("Smooth_Angle"), 12.5);
  SaveBackgroundDefaults(false, 0.1f, 0.2f, 0.3f, -1.0f);
  EXPECT_DOUBLE_EQ(StoredDouble("Back_Top"), -1.0);
  EXPECT_EQ(At("Blend_Background").Integer, 0);
  EXPECT_FLOAT_EQ(g.Settings.Back_Top, 0.5f);  // memory unchanged
}

TEST_F(SettingsTest, DontShowAgainAnswersArePersistent) {
  BindDialogAnswersToSettings();
  hooks.DontShowAgainAnswers = {true};
  hooks.Answers = {mrNo};
  EXPECT_EQ(
      MessageDlgDontShowAgain("Close?", TMsgDlgType::Confirmation, mbYes | mbNo, 0, "Dlg_AskClose"),
      mrNo);
  EXPECT_EQ(At("Dlg_AskClose"), TStoredValue::FromInteger(1));
  EXPECT_EQ(
      MessageDlgDontShowAgain("Close?", TMsgDlgType::Confirmation, mbYes | mbNo, 0, "Dlg_AskClose"),
      0);
  EXPECT_EQ(hooks.Messages.size(), 1u);
  // An unchecked box remembers nothing (the read leaves the default False behind).
  hooks.DontShowAgainAnswers = {false};
  MessageDlgDontShowAgain("Explode?", TMsgDlgType::Confirmation, mbOK, 0, "Dlg_DisplayExplode");
  EXPECT_EQ(At("Dlg_DisplayExplode"), TStoredValue::FromInteger(0));
}

// ---- Lists ----

TEST_F(SettingsTest, RecentFilesKeepOrderAndLength) {
  for (int i = 1; i <= 9; ++i) AddRecentFile("1/data/part" + std::to_string(i) + ".stl");
  ASSERT_EQ(g.Store.RecentFiles.size(), 8u);
  EXPECT_EQ(At("RecentFiles00").Text, "1/data/part9.stl");
  EXPECT_EQ(At("RecentFiles07").Text, "1/data/part2.stl");
  EXPECT_FALSE(Has("RecentFiles08"));
  AddRecentFile("1/data/part5.stl");  // a known name moves to the top
  EXPECT_EQ(g.Store.RecentFiles[0], "1/data/part5.stl");
  EXPECT_EQ(g.Store.RecentFiles[1], "1/data/part9.stl");
  EXPECT_EQ(g.Store.RecentFiles[5], "1/data/part4.stl");
  EXPECT_EQ(g.Store.RecentFiles.size(), 8u);

  const auto saved = g.Store.RecentFiles;
  g.Store.RecentFiles.clear();
  Put("RecentFiles03", TStoredValue::FromInteger(5));  // not a string: dropped and deleted
  LoadRecentFiles();
  EXPECT_FALSE(Has("RecentFiles03"));
  ASSERT_EQ(g.Store.RecentFiles.size(), 7u);
  EXPECT_EQ(g.Store.RecentFiles[2], saved[2]);
  EXPECT_EQ(g.Store.RecentFiles[3], saved[4]);
}

TEST_F(SettingsTest, PenWidths) {
  PutFloat("Pen2", 11);
  PutFloat("Pen3", 0.5);
  LoadPenWidths();
  EXPECT_FLOAT_EQ(g.Store.PenWidths[0], 0.15f);
  EXPECT_FLOAT_EQ(g.Store.PenWidths[2], 0.15f);
  EXPECT_FLOAT_EQ(g.Store.PenWidths[3], 0.5f);
  EXPECT_DOUBLE_EQ(StoredDouble("Pen2"), 0.15);
  g.Store.PenWidths[7] = 2.25f;
  SavePenWidths();
  LoadPenWidths();
  EXPECT_FLOAT_EQ(g.Store.PenWidths[7], 2.25f);
}

TEST_F(SettingsTest, CustomColours) {
  LoadCustomColors();  // nothing stored: all white, nothing created
  for (uint32_t c : g.Store.CustomColorValues) EXPECT_EQ(c, 0xFFFFFFu);
  EXPECT_FALSE(store.UserExists);

  for (int i = 0; i < 16; ++i) g.Store.CustomColorValues[i] = 0x010203u * i;
  SaveCustomColors();
  auto& values = store.User.SubKeys.at("CustomColors").Values;
  EXPECT_EQ(values.at("ColorB").Text, "010203");
  EXPECT_EQ(values.at("ColorP").Text, "0F1E2D");
  values["ColorC"] = TStoredValue::FromString("12G");
  values["ColorD"] = TStoredValue::FromString("");
  values["ColorE"] = TStoredValue::FromString("-1");
  values["ColorF"] = TStoredValue::FromInteger(5);
  values["ColorG"] = TStoredValue::FromString("ff00ff");
  LoadCustomColors();
  EXPECT_EQ(g.Store.CustomColorValues[1], 0x010203u);
  for (int i : {2, 3, 4, 5}) EXPECT_EQ(g.Store.CustomColorValues[i], 0xFFFFFFu) << i;
  EXPECT_EQ(g.Store.CustomColorValues[6], 0xFF00FFu);
  EXPECT_EQ(g.Store.CustomColorValues[15], 0x0F1E2Du);
}

// ---- Menu captions ----

TEST(ShortenPathForMenu, Cases) {
  const std::string p49 = "C:\\Data\\Projects\\Customer\\Housing\\part_0001.stl";
  ASSERT_EQ(p49.size(), 47u);
  const std::string exactly49 = p49 + "xx";
  const struct {
    const char* label;
    std::string path;
    std::string expected;
  } rows[] = {
      {"short", "C:\\a.stl", "C:\\a.stl"},
      {"49 characters", exactly49, exactly49},
      {"long local path", "C:\\Data\\Projects\\Customer\\Housing\\Version 2\\part_0001.stl",
       "C:\\...\\Customer\\Housing\\Version 2\\part_0001.stl"},
      {"network path", "\\\\fileserver\\share\\projects\\customer\\housing\\part_0001.stl",
       "\\\\fileserver\\...\\customer\\housing\\part_0001.stl"},
      {"slashes", "/home/someone/projects/customer/housing/version-2/part_0001.stl",
       "/ho.../customer/housing/version-2/part_0001.stl"},
      {"long file name only", std::string(60, 'x'), std::string(60, 'x')},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    std::string got = ShortenPathForMenu(r.path);
    EXPECT_EQ(got, r.expected);
  }
}

TEST(ShortenPathForMenu, ResultsAreShortOrUnchangedAndKeepTheFileName) {
  std::string path = "D:";
  for (int depth = 0; depth < 30; ++depth) {
    path += "\\folder" + std::to_string(depth);
    std::string full = path + "\\model.stl";
    std::string got = ShortenPathForMenu(full);
    SCOPED_TRACE(full);
    EXPECT_TRUE(got.size() <= 50 || got == full);
    EXPECT_EQ(got.substr(got.size() - 10), "\\model.stl");
    EXPECT_EQ(got.substr(0, 3), "D:\\");
  }
}

TEST(ElidePathPart, UnchangedWhenNoRoomForAnElision) {
  const std::string p = "C:\\abcdefghij\\klmnopqrstuvwxyz\\file.stl";
  EXPECT_EQ(ElidePathPart(p, static_cast<int>(p.size())), p);
  EXPECT_EQ(ElidePathPart(p, 18), p);  // reserve 6 + 12 is not below 18
  // The tail may begin inside a folder name; it then starts at the next separator.
  EXPECT_EQ(ElidePathPart(p, 30), "C:\\...\\file.stl");
  EXPECT_EQ(ElidePathPart(p, 35), "C:\\...\\klmnopqrstuvwxyz\\file.stl");
}

}  // namespace
}  // namespace vx
