// The window's commands through its real controls on a real display: every control the command
// table names exists, every command that this build has runs from its menu item, its tool
// buttons and its key, and shows its effect on the scene or on the frame read back from the
// view; what this build does not have stays disabled.
#include "gui_fixture.h"

#include "app/commands/command_table.h"
#include "app/dialogs/faceter_options_box.h"
#include "app/gl_panel.h"
#include "app/help_file.h"
#include "model/globals.h"
#include "model/settings_storage.h"
#include "support/cad_fixtures.h"
#include "support/dialog_script.h"
#include "support/temp_dir.h"
#include "tools/tool_pages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace vx {
namespace {

using test::DifferentPixels;
using test::Spin;
using test::WriteBox;

class WindowCommands : public test::GuiWindowTest {
 protected:
  static QToolButton* Button(TglRender& w, const char* name) {
    return w.findChild<QToolButton*>(QString::fromLatin1(name));
  }
  // A right-button drag across the view: the camera pans.
  static void Pan(TglRender& w, int dx, int dy) {
    QWidget* panel = w.OpenGLPanel();
    const int x = panel->width() / 2, y = panel->height() / 2;
    auto send = [panel](QEvent::Type type, int px, int py, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
      const QPointF p(px, py);
      QMouseEvent e(type, p, panel->mapToGlobal(p), button, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(panel, &e);
    };
    send(QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
    for (int i = 1; i <= 4; ++i)
      send(QEvent::MouseMove, x + dx * i / 4, y + dy * i / 4, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, x + dx, y + dy, Qt::RightButton, Qt::NoButton);
  }
};

TEST_F(WindowCommands, EveryControlOfTheTableIsAControlOfTheWindow) {
  TglRender w;
  hooks_.SetWindow(&w);
  for (const TCommandDef& def : CommandTable()) {
    QAction* action = w.CommandAction(def.Id);
    ASSERT_NE(action, nullptr) << def.Caption;
    for (const TControlDef& c : def.Controls) {
      SCOPED_TRACE(c.Name);
      const QString name = QString::fromLatin1(c.Name);
      switch (c.Place) {
        case TControlKind::MenuItem:
          EXPECT_EQ(w.Action(name), action);
          EXPECT_EQ(action->objectName(), name);
          EXPECT_FALSE(action->associatedObjects().isEmpty()) << "the item sits in a menu";
          break;
        case TControlKind::TopButton:
        case TControlKind::SideButton:
        case TControlKind::ListButton: {
          QToolButton* button = Button(w, c.Name);
          ASSERT_NE(button, nullptr);
          EXPECT_EQ(button->defaultAction(), action) << "a button shares its command's action";
          break;
        }
        case TControlKind::PopupItem:
          ASSERT_NE(w.Action(name), nullptr);
          EXPECT_EQ(w.Action(name)->objectName(), name);
          break;
      }
    }
    // What this build does not have cannot be clicked, whatever the rules say.
    if (!def.Built()) {
      EXPECT_FALSE(action->isEnabled()) << def.Caption;
      g.UiState.Enabled.Set(def.Id, true);
      EXPECT_FALSE(w.RunCommand(def.Id));
    }
  }
  w.SyncControls();
  for (const TCommandDef& def : CommandTable()) {
    if (!def.Built()) {
      EXPECT_FALSE(w.CommandAction(def.Id)->isEnabled()) << def.Caption;
    }
  }
}

// The pixels within r (the whole frame when r is empty) that `band` shows as `plain` XOR cyan,
// the rubber band's drawing; -1 when a pixel differs in any other way.
int BandPixels(const QImage& plain, const QImage& band, QRect r = QRect()) {
  if (plain.size() != band.size()) return -1;
  if (r.isNull()) r = band.rect();
  int n = 0;
  for (int y = std::max(0, r.top()); y <= std::min(band.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(band.width() - 1, r.right()); ++x) {
      const QRgb a = plain.pixel(x, y), b = band.pixel(x, y);
      if ((a & 0xFFFFFF) == (b & 0xFFFFFF)) continue;
      if (((a ^ 0x00FFFF) & 0xFFFFFF) != (b & 0xFFFFFF)) return -1;
      ++n;
    }
  return n;
}

// View > Zoom Window: while the mouse is dragged the band is a stippled rectangle from the press
// to the mouse, cyan combined with the frame by XOR, nothing inside it; the release zooms and
// ends the band. A line band (the move of 2D entities) runs from its start to the mouse.
TEST_F(WindowCommands, TheZoomWindowsBandFollowsTheMouseAndGoesOnRelease) {
  TglRender w;
  OpenWindow(w);
  const QImage plain = Frame(w);
  w.Action("MM_View_ZoomIn")->trigger();
  const QPoint from(120, 100), to(320, 260);
  SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i)
    SendMouse(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
  ASSERT_EQ(g.Display.DrawFlags.RubberBandKind, kRubberBandRect);
  const QImage band = Frame(w);
  // The corners in window coordinates are (x, view height - y): one row above the mouse's.
  const QRect rect(QPoint(from.x(), from.y() - 1), QPoint(to.x(), to.y() - 1));
  // Dashes along each edge (about half its pixels), none away from them.
  const int top = BandPixels(plain, band, QRect(rect.left(), rect.top(), rect.width(), 1));
  EXPECT_GT(top, rect.width() / 3) << "top";
  EXPECT_LT(top, rect.width()) << "the top edge is stippled";
  EXPECT_GT(BandPixels(plain, band, QRect(rect.left(), rect.bottom(), rect.width(), 1)),
            rect.width() / 3);
  EXPECT_GT(BandPixels(plain, band, QRect(rect.left(), rect.top(), 1, rect.height())),
            rect.height() / 3);
  EXPECT_GT(BandPixels(plain, band, QRect(rect.right(), rect.top(), 1, rect.height())),
            rect.height() / 3);
  EXPECT_EQ(BandPixels(plain, band, rect.adjusted(1, 1, -1, -1)), 0) << "the inside is kept";
  EXPECT_EQ(BandPixels(plain, band), BandPixels(plain, band, rect)) << "nothing beside it";
  if (const char* dir = std::getenv("VX_SHOT_DIR"))
    band.save(QString::fromLatin1(dir) + QStringLiteral("/rubber_band.png"));
  const float zoom = g.Display.ViewState.ZoomFactor;
  SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_NE(g.Display.ViewState.ZoomFactor, zoom) << "the window was zoomed into";
  EXPECT_EQ(g.Display.DrawFlags.RubberBandKind, kRubberBandNone) << "the band is over";

  // A line band from the start to the mouse.
  const QImage zoomed = Frame(w);
  const int h = w.OpenGLPanel()->height();
  g.Display.DrawFlags.RubberBandKind = kRubberBandLine;
  g.Display.DrawFlags.RubberBandStart[0] = 100;
  g.Display.DrawFlags.RubberBandStart[1] = h - 1 - 200;
  g.Display.DrawFlags.RubberBandEnd[0] = 300;
  g.Display.DrawFlags.RubberBandEnd[1] = h - 1 - 200;
  const QImage line = Frame(w);
  g.Display.DrawFlags.RubberBandKind = kRubberBandNone;
  EXPECT_GT(BandPixels(zoomed, line, QRect(100, 200, 200, 1)), 60);
  EXPECT_EQ(BandPixels(zoomed, line), BandPixels(zoomed, line, QRect(100, 200, 201, 1)));
}

TEST_F(WindowCommands, TheModeSwitchKeepsEachModesCamera) {
  TglRender w;
  OpenWindow(w);
  g.UiState.ViewChecks.RotateScreenCenter = false;  // a re-centred rotation would clear the pan
  Pan(w, 60, -40);
  const TVector3 pan = g.Display.ViewState.Pan;
  ASSERT_GT(std::fabs(pan.X) + std::fabs(pan.Y), 0.0f) << "the drag panned the view";
  const QImage panned = Frame(w);

  w.Action("MM_2D")->trigger();
  EXPECT_TRUE(g.UiState.ViewChecks.Mode2D);
  EXPECT_TRUE(w.Action("MM_2D")->isChecked());
  const QImage in_2d = Frame(w);
  EXPECT_GT(DifferentPixels(panned, in_2d), 1000) << "the 2D view shows no 3D model";
  w.Action("MM_3D")->trigger();
  EXPECT_FALSE(g.UiState.ViewChecks.Mode2D);
  EXPECT_EQ(g.Display.ViewState.Pan.X, pan.X);
  EXPECT_EQ(g.Display.ViewState.Pan.Y, pan.Y);
  EXPECT_EQ(DifferentPixels(panned, Frame(w)), 0) << "the 3D camera came back as it was";

  // The top bar's switch does the same both ways.
  Button(w, "TBTop_2D_3D")->click();
  EXPECT_TRUE(g.UiState.ViewChecks.Mode2D);
  EXPECT_EQ(w.Action("TBTop_2D_3D")->toolTip(), "Switch to 3D");
  Button(w, "TBTop_2D_3D")->click();
  EXPECT_FALSE(g.UiState.ViewChecks.Mode2D);
  EXPECT_EQ(DifferentPixels(panned, Frame(w)), 0);
}

TEST_F(WindowCommands, NewSceneFromTheMenuAndTheButtonEmptiesTheView) {
  TglRender w;
  OpenWindow(w);
  const QImage loaded = Frame(w);
  int asked = 0;
  w.CommandContext().Dialogs.NewSceneOptions = [&](bool, bool, bool enable_3d, bool check_3d) {
    ++asked;
    EXPECT_TRUE(enable_3d && check_3d);
    return kNewScene3D;
  };
  w.Action("MM_File_NewScene")->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g.Scene.FileCount, 0);
  const QImage empty = Frame(w);
  EXPECT_GT(DifferentPixels(loaded, empty), 1000) << "the model is gone from the view";
  w.ExplorerDropDropped({test::CommandLineModel()});
  ASSERT_EQ(g.Scene.FileCount, 1);
  Button(w, "TBTop_NewScene")->click();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(DifferentPixels(empty, Frame(w)), 0);
}

// The right panel shows the page, the width and the floating panels its record names; a new
// scene goes back to the element list at the width the user gave it.
TEST_F(WindowCommands, TheRightPanelFollowsItsPageAndANewSceneReturnsToTheList) {
  TglRender w;
  OpenWindow(w);
  auto* splitter = w.findChild<QSplitter*>(QStringLiteral("RightPanelSplitter"));
  auto* pages = w.findChild<QStackedWidget*>(QStringLiteral("RightPanelPages"));
  ASSERT_TRUE(splitter && pages);
  EXPECT_EQ(splitter->sizes().value(1), g.Settings.InfoWindowSize) << "the stored width at start";
  g.UiState.RightPanelWidth = 260;
  w.SyncControls();
  EXPECT_EQ(splitter->sizes().value(1), 260);

  SwitchRightPanelPage(kRightPanelMeasure);
  g.UiState.Transform.MoveVisible = true;
  w.SyncControls();
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("MeasurePanel"));
  EXPECT_EQ(splitter->sizes().value(1), kNarrowRightPanelWidth);
  EXPECT_FALSE(splitter->handle(1)->isEnabled());
  EXPECT_FALSE(w.Menu(QStringLiteral("MM_ElementList"))->menuAction()->isEnabled());
  EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("MovePanel"))->isVisible());

