// The commands that open a dialog, through the real window's menus on a real display: each
// dialog is worked as a user would (its controls clicked) and its effect is checked on the frame
// read back from the view, on the scene or in the settings file.
#include "app/dialogs/background_box.h"
#include "app/dialogs/change_angle_box.h"
#include "app/dialogs/tip_dialog_box.h"
#include "app/dialogs/update_box.h"
#include "gui_fixture.h"
#include "model/globals.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "support/dialog_script.h"
#include "support/local_https_server.h"
#include "support/require.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace vx {
namespace {

using test::DifferentPixels;
using test::ShowForScript;
using test::Spin;
using test::TDialogScript;

template <class T>
T* Find(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

int Count(const char* name) {
  const auto& run = test::DialogsRun();
  return static_cast<int>(std::count(run.begin(), run.end(), QString::fromLatin1(name)));
}

bool Near(const QColor& c, int r, int g_, int b) {
  return std::abs(c.red() - r) <= 2 && std::abs(c.green() - g_) <= 2 && std::abs(c.blue() - b) <= 2;
}

class DialogCommands : public test::GuiWindowTest {
 protected:
  void SetUp() override {
    store_.UserExists = true;
    store_.User.Values["FirstStart"] = TStoredValue::FromInteger(80);
    store_.User.Values["TipVersion"] = TStoredValue::FromInteger(80);  // no tip at start
    SetSettingsBackend(&store_);
    test::GuiWindowTest::SetUp();
    test::ClearDialogsRun();
  }
  void TearDown() override {
    test::GuiWindowTest::TearDown();
    SetSettingsBackend(nullptr);
  }
  double Stored(const std::string& name) const {
    auto it = store_.User.Values.find(name);
    if (it == store_.User.Values.end()) return -12345;
    if (it->second.Kind == TStoredKind::Integer) return it->second.Integer;
    double d = 0;
    DecodeDouble(it->second.Bytes, d);
    return d;
  }
  TMemorySettingsBackend store_;
};

// The colour dialog answers with `colour`.
test::TDialogHandler ChooseColourHandler(QColor colour) {
  return [colour](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(colour);
    return int(QDialog::Accepted);
  };
}

TEST_F(DialogCommands, BackgroundColourReachesTheViewAndCancelPutsItBack) {
  TglRender w;
  OpenWindow(w);
  const QImage before = Frame(w);
  const QColor corner_before = before.pixelColor(3, 3);
  QColor preview;
  {
    TDialogScript script(
        {{"BackGroundBox", [&](QDialog& d) {
            ShowForScript(d);
            auto& box = static_cast<TBackGroundBox&>(d);
            Find<QCheckBox>(d, "BG_CBUseGradient")->setChecked(false);
            TDialogScript colour({{"ColorDialog", ChooseColourHandler({200, 30, 40})}});
            Find<QPushButton>(d, "BG_BuChangeColor")->click();
            preview = box.PreviewImage().pixelColor(75, 55);
            Find<QPushButton>(d, "ButtonOK")->click();
            return d.result();
          }}});
    w.Action("MM_Options_Background")->trigger();
  }
  EXPECT_EQ(Count("BackGroundBox"), 1);
  EXPECT_TRUE(Near(preview, 200, 30, 40)) << "the preview shows the colour";
  EXPECT_NEAR(g.Display.BackgroundRed, 200 / 255.0f, 1e-6);
  EXPECT_FALSE(g.Display.BackgroundBlend);
  EXPECT_NEAR(g.Settings.Back_Red, 200 / 255.0f, 1e-6) << "the default of new scenes in memory";
  EXPECT_NEAR(Stored("Back_Red"), 0.753, 1e-9) << "the file keeps its values";
  const QImage after = Frame(w);
  EXPECT_TRUE(Near(after.pixelColor(3, 3), 200, 30, 40))
      << after.pixelColor(3, 3).name().toStdString();

  // "Update Screen" shows a colour at once; Cancel returns to the colour of the entry.
  QColor shown;
  {
    TDialogScript script(
        {{"BackGroundBox", [&](QDialog& d) {
            ShowForScript(d);
            TDialogScript colour({{"ColorDialog", ChooseColourHandler({10, 220, 90})}});
            Find<QPushButton>(d, "BG_BuChangeColor")->click();
            Find<QPushButton>(d, "BG_BuUpdateScreen")->click();
            shown =
                static_cast<QOpenGLWidget*>(w.OpenGLPanel())->grabFramebuffer().pixelColor(3, 3);
            Find<QPushButton>(d, "ButtonCancel")->click();
            return d.result();
          }}});
    w.Action("MM_Options_Background")->trigger();
  }
  EXPECT_TRUE(Near(shown, 10, 220, 90)) << shown.name().toStdString();
  EXPECT_TRUE(Near(Frame(w).pixelColor(3, 3), 200, 30, 40));
  EXPECT_NE(corner_before, after.pixelColor(3, 3));
}

TEST_F(DialogCommands, PreferencesAreWrittenAndTheWindowFollows) {
  TglRender w;
  OpenWindow(w);
  const int right_before = w.Panels().Right->width();
  ASSERT_LT(right_before, 250);
  {
    TDialogScript script({{"PreferencesBox", [&](QDialog& d) {
                             ShowForScript(d);
                             Find<QRadioButton>(d, "Pref_E_SizeDouble")->setChecked(true);
                             Find<QCheckBox>(d, "Pref_3D_CBPreHighlighte")->setChecked(false);
                             Find<QRadioButton>(d, "Pref_3D_RBBackFacesRed")->setChecked(true);
                             Find<QCheckBox>(d, "Pref_H_CBHardwareAccele")->setChecked(true);
                             Find<QPushButton>(d, "ButtonOk")->click();
                             return d.result();
                           }}});
    w.Action("MM_Options_Preferences")->trigger();
  }
  EXPECT_EQ(Stored("InfoWindowSize"), 308);
  EXPECT_EQ(Stored("PreHighlighte"), 0);
  EXPECT_EQ(Stored("DisplayBackfaces"), 2);
  EXPECT_EQ(Stored("HardwareAcceleration"), 1);
  EXPECT_TRUE(Spin([&] { return w.Panels().Right->width() > 280; }))
      << "the right panel takes the double size: " << w.Panels().Right->width();
  EXPECT_FALSE(w.Action("MM_Options_PreHighlight")->isChecked());
  EXPECT_TRUE(w.Action("MM_Options_HWAcceleration")->isChecked());
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages.back().Text.rfind("Enabling Hardware Acceleration", 0), 0u);
  EXPECT_FALSE(hooks_.Messages.back().WithCheck) << "a plain warning after the preferences";

  // A rejected animation time: the message, and nothing saved.
  const auto stored = store_.User.Values;
  hooks_.Messages.clear();
  {
    TDialogScript script({{"PreferencesBox", [&](QDialog& d) {
                             ShowForScript(d);
                             Find<QLineEdit>(d, "Pref_C_EditAniTime")->setText("x");
                             Find<QPushButton>(d, "ButtonOk")->click();
                             EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
                             Find<QPushButton>(d, "ButtonCancel")->click();
                             return d.result();
                           }}});
    w.Action("MM_Options_Preferences")->trigger();
  }
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Please enter a numeric Value ( >=0 ) for Animation Time!");
  EXPECT_EQ(store_.User.Values, stored);
}

// The wire-frame angle decides which edges the shaded view outlines.
TEST_F(DialogCommands, WireFrameAngleChangesTheEdgesDrawn) {
  TglRender w;
  OpenWindow(w);
  g.UiState.Display.RenderMode = 0;  // shade with edges
  const QImage with_edges = Frame(w);
  auto edges = [] {
    int n = 0;
    for (TMeshEdge* e = g.Scene.Files[1].Shells[1].FeatureEdges; e; e = e->Next) ++n;
    return n;
  };
  EXPECT_EQ(edges(), 12) << "the box's twelve edges at 20 degrees";
  {
    TDialogScript script({{"ChangeAngleBox", [&](QDialog& d) {
                             ShowForScript(d);
                             EXPECT_EQ(d.windowTitle(), "Change Wire Frame Angle");
                             auto* spin = Find<QSpinBox>(d, "CA_SpinValue");
                             EXPECT_EQ(spin->value(), 20);
                             spin->setValue(90);
                             Find<QPushButton>(d, "ButtonOk")->click();
                             return d.result();
                           }}});
    w.Action("MM_Options_ChangeWireFrameAngle")->trigger();
  }
  EXPECT_FLOAT_EQ(g.Settings.Wire_Angle, 90.0f);
  EXPECT_EQ(edges(), 0) << "no angle of the box is larger than 90 degrees";
  EXPECT_GT(DifferentPixels(with_edges, Frame(w)), 20) << "the outlines are gone";
}

std::string WriteCone(const std::string& name) {
  const std::string path = test::ProcessTempPath(name).string();
  std::ofstream out(path);
  out << "solid cone\n";
  const int n = 12;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
    out << "facet normal 0 0 0\nouter loop\nvertex 0 0 3\n";
    out << "vertex " << 2 * std::cos(a) << ' ' << 2 * std::sin(a) << " 0\n";
    out << "vertex " << 2 * std::cos(b) << ' ' << 2 * std::sin(b) << " 0\n";
    out << "endloop\nendfacet\n";
  }
  out << "endsolid cone\n";
  return path;
}

