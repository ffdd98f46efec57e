// The main window's life cycle: help, the close question, settings kept from one run to the
// next, the viewer start and its start dialog, and the window's small rules.
#include "app/commands/help_commands.h"
#include "app/dialogs/license_terms_box.h"
#include "app/dialogs/new_scene_box.h"
#include "app/dialogs/start_exe_box.h"
#include "app/help_file.h"
#include "app/main_window.h"
#include "app/qt_settings_storage.h"
#include "app/small_controls.h"
#include "app/viewer_mode.h"
#include "import/loader.h"
#include "model/dialog_answers.h"
#include "model/globals.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"
#include "support/mesh_fixtures.h"
#include "support/window_hooks.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <sstream>

namespace vx {
namespace {

class WindowLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ASSERT_TRUE(dir_.isValid());
    ResetProgramState();
    ResetLoadTypeReaders();
    ClearInMemoryDialogAnswers();
    Rebind();
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    hooks_.SetWindow(nullptr);
    window_.reset();
    SetHelpOpener(nullptr);
    SetCarriedSettingsReader(nullptr);
    SetStartDialogRunner(nullptr);
    SetDialogAnswerStore({});
    ClearInMemoryDialogAnswers();
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    ResetLoadTypeReaders();
    ResetProgramState();
  }
  // A new settings object on the same file, as a new run of the program finds it.
  void Rebind() {
    backend_ =
        std::make_unique<TQtSettingsBackend>(dir_.filePath("user/Vexlora.conf").toStdString(),
                                             dir_.filePath("machine/Vexlora.conf").toStdString());
    SetSettingsBackend(backend_.get());
  }
  TglRender& Open() {
    window_ = std::make_unique<TglRender>();
    hooks_.SetWindow(window_.get());
    return *window_;
  }
  // Closes and destroys the window; g is reset as at the end of the program.
  bool CloseAndDestroy() {
    const bool closed = window_->close();
    hooks_.SetWindow(nullptr);
    window_.reset();
    ResetProgramState();
    return closed;
  }
  std::string WriteFile(const QString& name, const char* text) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path.toStdString();
  }
  void LoadChangedModel(TglRender& w) {
    w.ExplorerDropDropped({WriteFile("t.stl", test::kTetraStl)});
    ASSERT_EQ(g.Scene.FileCount, 1);
    g.Scene.Files[1].Modified = true;
  }

  QTemporaryDir dir_;
  std::unique_ptr<TQtSettingsBackend> backend_;
  test::TWindowTestHooks hooks_;
  std::unique_ptr<TglRender> window_;
};

// ---- Help ----

TEST_F(WindowLifeTest, HelpOpensOnlyAnExistingPageAtTheTopicsAnchor) {
  std::vector<QUrl> opened;
  SetHelpOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  EXPECT_EQ(HelpFilePath("/opt/vx"), "/opt/vx/Vexlora.html");
  EXPECT_EQ(HelpFilePath("/opt/vx/"), "/opt/vx/Vexlora.html");
  EXPECT_EQ(OpenHelpFile("", 1000), THelpOpen::Missing);
  EXPECT_EQ(OpenHelpFile(dir_.filePath("none.html").toStdString(), 1000), THelpOpen::Missing);
  EXPECT_EQ(OpenHelpFile(dir_.path().toStdString(), 1000), THelpOpen::Missing);  // a folder
  EXPECT_TRUE(opened.empty());
  const std::string page = WriteFile("Vexlora.html", "<html></html>");
  EXPECT_EQ(OpenHelpFile(page, 11000), THelpOpen::Opened);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  EXPECT_EQ(opened[0].toLocalFile().toStdString(), page);
  EXPECT_EQ(opened[0].fragment(), "context-11000");
  SetHelpOpener([](const QUrl&) { return false; });
  EXPECT_FALSE(ShowHelp(page, 1000));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, HelpFailedMessage(page));
}

