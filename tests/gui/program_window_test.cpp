// The program's window on a real display (Xvfb in the test run): a model named on the command
// line and a dropped model are loaded and drawn, and a failed load leaves the window working.
// The frame is read back from the OpenGL panel; the model's pixels are found where the camera
// puts the model's centre.
#include "gui_fixture.h"

#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/qt_settings_storage.h"
#include "display/camera.h"
#include "display/gl_library.h"
#include "display/pick_index.h"
#include "display/visibility.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/settings_storage.h"
#include "support/require.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace vx {
namespace {

using test::Spin;
using test::WriteBox;

class ProgramWindow : public test::GuiWindowTest {
 protected:
  // The frame the panel shows now, with the model's pixel (centre) and a background pixel.
  static void ReadFrame(TglRender& w, QColor& centre, QColor& corner) {
    auto* panel = qobject_cast<QOpenGLWidget*>(w.OpenGLPanel());
    ASSERT_NE(panel, nullptr) << "the panel has an OpenGL context on a real display";
    const QImage frame = panel->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    corner = frame.pixelColor(2, 2);
  }

  static std::string StatusTexts(TglRender& w) {
    std::string all;
    for (const QLabel* l : w.findChildren<QLabel*>())
      if (l->objectName().startsWith("StatusBarPanel")) all += l->text().toStdString() + "|";
    return all;
  }
};

TEST_F(ProgramWindow, ModelOnTheCommandLineIsLoadedAndDrawn) {
  TglRender w;
  hooks_.SetWindow(&w);
  w.resize(900, 700);
  w.show();
  ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 1; })) << "the command line's model is loaded";
  EXPECT_EQ(g.Scene.Files[1].FacetTotal, 12);
  EXPECT_NE(StatusTexts(w).find("12"), std::string::npos) << StatusTexts(w);
  QColor centre, corner;
  ReadFrame(w, centre, corner);
  EXPECT_NE(centre, corner) << "the box covers the middle of the view, the background the corner";
  EXPECT_NE(g.Display.FontListBase, 0u) << "the panel's context holds the glyph lists";
  EXPECT_GT(g.Display.GlyphMetrics['A'].CellIncX, 0.3f);
  hooks_.SetWindow(nullptr);
}

// Once the first frame after a load is painted, the window builds the pick indexes of the large
// shells, so the first pick does not; an edit leaves the next one to the pick.
TEST_F(ProgramWindow, ThePickIndexIsBuiltAfterTheFirstFrameOfALoad) {
  SetPickIndexThreshold(10);  // the command line's box of 12 facets counts as large
  TglRender w;
  OpenWindow(w);
  ASSERT_TRUE(IsShellShown(1, 1));
  EXPECT_TRUE(Spin([] { return !PickIndexesDue(); })) << "built after the first frame";
  RecalcShellBounds(1, 1);  // an edit of the mesh
  w.OpenGLPanel()->update();
  Settle();
  EXPECT_TRUE(PickIndexesDue()) << "built at the next pick";
  SetPickIndexThreshold(256);
  hooks_.SetWindow(nullptr);
}

TEST_F(ProgramWindow, DroppedModelIsLoadedAndAFailedLoadLeavesTheWindowWorking) {
  TglRender w;
  hooks_.SetWindow(&w);
  w.resize(900, 700);
  w.show();
  Spin([] { return g.Scene.FileCount == 1; });
  const int before = g.Scene.FileCount;
  const std::string broken = test::ProcessTempPath("vx_gui_broken.stl").string();
  std::ofstream(broken) << "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex";
  const size_t messages = hooks_.Messages.size();
  w.ExplorerDropDropped({broken});
  EXPECT_EQ(g.Scene.FileCount, before);
  ASSERT_EQ(hooks_.Messages.size(), messages + 1) << "one message for one failed file";
  EXPECT_EQ(hooks_.LastMessage(), "Error while loading File!");
  w.ExplorerDropDropped({WriteBox("vx_gui_dropped_box.stl", 2, 3)});
  EXPECT_EQ(g.Scene.FileCount, before + 1);
  auto* panel = dynamic_cast<TOpenGLPanel*>(w.OpenGLPanel());
  ASSERT_NE(panel, nullptr);
  const int paints = panel->PaintCount();
  panel->update();
  EXPECT_TRUE(Spin([&] { return panel->PaintCount() > paints; }));
  QColor centre, corner;
  ReadFrame(w, centre, corner);
  EXPECT_NE(centre, corner);
  hooks_.SetWindow(nullptr);
}