// Calculate Smoothing: the smoothing angle's dialog, then the normals and the frame.
TEST_F(DialogCommands, SmoothingAngleSmoothsTheModel) {
  TglRender w;
  OpenWindow(w);
  w.ExplorerDropDropped({WriteCone("vx_gui_cone.stl")});
  ASSERT_EQ(g.Scene.FileCount, 2);
  g.UiState.Display.Smooth = true;
  const QImage flat = Frame(w);
  {
    TDialogScript script({{"ChangeAngleBox", [&](QDialog& d) {
                             ShowForScript(d);
                             EXPECT_EQ(d.windowTitle(), "(RE) Calc Smoothing");
                             EXPECT_TRUE(Find<QCheckBox>(d, "CA_CB1")->isVisible());
                             Find<QSpinBox>(d, "CA_SpinValue")->setValue(60);
                             Find<QPushButton>(d, "ButtonOk")->click();
                             return d.result();
                           }}});
    w.Action("MM_Disp_CalcSmoothing")->trigger();
  }
  EXPECT_FLOAT_EQ(g.Settings.Smooth_Angle, 60.0f);
  EXPECT_GT(DifferentPixels(flat, Frame(w)), 50) << "the cone is shaded smooth";
}

TEST_F(DialogCommands, TipOfTheDayStepsOnAndRemembersTheNextTip) {
  TglRender w;
  OpenWindow(w);
  g.Settings.LastTip = 41;
  QString first, second;
  {
    TDialogScript script({{"TipDialogBox", [&](QDialog& d) {
                             ShowForScript(d);
                             auto& box = static_cast<TTipDialogBox&>(d);
                             first = box.TipText();
                             Find<QPushButton>(d, "btn_Next")->click();
                             second = box.TipText();
                             Find<QCheckBox>(d, "chk_ShowNextTime")->setChecked(true);
                             Find<QPushButton>(d, "btn_Close")->click();
                             return d.result();
                           }}});
    w.Action("MM_Help_TipOfTheDay")->trigger();
  }
  EXPECT_EQ(first, QString::fromUtf8(TipTexts[41]));
  EXPECT_EQ(second, QString::fromUtf8(TipTexts[42]));
  EXPECT_EQ(Stored("LastTip"), 0) << "after 42 comes 0";
  EXPECT_EQ(Stored("TipVersion"), 79) << "tips switched on";
}

