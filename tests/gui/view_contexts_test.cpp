// The view's rendering contexts through the real window. View > Fullscreen takes the view onto
// the whole screen with a context of its own and hides the form, F4 fits, Esc brings everything
// back as it was; an open tool refuses the switch; closing the full-screen window closes the
// program through the form's own close; while it is open the desktop's screen saver is held off
// (tested against a stand-in on a private session bus). Options > Hardware Acceleration rebuilds
// the panel with a new context and stores the choice.
#include "gui_fixture.h"

#include "app/gl_panel.h"
#include "app/window/full_screen.h"
#include "model/globals.h"
#include "model/settings_storage.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace vx {
namespace {

using test::Spin;

// Pixels of the frame that differ from its top-left corner (the background).
int ModelPixels(const QImage& frame) {
  if (frame.isNull()) return 0;
  const QRgb background = frame.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) n += frame.pixel(x, y) != background;
  return n;
}

class ViewContexts : public test::GuiWindowTest {
 protected:
  static TOpenGLPanel* Panel(TglRender& w) { return dynamic_cast<TOpenGLPanel*>(w.OpenGLPanel()); }
  // Waits until the view has painted in a fresh context where it now stands.
  static bool Painted(TglRender& w) {
    TOpenGLPanel* panel = Panel(w);
    const int paints = panel->PaintCount();
    return Spin([&] { return panel->isValid() && panel->PaintCount() > paints; });
  }
};

TEST_F(ViewContexts, TheViewFillsTheScreenAndEscBringsTheMaximisedFormBack) {
  TglRender w;
  OpenWindow(w);
  w.showMaximized();
  ASSERT_TRUE(Spin([&] { return w.isMaximized(); }));
  const int right_width = g.UiState.RightPanelWidth;
  ASSERT_GT(ModelPixels(Frame(w)), 500);

  w.Action("MM_View_Fullscreen")->trigger();
  TFullScreenWindow* full = w.FullScreenWindow();
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(g.Display.FullScreenActive);
  ASSERT_TRUE(Spin([&] { return full->isVisible() && !w.isVisible(); }));
  EXPECT_EQ(w.OpenGLPanel()->window(), full);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  ASSERT_TRUE(Spin([&] { return w.OpenGLPanel()->size() == screen; }));
  ASSERT_TRUE(Painted(w));
  EXPECT_EQ(g.Display.Viewport.Width, screen.width());
  EXPECT_EQ(g.Display.Viewport.Height, screen.height());
  EXPECT_GT(ModelPixels(Frame(w)), 500) << "the model is drawn in the full-screen context";

  // F4 fits the view again after a pan.
  g.Display.ViewState.Pan = {40, 30, 0};
  QTest::keyClick(full, Qt::Key_F4);
  ASSERT_TRUE(
      Spin([] { return g.Display.ViewState.Pan.X == 0 && g.Display.ViewState.Pan.Y == 0; }));

  QTest::keyClick(full, Qt::Key_Escape);
  EXPECT_EQ(w.FullScreenWindow(), nullptr);
  EXPECT_FALSE(g.Display.FullScreenActive);
  ASSERT_TRUE(Spin([&] { return w.isVisible() && w.isMaximized(); }));
  auto* splitter = w.findChild<QSplitter*>(QStringLiteral("RightPanelSplitter"));
  EXPECT_EQ(w.OpenGLPanel()->parentWidget(), splitter);
  EXPECT_EQ(splitter->indexOf(w.OpenGLPanel()), 0);
  ASSERT_TRUE(Painted(w));
  EXPECT_GT(ModelPixels(Frame(w)), 500) << "the model is drawn in the form's new context";
  ASSERT_TRUE(Spin([&] { return splitter->sizes().value(1) == right_width; }));
}

TEST_F(ViewContexts, AnOpenToolRefusesTheSwitch) {
  TglRender w;
  OpenWindow(w);
  g.UiState.Tools.Annotation = true;
  w.Action("MM_View_Fullscreen")->trigger();
  EXPECT_EQ(w.FullScreenWindow(), nullptr);
  EXPECT_FALSE(g.Display.FullScreenActive);
  EXPECT_EQ(hooks_.LastMessage(), "Please finish all Tools to switch into Fullscreen mode.");
  g.UiState.Tools.Annotation = false;
  g.Startup.TrueColorDisplay = false;
  w.Action("MM_View_Fullscreen")->trigger();
  EXPECT_EQ(w.FullScreenWindow(), nullptr);
  EXPECT_EQ(hooks_.LastMessage(),
            "Unable to switch to fullscreen!\r\nPlease use a higher color resolution to start "
            "fullscreen mode.");
}

