#include "app/main_window.h"
#include "app/commands/file_commands.h"
#include "app/explorer_drop.h"
#include "app/gl_panel.h"
#include "display/camera.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/services.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"
#include "support/window_hooks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vx {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
    ResetLoadTypeReaders();
    SetSettingsBackend(&store_);
    SetUiHooks(&hooks_);
    window_ = std::make_unique<TglRender>();
    hooks_.SetWindow(window_.get());
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override {
    hooks_.SetWindow(nullptr);
    window_.reset();
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    ResetLoadTypeReaders();
    ResetProgramState();
  }
  std::string WriteFile(const QString& name, const char* text) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    return path.toStdString();
  }

  TMemorySettingsBackend store_;
  test::TWindowTestHooks hooks_;
  std::unique_ptr<TglRender> window_;
  QTemporaryDir dir_;
};

TEST_F(MainWindowTest, NamedControlsExistWithTheirStartingStates) {
  TglRender& w = *window_;
  for (const char* name : {"MM_3D2D",
                           "MM_3D",
                           "MM_2D",
                           "MM_File",
                           "MM_File_NewScene",
                           "MM_File_Load",
                           "MM_File_MRU",
                           "MM_File_N1",
                           "MM_File_Save",
                           "MM_File_SaveAs",
                           "MM_File_PublishEXEVXL",
                           "MM_File_Publish3DPDF",
                           "MM_File_Print",
                           "MM_File_CreatePicture",
                           "MM_File_Exit",
                           "MM_Disp",
                           "MM_Displ_Shade",
                           "MM_Disp_FastMoveAuto",
                           "MM_Disp_BackfacesNone",
                           "MM_Displ_BlackWhite",
                           "MM_View",
                           "MM_View_Section",
                           "MM_View_LoadView",
                           "MM_Animation",
                           "MM_Ani_SlideShow",
                           "MM_Tools",
                           "ToolPainter_MI",
                           "ToolWallThickness_MI",
                           "MM_ElementList",
                           "MM_EL_SplitCombine",
                           "MM_Options",
                           "MM_Options_HWAcceleration",
                           "MM_Help",
                           "MM_Help_LicenseTerms",
                           "TBTop_2D_3D",
                           "TBTop_Load",
                           "TBTop_Exit",
                           "TBTop_ToolMirror",
                           "TBSide_Shade",
                           "TBSide_ViewRotNorm90",
                           "PM_Save_SaveAs",
                           "PM_SaveAll_WRL",
                           "PM_SaveAll_VXL"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(w.Action(QString::fromLatin1(name)), nullptr);
  }
  for (const char* name : {"ToolBarTop",      "ToolBarSide",         "OpenGLPanel",
                           "RightPanel",      "RightPanelSplitter",  "LogoPanel",
                           "LogoImage",       "LogoLabel1",          "ShellPanel",
                           "ShellListView",   "EList_FunctionPanel", "EList_Function_UndoShowHide",
                           "Panel2D",         "D2DButtonPanel",      "LayerListView",
                           "MeasurePanel",    "InfoPanel",           "StatusPanel",
                           "Status",          "ProgressBar1",        "Light_GB",
                           "D2D_Background",  "MovePanel",           "ExplodePanel",
                           "SectionPanel",    "SecTrackBar",         "StatusBar",
                           "StatusBarPanel0", "StatusBarPanel6"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(w.findChild<QWidget*>(QString::fromLatin1(name)), nullptr);
  }
  for (const char* name : {"TimerFreeViewerLoader", "Timer_Rotate", "TimerWheel", "TimerHighlite",
                           "MenuFadeOutTimer"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(w.findChild<QTimer*>(QString::fromLatin1(name)), nullptr);
  }
  for (const char* name : {"PM_Load", "PM_Save", "PM_SaveAll", "PM_RightMouse", "PM_ElementList"})
    EXPECT_NE(w.Menu(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(w.windowTitle(), "Vexlora");
  EXPECT_TRUE(w.Action("MM_3D")->isChecked());
  EXPECT_FALSE(w.Action("MM_File_Save")->isEnabled());
  EXPECT_TRUE(w.Action("MM_File_Load")->isEnabled());
  EXPECT_FALSE(w.Action("MM_Displ_BlackWhite")->isVisible());
  EXPECT_FALSE(w.Action("TBTop_ToolPainter")->isEnabled());
  EXPECT_EQ(w.Action("TBTop_2D_3D")->toolTip(), "Switch to 2D");
  EXPECT_EQ(w.StatusPanelText(0), "Triangles: ");
  EXPECT_EQ(w.StatusPanelText(2), "Files: ");
  // Settings defaults: automatic fast move, no back faces, shaded display.
  EXPECT_TRUE(w.Action("MM_Disp_FastMoveAuto")->isChecked());
  EXPECT_TRUE(w.Action("MM_Disp_BackfacesNone")->isChecked());
  EXPECT_TRUE(w.Action("TBTop_BackfacesNone")->isChecked());
  EXPECT_TRUE(w.Action("MM_Displ_Shade")->isChecked());
}

TEST_F(MainWindowTest, LoadThroughTheOpenDialogUpdatesTheStatusBar) {
  const std::string path = WriteFile("tetra.stl", test::kTetraStl);
  hooks_.OpenAnswers.push_back({path});
  window_->Action("MM_File_Load")->trigger();
  EXPECT_EQ(hooks_.OpenDialogsShown, 1);
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_SCENE_SOUND(0);
  EXPECT_TRUE(g.Scene.Data3DLoaded);
  EXPECT_EQ(window_->StatusPanelText(0), "Triangles:       4");
  EXPECT_EQ(window_->StatusPanelText(2), "Files:       1");
  EXPECT_EQ(window_->StatusPanelText(4), "tetra");
  EXPECT_FALSE(window_->IsBusy());
  // Loading enables the save commands.
  EXPECT_TRUE(window_->CommandEnabled("MM_File_Save"));
  EXPECT_TRUE(window_->Action("MM_File_Save")->isEnabled());
  // A cancelled dialog loads nothing.
  LoadCommand(window_->CommandContext());
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_TRUE(hooks_.Messages.empty());
}

// A load fits the view to the loaded file (the user's pan and zoom go), and every service the
// program needs is bound once the window and the display are.
TEST_F(MainWindowTest, ALoadFitsTheViewAndNoNeededServiceIsUnbound) {
  EXPECT_EQ(UnboundNeededServices(), std::vector<std::string>{});
  window_->resize(900, 650);
  window_->show();
  QApplication::processEvents();
  ASSERT_GT(g.Display.Viewport.Width, 50);
  TCamera& c = g.Display.ViewState;
  c.Pan = {3, 2, 0};
  c.ZoomFactor = 0.1f;
  hooks_.OpenAnswers.push_back({WriteFile("tetra.stl", test::kTetraStl)});
  window_->Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(c.Pan.X, 0);
  EXPECT_EQ(c.Pan.Y, 0);
  EXPECT_FLOAT_EQ(c.ModelOffset.X, -0.5f);
  EXPECT_FLOAT_EQ(c.ModelOffset.Y, -0.5f);
  EXPECT_FLOAT_EQ(c.ModelOffset.Z, -0.5f);
  // The zoom is the fitted one: fitting again changes nothing.
  const float fitted = c.ZoomFactor;
  EXPECT_GT(fitted, 0.1f);
  FitZoomToViewport(false);
  EXPECT_FLOAT_EQ(c.ZoomFactor, fitted);
}

TEST_F(MainWindowTest, RecentFilesMenuFollowsTheList) {
  const std::string a = WriteFile("a.stl", test::kTetraStl);
  const std::string b = WriteFile("b.stl", test::kTetraStl);
  g.Load.LoadFileList = {a};
  window_->ExplorerDropDropped({a});
  window_->ExplorerDropDropped({b});
  ASSERT_EQ(g.Store.RecentFiles.size(), 2u);
  EXPECT_EQ(g.Store.RecentFiles[0], "1" + b);
  EXPECT_EQ(g.Store.RecentFiles[1], "1" + a);
  window_->UpdateFileMenu();
  QMenu* mru = window_->Menu("MM_File_MRU");
  ASSERT_EQ(mru->actions().size(), 2);
  EXPECT_EQ(mru->actions()[0]->data().toString().toStdString(), "1" + b);
  EXPECT_EQ(window_->Action("MM_File_SaveAs")->text(), "Save \"b\" as ");
  // A vanished file leaves the list and the menu.
  QFile::remove(QString::fromStdString(a));
  window_->UpdateFileMenu();
  ASSERT_EQ(mru->actions().size(), 1);
  ASSERT_EQ(g.Store.RecentFiles.size(), 1u);
  // Clicking the entry loads the file again (under a new name, as it is loaded already).
  mru->actions()[0]->trigger();
  EXPECT_EQ(g.Scene.FileCount, 3);
  EXPECT_EQ(std::string(g.Scene.Files[3].Name), "b__1");
  // A file that vanishes after the menu was built gives a message.
  MRULoad(window_->CommandContext(), a, true);
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.LastMessage(), "File does not exist!");
  EXPECT_EQ(g.Scene.FileCount, 3);
}

TEST_F(MainWindowTest, DroppedFileUrlsAreLoadedByExtension) {
  const std::string model = WriteFile("Part.STL", test::kTetraStl);
  const std::string text = WriteFile("notes.txt", "hello");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(text)),
                QUrl::fromLocalFile(QString::fromStdString(model)),
                QUrl::fromLocalFile(dir_.path())});
  // As a desktop drop arrives: enter (which makes the window the drop target), then drop.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &drop);
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(std::string(g.Scene.Files[1].Name), "Part");
  EXPECT_SCENE_SOUND(0);
  EXPECT_TRUE(hooks_.Messages.empty());  // the text file and the folder are ignored silently
  EXPECT_EQ(window_->ExplorerDropTarget()->Files().size(), 2u);  // the folder was refused
}

TEST_F(MainWindowTest, NewSceneFreesTheScene) {
  int asked = 0;
  int answer = 0;
  window_->CommandContext().Dialogs.NewSceneOptions = [&](bool e2, bool c2, bool e3, bool c3) {
    ++asked;
    EXPECT_FALSE(e2);
    EXPECT_FALSE(c2);
    EXPECT_TRUE(e3);
    EXPECT_TRUE(c3);
    return answer;
  };
  NewSceneCommand(window_->CommandContext());  // nothing loaded: no question
  EXPECT_EQ(asked, 0);
  window_->ExplorerDropDropped({WriteFile("t.stl", test::kTetraStl)});
  ASSERT_EQ(g.Scene.FileCount, 1);
  const size_t facets = gPools.Facets.LiveCount();
  EXPECT_GT(facets, 0u);
  answer = 0;  // No
  window_->Action("MM_File_NewScene")->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g.Scene.FileCount, 1);
  answer = kNewScene3D;
  window_->Action("TBTop_NewScene")->trigger();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_FALSE(g.Scene.Data3DLoaded);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
  EXPECT_EQ(gPools.Vertices.LiveCount(), 0u);
  EXPECT_EQ(g.Scene.MaterialCount, 0);
  EXPECT_EQ(window_->StatusPanelText(0), "Triangles: ");
  EXPECT_EQ(window_->StatusPanelText(2), "Files: ");
  EXPECT_FALSE(window_->CommandEnabled("MM_File_Save"));
  // The scene can be loaded again afterwards.
  window_->ExplorerDropDropped({WriteFile("u.stl", test::kTetraStl)});
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_SCENE_SOUND(0);
}