TEST_F(DialogCommands, AboutFromTheMenuAndTheLogo) {
  TglRender w;
  OpenWindow(w);
  QString version;
  TDialogScript script({{"AboutBox", [&](QDialog& d) {
                           ShowForScript(d);
                           version = Find<QLabel>(d, "LA_Version")->text();
                           d.accept();
                           return d.result();
                         }}});
  w.Action("MM_Help_About")->trigger();
  EXPECT_EQ(version, "Version  8.53");
  QLabel* logo = w.Panels().LogoImage;
  QTest::mouseDClick(logo, Qt::LeftButton);
  EXPECT_EQ(Count("AboutBox"), 2) << "the logo's double click opens it as well";
}

TEST_F(DialogCommands, CheckForUpdateAsksTheConfiguredHost) {
  test::TLocalHttpsServer server;
  if (!server.Start()) VX_MISSING(server.Failure);
  TglRender w;
  OpenWindow(w);
  g.Settings.UpdateHost.clear();
  w.SyncControls();
  EXPECT_FALSE(w.Action("MM_Help_CheckForUpdate")->isEnabled()) << "no host, no check";
  g.Settings.UpdateHost = server.Host();
  w.SyncControls();
  ASSERT_TRUE(w.Action("MM_Help_CheckForUpdate")->isEnabled());
  server.Body = "8: 8.53\r\n";
  QString message;
  TDialogScript script({{"UpdateBox", [&](QDialog& d) {
                           ShowForScript(d);
                           message = static_cast<TUpdateBox&>(d).Message();
                           d.accept();
                           return d.result();
                         }}});
  w.Action("MM_Help_CheckForUpdate")->trigger();
  EXPECT_TRUE(Spin([] { return Count("UpdateBox") == 1; }));
  EXPECT_EQ(message, "You use the current version.\nThere is no update necessary.");
  ASSERT_EQ(server.Requests.size(), 1u);
  EXPECT_EQ(server.Requests[0].Path, "/version.php");
}

// The start: the tip of the day while tips are on, and the automatic update check when it is due.
TEST_F(DialogCommands, TheStartShowsTheTipAndChecksForUpdates) {
  test::TLocalHttpsServer server;
  if (!server.Start()) VX_MISSING(server.Failure);
  server.Body = "9: 9.0\r\n";
  store_.User.Values["TipVersion"] = TStoredValue::FromInteger(79);
  store_.User.Values["UpdateHost"] = TStoredValue::FromString(server.Host());
  TglRender w;
  OpenWindow(w);
  EXPECT_TRUE(Spin([] { return Count("TipDialogBox") == 1; }));
  EXPECT_TRUE(Spin([] { return Count("UpdateBox") == 1; })) << "a newer version is announced";
  EXPECT_EQ(Stored("AllowOnlineUpdate"), 1) << "the answer lifted the guard again";
  EXPECT_EQ(server.Requests.size(), 1u);
}

}  // namespace
}  // namespace vx