// Alt+F4 asks about the unsaved changes as the form's close does: Cancel keeps the program with
// the view back in the form, No closes it.
TEST_F(ViewContexts, ClosingTheFullScreenWindowGoesThroughTheFormsClose) {
  TglRender w;
  OpenWindow(w);
  for (int answer : {mrCancel, mrNo}) {
    SCOPED_TRACE(answer == mrNo ? "no" : "cancel");
    w.Action("MM_View_Fullscreen")->trigger();
    TFullScreenWindow* full = w.FullScreenWindow();
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(Spin([&] { return full->isVisible(); }));
    hooks_.Messages.clear();
    hooks_.Answers = {answer};
    full->close();
    // The view comes back and the form's close runs at once after it.
    ASSERT_TRUE(Spin([&] { return w.FullScreenWindow() == nullptr; }));
    EXPECT_EQ(hooks_.LastMessage(), "Save changes?");
    EXPECT_FALSE(g.Display.FullScreenActive);
    EXPECT_EQ(w.OpenGLPanel()->window(), &w);
    EXPECT_EQ(w.isVisible(), answer == mrCancel);
  }
}

TEST_F(ViewContexts, HardwareAccelerationRebuildsThePanelAndStoresTheChoice) {
  TMemorySettingsBackend store;
  store.UserExists = true;
  store.User.Values["FirstStart"] = TStoredValue::FromInteger(80);
  SetSettingsBackend(&store);
  ResetProgramState();
  {
    TglRender w;
    OpenWindow(w);
    g.UiState.Transform.MoveVisible = true;
    w.SyncControls();
    const auto stored = [&] {
      const auto it = store.User.Values.find("HardwareAcceleration");
      return it != store.User.Values.end() && it->second.Integer != 0;
    };
    // On: the warning with its "Don't show me again." box (ticked here); off: no box; on again:
    // no box, and still a new panel every time.
    hooks_.Ticks = {true};
    const struct {
      bool on;
      bool warned;
    } steps[] = {{true, true}, {false, false}, {true, false}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.on ? "on" : "off");
      QWidget* before = w.OpenGLPanel();
      hooks_.Messages.clear();
      w.Action("MM_Options_HWAcceleration")->trigger();
      EXPECT_EQ(hooks_.Messages.size(), step.warned ? 1u : 0u);
      if (step.warned) {
        EXPECT_TRUE(hooks_.Messages[0].WithCheck);
        EXPECT_EQ(hooks_.Messages[0].Text.rfind("Enabling Hardware Acceleration may result", 0),
                  0u);
      }
      EXPECT_EQ(g.UiState.Options.HardwareAcceleration, step.on);
      EXPECT_TRUE(w.Action("MM_Options_HWAcceleration")->isChecked() == step.on);
      EXPECT_EQ(stored(), step.on);
      EXPECT_NE(w.OpenGLPanel(), before);
      auto* move_panel = w.findChild<QWidget*>(QStringLiteral("MovePanel"));
      ASSERT_NE(move_panel, nullptr);
      EXPECT_EQ(move_panel->parentWidget(), w.OpenGLPanel());
      EXPECT_TRUE(move_panel->isVisible());
      ASSERT_TRUE(Painted(w));
      EXPECT_GT(ModelPixels(Frame(w)), 500) << "the model is drawn in the new context";
    }
    hooks_.Answers = {mrNo};
    w.close();
    hooks_.SetWindow(nullptr);
  }
  SetSettingsBackend(nullptr);
}

