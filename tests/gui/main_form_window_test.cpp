// The main form as a new user meets it, on a real display (Xvfb in the test run): its smallest
// size and even width, buttons that agree with their menu items, help without a web browser,
// and the layout of its panels and dialogs (with VX_SHOT_DIR set, their pictures are saved).
#include "gui_fixture.h"
#include "layout_check.h"
#include "support/dialog_script.h"

#include "app/gl_panel.h"
#include "app/main_window.h"
#include "model/globals.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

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

}  // namespace
}  // namespace vx
