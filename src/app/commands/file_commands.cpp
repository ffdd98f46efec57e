// The File menu's scene commands: New Scene, Load, the recent files, Save, Save as, Exit. The
// publishing, printing and picture items of the menu are commands/publish_commands.cpp.

#include "app/commands/file_commands.h"

#include "app/commands/command_rows.h"
#include "app/commands/command_states.h"
#include "app/dialogs/new_scene_box.h"
#include "app/window_rules.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "elements/element_hooks.h"
#include "import/loader.h"
#include "model/drawing2d.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/settings.h"
#include "publish/save_commands.h"
#include "tools/tool_pages.h"

#include <QFileInfo>

namespace vx {

namespace {

// Every file command first stops what runs on the view.
void StopViewWork() {
  StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
}

}  // namespace

void RunLoad(TCommandContext& c, bool show_dialog) {
  ++c.State.LoadDepth;
  OpenFile(show_dialog);
  --c.State.LoadDepth;
  c.Window.CalcStatusBar();
  c.Sync();
  c.Redraw();
}

bool LoadRunning(const TCommandContext& c) { return c.State.LoadDepth > 0; }

void LoadCommand(TCommandContext& c) {
  StopViewWork();
  RunLoad(c, true);
}

void SaveCommand(TCommandContext& c) {
  StopViewWork();
  SaveCurrentFile();
  ElementListView().Repaint();
  c.Sync();
}

void SaveAsCommand(TCommandContext& c) {
  StopViewWork();
  SaveFileAs(c.Is3DMode() ? c.Scene.CurrentFileIndex : -1);
  c.Window.StatusBarUpdateSelected();
  ElementListView().Repaint();
  c.Sync();
}

void MRULoad(TCommandContext& c, const std::string& path, bool is_3d) {
  if (!QFileInfo(QString::fromStdString(path)).isFile()) {
    CenteredMessageDlg("File does not exist!", TMsgDlgType::Error, mbOK);
    return;
  }
  StopViewWork();
  g.Load.LoadFileList = {path};
  g.Load.LoadFileName = path;
  if (is_3d) {
    RunLoad(c, false);
  } else {
    ++c.State.LoadDepth;
    Start2DImport(g.Load.LoadFileName);
    --c.State.LoadDepth;
    c.Sync();
  }
  g.Load.LoadFileList.clear();
}

int AskNewSceneOptions(TCommandContext& c) {
  const bool enable_2d = c.Scene.Data2DLoaded, enable_3d = c.Scene.Data3DLoaded;
  const bool check_2d = enable_2d && !c.Is3DMode(), check_3d = enable_3d && c.Is3DMode();
  if (c.Dialogs.NewSceneOptions)
    return c.Dialogs.NewSceneOptions(enable_2d, check_2d, enable_3d, check_3d);
  TNewSceneBox box(enable_2d, check_2d, enable_3d, check_3d, c.Window.DialogParent());
  return box.exec() == QDialog::Accepted ? box.Mask() : 0;
}

void NewSceneCommand(TCommandContext& c) {
  CancelZoomInMode();
  ResetInteractionModes();
  StopAutoRotation();
  int mask = 0;
  if (c.Scene.Data3DLoaded || c.Scene.Data2DLoaded) mask = AskNewSceneOptions(c);
  NewScene(c, mask);
}

void NewScene(TCommandContext& c, int mask) {
  mask = NewSceneEffectiveMask(mask, c.Is3DMode());
  if (c.Scene.Data2DLoaded && (mask & kNewScene2D)) {
    ResetInteractionModes();
    c.Window.ClearLayerList();
    if (Services().DiscardDrawing2D) {
      Services().DiscardDrawing2D();
    } else {
      FreeDrawing2D();
    }
    c.Scene.Data2DLoaded = false;
    g.Display.StandardViewStore[1].Valid = 0;
    if (!c.Is3DMode()) {
      c.Window.SetStatusPanel(0, "x: ");
      c.Window.SetStatusPanel(1, "y: ");
      c.Window.CalcStatusBar();
    }
    EnableToolCommands(c, false);
  }
  if (c.Scene.Data3DLoaded && (mask & kNewScene3D)) {
    ResetInteractionModes();
    if (c.UiState.SectionShown) CallService(Services().SectionOff);
    CloseOtherToolPanels(0);
    if (c.Is3DMode()) RestoreElementListPanel();
    // The model frees every file record with all its nodes, the materials, annotations and
    // views; the window resets what it shows through the services it binds.
    ClearScene();
    c.Window.SetViewCursor(0);
    c.Window.StatusReady();
  }
  if (mask & kNewSceneView) {
    StopAutoRotation();
    ResetCamera();
    c.Window.SetViewCursor(0);
    for (size_t i = c.Scene.CustomViews.size(); i-- > 0;)
      if (c.Scene.CustomViews[i].Kind != kViewKind2D)
        c.Scene.CustomViews.erase(c.Scene.CustomViews.begin() + static_cast<std::ptrdiff_t>(i));
    c.Scene.Animations.clear();
    c.Window.StatusReady();
    g.Display.BackgroundRed = g.Settings.Back_Red;
    g.Display.BackgroundGreen = g.Settings.Back_Green;
    g.Display.BackgroundBlue = g.Settings.Back_Blue;
    g.Display.BackgroundTop = g.Settings.Back_Top;
    g.Display.BackgroundBlend = g.Settings.Blend_Background;
  }
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  c.Sync();
  c.Redraw();
}

std::vector<TCommandDef> FileCommandRows() {
  using namespace rows;
  return {
      {Id::NewScene,
       "&New Scene",
       {{"MM_File_NewScene", P::MenuItem}, {"TBTop_NewScene", P::TopButton, 0}},
       K::Plain,
       nullptr,
       NewSceneCommand,
       "Ctrl+N"},
      {Id::Load,
       "&Load...",
       {{"MM_File_Load", P::MenuItem}, {"TBTop_Load", P::TopButton, 1, nullptr, "Load"}},
       K::Plain,
       nullptr,
       LoadCommand,
       "Ctrl+O"},
      {Id::Save,
       "&Save",
       {{"MM_File_Save", P::MenuItem, -1, NotViewer},
        {"TBTop_Save", P::TopButton, 2, NotViewer, "Save"}},
       K::Plain,
       nullptr,
       SaveCommand,
       "Ctrl+S"},
      {Id::SaveAs,
       "Save ... as",
       {{"MM_File_SaveAs", P::MenuItem, -1, NotViewer},
        {"PM_Save_SaveAs", P::PopupItem, -1, nullptr, "Save ... as"}},
       K::Plain,
       nullptr,
       SaveAsCommand},
      {Id::Exit,
       "E&xit",
       {{"MM_File_Exit", P::MenuItem}, {"TBTop_Exit", P::TopButton, 38, nullptr, "Exit"}},
       K::Plain,
       nullptr,
       [](TCommandContext& c) { c.Window.Close(); },
       "Ctrl+Q"},
  };
}

TMenuDef FileMenu() {
  using namespace rows;
  return {"MM_File",
          "&File",
          {Item(Id::NewScene), Item(Id::Load), Submenu("MM_File_MRU", "&Recent Files"),
           Separator("MM_File_N1", NotViewer), Item(Id::Save), Item(Id::SaveAs),
           Item(Id::PublishExeVxl), Item(Id::Publish3DPDF), Separator("MM_File_N2"),
           Item(Id::Print), Item(Id::CreatePicture), Separator("MM_File_N3"), Item(Id::Exit)}};
}

}  // namespace vx