// A private session bus with a stand-in screen saver that writes down every call it gets.
class ScreenSaverBus {
 public:
  ScreenSaverBus() : saved_(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")) {
    log_ = dir_.filePath(QStringLiteral("calls.txt"));
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
    if (!bus_.waitForReadyRead(10000)) return;
    const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
    if (address.isEmpty()) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    recorder_.setProcessEnvironment(env);
    recorder_.start(QStringLiteral(VX_SCREEN_SAVER_RECORDER), {log_});
    ready_ = recorder_.waitForReadyRead(10000) && recorder_.readLine().trimmed() == "ready";
  }
  ~ScreenSaverBus() {
    for (QProcess* p : {&recorder_, &bus_}) {
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill();
      p->waitForFinished(5000);
    }
    if (saved_.isEmpty()) {
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      qputenv("DBUS_SESSION_BUS_ADDRESS", saved_.toUtf8());
    }
  }
  bool Ready() const { return ready_; }
  // The calls recorded so far, one a line.
  QStringList Calls() const {
    QFile f(log_);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private:
  QString saved_;
  QTemporaryDir dir_;
  QString log_;
  QProcess bus_, recorder_;
  bool ready_ = false;
};

// While the view fills the screen the screen saver is held off; every way back lets it go with
// the cookie it gave: Esc, and the window's close (Alt+F4) answered with Cancel.
TEST_F(ViewContexts, TheFullScreenViewHoldsTheScreenSaverOffUntilItEnds) {
  ScreenSaverBus bus;
  ASSERT_TRUE(bus.Ready()) << "dbus-daemon and the recording screen saver start";
  TglRender w;
  OpenWindow(w);
  const QString held = QStringLiteral("Inhibit Vexlora | The model is shown full screen.");
  struct Way {
    const char* Name;
    std::function<void(TFullScreenWindow*)> Leave;
  };
  const Way ways[] = {
      {"Esc", [](TFullScreenWindow* full) { QTest::keyClick(full, Qt::Key_Escape); }},
      {"close, cancelled",
       [this](TFullScreenWindow* full) {
         hooks_.Answers = {mrCancel};
         full->close();
       }},
  };
  QStringList expected;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    w.Action("MM_View_Fullscreen")->trigger();
    TFullScreenWindow* full = w.FullScreenWindow();
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(Spin([&] { return full->isVisible(); }));
    const QStringList calls = bus.Calls();
    ASSERT_EQ(calls.size(), expected.size() + 1);
    ASSERT_TRUE(calls.back().startsWith(held + QStringLiteral(" -> ")))
        << calls.back().toStdString();
    const QString cookie = calls.back().section(QStringLiteral(" -> "), 1);
    expected << calls.back();
    way.Leave(full);
    ASSERT_TRUE(Spin([&] { return w.FullScreenWindow() == nullptr; }));
    expected << QStringLiteral("UnInhibit ") + cookie;
    EXPECT_EQ(bus.Calls(), expected);
  }
  EXPECT_TRUE(w.isVisible());
}

// A window that goes while the view still fills the screen lets the screen saver go too.
TEST_F(ViewContexts, AWindowEndedInFullScreenReleasesTheScreenSaver) {
  ScreenSaverBus bus;
  ASSERT_TRUE(bus.Ready());
  {
    TglRender w;
    OpenWindow(w);
    w.Action("MM_View_Fullscreen")->trigger();
    ASSERT_NE(w.FullScreenWindow(), nullptr);
    ASSERT_EQ(bus.Calls().size(), 1);
  }
  const QStringList calls = bus.Calls();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[1], QStringLiteral("UnInhibit ") + calls[0].section(QStringLiteral(" -> "), 1));
}

// Without a session bus, or with a bus but no screen saver on it, the view fills the screen as
// before and nothing is said.
TEST_F(ViewContexts, WithoutAScreenSaverTheFullScreenViewSaysNothing) {
  QTemporaryDir dir;
  const QString saved = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  QProcess bus;
  bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                            QStringLiteral("--print-address=1")});
  ASSERT_TRUE(bus.waitForReadyRead(10000));
  const QByteArray empty_bus = bus.readLine().trimmed();
  const QByteArray none = "unix:path=" + dir.filePath(QStringLiteral("none")).toUtf8();
  for (const QByteArray& address : {none, empty_bus}) {
    SCOPED_TRACE(address.toStdString());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    TglRender w;
    OpenWindow(w);
    hooks_.Messages.clear();
    w.Action("MM_View_Fullscreen")->trigger();
    TFullScreenWindow* full = w.FullScreenWindow();
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(Spin([&] { return full->isVisible() && !w.isVisible(); }));
    QTest::keyClick(full, Qt::Key_Escape);
    ASSERT_TRUE(Spin([&] { return w.isVisible(); }));
    EXPECT_TRUE(hooks_.Messages.empty());
    hooks_.Answers = {mrNo};
    w.close();
  }
  bus.terminate();
  bus.waitForFinished(5000);
  if (saved.isEmpty()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved.toUtf8());
  }
}

}  // namespace
}  // namespace vx