  w.CommandContext().Dialogs.NewSceneOptions = [](bool, bool, bool, bool) { return kNewScene3D; };
  w.Action("MM_File_NewScene")->trigger();
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("ShellPanel"));
  EXPECT_EQ(splitter->sizes().value(1), 260);
  EXPECT_TRUE(splitter->handle(1)->isEnabled());
  EXPECT_TRUE(w.Menu(QStringLiteral("MM_ElementList"))->menuAction()->isEnabled());
  EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("MovePanel"))->isVisible());
}

TEST_F(WindowCommands, LoadFromTheMenuTheButtonAndTheRecentFiles) {
  TglRender w;
  OpenWindow(w);
  const QImage one = Frame(w);
  hooks_.OpenAnswers = {{WriteBox("vx_gui_menu_box.stl", 1.5f, 2.5f)},
                        {WriteBox("vx_gui_button_box.stl", -3.0f, -2.0f)}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 2);
  EXPECT_EQ(std::string(g.Scene.Files[2].Name).rfind("vx_gui_menu_box", 0), 0u);
  EXPECT_GT(DifferentPixels(one, Frame(w)), 100) << "the second box is drawn";
  Button(w, "TBTop_Load")->click();
  ASSERT_EQ(g.Scene.FileCount, 3);
  EXPECT_EQ(std::string(g.Scene.Files[3].Name).rfind("vx_gui_button_box", 0), 0u);
  // The Load button's drop-down lists the recent files, the latest first.
  QMenu* recent = w.Menu("PM_Load");
  ASSERT_NE(recent, nullptr);
  QMetaObject::invokeMethod(recent, "aboutToShow");
  ASSERT_GE(recent->actions().size(), 3);
  recent->actions()[1]->trigger();  // the box loaded from the menu, again
  ASSERT_EQ(g.Scene.FileCount, 4);
  EXPECT_EQ(std::string(g.Scene.Files[4].Name), std::string(g.Scene.Files[2].Name) + "__1");
}

