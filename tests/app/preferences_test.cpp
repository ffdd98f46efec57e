// The preferences: every setting goes from the settings file through the dialog's controls and
// Ok back into the file unchanged (and changed ones arrive changed), the rules of single
// controls (display mode, sort options, list size, animation time, FPS pair, light pad,
// swatches), a rejected animation time, and what the window applies after the dialog.
#include "app/dialogs/preferences_box.h"
#include "app/preferences_model.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

// Fixture that runs the program's settings code against a backend held in memory and hooks that
// record messages instead of showing them. Each test gets its own store_ and hooks_, but the code
// under test works on the global g, so state is reset on both sides of a test. Tests usually put
// values into g.Settings, run the dialog, and then look at g, at the store through Stored(), or at
// hooks_.Messages. A TPreferencesBox takes its values from g when it is built, so g has to be
// prepared first.
class Preferences : public ::testing::Test {
 protected:
  // The order matters: the store is filled and installed before LoadSettings reads from it, and
  // the reset comes before the load because it would otherwise wipe the loaded values.
  void SetUp() override {
    EnsureQtApp();
    store_.UserExists = true;
    store_.User.Values["FirstStart"] = TStoredValue::FromInteger(80);
    SetSettingsBackend(&store_);
    ResetProgramState();
    SetUiHooks(&hooks_);
    LoadSettings();
  }
  // The program holds plain pointers to store_ and hooks_, which die with the fixture, so both are
  // taken out here. The reset then keeps this test's values in g from reaching the next test.
  void TearDown() override {
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    ResetProgramState();
  }
  // The value stored under name, as a number.
  double Stored(const std::string& name) const {
    // at() throws when nothing is stored under the name, so a setting that was never written fails
    // the test instead of reading as 0.
    const TStoredValue& v = store_.User.Values.at(name);
    // Values that are not integers are kept as bytes and have to be decoded. The check on decoding
    // is an EXPECT because ASSERT cannot be used in a function that returns a value.
    if (v.Kind == TStoredKind::Integer) return v.Integer;
    double d = 0;
    EXPECT_TRUE(DecodeDouble(v.Bytes, d)) << name;
    return d;
  }
  // Opens the dialog on the settings in force and presses Ok.
  void OkThroughTheDialog(const std::function<void(TPreferencesBox&)>& edit = nullptr) {
    // The box is never shown and no event loop runs: click() calls the Ok handler directly, so its
    // whole effect is there when the call returns. The edit function runs after the controls are
    // filled and before Ok.
    TPreferencesBox box;
    if (edit) edit(box);
    box.findChild<QPushButton*>("ButtonOk")->click();
    // A new dialog's result is 0, which is not Accepted, so an Ok that was turned down fails here.
    EXPECT_EQ(box.result(), QDialog::Accepted);
  }

  TMemorySettingsBackend store_;
  TScriptedHooks hooks_;
};

