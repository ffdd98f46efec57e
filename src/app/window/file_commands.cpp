// The File menu's commands of the main window: Load, the recent files, New Scene, Exit, and the
// window's side of clearing the scene.

#include "app/dialogs/new_scene_box.h"
#include "app/main_window.h"
#include "app/resource_images.h"
#include "app/small_controls.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "import/loader.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/settings.h"
#include "publish/save_commands.h"
#include "tools/tool_pages.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

namespace vx {

namespace {

QString MenuCaption(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The caption of Save ... as by the mode and what is loaded.
QString SaveAsCaption(bool mode3d) {
  const int f = g.Scene.CurrentFileIndex;
  if (mode3d && g.Scene.Data3DLoaded && ValidFileIndex(f))
    return QStringLiteral("Save \"") + MenuCaption(std::string(FileAt(f).Name)) +
           QStringLiteral("\" as ");
  if (!mode3d && g.Scene.Data2DLoaded) return QStringLiteral("Save Drawing as");
  return QStringLiteral("Save ... as");
}

}  // namespace

void TglRender::FillRecentFilesMenu(QMenu* menu) {
  menu->clear();
  bool removed = false;
  const QImage& strip = ResourceImages().ImageListToolBar;
  for (size_t i = 0; i < g.Store.RecentFiles.size();) {
    const std::string entry = g.Store.RecentFiles[i];
    const std::string path = entry.empty() ? std::string() : entry.substr(1);
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) {
      g.Store.RecentFiles.erase(g.Store.RecentFiles.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
      continue;
    }
    const bool is_3d = entry[0] == '1';
    QAction* a = menu->addAction(GlyphIcon(strip, nullptr, is_3d ? 1 : 58),
                                 MenuCaption(ShortenPathForMenu(path)));
    a->setObjectName(QStringLiteral("RecentFile%1").arg(static_cast<int>(i)));
    a->setData(QString::fromStdString(entry));
    connect(a, &QAction::triggered, this, [this, path, is_3d] { MRULoad(path, is_3d); });
    ++i;
  }
  if (removed) SaveRecentFiles();
}

void TglRender::UpdateFileMenu() {
  const QString caption = SaveAsCaption(Is3DMode());
  CommandAction(TCommandId::SaveAs)->setText(caption);
  Action(QStringLiteral("PM_Save_SaveAs"))->setText(caption);
  g.UiState.Enabled.Set(TCommandId::Publish3DPDF, Is3DMode() && g.Scene.Data3DLoaded);
  g.UiState.Enabled.Set(TCommandId::PublishExeVxl, g.Scene.Data3DLoaded || g.Scene.Data2DLoaded);
  SyncControls();
  FillRecentFilesMenu(Menu(QStringLiteral("MM_File_MRU")));
}

void TglRender::RunLoad(bool show_dialog) {
  ++load_depth_;
  OpenFile(show_dialog);
  --load_depth_;
  CalcStatusBar();
  SyncControls();
  RedrawView();
}

void TglRender::LoadCommand() {
  vx::StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
  RunLoad(true);
}

void TglRender::SaveCommand() {
  vx::StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
  SaveCurrentFile();
  ElementListView().Repaint();
  SyncControls();
}

void TglRender::SaveAsCommand() {
  vx::StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
  SaveFileAs(Is3DMode() ? g.Scene.CurrentFileIndex : -1);
  StatusBarUpdateSelected();
  ElementListView().Repaint();
  SyncControls();
}

void TglRender::MRULoad(const std::string& path, bool is_3d) {
  if (!QFileInfo(QString::fromStdString(path)).isFile()) {
    CenteredMessageDlg("File does not exist!", TMsgDlgType::Error, mbOK);
    return;
  }
  vx::StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
  g.Load.LoadFileList = {path};
  g.Load.LoadFileName = path;
  if (is_3d) {
    RunLoad(false);
  } else {
    ++load_depth_;
    Start2DImport(g.Load.LoadFileName);
    --load_depth_;
    SyncControls();
  }
  g.Load.LoadFileList.clear();
}

int TglRender::AskNewSceneOptions() {
  const bool enable_2d = g.Scene.Data2DLoaded, enable_3d = g.Scene.Data3DLoaded;
  const bool check_2d = enable_2d && !Is3DMode(), check_3d = enable_3d && Is3DMode();
  if (NewSceneAsker) return NewSceneAsker(enable_2d, check_2d, enable_3d, check_3d);
  TNewSceneBox box(enable_2d, check_2d, enable_3d, check_3d, this);
  return box.exec() == QDialog::Accepted ? box.Mask() : 0;
}

void TglRender::NewSceneCommand() {
  CancelZoomInMode();
  ResetInteractionModes();
  vx::StopAutoRotation();
  int mask = 0;
  if (g.Scene.Data3DLoaded || g.Scene.Data2DLoaded) mask = AskNewSceneOptions();
  NewScene(mask);
}

void TglRender::NewScene(int mask) {
  mask = NewSceneEffectiveMask(mask, Is3DMode());
  if (g.Scene.Data2DLoaded && (mask & kNewScene2D)) {
    ResetInteractionModes();
    panels_.LayerList->clear();
    if (Services().DiscardDrawing2D) {
      Services().DiscardDrawing2D();
    } else {
      FreeDrawing2D();
    }
    g.Scene.Data2DLoaded = false;
    g.Display.StandardViewStore[1].Valid = 0;
    if (!Is3DMode()) {
      panels_.StatusBarPanels[0]->setText(QStringLiteral("x: "));
      panels_.StatusBarPanels[1]->setText(QStringLiteral("y: "));
      CalcStatusBar();
    }
    EnableToolCommands(false);
  }
  if (g.Scene.Data3DLoaded && (mask & kNewScene3D)) {
    ResetInteractionModes();
    if (g.UiState.SectionShown) CallService(Services().SectionOff);
    CloseOtherToolPanels(0);
    if (Is3DMode()) RestoreElementListPanel();
    FreeScene();
    SetMouseCursor(0);
    StatusReady();
  }
  if (mask & kNewSceneView) {
    vx::StopAutoRotation();
    ResetCamera();
    SetMouseCursor(0);
    for (size_t i = g.Scene.CustomViews.size(); i-- > 0;)
      if (g.Scene.CustomViews[i].Kind != kViewKind2D)
        g.Scene.CustomViews.erase(g.Scene.CustomViews.begin() + static_cast<std::ptrdiff_t>(i));
    g.Scene.Animations.clear();
    StatusReady();
    g.Display.BackgroundRed = g.Settings.Back_Red;
    g.Display.BackgroundGreen = g.Settings.Back_Green;
    g.Display.BackgroundBlue = g.Settings.Back_Blue;
    g.Display.BackgroundTop = g.Settings.Back_Top;
    g.Display.BackgroundBlend = g.Settings.Blend_Background;
  }
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  SyncControls();
  RedrawView();
}

void TglRender::FreeScene() {
  // The model frees every file record with all its nodes, the materials, annotations and views;
  // the window resets what it shows through the services it binds (BeforeSceneClear,
  // AfterSceneClear).
  ClearScene();
}

}  // namespace vx