// File > Load of a FIFO and of a device named as a model: each is refused at once with its reason
// (an open would wait for a writer, a read of the device would never end), and a model with a line
// that runs on for megabytes stops inside the line when Esc is pressed. The window works on.
TEST_F(ProgramWindow, OddFilesAreRefusedAndEscEndsALongLine) {
  TglRender w;
  OpenWindow(w);
  const int before = g.Scene.FileCount;
  const std::string fifo = test::ProcessTempPath("vx_gui_pipe.stl").string();
  const std::string device = test::ProcessTempPath("vx_gui_zero.stl").string();
  std::filesystem::remove(fifo);
  std::filesystem::remove(device);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", device);
  for (const std::string& path : {fifo, device}) {
    SCOPED_TRACE(path);
    hooks_.Messages.clear();
    hooks_.OpenAnswers = {{path}};
    w.Action("MM_File_Load")->trigger();
    EXPECT_EQ(g.Scene.FileCount, before);
    ASSERT_EQ(hooks_.Messages.size(), 1u);
    EXPECT_EQ(hooks_.LastMessage(),
              "I/O error while opening a File\r\n" + path + " is not a regular file.");
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(device);

  // Esc is pressed once the read has begun; the question is answered Yes.
  const std::string long_line = test::ProcessTempPath("vx_gui_long_line.stl").string();
  std::ofstream(long_line) << "solid x\n" << std::string(8 << 20, 'x');
  QTimer esc;
  esc.setInterval(1);
  QObject::connect(&esc, &QTimer::timeout, &w, [&] {
    if (!g.Load.LoadingFiles || g.Load.BytesRead == 0) return;
    esc.stop();
    QCoreApplication::postEvent(&w,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  esc.start();
  hooks_.Messages.clear();
  hooks_.Answers = {mrYes};
  hooks_.OpenAnswers = {{long_line}};
  w.Action("MM_File_Load")->trigger();
  EXPECT_FALSE(esc.isActive()) << "the read had begun";
  EXPECT_EQ(g.Scene.FileCount, before);
  ASSERT_EQ(hooks_.Messages.size(), 1u) << hooks_.LastMessage();
  EXPECT_EQ(hooks_.LastMessage(), "Cancel loading?");
  EXPECT_LT(g.Load.BytesRead, 1 << 20) << "the read ended inside the line";
  std::filesystem::remove(long_line);

  hooks_.OpenAnswers = {{WriteBox("vx_gui_after_odd_files.stl", 2, 3)}};
  w.Action("MM_File_Load")->trigger();
  EXPECT_EQ(g.Scene.FileCount, before + 1);
  hooks_.SetWindow(nullptr);
}

// The mouse over the status bar's panel of the active file gives the file's dimensions as the
// hint; over another panel there is none.
TEST_F(ProgramWindow, TheActiveFilesPanelHintsAtItsDimensions) {
  TglRender w;
  hooks_.SetWindow(&w);
  w.resize(900, 700);
  w.show();
  ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 1; }));
  w.ExplorerDropDropped({test::WriteBoxes("vx_gui_dimensions.stl", {{1, 2, 3, 2.5, 4.25, 6.5}})});
  ASSERT_EQ(g.Scene.FileCount, 2);
  ASSERT_EQ(g.Scene.CurrentFileIndex, 2);
  QStatusBar* bar = w.statusBar();
  auto move_over = [&](int panel) {
    QLabel* label = w.findChild<QLabel*>(QStringLiteral("StatusBarPanel%1").arg(panel));
    EXPECT_NE(label, nullptr);
    if (!label) return static_cast<QLabel*>(nullptr);
    const QPointF p(label->width() / 2.0, label->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, p, label->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    return label;
  };
  QLabel* file_panel = move_over(4);
  ASSERT_NE(file_panel, nullptr);
  EXPECT_EQ(w.State().LastHintPanel, 4);
  EXPECT_EQ(bar->toolTip(), QStringLiteral("Dimensions\nX: 1.50   Y: 2.25   Z: 3.50"));
  // Held there, the hint shows.
  const QPoint centre = file_panel->rect().center();
  QHelpEvent help(QEvent::ToolTip, centre, file_panel->mapToGlobal(centre));
  QApplication::sendEvent(file_panel, &help);
  EXPECT_TRUE(Spin([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), bar->toolTip());
  move_over(0);
  EXPECT_EQ(w.State().LastHintPanel, 0);
  EXPECT_TRUE(bar->toolTip().isEmpty());
  EXPECT_TRUE(Spin([] { return !QToolTip::isVisible(); }))
      << "leaving the panel takes the hint away";
  hooks_.SetWindow(nullptr);
}

TEST_F(ProgramWindow, PlacementWrittenAtCloseIsTheNextStartsPlacement) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string user = dir.filePath("user/Vexlora.conf").toStdString();
  const std::string machine = dir.filePath("machine/Vexlora.conf").toStdString();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect placed(work.left() + 60, work.top() + 40, std::min(640, work.width() - 200),
                     std::min(480, work.height() - 150));
  {
    TQtSettingsBackend settings(user, machine);
    SetSettingsBackend(&settings);
    auto w = std::make_unique<TglRender>();
    hooks_.SetWindow(w.get());
    w->SaveSceneForClose = [] { return true; };  // the command line's model counts as changed
    w->setWindowState(Qt::WindowNoState);
    w->setGeometry(placed);
    w->show();
    ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 1; }));
    w->setGeometry(placed);
    Spin([&] { return w->geometry() == placed; });
    EXPECT_TRUE(g.Display.GLReady);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(g.Display.GLReady);
    hooks_.SetWindow(nullptr);
    w.reset();
    SetSettingsBackend(nullptr);
  }
  ResetProgramState();
  TQtSettingsBackend settings(user, machine);
  SetSettingsBackend(&settings);
  {
    TglRender w;
    hooks_.SetWindow(&w);
    w.SaveSceneForClose = [] { return true; };
    w.show();
    EXPECT_TRUE(Spin([&] { return w.geometry() == placed; }))
        << "at " << w.geometry().x() << "," << w.geometry().y();
    EXPECT_FALSE(w.isMaximized());
    Spin([] { return g.Scene.FileCount == 1; });
    EXPECT_TRUE(w.close());
    hooks_.SetWindow(nullptr);
  }
  SetSettingsBackend(nullptr);
}

}  // namespace
}  // namespace vx
