// The small dialogs worked through their controls: the tolerance and angle dialogs with their
// checks and "Set as Default", the 2D scale, the note text, the sort choice, the masked text, the
// options, the background slider, the tip of the day's position, the about box's links and the
// colour palette (its stored custom colours, layout, selection, placement and closing).
#include "app/dialog_rules.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/change_angle_box.h"
#include "app/dialogs/change_tolerance_box.h"
#include "app/dialogs/color_pick_dlg.h"
#include "app/dialogs/enter_string_box.h"
#include "app/dialogs/note_box.h"
#include "app/dialogs/options_box.h"
#include "app/dialogs/scale_2d_box.h"
#include "app/dialogs/sort_tree_box.h"
#include "app/dialogs/tip_dialog_box.h"
#include "app/qt_helpers.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"
#include "support/dialog_script.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::ShowForScript;
using test::TDialogScript;

class EntryDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    store_.UserExists = true;
    SetSettingsBackend(&store_);
    ResetProgramState();
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    ResetProgramState();
  }
  template <class T>
  static T* Find(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void Click(QWidget& w, const char* name) { Find<QPushButton>(w, name)->click(); }
  std::string LastMessage() const {
    return hooks_.Messages.empty() ? std::string() : hooks_.Messages.back().Text;
  }
  TMemorySettingsBackend store_;
  TScriptedHooks hooks_;
};