// Every value the dialog edits, set away from its default, comes back through the dialog and the
// settings file as it was.
TEST_F(Preferences, EverySettingRoundTripsThroughTheDialogAndTheFile) {
  // A reference, so the assignments below change the settings in force, which the dialog then
  // reads.
  TSettingValues& s = g.Settings;
  s.AutoUpdate = false;
  s.SaveWindowSize = false;
  s.Units = 2;
  // The dialog shows the time as text with two decimals, so the value must have no more than two
  // to come back unchanged.
  s.AniTime = 2.25f;
  s.ShortMessageFile = "/home/u/message.txt";
  s.CView_LoadShow = true;
  s.DisplayMode = 0;
  s.FastMove = 3;
  // On at 4 and Off at 7 respect the gap of at least 1 that the two spins enforce. A pair such as
  // 5 and 5 would be corrected and could not round-trip.
  s.FastMoveAutoOn = 4;
  s.FastMoveAutoOff = 7;
  s.DisplayBackfaces = 2;
  s.ResetLokalShadeMode = false;
  s.ShowBadEdges = true;
  s.ShowCS0 = true;
  s.ShowOrientation = false;
  s.RotScreenCenter = false;
  s.PerspectiveView = true;
  s.PreHighlighte = false;
  s.Setting2D_Resolution = 57;
  s.Setting2D_BackgroundColor = 3;
  s.Setting2D_CustomBackgroundR = 0.2f;
  s.Setting2D_CustomBackgroundG = 0.4f;
  s.Setting2D_CustomBackgroundB = 0.6f;
  s.Use2D_AALines = true;
  s.UseSmallLines = true;
  // 308 is what the double size choice stores. The list size passes through a two-way choice, so a
  // number such as 200 would not survive.
  s.InfoWindowSize = 308;
  s.SortShellsOnLoad = 4;
  s.SortShellsOnLoadDirection = 1;
  s.Transparency = 33;
  s.Shiness = 81;
  s.LightPosition[0] = -12;
  s.LightPosition[1] = -7;
  s.LightPosition[2] = 21;
  s.LoadColored = false;
  s.StlRandomColor = false;
  // 0.1 and 0.3 times 255 give 25.5 and 76.5, so these colours cannot pass through 8-bit channels
  // and still match below. The test therefore requires the dialog to keep the floats.
  s.StlColorR = 0.1f;
  s.StlColorG = 0.3f;
  s.StlColorB = 0.9f;
  s.SaveColored = false;
  s.Load_sBad = false;
  s.Create3DSSmoothGroups = true;
  s.IGS_CreateBreps = true;
  s.STEP_CreateBreps = true;
  s.HardwareAcceleration = true;
  s.WheelZoom = 77;
  s.PrintFormat = 1;
  s.JpegQuality = 42;
  s.AppyAA = false;
  // A copy, because s refers to g.Settings, which the reset and the load below overwrite.
  const TSettingValues before = s;

  OkThroughTheDialog();
  // Without this reset the comparison could pass on values still in memory. After it, whatever
  // differs from the defaults must have come from the store.
  ResetProgramState();
  LoadSettings();
  const TSettingValues& a = g.Settings;
  EXPECT_EQ(a.AutoUpdate, before.AutoUpdate);
  EXPECT_EQ(a.SaveWindowSize, before.SaveWindowSize);
  EXPECT_EQ(a.Units, before.Units);
  EXPECT_FLOAT_EQ(a.AniTime, before.AniTime);
  EXPECT_EQ(a.ShortMessageFile, before.ShortMessageFile);
  EXPECT_EQ(a.CView_LoadShow, before.CView_LoadShow);
  EXPECT_EQ(a.DisplayMode, before.DisplayMode);
  EXPECT_EQ(a.FastMove, before.FastMove);
  EXPECT_EQ(a.FastMoveAutoOn, before.FastMoveAutoOn);
  EXPECT_EQ(a.FastMoveAutoOff, before.FastMoveAutoOff);
  EXPECT_EQ(a.DisplayBackfaces, before.DisplayBackfaces);
  EXPECT_EQ(a.ResetLokalShadeMode, before.ResetLokalShadeMode);
  EXPECT_EQ(a.ShowBadEdges, before.ShowBadEdges);
  EXPECT_EQ(a.ShowCS0, before.ShowCS0);
  EXPECT_EQ(a.ShowOrientation, before.ShowOrientation);
  EXPECT_EQ(a.RotScreenCenter, before.RotScreenCenter);
  EXPECT_EQ(a.PerspectiveView, before.PerspectiveView);
  EXPECT_EQ(a.PreHighlighte, before.PreHighlighte);
  EXPECT_EQ(a.Setting2D_Resolution, before.Setting2D_Resolution);
  EXPECT_EQ(a.Setting2D_BackgroundColor, before.Setting2D_BackgroundColor);
  EXPECT_FLOAT_EQ(a.Setting2D_CustomBackgroundR, before.Setting2D_CustomBackgroundR);
  EXPECT_FLOAT_EQ(a.Setting2D_CustomBackgroundG, before.Setting2D_CustomBackgroundG);
  EXPECT_FLOAT_EQ(a.Setting2D_CustomBackgroundB, before.Setting2D_CustomBackgroundB);
  EXPECT_EQ(a.Use2D_AALines, before.Use2D_AALines);
  EXPECT_EQ(a.UseSmallLines, before.UseSmallLines);
  EXPECT_EQ(a.InfoWindowSize, before.InfoWindowSize);
  EXPECT_EQ(a.SortShellsOnLoad, before.SortShellsOnLoad);
  EXPECT_EQ(a.SortShellsOnLoadDirection, before.SortShellsOnLoadDirection);
  EXPECT_EQ(a.Transparency, before.Transparency);
  EXPECT_EQ(a.Shiness, before.Shiness);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(a.LightPosition[i], before.LightPosition[i]) << i;
  EXPECT_EQ(a.LoadColored, before.LoadColored);
  EXPECT_EQ(a.StlRandomColor, before.StlRandomColor);
  EXPECT_FLOAT_EQ(a.StlColorR, before.StlColorR);
  EXPECT_FLOAT_EQ(a.StlColorG, before.StlColorG);
  EXPECT_FLOAT_EQ(a.StlColorB, before.StlColorB);
  EXPECT_EQ(a.SaveColored, before.SaveColored);
  EXPECT_EQ(a.Load_sBad, before.Load_sBad);
  EXPECT_EQ(a.Create3DSSmoothGroups, before.Create3DSSmoothGroups);
  EXPECT_EQ(a.IGS_CreateBreps, before.IGS_CreateBreps);
  EXPECT_EQ(a.STEP_CreateBreps, before.STEP_CreateBreps);
  EXPECT_EQ(a.HardwareAcceleration, before.HardwareAcceleration);
  EXPECT_EQ(a.WheelZoom, before.WheelZoom);
  EXPECT_EQ(a.PrintFormat, before.PrintFormat);
  EXPECT_EQ(a.JpegQuality, before.JpegQuality);
  EXPECT_EQ(a.AppyAA, before.AppyAA);
}