TEST_F(WindowLifeTest, F1OpensTheTopicOfTheActiveToolOrSaysThePageIsMissing) {
  TglRender& w = Open();
  std::vector<QUrl> opened;
  SetHelpOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  g.Startup.HelpFileName = dir_.filePath("Vexlora.html").toStdString();
  w.Action("MM_Help_Help")->trigger();
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "The help file was not found:\r\n" + g.Startup.HelpFileName);
  EXPECT_TRUE(opened.empty());
  WriteFile("Vexlora.html", "<html></html>");
  EXPECT_TRUE(w.Action("MM_Help_Help")->isEnabled());
  EXPECT_EQ(w.Action("MM_Help_Help")->shortcut(), QKeySequence(Qt::Key_F1));
  w.Action("TBTop_Help")->trigger();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].fragment(), "context-1000");
  // The section is tested before the move panel, so it wins.
  w.findChild<QWidget*>("MovePanel")->show();
  g.UiState.SectionShown = true;
  EXPECT_EQ(w.HelpContext(), 11000);
  g.UiState.SectionShown = false;
  EXPECT_EQ(w.HelpContext(), 11255);
  g.UiState.Tools.Painter = true;
  HelpCommand(w.CommandContext());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].fragment(), "context-11215");
}

std::string SourceRoot() { return VX_SOURCE_ROOT; }

TEST(HelpPage, HasAnAnchorForEveryTopicTheWindowOpens) {
  std::ifstream in(SourceRoot() + "/resources/help/Vexlora.html");
  ASSERT_TRUE(in) << "the help page ships in resources/help";
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  for (int context : {1000, 11000, 11255, 11260, 11265, 11270, 11275, 11215, 11220, 11225, 11230,
                      11235, 11240, 11245, 11250, 11020, 10700}) {
    SCOPED_TRACE(context);
    EXPECT_NE(page.find("id=\"context-" + std::to_string(context) + "\""), std::string::npos);
  }
}

// ---- Close question ----