TEST_F(EntryDialogs, ToleranceIsCheckedBeforeItIsTaken) {
  const struct {
    const char* typed;
    const char* message;
    uint32_t buttons;
    float stored;
  } rows[] = {
      {"abc", "Please enter a numeric Value!", mbOK, 2.0f},
      {"360.5", "Please enter a Value between 0 and 360 degrees", mbYes, 2.0f},
      {"-1", "Please enter a Value between 0 and 360 degrees", mbYes, 2.0f},
      {"360", nullptr, 0, 360.0f},
      {"12,5", nullptr, 0, 12.5f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    g.Settings.PlaneTolerance = 2.0f;
    hooks_.Messages.clear();
    bool stayed_open = false;
    TDialogScript script({{"ChangeToleranceBox", [&](QDialog& d) {
                             ShowForScript(d);
                             EXPECT_EQ(d.windowTitle(), "Change Plane Tolerance");
                             EXPECT_EQ(Find<QLineEdit>(d, "CT_Edit")->text(), "2.00");
                             Find<QLineEdit>(d, "CT_Edit")->setText(QString::fromLatin1(r.typed));
                             Click(d, "ButtonOk");
                             stayed_open = d.isVisible();
                             if (stayed_open) Click(d, "ButtonAbort");
                             return d.result();
                           }}});
    ChangePlaneTolerance(nullptr);
    EXPECT_FLOAT_EQ(g.Settings.PlaneTolerance, r.stored);
    EXPECT_EQ(stayed_open, r.message != nullptr);
    if (r.message) {
      ASSERT_EQ(hooks_.Messages.size(), 1u);
      EXPECT_EQ(hooks_.Messages[0].Text, r.message);
      EXPECT_EQ(hooks_.Messages[0].Buttons, r.buttons);
    }
  }
}

TEST_F(EntryDialogs, ToleranceSetAsDefaultWritesTheFileOnly) {
  g.Settings.SurfaceTolerance = 25;
  TDialogScript script(
      {{"ChangeToleranceBox", [&](QDialog& d) {
          ShowForScript(d);
          auto* edit = Find<QLineEdit>(d, "CT_Edit");
          edit->setText("400");
          Click(d, "CT_ButtonSetDefault");
          EXPECT_EQ(LastMessage(), "The Tolerance must be between 0 and 360 degrees.");
          edit->setText("30");
          hooks_.Answers = {mrYes};
          Click(d, "CT_ButtonSetDefault");
          EXPECT_EQ(LastMessage(), "Do you really want to set this Tolerance as default?");
          Click(d, "ButtonAbort");
          return d.result();
        }}});
  ChangeSurfaceTolerance(nullptr);
  double stored = 0;
  ASSERT_TRUE(DecodeDouble(store_.User.Values.at("SurfaceTolerance").Bytes, stored));
  EXPECT_DOUBLE_EQ(stored, 30.0);
  EXPECT_FLOAT_EQ(g.Settings.SurfaceTolerance, 25.0f) << "memory keeps its value";
}

TEST_F(EntryDialogs, AngleDialogEnterOutOfRangeDoesNothingAndDefaultsHaveTheirKinds) {
  TChangeAngleBox box(WireFrameAngleSetup());
  box.show();
  QSpinBox* spin = box.SpinValue();
  EXPECT_TRUE(Find<QCheckBox>(box, "CA_CB1")->isHidden());
  spin->findChild<QLineEdit*>()->setText("95");
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_TRUE(box.isVisible()) << "95 is outside 0..90";
  spin->findChild<QLineEdit*>()->setText("45");
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_EQ(box.Value(), 45);

  hooks_.Answers = {mrYes, mrYes};
  {
    TChangeAngleBox smooth(SmoothAngleSetup());
    smooth.SpinValue()->setValue(33);
    Click(smooth, "CA_ButtonSetDefault");
  }
  EXPECT_EQ(LastMessage(), "Do you really want to set this Angle as the default Angle?");
  EXPECT_EQ(store_.User.Values.at("Smooth_Angle").Kind, TStoredKind::Binary) << "a float";
  {
    TChangeAngleBox resolution(Resolution2DSetup());
    EXPECT_EQ(resolution.SpinValue()->minimum(), 8);
    resolution.SpinValue()->setValue(40);
    Click(resolution, "CA_ButtonSetDefault");
  }
  EXPECT_EQ(LastMessage(), "Do you really want to set this Resolution as the default Resolution?");
  EXPECT_EQ(store_.User.Values.at("2D_Resolution"), TStoredValue::FromInteger(40)) << "an int";

  g.Startup.ViewerMode = g.Startup.ExeCarriesData = true;
  TChangeAngleBox viewer(WireFrameAngleSetup());
  EXPECT_TRUE(Find<QPushButton>(viewer, "CA_ButtonSetDefault")->isHidden());
}

TEST_F(EntryDialogs, Scale2DCustomFactor) {
  const struct {
    const char* typed;
    bool ok;
    float factor;
  } rows[] = {{"0", false, 0}, {"-2", false, 0}, {"x", false, 0}, {"2,5", true, 2.5f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    hooks_.Messages.clear();
    TScale2DBox box;
    box.show();
    EXPECT_FALSE(box.Edit()->isEnabled());
    box.Radio(TScale2DBox::Custom)->click();
    EXPECT_TRUE(box.Edit()->isEnabled());
    box.Edit()->setText(QString::fromLatin1(r.typed));
    Click(box, "ButtonOk");
    EXPECT_EQ(box.isVisible(), !r.ok);
    if (r.ok) {
      EXPECT_FLOAT_EQ(box.CustomFactor(), r.factor);
    } else {
      EXPECT_EQ(LastMessage(), "Please enter a numeric Value ( >0 )!");
    }
  }
  TScale2DBox unit;
  Click(unit, "ButtonOk");
  EXPECT_EQ(unit.result(), QDialog::Accepted) << "the unit conversions need no value";
  EXPECT_EQ(unit.Choice(), TScale2DBox::InchToMm);
}

TEST_F(EntryDialogs, NoteTextHeightAndText) {
  for (const char* h : {"3", "61", "x", ""}) EXPECT_FALSE(NoteTextHeightValid(h)) << h;
  for (const char* h : {"4", "60", "14"}) EXPECT_TRUE(NoteTextHeightValid(h)) << h;
  TNoteBox box;
  box.show();
  box.TextHeight()->setCurrentText("61");
  Click(box, "ButtonAbort");
  EXPECT_TRUE(box.isVisible()) << "closing is refused with a bad height";
  EXPECT_EQ(LastMessage(), "Please enter a numeric Value!");
  box.TextHeight()->setCurrentText("24");
  Click(box, "ButtonOk");
  EXPECT_TRUE(box.isVisible()) << "no text yet";
  EXPECT_EQ(LastMessage(), "Please enter Text!");
  EXPECT_EQ(hooks_.Messages.back().Type, TMsgDlgType::Confirmation);
  box.Memo()->setPlainText("first line\nsecond");
  Click(box, "ButtonOk");
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.Height(), 24);
  EXPECT_EQ(box.Lines(), (QStringList{"first line", "second"}));
  // Esc in an empty memo cancels.
  TNoteBox empty;
  empty.show();
  QTest::keyClick(empty.Memo(), Qt::Key_Escape);
  EXPECT_FALSE(empty.isVisible());
  EXPECT_EQ(empty.result(), QDialog::Rejected);
}

TEST_F(EntryDialogs, SortChoice) {
  g.Scene.Files.resize(2);
  g.Scene.FileCount = 1;
  g.Scene.Files[1].Name = "part.stl";
  g.Scene.CurrentFileIndex = 1;
  TSortChoice sorted;
  int sorts = 0;
  TSortTreeBox box([&](const TSortChoice& c) {
    sorted = c;
    ++sorts;
  });
  EXPECT_EQ(box.PartOnly()->text(), "Active Part only: \"part.stl\"");
  const TSortChoice start = box.Choice();
  EXPECT_EQ(start.Key, 1) << "By Number of Facets";
  EXPECT_EQ(start.Direction, 2) << "Down";
  EXPECT_EQ(start.FileIndex, 1);
  box.Rename()->setChecked(true);
  box.Key(5)->click();
  EXPECT_FALSE(box.Rename()->isEnabled());
  EXPECT_TRUE(box.Rename()->isChecked());
  box.Up()->setChecked(true);
  Click(box, "ButtonOk");
  ASSERT_EQ(sorts, 1);
  EXPECT_EQ(sorted.Key, 5);
  EXPECT_TRUE(sorted.Rename) << "the flag is passed although the box is disabled";
  EXPECT_EQ(sorted.Direction, 1);
  EXPECT_EQ(SortChoiceOf(0, false, false, 1, false).Key, 3) << "none chosen";
  EXPECT_EQ(SortChoiceOf(2, false, false, 1, false).FileIndex, 0) << "all parts";
}

TEST_F(EntryDialogs, MaskedTextAndOptions) {
  TEnterStringBox text;
  EXPECT_EQ(text.Edit()->echoMode(), QLineEdit::Password);
  text.Unmask()->setChecked(true);
  EXPECT_EQ(text.Edit()->echoMode(), QLineEdit::Normal);
  text.SetCaptions("Animation Name", "Name of the Animation");
  EXPECT_EQ(text.windowTitle(), "Animation Name");
  text.show();
  text.Edit()->setText("secret");
  QTest::keyClick(text.Edit(), Qt::Key_Return);
  EXPECT_EQ(text.result(), QDialog::Accepted);
  TOptionsBox options;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(options.Option(i)->isHidden());
    EXPECT_TRUE(options.Option(i)->isChecked());
  }
  EXPECT_EQ(options.Option(2)->text(), "Create UDO-File");
}