TEST_F(MainWindowTest, CloseIsRefusedWhileALoadRuns) {
  bool closed_during_load = true;
  SetLoadTypeReader(kLoadAsciiSTL, [&](const std::string&) {
    closed_during_load = window_->close();
    return TStatus::Error(TStatusCode::Failed, "");
  });
  window_->show();
  window_->ExplorerDropDropped({WriteFile("t.stl", test::kTetraStl)});
  EXPECT_FALSE(closed_during_load);
  EXPECT_TRUE(window_->isVisible());
  // Nothing loaded now (the fake reader added nothing): the window closes without a question.
  hooks_.Messages.clear();
  EXPECT_TRUE(window_->close());
  EXPECT_TRUE(hooks_.Messages.empty());
}

TEST_F(MainWindowTest, CloseAsksToSaveALoadedScene) {
  window_->show();
  window_->ExplorerDropDropped({WriteFile("t.stl", test::kTetraStl)});
  hooks_.Answers = {mrCancel};
  EXPECT_FALSE(window_->close());
  hooks_.Answers = {mrYes};  // the save dialog is cancelled: the window stays open
  EXPECT_FALSE(window_->close());
  hooks_.Answers = {mrNo};
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
}

TEST_F(MainWindowTest, ProcessMessagesDropsInputAndLatchesEsc) {
  int keys = 0, timers = 0;
  struct Counter : QObject {
    int* Keys;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) ++*Keys;
      return false;
    }
  } counter;
  counter.Keys = &keys;
  window_->OpenGLPanel()->installEventFilter(&counter);
  g.Load.LoadFileIndex = 3;
  g.Scene.CurrentFileIndex = 2;
  QApplication::postEvent(window_->OpenGLPanel(),
                          new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QApplication::postEvent(window_->OpenGLPanel(),
                          new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QTimer::singleShot(0, [&] { ++timers; });
  window_->fProcessMessages();
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(timers, 1);
  EXPECT_EQ(g.Load.LoadFileIndex, 3);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 2);
  EXPECT_TRUE(hooks_.EscPressedSinceLastQuery());
  EXPECT_FALSE(hooks_.EscPressedSinceLastQuery());
  // Outside the pump input goes through.
  QApplication::postEvent(window_->OpenGLPanel(),
                          new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QCoreApplication::processEvents();
  EXPECT_EQ(keys, 1);
}

TEST_F(MainWindowTest, CommandStatesFollowTheRules) {
  TglRender& w = *window_;
  EnableToolCommands(w.CommandContext(), true);
  EXPECT_TRUE(w.CommandEnabled("ToolPainter_MI"));
  EXPECT_TRUE(w.CommandEnabled("MM_File_Save"));
  EXPECT_FALSE(w.CommandEnabled("EList_Function_UndoShowHide"));
  EXPECT_FALSE(w.CommandEnabled("MM_EL_Activate"));  // no row selected
  EnableToolCommands(w.CommandContext(), false);
  EXPECT_FALSE(w.CommandEnabled("ToolPainter_MI"));
  EXPECT_FALSE(w.CommandEnabled("MM_EL_SplitCombine"));
  EXPECT_FALSE(w.CommandEnabled("MM_File_Save"));
  g.Scene.Data2DLoaded = true;
  EnableToolCommands(w.CommandContext(), false);
  EXPECT_FALSE(w.CommandEnabled("MM_File_Save"));  // 2D data in 3D mode
  EXPECT_TRUE(w.CommandEnabled("TBTop_SaveAll"));
  g.Scene.Data2DLoaded = false;
  // A tool open releases the annotation toggle; closing it puts it back.
  g.UiState.ToggleButtons.AnnotationsDown = true;
  UpdateToolToggleButtons(w.CommandContext());
  EXPECT_TRUE(w.Action("TBTop_ShowAnnotations")->isChecked());
  g.UiState.Tools.Painter = true;
  UpdateToolToggleButtons(w.CommandContext());
  EXPECT_FALSE(w.Action("TBTop_ShowAnnotations")->isChecked());
  EXPECT_FALSE(w.CommandEnabled("MM_Displ_Annotations"));
  g.UiState.Tools.Painter = false;
  UpdateToolToggleButtons(w.CommandContext());
  EXPECT_TRUE(w.Action("TBTop_ShowAnnotations")->isChecked());
  EXPECT_TRUE(w.CommandEnabled("MM_Displ_Annotations"));
}

TEST_F(MainWindowTest, SwitchTo2DAndBack) {
  TglRender& w = *window_;
  w.show();
  w.Switch2D3D(false, false);
  EXPECT_TRUE(w.Action("MM_2D")->isChecked());
  EXPECT_FALSE(w.Action("MM_3D")->isChecked());
  EXPECT_EQ(w.CurrentToolMode(), 200);
  EXPECT_EQ(w.Action("TBTop_2D_3D")->toolTip(), "Switch to 3D");
  EXPECT_FALSE(w.findChild<QToolBar*>("ToolBarSide")->isVisible());
  EXPECT_FALSE(w.Action("MM_Tools")->isVisible());
  EXPECT_FALSE(w.Action("MM_ElementList")->isVisible());
  EXPECT_TRUE(w.Action("MM_Displ_BlackWhite")->isVisible());
  EXPECT_TRUE(w.ControlShown("TBTop_ZoomIn"));
  EXPECT_TRUE(w.ControlShown("MM_View_ZoomIn"));
  EXPECT_EQ(g.UiState.RightPanelMode, 12);
  EXPECT_EQ(w.StatusPanelText(0), "x: ");
  EXPECT_EQ(w.StatusPanelText(2), "Resolution: 32");
  // No drawing: the box of the 2D camera runs from (-5, -5, -6) to (5, 5, 6).
  EXPECT_FLOAT_EQ(g.Display.ViewState.BoxMin.Z, -6);
  EXPECT_FLOAT_EQ(g.Display.ViewState.BoxMax.Z, 6);
  EXPECT_FLOAT_EQ(g.Display.ViewState.SceneSize, 12);
  EXPECT_EQ(g.Display.CurrentRenderState.Is3D, 0);
  w.Action("TBTop_2D_3D")->trigger();
  EXPECT_TRUE(w.Action("MM_3D")->isChecked());
  EXPECT_TRUE(w.findChild<QToolBar*>("ToolBarSide")->isVisible());
  EXPECT_TRUE(w.Action("MM_Tools")->isVisible());
  EXPECT_FALSE(w.Action("MM_Displ_BlackWhite")->isVisible());
  EXPECT_FALSE(w.ControlShown("TBTop_ZoomIn"));
  EXPECT_TRUE(w.ControlShown("TBSide_ZoomIn"));
  EXPECT_TRUE(w.ControlShown("MM_View_ZoomIn"));
  EXPECT_EQ(g.UiState.RightPanelMode, 2);
  EXPECT_EQ(w.StatusPanelText(0), "Triangles: ");
}

// The status panel's check box and light preset show the record (a custom view or the
// preferences change it) and write it when clicked.
TEST_F(MainWindowTest, TheStatusPanelsChoicesFollowTheRecord) {
  TglRender& w = *window_;
  auto* small = w.findChild<QCheckBox*>("D2D_SmallLines");
  auto* light = w.findChild<QRadioButton*>("Light_RB5");
  ASSERT_TRUE(small && light);
  g.UiState.Panel2D.SmallLines = true;
  g.UiState.LightPreset = 5;
  w.SyncControls();
  EXPECT_TRUE(small->isChecked());
  EXPECT_TRUE(light->isChecked());
  EXPECT_TRUE(g.UiState.LightNormal);
  small->setChecked(false);
  EXPECT_FALSE(g.UiState.Panel2D.SmallLines);
  w.findChild<QRadioButton*>("Light_RB6")->click();
  EXPECT_FALSE(light->isChecked());
  EXPECT_EQ(g.UiState.LightPreset, 6);
  EXPECT_FALSE(g.UiState.LightNormal);
}

TEST_F(MainWindowTest, CommandLineLoadsTheFirstExistingFile) {
  const std::string model = WriteFile("Cmd.stl", test::kTetraStl);
  const std::string folder = dir_.path().toStdString();
  testing::internal::CaptureStderr();
  window_->AfterShow({"/de", "/missing.stl", folder, "/dev/zero", model, "/o:Out"});
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(std::string(g.Scene.Files[1].Name), "Cmd");
  EXPECT_EQ(g.Startup.ViewerLanguage, 1);
  EXPECT_EQ(g.Startup.OutputExeName, "Out") << "a published viewer gets no \".exe\"";
  EXPECT_FALSE(g.Startup.SilentMode);
  // The items before it that name no file say why, on standard error and in a box each.
  const std::vector<std::string> problems = {"/missing.stl does not exist.",
                                             folder + " is a folder, not a file.",
                                             "/dev/zero is not a regular file."};
  std::string expected;
  for (const std::string& p : problems) expected += "Vexlora: " + p + "\n";
  EXPECT_EQ(errors, expected);
  ASSERT_GE(hooks_.Messages.size(), problems.size());
  for (size_t i = 0; i < problems.size(); ++i)
    EXPECT_EQ(hooks_.Messages[i].Text, "I/O error while opening a File\r\n" + problems[i]);
}

TEST_F(MainWindowTest, PaintRefreshesTheRenderState) {
  TglRender& w = *window_;
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  g.UiState.Display.BackFaces = TBackFaceChoice::BackColor;
  w.SetCurrentRenderState();
  EXPECT_EQ(g.Display.CurrentRenderState.BackfaceMode, TBackFaceChoice::BackColor);
  EXPECT_EQ(g.Display.CurrentRenderState.Is3D, 1);
  EXPECT_FLOAT_EQ(g.Display.CurrentRenderState.BackgroundRed, g.Settings.Back_Red);
}

}  // namespace
}  // namespace vx