// A STEP assembly through File > Load: the faceter options come up and Read takes them; the
// parts come in as shells named by their assembly paths and are drawn.
TEST_F(WindowCommands, AStepAssemblyLoadsThroughTheMenuWithItsFaceterOptions) {
  TglRender w;
  OpenWindow(w);
  const QImage one = Frame(w);
  const std::string path = test::ProcessTempPath("vx_gui_car.stp").string();
  test::WriteCadFixture(test::TCadFixture::kAssembly, test::TCadFormat::StepAP214, path);
  hooks_.OpenAnswers = {{path}};
  int asked = 0;
  test::TDialogScript script({{QStringLiteral("Imp_HWLibOptionsBox"), [&](QDialog& d) {
                                 ++asked;
                                 test::ShowForScript(d);
                                 static_cast<TImp_HWLibOptionsBox&>(d).ButtonRead()->click();
                                 return d.result();
                               }}});
  w.Action("MM_File_Load")->trigger();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(g.Scene.FileCount, 2) << hooks_.LastMessage();
  const TFileSet& car = g.Scene.Files[2];
  std::vector<std::string> shells;
  for (int s = 1; s <= car.ShellCount; ++s)
    shells.push_back(car.Shells[s].Path + "|" + car.Shells[s].Name);
  EXPECT_EQ(shells, (std::vector<std::string>{"Frame:1-:-|Bolt:1", "Frame:1-:-|Bolt:2",
                                              "Frame:2-:-|Bolt:1", "Frame:2-:-|Bolt:2", "|Pin"}));
  EXPECT_GT(DifferentPixels(one, Frame(w)), 100) << "the assembly is drawn";
}