// A change made on each page arrives in the file.
TEST_F(Preferences, ChangesMadeInTheControlsArriveInTheFile) {
  OkThroughTheDialog([](TPreferencesBox& box) {
    box.findChild<QCheckBox*>("Pref_C_CBAutoUpdate")->setChecked(false);
    // A decimal comma is accepted as well as a point, so this arrives as 0.75.
    box.findChild<QLineEdit*>("Pref_C_EditAniTime")->setText("0,75");
    box.findChild<QRadioButton*>("Pref_3D_RBBackFacesSame")->setChecked(true);
    box.findChild<QSpinBox*>("Pref_2D_SpinResolution")->setValue(12);
    box.findChild<QRadioButton*>("Pref_E_SizeDouble")->setChecked(true);
    box.findChild<QSlider*>("Pref_Col_TBTransp")->setValue(20);
    box.findChild<QCheckBox*>("Pref_IE_StepBreps")->setChecked(true);
    box.findChild<QSpinBox*>("Pref_H_SpinJpeg")->setValue(60);
  });
  EXPECT_EQ(Stored("AutoUpdate"), 0);
  // 0.75 is exact in binary, so the strict double comparison holds even if the value passed
  // through a float.
  EXPECT_DOUBLE_EQ(Stored("AniTime"), 0.75);
  EXPECT_EQ(Stored("DisplayBackfaces"), 1);
  EXPECT_EQ(Stored("2D_Resolution"), 12);
  EXPECT_EQ(Stored("InfoWindowSize"), 308);
  EXPECT_EQ(Stored("Transparency"), 20);
  EXPECT_EQ(Stored("STEP_CreateBreps"), 1);
  EXPECT_EQ(Stored("JpegQuality"), 60);
  // The setting is a percentage and the value used for painting a fraction: 20 becomes 0.2.
  EXPECT_FLOAT_EQ(g.Display.PaintTransparency, 0.2f) << "the transparency in use follows";
}