TEST_F(WindowLifeTest, TheCloseQuestionRemembersOnlyYes) {
  struct Row {
    const char* name;
    int answer;
    bool tick;
    bool save_ok;
    TCloseDecision expected;
    bool remembered;
  } rows[] = {
      {"yes saves and closes", mrYes, false, true, TCloseDecision::Close, false},
      {"yes with a failed save stays", mrYes, false, false, TCloseDecision::Stay, false},
      {"yes ticked is remembered", mrYes, true, true, TCloseDecision::Close, true},
      {"no closes unsaved", mrNo, false, true, TCloseDecision::Close, false},
      {"no ticked is not remembered", mrNo, true, true, TCloseDecision::Close, false},
      {"cancel ticked stays, not remembered", mrCancel, true, true, TCloseDecision::Stay, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearInMemoryDialogAnswers();
    hooks_.Messages.clear();
    hooks_.Answers = {r.answer};
    hooks_.Ticks = {r.tick};
    int saves = 0;
    const auto save = [&] {
      ++saves;
      return r.save_ok;
    };
    EXPECT_EQ(AskSaveChanges(save), r.expected);
    ASSERT_EQ(hooks_.Messages.size(), 1u);
    EXPECT_EQ(hooks_.Messages[0].Text, "Save changes?");
    EXPECT_TRUE(hooks_.Messages[0].WithCheck);
    EXPECT_EQ(saves, r.answer == mrYes ? 1 : 0);
    EXPECT_EQ(LoadDialogAnswer(kAskCloseSetting), r.remembered);
  }
}

TEST_F(WindowLifeTest, ARememberedYesSavesUnaskedAndAsksWhenTheSaveFails) {
  SaveDialogAnswer(kAskCloseSetting, true);
  int saves = 0;
  bool ok = true;
  const auto save = [&] {
    ++saves;
    return ok;
  };
  EXPECT_EQ(AskSaveChanges(save), TCloseDecision::Close);
  EXPECT_TRUE(hooks_.Messages.empty());
  EXPECT_EQ(saves, 1);
  ok = false;
  hooks_.Answers = {mrCancel};
  EXPECT_EQ(AskSaveChanges(save), TCloseDecision::Stay);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_FALSE(hooks_.Messages[0].WithCheck);
  hooks_.Answers = {mrNo};
  EXPECT_EQ(AskSaveChanges(save), TCloseDecision::Close);
  hooks_.Answers = {mrYes};  // the second save fails as well
  EXPECT_EQ(AskSaveChanges(save), TCloseDecision::Stay);
  EXPECT_EQ(saves, 5);
}

TEST_F(WindowLifeTest, ClosingTheWindowKeepsChangesUnlessTheUserSaysNo) {
  BindDialogAnswersToSettings();  // the answer lives in the settings file
  TglRender& w = Open();
  w.show();
  LoadChangedModel(w);
  int saves = 0;
  w.SaveSceneForClose = [&] {
    ++saves;
    return true;
  };
  hooks_.Messages.clear();
  hooks_.Answers = {mrNo};
  hooks_.Ticks = {true};
  EXPECT_TRUE(CloseAndDestroy());
  EXPECT_EQ(saves, 0);
  // The ticked No was not remembered: the next run asks again.
  Rebind();
  BindDialogAnswersToSettings();
  TglRender& again = Open();
  again.show();
  LoadChangedModel(again);
  again.SaveSceneForClose = [&] {
    ++saves;
    return true;
  };
  hooks_.Messages.clear();
  hooks_.Answers = {mrYes};
  hooks_.Ticks = {true};
  EXPECT_TRUE(CloseAndDestroy());
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(saves, 1);
  // The ticked Yes was: the third run saves without a question.
  Rebind();
  BindDialogAnswersToSettings();
  TglRender& third = Open();
  third.show();
  LoadChangedModel(third);
  third.SaveSceneForClose = [&] {
    ++saves;
    return true;
  };
  hooks_.Messages.clear();
  EXPECT_TRUE(CloseAndDestroy());
  EXPECT_TRUE(hooks_.Messages.empty());
  EXPECT_EQ(saves, 2);
}

TEST_F(WindowLifeTest, WithoutASaveARememberedYesStillLetsTheWindowClose) {
  SaveDialogAnswer(kAskCloseSetting, true);
  TglRender& w = Open();
  w.show();
  LoadChangedModel(w);
  hooks_.Messages.clear();
  hooks_.Answers = {mrCancel};  // the save dialog is cancelled; then the question: Cancel
  EXPECT_FALSE(w.close());
  EXPECT_EQ(hooks_.SaveRequests.size(), 1u);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Save changes?");
  hooks_.Answers = {mrNo};
  EXPECT_TRUE(w.close());
  EXPECT_EQ(g.Scene.FileCount, 0);
}

// ---- Settings kept between runs ----

TEST_F(WindowLifeTest, PlacementAndRecentFilesComeBackAtTheNextStart) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect placed(work.left() + 40, work.top() + 30, std::min(600, work.width() - 200),
                     std::min(400, work.height() - 150));
  const std::string a = WriteFile("a.stl", test::kTetraStl),
                    b = WriteFile("b.stl", test::kTetraStl);
  {
    TglRender& w = Open();
    w.setWindowState(Qt::WindowNoState);
    w.setGeometry(placed);
    w.show();
    w.setGeometry(placed);
    w.ExplorerDropDropped({a});
    w.ExplorerDropDropped({b});
    ASSERT_EQ(g.Store.RecentFiles.size(), 2u);
    hooks_.Answers = {mrNo};
    ASSERT_TRUE(CloseAndDestroy());
  }
  Rebind();
  {
    TglRender& w = Open();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.geometry(), placed);
    ASSERT_EQ(g.Store.RecentFiles.size(), 2u);
    EXPECT_EQ(g.Store.RecentFiles[0], "1" + b);
    EXPECT_EQ(g.Store.RecentFiles[1], "1" + a);
    // Closed maximised: the next start is maximised and keeps the normal placement.
    w.show();
    w.showMaximized();
    ASSERT_TRUE(w.isMaximized());
    ASSERT_TRUE(CloseAndDestroy());
  }
  Rebind();
  {
    TglRender& w = Open();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(g.Settings.WinLeft, placed.left());
    EXPECT_EQ(g.Settings.WinWidth, placed.width());
    ASSERT_TRUE(CloseAndDestroy());
  }
}