TEST_F(EntryDialogs, BackgroundSliderTable) {
  const struct {
    int position;
    float top;
  } rows[] = {{0, -6.5f}, {65, 0.0f}, {80, 1.5f}, {70, 0.5f}};
  for (const auto& r : rows) {
    EXPECT_FLOAT_EQ(GradientTopOf(r.position), r.top) << r.position;
    EXPECT_EQ(GradientPositionOf(r.top), r.position) << r.top;
  }
  EXPECT_EQ(GradientPositionOf(-6.45f), 1) << "rounded, not cut";
}

TEST_F(EntryDialogs, TipOfTheDayPositionAndWhatClosingWrites) {
  g.Settings.LastTip = 42;
  g.Startup.ShowTips = true;
  {
    TTipDialogBox box;
    EXPECT_EQ(box.CurrentTip(), 42);
    EXPECT_EQ(box.TipText(), QString::fromUtf8(TipTexts[42]));
    Click(box, "btn_Next");
    EXPECT_EQ(box.CurrentTip(), 0) << "after the last tip the first";
    Find<QCheckBox>(box, "chk_ShowNextTime")->setChecked(false);
    box.accept();
  }
  EXPECT_EQ(store_.User.Values.at("TipVersion"), TStoredValue::FromInteger(80));
  EXPECT_EQ(store_.User.Values.at("LastTip"), TStoredValue::FromInteger(1));
  EXPECT_FALSE(g.Startup.ShowTips);
  store_.User.Values.clear();
  {
    TTipDialogBox box;
    box.reject();
  }
  EXPECT_EQ(store_.User.Values.count("TipVersion"), 0u) << "unchanged check box writes nothing";
  // The viewer always starts with the first tip and stores nothing.
  store_.User.Values.clear();
  g.Startup.ViewerMode = true;
  g.Settings.LastTip = 17;
  TTipDialogBox viewer;
  EXPECT_EQ(viewer.CurrentTip(), 0);
  viewer.accept();
  EXPECT_EQ(store_.User.Values.count("LastTip"), 0u);
}

