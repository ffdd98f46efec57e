// The main form as a new user meets it, on a real display (Xvfb in the test run): its smallest
// size and even width, buttons that agree with their menu items, help without a web browser,
// and the layout of its panels and dialogs (with VX_SHOT_DIR set, their pictures are saved).
#include "gui_fixture.h"
#include "layout_check.h"
#include "support/dialog_script.h"

#include "app/gl_panel.h"
#include "app/help_file.h"
#include "app/main_window.h"
#include "model/globals.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace vx {
namespace {

using test::DifferentPixels;
using test::Spin;

class MainForm : public test::GuiWindowTest {
 protected:
  void Close(TglRender& w) {
    hooks_.Answers = {mrNo, mrNo};
    w.close();
    hooks_.SetWindow(nullptr);
  }
};

TEST_F(MainForm, TheClientAreaKeepsItsSmallestSizeAndAnEvenWidth) {
  TglRender w;
  OpenWindow(w);
  const struct {
    int Width, Height;  // asked for
    int KeptWidth, KeptHeight, StatusBar;
  } cases[] = {
      {299, 209, 300, 210, 23}, {641, 501, 640, 501, 22}, {640, 500, 640, 500, 23},
      {301, 211, 300, 211, 22}, {900, 700, 900, 700, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    w.resize(c.Width, c.Height);
    ASSERT_TRUE(Spin([&] { return w.width() == c.KeptWidth && w.height() == c.KeptHeight; }))
        << w.width() << " x " << w.height();
    EXPECT_EQ(w.statusBar()->height(), c.StatusBar);
  }
  Close(w);
}

TEST_F(MainForm, ToolButtonsAgreeWithTheirMenuItemsAfterTheModeSwitch) {
  TglRender w;
  OpenWindow(w);
  ASSERT_TRUE(w.RunCommand(TCommandId::Mode2D));
  Settle();
  ASSERT_TRUE(w.RunCommand(TCommandId::Mode3D));
  Settle();
  // A built command's button and item are enabled together.
  EXPECT_TRUE(w.Action(QStringLiteral("MM_File_Publish3DPDF"))->isEnabled());
  EXPECT_TRUE(Control<QToolButton>(w, "TBTop_Publish3DPDF")->isEnabled());
  EXPECT_TRUE(w.Action(QStringLiteral("ToolWallThickness_MI"))->isEnabled());
  EXPECT_TRUE(Control<QToolButton>(w, "TBTop_ToolWallthickness")->isEnabled());
  EXPECT_TRUE(w.Action(QStringLiteral("ToolAnimation_MI"))->isEnabled());
  EXPECT_TRUE(Control<QToolButton>(w, "TBTop_ToolAnimation")->isEnabled());
  // Every button shown on both bars and in the element list shows its command's state.
  for (QToolButton* b : w.findChildren<QToolButton*>()) {
    if (!b->defaultAction() || b->objectName().isEmpty() || !b->isVisible()) continue;
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(b->isEnabled(), b->defaultAction()->isEnabled());
  }
  Close(w);
}

// The environment of the test, restored when it ends.
class TEnvironment {
 public:
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~TEnvironment() {
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(MainForm, HelpWithoutAWebBrowserSaysSoAndWhereTheHelpFileIs) {
  TglRender w;
  OpenWindow(w);
  QTemporaryDir dir;
  const QString page = dir.filePath(QStringLiteral("Vexlora.html"));
  {
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body>Help</body></html>");
  }
  g.Startup.HelpFileName = page.toStdString();
  // A desktop without any program that shows web pages: nothing on the search path, no
  // browser named, no desktop session.
  TEnvironment env;
  env.Set("PATH", dir.path().toLocal8Bit().constData());
  for (const char* name : {"BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                           "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
    env.Set(name, nullptr);
  SetHelpOpener(nullptr);
  w.Action(QStringLiteral("MM_Help_Help"))->trigger();
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(
      hooks_.LastMessage(),
      "No web browser was found to show the help.\r\nThe help file is:\r\n" + page.toStdString());
  Close(w);
}

}  // namespace
}  // namespace vx