// Tests the step from settings to view on its own, without building a dialog.
TEST_F(Preferences, ControlsShowTheSettingsAsTheirRulesSay) {
  const struct {
    const char* label;
    std::function<void(TSettingValues&)> set;
    std::function<void(const TPreferencesView&)> check;
  } rows[] = {
      {"display mode 0 is Shade with Edges", [](TSettingValues& s) { s.DisplayMode = 0; },
       [](const TPreferencesView& v) { EXPECT_TRUE(v.ShadeWithEdges); }},
      {"display mode 1 is Shade", [](TSettingValues& s) { s.DisplayMode = 1; },
       [](const TPreferencesView& v) { EXPECT_FALSE(v.ShadeWithEdges); }},
      {"no sorting shows Volume of Bounds", [](TSettingValues& s) { s.SortShellsOnLoad = 0; },
       [](const TPreferencesView& v) {
         // With sorting off there is no stored key to show, so the view falls back to key 3 while
         // SortOnLoad stays false.
         EXPECT_FALSE(v.SortOnLoad);
         EXPECT_EQ(v.SortKey, 3);
       }},
      {"a list of 200 is the normal size", [](TSettingValues& s) { s.InfoWindowSize = 200; },
       [](const TPreferencesView& v) { EXPECT_FALSE(v.DoubleSize); }},
      {"units other than 1 are inches", [](TSettingValues& s) { s.Units = 2; },
       [](const TPreferencesView& v) { EXPECT_FALSE(v.UnitsMM); }},
      {"the animation time with two decimals", [](TSettingValues& s) { s.AniTime = 1.5f; },
       [](const TPreferencesView& v) { EXPECT_EQ(v.AniTimeText, "1.50"); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    // Fresh defaults for each row, so only the one field under test differs and g is not touched.
    TSettingValues s;
    r.set(s);
    r.check(LoadPreferences(s, true));
  }
}

// Key and direction are stored separately: switching sorting off writes 0 as the key but leaves
// the direction at 1.
TEST_F(Preferences, SortingSwitchedOffStoresNoneAndKeepsTheDirection) {
  g.Settings.SortShellsOnLoadDirection = 1;
  SaveSettings(false);
  OkThroughTheDialog([](TPreferencesBox& box) {
    box.findChild<QCheckBox*>("ShList_sort_CB1")->setChecked(false);
  });
  EXPECT_EQ(Stored("SortShellsOnLoad"), 0);
  EXPECT_EQ(Stored("SortShellsOnLoadDirection"), 1);
  // Opens the dialog again on the saved state: with sorting off, the choice of key must start out
  // disabled.
  OkThroughTheDialog([](TPreferencesBox& box) {
    EXPECT_FALSE(box.findChild<QRadioButton*>("Pref_E_SortByFacets")->isEnabled());
  });
  // Neither dialog touched the list size, and the normal size is still 154 after two Oks.
  EXPECT_EQ(g.Settings.InfoWindowSize, 154);
}

// The parser takes a comma or a point, surrounding blanks and a seconds suffix in either case.
// Zero is valid, while negative numbers, other units, empty text and a second point are rejected.
TEST_F(Preferences, AnimationTimeTable) {
  const struct {
    const char* text;
    bool ok;
    float seconds;
  } rows[] = {
      {"1,5 sec", true, 1.5f}, {"0", true, 0.0f},   {"  2.25 ", true, 2.25f},
      {"12 S", true, 12.0f},   {"-1", false, 0},    {"abc", false, 0},
      {"", false, 0},          {"2 min", false, 0}, {"1.5.2", false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // No accepted row expects -9, so a parser that reports success without setting the value is
    // caught.
    float v = -9;
    EXPECT_EQ(ParseAnimationTime(r.text, v), r.ok);
    if (r.ok) {
      EXPECT_FLOAT_EQ(v, r.seconds);
    }
  }
  // The key filter is separate from the parser: letters and Return are swallowed, while digits,
  // the comma and the space get through.
  EXPECT_TRUE(AnimationTimeKeySwallowed('x'));
  EXPECT_TRUE(AnimationTimeKeySwallowed('\r'));
  EXPECT_FALSE(AnimationTimeKeySwallowed('7'));
  EXPECT_FALSE(AnimationTimeKeySwallowed(','));
  EXPECT_FALSE(AnimationTimeKeySwallowed(' '));
}

// A rejected animation time: the message, the dialog open on "Common", the first group of values
// taken over in memory, nothing else, and nothing saved.
TEST_F(Preferences, ARejectedAnimationTimeGivesItsMessageAndSavesNothing) {
  // A copy of the whole map, so the comparison at the end notices an added or removed entry as
  // well as a changed one.
  const auto stored_before = store_.User.Values;
  TPreferencesBox box;
  // Starts on another page, so that finding page 0 in front afterwards proves the dialog switched
  // there.
  box.Pages()->setCurrentIndex(4);
  box.findChild<QLineEdit*>("Pref_C_EditAniTime")->setText("soon");
  // The list size belongs to the group taken over before the time is parsed, AutoUpdate to one
  // taken over after it. Changing both shows where Ok stops.
  box.findChild<QRadioButton*>("Pref_E_SizeDouble")->setChecked(true);
  box.findChild<QCheckBox*>("Pref_C_CBAutoUpdate")->setChecked(false);
  box.findChild<QPushButton*>("ButtonOk")->click();
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, kAnimationTimeMessage);
  EXPECT_EQ(hooks_.Messages[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(box.result(), 0) << "the dialog stays open";
  EXPECT_EQ(box.Pages()->currentIndex(), 0);
  EXPECT_EQ(g.Settings.InfoWindowSize, 308) << "the first group is taken over";
  EXPECT_TRUE(g.Settings.AutoUpdate) << "the later ones are not";
  EXPECT_EQ(store_.User.Values, stored_before) << "nothing is saved";
}

// The spins count only when Auto is chosen. Otherwise Ok ignores what they show and leaves the
// earlier pair alone.
TEST_F(Preferences, FastMovePairIsWrittenOnlyWithAuto) {
  g.Settings.FastMove = 1;
  g.Settings.FastMoveAutoOn = 2;
  g.Settings.FastMoveAutoOff = 5;
  // Puts the pair 2 and 5 into the store first, so the check on the file has a known value to
  // compare with.
  SaveSettings(true);
  OkThroughTheDialog([](TPreferencesBox& box) {
    EXPECT_FALSE(box.findChild<QSpinBox*>("Pref_3D_SpinFPSOn")->isEnabled());
    // setValue works on a disabled spin too, so the spin really holds 3 when Ok is pressed. As 3
    // is below Off at 5, the gap check stays out of it.
    box.findChild<QSpinBox*>("Pref_3D_SpinFPSOn")->setValue(3);
  });
  EXPECT_EQ(g.Settings.FastMoveAutoOn, 2) << "Auto not chosen: unchanged in memory";
  EXPECT_EQ(Stored("FastMoveAutoOn"), 2) << "and in the file";
  EXPECT_EQ(g.UiState.Display.FastMove, TFastMoveMode::On) << "the menu follows the choice";
  OkThroughTheDialog([](TPreferencesBox& box) {
    // Checking the radio button enables the spins at once, before Ok.
    box.findChild<QRadioButton*>("Pref_3D_GBFMAuto")->setChecked(true);
    EXPECT_TRUE(box.findChild<QSpinBox*>("Pref_3D_SpinFPSOn")->isEnabled());
    box.findChild<QSpinBox*>("Pref_3D_SpinFPSOn")->setValue(4);
  });
  EXPECT_EQ(Stored("FastMoveAutoOn"), 4);
  EXPECT_EQ(g.UiState.Display.FastMove, TFastMoveMode::Auto);
}

// The spin that was just changed is the one corrected, relative to the other: On 5 with Off 5
// becomes 4, and Off 3 with On 6 becomes 7. Both functions take On first.
TEST_F(Preferences, FpsSpinsKeepTheirGap) {
  TFpsCheck c = CheckFpsOnChanged(5, 5);
  EXPECT_STREQ(c.Message, "FPS On must be at least 1 lower than FPS Off!");
  EXPECT_EQ(c.On, 4);
  c = CheckFpsOffChanged(6, 3);
  EXPECT_STREQ(c.Message, "FPS Off must be at least 1 greater than FPS On!");
  EXPECT_EQ(c.Off, 7);
  // A gap of exactly 1 is allowed, and a null message means nothing needs correcting.
  EXPECT_EQ(CheckFpsOnChanged(2, 3).Message, nullptr);
  // In the dialog: the message, and the spin corrected at once.
  g.Settings.FastMove = 3;
  TPreferencesBox box;
  auto* on = box.findChild<QSpinBox*>("Pref_3D_SpinFPSOn");
  auto* off = box.findChild<QSpinBox*>("Pref_3D_SpinFPSOff");
  // Off goes first, to 4, so that setting On to 4 closes the gap and brings On back to 3. Only one
  // message may appear, so neither the first change nor the correction itself may raise another.
  off->setValue(4);
  on->setValue(4);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "FPS On must be at least 1 lower than FPS Off!");
  EXPECT_EQ(on->value(), 3);
}

// The pad's centre is at pixel 35, 35 and its radius is 30. A press sets the light's x and y to
// the offset from the centre, with y turned round because pixel rows count downwards.
TEST_F(Preferences, LightPad) {
  TLightPad pad = LightPadFor(g.Settings.LightPosition);
  EXPECT_TRUE(LightPadPress(pad, 35, 35));
  EXPECT_FLOAT_EQ(pad.Light[2], 27.0f) << "round(0.9 x 30) at the centre";
  EXPECT_FLOAT_EQ(pad.Light[3], 0.0f);
  EXPECT_EQ(pad.SunLeft, 27);
  const TLightPad before = pad;
  // The edge itself does not count as inside: a press at distance exactly 30 is refused and leaves
  // the light as it was.
  EXPECT_FALSE(LightPadPress(pad, 35 + 30, 35)) << "distance 30 is outside";
  EXPECT_FLOAT_EQ(pad.Light[0], before.Light[0]);
  // The offset of 10 and 20 has length about 22.4, inside the circle, so it is taken unscaled.
  EXPECT_TRUE(LightPadPress(pad, 35 + 10, 35 - 20));
  EXPECT_FLOAT_EQ(pad.Light[0], 10.0f);
  EXPECT_FLOAT_EQ(pad.Light[1], 20.0f) << "y points up";
  // Unlike a press, a drag outside the circle is not refused but pulled back along its direction:
  // 80, 0 becomes 30, 0.
  LightPadDrag(pad, 35 + 80, 35);
  EXPECT_FLOAT_EQ(pad.Light[0], 30.0f) << "a drag beyond stays on the circle";
  EXPECT_FLOAT_EQ(pad.Light[1], 0.0f);
  EXPECT_EQ(LightPadCaption(pad.Light), "Light at 30 0");
}

// A swatch whose own colour equalled its transparent colour would vanish, so pure red gets a
// different one from green.
TEST_F(Preferences, SwatchOfPureRedUsesWhiteAsItsTransparentColour) {
  const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
  EXPECT_EQ(SwatchTransparentColour(SwatchColourValue(red)), 0xFFFFFFu);
  EXPECT_EQ(SwatchTransparentColour(SwatchColourValue(green)), 0x0000FFu);
  g.Settings.StlColorR = 1;
  g.Settings.StlColorG = g.Settings.StlColorB = 0;
  g.Settings.StlRandomColor = false;
  TPreferencesBox box;
  // Swatch 0 follows the STL colour set to pure red above, while swatch 1 keeps the usual
  // transparent colour.
  EXPECT_EQ(box.SwatchTransparent(0), 0xFFFFFFu);
  EXPECT_EQ(box.SwatchTransparent(1), 0x0000FFu);
  // isHidden is used because the box is never shown: isVisible would be false for every child,
  // while isHidden tells whether the widget itself was hidden.
  EXPECT_FALSE(box.findChild<QWidget*>("Pref_IE_StlSelectedColor")->isHidden())
      << "shown while \"Select a Color\" is checked";
  box.findChild<QRadioButton*>("Pref_IE_StlAssignColor")->setChecked(true);
  EXPECT_TRUE(box.findChild<QWidget*>("Pref_IE_StlSelectedColor")->isHidden());
}

// Disabling the slider must not lose the setting: a user without a wheel who presses Ok keeps the
// stored 33.
TEST_F(Preferences, WheelZoomWithoutAWheelIsDisabledButStillWritten) {
  g.Startup.WheelMousePresent = false;
  g.Settings.WheelZoom = 33;
  OkThroughTheDialog([](TPreferencesBox& box) {
    EXPECT_FALSE(box.findChild<QSlider*>("Pref_H_TBMouse")->isEnabled());
  });
  EXPECT_EQ(Stored("WheelZoom"), 33);
}

// What the window does afterwards, for each change, in 3D and in 2D.
TEST_F(Preferences, FollowUpTable) {
  // Each row changes g directly, as a dialog would have left it, and checks the plan made from the
  // state before and after.
  const struct {
    const char* label;
    bool mode_3d;
    std::function<void(TProgramState&)> change;
    std::function<void(const TPreferencesFollowUp&)> check;
  } rows[] = {
      {"nothing changed", true, [](TProgramState&) {},
       [](const TPreferencesFollowUp& f) {
         // Joined with ||, so a single follow-up set without cause fails the row.
         EXPECT_FALSE(f.HardwareCheck || f.PreHighlightCheck || f.RightPanelWidth ||
                      f.TogglePerspective || f.Redraw);
         EXPECT_EQ(f.BackFaces, TBackFaceChoice::Unchecked);
       }},
      {"hardware on", true, [](TProgramState& p) { p.Settings.HardwareAcceleration = true; },
       [](const TPreferencesFollowUp& f) {
         EXPECT_TRUE(f.HardwareWarning && f.HardwareCheck && f.RecreatePanel);
       }},
      {"hardware off", true, [](TProgramState& p) { p.Settings.HardwareAcceleration = false; },
       [](const TPreferencesFollowUp& f) { EXPECT_FALSE(f.HardwareCheck); }},
      {"back faces red", true, [](TProgramState& p) { p.Settings.DisplayBackfaces = 2; },
       [](const TPreferencesFollowUp& f) {
         EXPECT_EQ(f.BackFaces, TBackFaceChoice::BackColor);
         EXPECT_TRUE(f.Redraw);
       }},
      {"transparency", true, [](TProgramState& p) { p.Display.PaintTransparency = 0.3f; },
       [](const TPreferencesFollowUp& f) { EXPECT_TRUE(f.Redraw); }},
      {"list size", true, [](TProgramState& p) { p.Settings.InfoWindowSize = 308; },
       [](const TPreferencesFollowUp& f) { EXPECT_TRUE(f.RightPanelWidth); }},
      {"perspective default differs from the view", true,
       [](TProgramState& p) { p.Settings.PerspectiveView = true; },
       [](const TPreferencesFollowUp& f) { EXPECT_TRUE(f.TogglePerspective && f.Redraw); }},
      {"perspective default equals the view", true,
       [](TProgramState& p) {
         // The default is compared with the view's current state, not with its own old value. Here
         // the setting changes from false to true, but the view is already in perspective, so
         // nothing is toggled.
         p.Settings.PerspectiveView = true;
         p.UiState.ViewChecks.PerspectiveView = true;
       },
       [](const TPreferencesFollowUp& f) { EXPECT_FALSE(f.TogglePerspective); }},
      {"2D: hardware changes leave the check", false,
       [](TProgramState& p) {
         // Both changes would have an effect in 3D. In 2D the plan must leave out the hardware
         // check and the back face choice.
         p.Settings.HardwareAcceleration = true;
         p.Settings.DisplayBackfaces = 1;
       },
       [](const TPreferencesFollowUp& f) {
         EXPECT_FALSE(f.HardwareCheck || f.HardwareWarning);
         EXPECT_EQ(f.BackFaces, TBackFaceChoice::Unchecked);
       }},
      {"2D: small lines", false, [](TProgramState& p) { p.Settings.UseSmallLines = true; },
       [](const TPreferencesFollowUp& f) {
         EXPECT_TRUE(f.SmallLines && f.CalcStatusBar && f.Redraw);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    ResetProgramState();
    // Must be taken before the change, because the row alters g in place and the plan depends on
    // the difference.
    const TPreferencesBefore before = PreferencesBefore(g);
    r.change(g);
    r.check(PlanPreferencesFollowUp(before, g, r.mode_3d, false));
  }
  // Clears what the last row left behind. Before and after are then the same state, so ResetLight
  // can only come from the last argument.
  ResetProgramState();
  EXPECT_TRUE(PlanPreferencesFollowUp(PreferencesBefore(g), g, true, true).ResetLight)
      << "with the light preset \"Normal\" checked";
}

}  // namespace
}  // namespace vx