TEST_F(WindowLifeTest, AnUpdateCheckCutShortByTheCloseLeavesAutomaticChecksOn) {
  EXPECT_FALSE(UpdateCheckInterrupted(1000.0, 0.0));  // no check ran
  EXPECT_TRUE(UpdateCheckInterrupted(1019.0, 1000.0));
  EXPECT_FALSE(UpdateCheckInterrupted(1020.0, 1000.0));
  // The window's close reads the clock itself: the check's start lies well inside or well
  // outside the 20 seconds (the rule's edge is the table above), so a slow close cannot move it
  // across.
  for (const double ago : {10.0, 30.0}) {
    SCOPED_TRACE(ago);
    TglRender& w = Open();
    SaveAllowOnlineUpdate(false);
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    w.CommandContext().State.UpdateCheckStart = now - ago;
    ASSERT_TRUE(CloseAndDestroy());
    Rebind();
    EXPECT_EQ(LoadAllowOnlineUpdate(), ago < 20.0);
  }
}

// ---- Viewer ----

TEST(ViewerSettings, FixedValuesAndWindow) {
  TSettingValues s;
  s.DisplayMode = 6;
  s.Transparency = 10;
  s.HardwareAcceleration = true;
  s.AutoUpdate = true;
  ApplyViewerSettings(s, 2, false, false);
  EXPECT_EQ(s.DisplayMode, 1);
  EXPECT_EQ(s.Transparency, 55);
  EXPECT_FALSE(s.HardwareAcceleration);
  EXPECT_FALSE(s.AutoUpdate);
  EXPECT_EQ(s.Units, 2);
  EXPECT_EQ(s.WheelZoom, 15);
  EXPECT_FALSE(s.DrawStrips);
  EXPECT_EQ(s.DisplayBackfaces, 3);
  ApplyViewerSettings(s, 1, true, true);
  EXPECT_EQ(s.WheelZoom, 60);
  EXPECT_TRUE(s.DrawStrips);
  const struct {
    const char* name;
    TScreenRect work;
    TWindowBox expected;
  } rows[] = {
      {"large area", {0, 0, 1920, 1080}, {0, 0, 800, 640}},
      {"area with a panel at the top", {0, 30, 1920, 1080}, {0, 30, 800, 640}},
      {"narrow area", {0, 0, 700, 1080}, {0, 0, 600, 640}},
      {"low area", {0, 0, 1920, 600}, {0, 0, 800, 500}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TWindowBox b = ViewerWindowBox(r.work);
    EXPECT_EQ(b.Left, r.expected.Left);
    EXPECT_EQ(b.Top, r.expected.Top);
    EXPECT_EQ(b.Width, r.expected.Width);
    EXPECT_EQ(b.Height, r.expected.Height);
  }
}

TEST(ViewerStart, OutcomeOfTheCarriedData) {
  const struct {
    const char* name;
    bool carries, failed, cancelled;
    bool hide, message, abort, loader;
  } rows[] = {
      {"read", true, false, false, false, false, false, true},
      {"unreadable", true, true, false, true, true, true, false},
      {"cancelled", true, true, true, true, false, true, false},
      {"viewer without data", false, false, false, false, false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TViewerStartOutcome o = ViewerStartOutcome(r.carries, r.failed, r.cancelled);
    EXPECT_EQ(o.HideElementList, r.hide);
    EXPECT_EQ(o.ShowNoDataMessage, r.message);
    EXPECT_EQ(o.AbortStart, r.abort);
    EXPECT_EQ(o.StartDelayedLoader, r.loader);
  }
}

TEST(StartExeBox, LayoutWithAndWithoutMessageAsViewerOrNot) {
  EnsureQtApp();
  const struct {
    const char* name;
    bool message, viewer;
    int height, start_top, start_left, logo_left, license_top;
    bool memo, abort, hw;
  } rows[] = {
      {"viewer with message", true, true, 301, 266, 224, 8, 266, true, true, true},
      {"viewer without message", false, true, 210, 140, 224, 8, 115, false, true, true},
      {"loaded file with message", true, false, 301, 266, 161, 124, 266, true, false, false},
      {"loaded file without message", false, false, 210, 140, 161, 124, 115, false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const TStartExeLayout l = StartExeBoxLayout(r.message, r.viewer);
    EXPECT_EQ(l.ClientWidth, 397);
    EXPECT_EQ(l.ClientHeight, r.height);
    EXPECT_EQ(l.Memo.Visible, r.memo);
    EXPECT_EQ(l.NoMessage.Visible, !r.memo);
    EXPECT_EQ(l.Abort.Visible, r.abort);
    EXPECT_EQ(l.HWGroup.Visible, r.hw);
    EXPECT_EQ(l.LicenseButton.Visible, r.viewer);
    if (r.viewer) {
      EXPECT_EQ(l.LicenseButton.Top, r.license_top);
    }
    // The dialog puts its controls where the layout says.
    TStartExeBox box(r.message ? "Read me" : "", r.viewer);
    EXPECT_EQ(box.height(), r.height);
    const QWidget* start = box.findChild<QWidget*>("ButtonStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->y(), r.start_top);
    EXPECT_EQ(start->x(), r.start_left);
    const QWidget* logo = box.findChild<QWidget*>("SE_ImLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->x(), r.logo_left);
    EXPECT_EQ(box.findChild<QWidget*>("ButtonAbort") != nullptr, r.abort);
  }
  EXPECT_EQ(StartMessageShown(std::string(3000, 'x')).size(), 2001u);
}

TEST_F(WindowLifeTest, ViewerWhoseDataCannotBeReadEndsAtItsFirstShow) {
  // The user's settings are not read by a viewer that carries its scene.
  SaveSettingInt("DisplayMode", 6);
  g.Startup.ViewerMode = g.Startup.ExeCarriesData = true;
  TglRender& w = Open();
  EXPECT_EQ(g.Settings.DisplayMode, 1);
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, kNoDataMessage);
  EXPECT_TRUE(w.State().AbortStart);
  EXPECT_FALSE(w.State().MinimizeAllowed);
  EXPECT_EQ(w.ExplorerDropTarget(), nullptr);
  EXPECT_EQ(w.State().TopButtonWidth, 35);
  EXPECT_FALSE(w.Action("MM_ElementList")->isVisible());
  EXPECT_FALSE(w.Action("MM_File_Save")->isVisible());
  EXPECT_FALSE(w.Action("MM_Help_CheckForUpdate")->isVisible());
  EXPECT_FALSE(w.findChild<QTimer*>("TimerFreeViewerLoader")->isActive());
  w.show();
  for (int i = 0; i < 5 && w.isVisible(); ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(w.isVisible()) << "the first show closes the window";
}

TEST_F(WindowLifeTest, ViewerStartsAfterItsStartDialog) {
  const struct {
    const char* name;
    bool start;
    bool hw;
  } rows[] = {{"start with acceleration", true, true}, {"abort", false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    hooks_.Messages.clear();
    g.Startup.ViewerMode = g.Startup.ExeCarriesData = true;
    std::vector<std::string> dialogs;
    SetCarriedSettingsReader([](const std::string& file, int64_t offset) {
      EXPECT_EQ(offset, kExeDataStart);
      EXPECT_EQ(file, QCoreApplication::applicationFilePath().toStdString());
      TCarriedSettings c;
      c.Read = true;
      c.ViewOnly = true;
      return c;
    });
    SetStartDialogRunner([&](const std::string& message, bool viewer, bool& hw) {
      dialogs.push_back(message);
      EXPECT_TRUE(viewer);
      EXPECT_FALSE(hw);  // the viewer's fixed setting
      hw = r.hw;
      return r.start;
    });
    TglRender& w = Open();
    ASSERT_EQ(dialogs.size(), 1u) << "the viewer of its own data always shows the dialog";
    EXPECT_TRUE(hooks_.Messages.empty()) << "no message after the user's own Abort";
    EXPECT_EQ(w.State().AbortStart, !r.start);
    EXPECT_EQ(g.Startup.ViewerStartCancelled, !r.start);
    if (r.start) {
      EXPECT_TRUE(g.Settings.HardwareAcceleration);
      EXPECT_TRUE(w.Action("MM_Options_HWAcceleration")->isChecked());
      EXPECT_TRUE(w.State().MinimizeAllowed);
      EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
      EXPECT_TRUE(w.findChild<QTimer*>("TimerFreeViewerLoader")->isActive());
      EXPECT_EQ(w.findChild<QTimer*>("TimerFreeViewerLoader")->property("vxTag").toInt(), 1);
      // A view-only document hides measuring and analysis.
      EXPECT_FALSE(w.Action("ToolAnnotation_MI")->isVisible());
      EXPECT_FALSE(w.Action("ToolWallThickness_MI")->isVisible());
      EXPECT_TRUE(w.Action("MM_ElementList")->isVisible());
    } else {
      EXPECT_FALSE(w.Action("MM_ElementList")->isVisible());
    }
    hooks_.SetWindow(nullptr);
    window_.reset();
  }
}

TEST_F(WindowLifeTest, APublishedFileShowsItsStartMessageOnlyWhenItHasOne) {
  std::string carried_message;
  SetCarriedSettingsReader([&](const std::string&, int64_t) {
    TCarriedSettings c;
    c.Read = true;
    c.StartMessage = carried_message;
    return c;
  });
  int shown = 0;
  SetStartDialogRunner([&](const std::string&, bool viewer, bool&) {
    ++shown;
    EXPECT_FALSE(viewer);
    return false;  // the answer does not matter to a loaded file
  });
  ViewerOpenFile("/x/pub.exe", kExeDataStart);
  EXPECT_EQ(shown, 0);
  carried_message = "Hello";
  ViewerOpenFile("/x/pub.exe", kExeDataStart);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(g.Mesh.OperationFailed);
  EXPECT_FALSE(g.Startup.ViewerStartCancelled);
}

TEST_F(WindowLifeTest, AViewerSavesNoPlacementAndAsksNothingAtClose) {
  g.Startup.ViewerMode = true;  // without carried data: the user's settings are read
  SaveSettingInt("WinLeft", 7);
  TglRender& w = Open();
  EXPECT_EQ(w.ExplorerDropTarget(), nullptr);
  EXPECT_FALSE(w.State().AbortStart);
  w.show();
  w.showNormal();
  w.setGeometry(50, 60, 400, 300);
  ASSERT_TRUE(w.close());
  Rebind();
  auto key = SettingsBackend().OpenUserKey(false);
  ASSERT_NE(key, nullptr);
  TStoredValue v;
  ASSERT_TRUE(key->Read("WinLeft", v));
  EXPECT_EQ(v, TStoredValue::FromInteger(7));
}

// ---- Window rules ----

TEST(ResizeRules, StatusBarStatusPanelAndRightPanelWidth) {
  EXPECT_EQ(StatusPanelHeightFor(307), 176);
  EXPECT_EQ(StatusPanelHeightFor(308), 90);
  EXPECT_EQ(StatusBarHeightFor(209), 22);
  EXPECT_EQ(StatusBarHeightFor(210), 23);
  const struct {
    int width, form, expected;
  } widths[] = {{154, 792, 154}, {700, 792, 642}, {0, 792, 2}, {-5, 792, 2}, {1, 792, 1}};
  for (const auto& r : widths) {
    SCOPED_TRACE(r.width);
    EXPECT_EQ(ClampRightPanelWidth(r.width, r.form), r.expected);
  }
}

TEST_F(WindowLifeTest, ResizeKeepsTheStatusBarAndTheFloatingPanelsInPlace) {
  TglRender& w = Open();
  w.setWindowState(Qt::WindowNoState);
  w.show();
  w.findChild<QWidget*>("MovePanel")->resize(120, 80);
  for (const int h : {401, 402}) {
    SCOPED_TRACE(h);
    w.resize(600, h);
    QCoreApplication::processEvents();
    w.FormResize();
    EXPECT_EQ(w.statusBar()->height(), h % 2 ? 22 : 23);
    const QWidget* move = w.findChild<QWidget*>("MovePanel");
    EXPECT_EQ(move->x() + move->width(), w.OpenGLPanel()->width());
    EXPECT_EQ(move->y(), 0);
  }
  EXPECT_EQ(w.findChild<QWidget*>("StatusPanel")->height(), 176);  // 154 wide: narrow
}

TEST_F(WindowLifeTest, NoMinimiseWhileTheViewerReadsItsData) {
  TglRender& w = Open();
  w.show();
  w.State().MinimizeAllowed = false;
  w.setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(w.isMinimized());
  w.State().MinimizeAllowed = true;
  w.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(w.isMinimized());
}

TEST(PopupList, TellsTheActiveWindowWhenMenusOpenAndClose) {
  EnsureQtApp();
  struct TRecorder : QWidget {
    std::vector<int> Events;
    bool event(QEvent* e) override {
      if (e->type() == kPopupMenuClosed || e->type() == kPopupMenuEnterLoop ||
          e->type() == kPopupMenuExitLoop)
        Events.push_back(e->type());
      return QWidget::event(e);
    }
  } form;
  TPopupListEx popups;
  form.show();
  QApplication::setActiveWindow(&form);
  QMenu menu;
  menu.addAction(QStringLiteral("One"));
  QMenu sub(&menu);
  menu.popup(QPoint(10, 10));
  sub.popup(QPoint(20, 20));  // a second menu of the same loop
  sub.hide();
  EXPECT_EQ(popups.OpenMenus(), 1);
  menu.hide();
  const std::vector<int> expected = {kPopupMenuEnterLoop, kPopupMenuClosed, kPopupMenuExitLoop};
  EXPECT_EQ(form.Events, expected);
  // Without an active window nothing is sent.
  form.hide();
  QApplication::setActiveWindow(nullptr);
  form.Events.clear();
  menu.popup(QPoint(10, 10));
  menu.hide();
  EXPECT_TRUE(form.Events.empty());
}

TEST(OwnWindow, WindowsOfThisProgramAndTheirChildren) {
  EnsureQtApp();
  EXPECT_FALSE(IsOwnWindow(nullptr));
  QWidget top;
  top.show();
  ASSERT_NE(top.windowHandle(), nullptr);
  EXPECT_TRUE(IsOwnWindow(top.windowHandle()));
  QWindow child(top.windowHandle());
  EXPECT_TRUE(IsOwnWindow(&child));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The settings that the renderer and the tools read come from the store at the start.
TEST_F(WindowLifeTest, TheStartTakesTheDrawingSettingsFromTheStore) {
  {
    auto key = SettingsBackend().OpenUserKey(true);
    ASSERT_NE(key, nullptr);
    key->Write("FirstStart", TStoredValue::FromInteger(80));
    key->Write("Shiness", TStoredValue::FromInteger(20));
    key->Write("Transparency", TStoredValue::FromInteger(30));
    key->Write("Pen3", TStoredValue::FromBinary(EncodeDouble(0.5)));
    key->Write("DisplayMode", TStoredValue::FromInteger(0));
    key->Write("DisplayBackfaces", TStoredValue::FromInteger(1));
  }
  TglRender& w = Open();
  EXPECT_FLOAT_EQ(g.Display.MaterialSpecular[0], 0.2f);
  EXPECT_FLOAT_EQ(g.Display.MaterialSpecular[3], 1.0f);
  EXPECT_FLOAT_EQ(g.Display.PaintTransparency, 0.3f);
  EXPECT_FLOAT_EQ(g.Store.PenWidths[3], 0.5f);
  // No stored platform: the built-in one becomes the current platform.
  ASSERT_EQ(g.Store.PlatformList.size(), 2u);
  EXPECT_EQ(g.Store.PlatformList[1].Name, "Default");
  EXPECT_FLOAT_EQ(g.Store.PlatformList[1].SizeZ, 350);
  EXPECT_EQ(g.Settings.CurrentPlatform, 1);
  // The display mode and the back faces show on their items.
  EXPECT_TRUE(w.Action("MM_Displ_ShadeWithEdges")->isChecked());
  EXPECT_TRUE(w.Action("TBSide_ShadeWithEdges")->isChecked());
  EXPECT_TRUE(w.Action("TBTop_BackfacesSame")->isChecked());
  w.SetCurrentRenderState();
  EXPECT_EQ(g.Display.CurrentRenderState.RenderMode, kModeShadedEdges);
  EXPECT_EQ(g.Display.CurrentRenderState.BackfaceMode, TBackFaceChoice::SameColor);
}

}  // namespace
}  // namespace vx