TEST_F(WindowCommands, ExitFromTheMenuAndTheButtonClosesTheWindow) {
  for (const bool from_button : {false, true}) {
    SCOPED_TRACE(from_button ? "button" : "menu");
    TglRender w;
    OpenWindow(w);
    hooks_.Answers = {mrNo};  // "Save changes?" of the loaded model
    if (from_button) {
      Button(w, "TBTop_Exit")->click();
    } else {
      w.Action("MM_File_Exit")->trigger();
    }
    EXPECT_TRUE(Spin([&] { return !w.isVisible(); }));
    EXPECT_EQ(g.Scene.FileCount, 0) << "the scene is freed at the close";
    hooks_.SetWindow(nullptr);
  }
}

TEST_F(WindowCommands, HelpFromTheMenuTheButtonAndF1) {
  TglRender w;
  OpenWindow(w);
  const std::string page = test::ProcessTempPath("Vexlora.html").string();
  std::ofstream(page) << "<html></html>";
  g.Startup.HelpFileName = page;
  std::vector<QUrl> opened;
  SetHelpOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  w.Action("MM_Help_Help")->trigger();
  Button(w, "TBTop_Help")->click();
  QApplication::setActiveWindow(&w);
  w.OpenGLPanel()->setFocus();
  Spin([&] { return w.isActiveWindow(); });
  QTest::keyClick(w.OpenGLPanel(), Qt::Key_F1);
  ASSERT_EQ(opened.size(), 3u);
  for (const QUrl& u : opened) {
    EXPECT_EQ(u.fragment(), "context-1000");
    EXPECT_EQ(u.toLocalFile().toStdString(), page);
  }
  SetHelpOpener(nullptr);
}

TEST_F(WindowCommands, LicenseTermsShowTheirBox) {
  TglRender w;
  OpenWindow(w);
  QString shown;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    shown = box->objectName();
    static_cast<QDialog*>(box)->accept();
  });
  w.Action("MM_Help_LicenseTerms")->trigger();
  EXPECT_EQ(shown, "LicenseTermsBox");
}

// A sphere of flat facets: some facet faces the light's half-way vector, where the specular
// highlight shows.
std::string WriteSphere(const std::string& name) {
  const std::string path = test::ProcessTempPath(name).string();
  std::ofstream out(path);
  const int rings = 24, segments = 48;
  auto point = [&](int r, int s) {
    const double theta = M_PI * r / rings, phi = 2 * M_PI * s / segments;
    // Radius 3: around the command line's box.
    return std::array<double, 3>{3 * std::sin(theta) * std::cos(phi),
                                 3 * std::sin(theta) * std::sin(phi), 3 * std::cos(theta)};
  };
  out << "solid sphere\n";
  auto facet = [&](const std::array<double, 3>& a, const std::array<double, 3>& b,
                   const std::array<double, 3>& c) {
    out << "facet normal 0 0 0\nouter loop\n";
    for (const auto& p : {a, b, c}) out << "vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << "\n";
    out << "endloop\nendfacet\n";
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const auto a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
      if (r > 0) facet(a, b, d);
      if (r < rings - 1) facet(b, c, d);
    }
  }
  out << "endsolid sphere\n";
  return path;
}