TEST_F(EntryDialogs, AboutBoxLinks) {
  std::vector<QUrl> opened;
  SetUrlOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  g.Display.HardwareAccelerationUsed = true;
  TAboutBox box;
  EXPECT_EQ(Find<QLabel>(box, "La_Email")->text(), "mailto: support@vexlora.example");
  EXPECT_EQ(Find<QLabel>(box, "Label6")->text(), "Hardware Acceleration used");
  QTest::mouseClick(Find<QLabel>(box, "La_Email"), Qt::LeftButton);
  QTest::mouseClick(Find<QLabel>(box, "La_www"), Qt::LeftButton);
  SetUrlOpener(nullptr);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].toString(), "mailto:support@vexlora.example") << "no blank";
  EXPECT_EQ(opened[1].toString(), "https://www.vexlora.example");
}

TEST_F(EntryDialogs, ColourPaletteLayoutAndSelection) {
  EXPECT_EQ(PaletteButtonBox(TPaletteButton::Fixed, 0, false).Top, 8);
  EXPECT_EQ(PalettePanelHeight(false), 188);
  EXPECT_EQ(PaletteButtonBox(TPaletteButton::Custom, 9, true).Left, 25);
  EXPECT_EQ(PaletteButtonBox(TPaletteButton::Custom, 9, true).Top, 160);
  uint32_t custom[16];
  std::fill(std::begin(custom), std::end(custom), 0xFFFFFFu);
  custom[3] = 0x0000FF;  // pure red, also a fixed colour
  custom[4] = 0x123456;
  TPaletteSelection s = PaletteSelectionFor(0x0000FF, 0, custom);
  EXPECT_EQ(s.Fixed, std::vector<int>{18}) << "the fixed colour wins";
  EXPECT_TRUE(s.Custom.empty());
  s = PaletteSelectionFor(0x123456, 0, custom);
  EXPECT_EQ(s.Custom, std::vector<int>{4});
  EXPECT_FALSE(s.Swatch);
  s = PaletteSelectionFor(0x010203, 0x777777, custom);
  EXPECT_TRUE(s.Swatch);
  EXPECT_EQ(s.SwatchColour, 0x010203u);
  // Under a control 20 pixels high at the bottom of a 1000-pixel screen: above it.
  TPoint p = PalettePopupPosition(100, 950, 20, 170, 210, 1280, 1000);
  EXPECT_EQ(p.Y, 950 - 210);
  p = PalettePopupPosition(1200, 100, 20, 170, 210, 1280, 1000);
  EXPECT_EQ(p.X, 1280 - 170);
  EXPECT_EQ(p.Y, 120);
}

TEST_F(EntryDialogs, ColourPopupReadsAndSavesTheCustomColours) {
  store_.User.SubKeys["CustomColors"].Values["ColorC"] = TStoredValue::FromString("0000FF");
  store_.User.SubKeys["CustomColors"].Values["ColorD"] = TStoredValue::FromString("xyz");
  int raised = 0;
  auto* popup = new TColorPickDlg(nullptr);
  popup->ShowAuto = false;
  popup->SelectedColor = 0x00FF00;
  popup->OnNewColor = [&](uint32_t&) { ++raised; };
  QPointer<TColorPickDlg> alive(popup);
  popup->Popup();
  EXPECT_EQ(popup->ColPick()->Custom(2)->Color(), 0x0000FFu) << "ColorC";
  EXPECT_EQ(popup->ColPick()->Custom(3)->Color(), 0xFFFFFFu) << "not hexadecimal: white";
  EXPECT_TRUE(popup->ColPick()->Fixed(20)->isChecked()) << "the selected fixed colour";
  EXPECT_EQ(popup->ColPick()->Fixed(0)->y(), 8);
  EXPECT_EQ(popup->height(), 188);
  QTest::keyClick(popup, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull()) << "the popup frees itself";
  EXPECT_EQ(raised, 0) << "Esc chooses nothing";
  EXPECT_EQ(store_.User.SubKeys["CustomColors"].Values.at("ColorD"),
            TStoredValue::FromString("FFFFFF"))
      << "the custom colours are saved on closing";

  // A click on a colour chooses it.
  uint32_t chosen = 0;
  popup = new TColorPickDlg(nullptr);
  popup->OnNewColor = [&](uint32_t& c) { chosen = c; };
  popup->Popup();
  popup->ColPick()->Fixed(9)->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(chosen, kPaletteColours[9]);
}

}  // namespace
}  // namespace vx