// The largest gain in brightness (the sum of the three channels) of a pixel from one frame to
// another of the same size.
int LargestGain(const QImage& from, const QImage& to) {
  int best = 0;
  for (int y = 0; y < from.height() && y < to.height(); ++y)
    for (int x = 0; x < from.width() && x < to.width(); ++x) {
      const QColor a = from.pixelColor(x, y), b = to.pixelColor(x, y);
      best = std::max(best, (b.red() + b.green() + b.blue()) - (a.red() + a.green() + a.blue()));
    }
  return best;
}

TEST_F(WindowCommands, TheShininessSettingReachesTheHighlight) {
  const std::string sphere = WriteSphere("vx_gui_sphere.stl");
  QImage frames[2];
  for (int i = 0; i < 2; ++i) {
    TMemorySettingsBackend store;
    store.UserExists = true;
    store.User.Values["FirstStart"] = TStoredValue::FromInteger(80);
    store.User.Values["Shiness"] = TStoredValue::FromInteger(i == 0 ? 0 : 100);
    SetSettingsBackend(&store);
    ResetProgramState();
    {
      TglRender w;
      OpenWindow(w);
      w.ExplorerDropDropped({sphere});
      ASSERT_EQ(g.Scene.FileCount, 2);
      EXPECT_FLOAT_EQ(g.Display.MaterialSpecular[0], i == 0 ? 0.0f : 1.0f);
      const QImage frame = Frame(w);
      if (const char* dir = std::getenv("VX_SHOT_DIR"))
        frame.save(QString::fromLatin1(dir) + QStringLiteral("/shiness%1.png").arg(i));
      frames[i] = frame;
      hooks_.Answers = {mrNo};
      w.close();
      hooks_.SetWindow(nullptr);
    }
    SetSettingsBackend(nullptr);
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  EXPECT_GT(LargestGain(frames[0], frames[1]), 60) << "Shiness 100 lights a highlight";
  EXPECT_EQ(LargestGain(frames[1], frames[0]), 0) << "and takes light from no pixel";
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

using test::Spin;

class WindowSaves : public test::GuiWindowTest {
 protected:
  static QToolButton* Button(TglRender& w, const char* name) {
    return w.findChild<QToolButton*>(QString::fromLatin1(name));
  }
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }
};

// A model loaded from STL is saved from the menu and the Save button (the STL is a file Save may
// rewrite), and Save As writes the native file, which loads back with the same facets.
TEST_F(WindowSaves, SaveAndSaveAsFromTheMenusAndTheButton) {
  TglRender w;
  OpenWindow(w);
  const std::string copy = test::WriteBox("vx_gui_saved_box.stl", -1, 1);
  hooks_.OpenAnswers = {{copy}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 2);
  ASSERT_TRUE(w.Action("MM_File_Save")->isEnabled());
  g.Scene.Files[2].Modified = true;
  w.Action("MM_File_Save")->trigger();
  EXPECT_FALSE(g.Scene.Files[2].Modified) << "saved under its own name";
  g.Scene.Files[2].Modified = true;
  Button(w, "TBTop_Save")->click();
  EXPECT_FALSE(g.Scene.Files[2].Modified);

  const std::string native = test::ProcessTempPath("vx_gui_saved_scene.vxl").string();
  hooks_.SaveAnswers = {{native, 2}};  // the native file, after the viewer program
  g.Scene.CurrentFileIndex = 2;
  w.Action("MM_File_SaveAs")->trigger();
  ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
  ASSERT_TRUE(Exists(native)) << "Save As writes the chosen file";
  // The drop-down item of the Save button does the same; a cancelled dialog writes nothing.
  w.Action("PM_Save_SaveAs")->trigger();
  EXPECT_EQ(hooks_.SaveRequests.size(), 2u);

  const int64_t facets = g.Scene.Files[2].FacetTotal;
  hooks_.OpenAnswers = {{native}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 3);
  EXPECT_EQ(g.Scene.Files[3].FacetTotal, facets);
}

// The close question's Yes runs the complete save: the window closes once the file is written.
TEST_F(WindowSaves, YesToTheCloseQuestionSavesTheSceneFirst) {
  auto w = std::make_unique<TglRender>();
  OpenWindow(*w);
  g.Scene.Files[1].Modified = true;
  const std::string native = test::ProcessTempPath("vx_gui_closing_scene.vxl").string();
  hooks_.Answers = {mrYes};
  hooks_.SaveAnswers = {{native, 1}};
  w->Action("MM_File_Exit")->trigger();
  EXPECT_TRUE(Spin([&] { return !w->isVisible(); }));
  EXPECT_TRUE(Exists(native));
  hooks_.SetWindow(nullptr);
}

}  // namespace
}  // namespace vx
