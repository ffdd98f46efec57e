// The main window's start: the services it binds, the program-wide initialisation, the viewer
// start, the second half of start-up after the first show (command line and first file), the
// dropped files and the timers of the carried data and of the continuous rotation.

#include "app/command_line.h"
#include "app/commands/animation_commands.h"
#include "app/commands/command_states.h"
#include "app/commands/display_commands.h"
#include "app/commands/file_commands.h"
#include "app/commands/help_commands.h"
#include "app/dialogs/publish_box.h"
#include "app/explorer_drop.h"
#include "app/gl_panel.h"
#include "app/icon_image.h"
#include "app/main_window.h"
#include "app/small_controls.h"
#include "app/viewer_mode.h"
#include "app/window/element_list_controller.h"
#include "app/window/panel_2d.h"
#include "display/camera.h"
#include "display/gl_state.h"
#include "display/pick_modes.h"
#include "display/trackball.h"
#include "elements/view_transitions.h"
#include "import/common/published_program.h"
#include "import/loader.h"
#include "model/byte_source.h"
#include "model/globals.h"
#include "model/rp_platform.h"
#include "model/services.h"
#include "model/settings.h"
#include "publish/picture/picture_render.h"
#include "publish/save_commands.h"
#include "publish/viewer/archive.h"
#include "publish/viewer/carried_settings.h"
#include "publish/vxl/vxl_reader.h"
#include "tools/tool_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace vx {

void TglRender::BindServices() {
  BindNativeSceneReaders();  // .vxl files and the data of published programs load
  SaveSceneForClose = [] { return PublishFileDialog(false, 0); };
  TSceneServices& sv = Services();
  sv.Switch2D3D = [this](bool to_3d, bool fit) { Switch2D3D(to_3d, fit); };
  sv.EnableToolCommands = [this](bool enable) { EnableToolCommands(CommandContext(), enable); };
  sv.AddRecentFile = [](const std::string& entry) { AddRecentFile(entry); };
  sv.Is3DDisplay = [this] { return Is3DMode(); };
  sv.StartViewTransition = StartViewTransition;
  sv.PaintScene = [this] { gl_panel_->repaint(); };
  sv.HideAnalysisTools = [this] { HideAnalysisTools(CommandContext()); };
  sv.ViewerOpenFile = [](const std::string& file, int64_t offset) { ViewerOpenFile(file, offset); };
  SetPublishDialogRunner([](TPublishDialogView& v) {
    // "Create Icon" renders the window's current view.
    v.BuildIcon = PublishedViewerIcon;
    return RunPublishBox(v);
  });
  sv.RestoreElementListPanel = [] { RestoreElementListPanel(); };
  sv.UpdateToolToggleButtons = [this] { UpdateToolToggleButtons(CommandContext()); };
  sv.EnableSaveCommands = [this] { EnableSaveCommands(CommandContext()); };
  sv.SetPerspectiveView = [this](bool on) { SetPerspectiveView(CommandContext(), on); };
  sv.PlayAnimation = [this](int index, bool process_messages) {
    PlayAnimation(CommandContext(), index, process_messages);
  };
  sv.StartSlideShow = [this] { StartSlideShow(CommandContext()); };
  sv.AfterSceneClear = [this] {
    EnableToolCommands(CommandContext(), false);
    if (Is3DMode()) {
      ResetCamera();
      g.Display.StandardViewStore[0].Valid = g.Display.StandardViewStore[1].Valid = 0;
      g.Scene.SelectedShells.clear();
      UpdateStatusBar(0, 0, 0);
      g.UiState.Display.Smooth = true;
    }
    g.UiState.ViewChecks.LoadViewEnabled = g.UiState.ViewChecks.PrevViewEnabled = false;
    g.Display.PreviousView.Valid = g.Display.SavedView.Valid = 0;
    g.UiState.Enabled.Set(TCommandId::LoadView, false);
    SyncControls();
  };
  element_list_->Bind();
  panel_2d_->BindServices();
}

void TglRender::UnbindServices() {
  element_list_->Unbind();
  TPanel2D::UnbindServices();
  TSceneServices& sv = Services();
  sv.Switch2D3D = nullptr;
  sv.EnableToolCommands = nullptr;
  sv.AddRecentFile = nullptr;
  sv.Is3DDisplay = nullptr;
  sv.StartViewTransition = nullptr;
  sv.PaintScene = nullptr;
  sv.HideAnalysisTools = nullptr;
  sv.ViewerOpenFile = nullptr;
  SetPublishDialogRunner(nullptr);
  sv.RestoreElementListPanel = nullptr;
  sv.UpdateToolToggleButtons = nullptr;
  sv.EnableSaveCommands = nullptr;
  sv.SetPerspectiveView = nullptr;
  sv.AfterSceneClear = nullptr;
  sv.PlayAnimation = nullptr;
  sv.StartSlideShow = nullptr;
}

// ---- Program-wide initialisation --------------------------------------------------------------

void TglRender::InitProgramState() {
  // The program's own number texts show a decimal point in every locale.
  g.Startup.DecimalSeparator = '.';
  g.Startup.LocaleUnits =
      QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? 2 : 1;
  TDesktopInfo desktop;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect all = screen->geometry(), work = screen->availableGeometry();
    desktop.ScreenWidth = all.width();
    desktop.ScreenHeight = all.height();
    desktop.WorkArea = TScreenRect{work.left(), work.top(), work.left() + work.width(),
                                   work.top() + work.height()};
  }
  if (g.Startup.ViewerMode && g.Startup.ExeCarriesData) {
    // The viewer of its own scene starts with fixed settings, not the user's.
    ApplyViewerSettings(g.Settings, g.Startup.LocaleUnits, g.Startup.WheelMousePresent,
                        g.Display.DrawStripsActive);
    g.Startup.ShowTips = LoadTipVersion() < TipVersionCurrent;
    const TWindowBox box = ViewerWindowBox(desktop.WorkArea);
    setGeometry(box.Left, box.Top, box.Width, box.Height);
    state_.MinimizeAllowed = false;  // until the carried settings are read
  } else {
    LoadSettings(desktop);
    LoadRecentFiles();
    if (g.Settings.SaveWindowSize && g.Settings.WinWidth > 0 && g.Settings.WinHeight > 0)
      setGeometry(g.Settings.WinLeft, g.Settings.WinTop, g.Settings.WinWidth, g.Settings.WinHeight);
    if (g.Settings.WindowState) setWindowState(windowState() | Qt::WindowMaximized);
  }
  if (g.Startup.OpenGLFailed) return;

  const TSettingValues& s = g.Settings;
  LoadPenWidths();
  EnsureDefaultPlatform(g.Store.PlatformList, g.Settings.CurrentPlatform);
  g.Display.BackgroundRed = s.Back_Red;
  g.Display.BackgroundGreen = s.Back_Green;
  g.Display.BackgroundBlue = s.Back_Blue;
  g.Display.BackgroundTop = s.Back_Top;
  g.Display.BackgroundBlend = s.Blend_Background;
  g.Display.PaintTransparency = static_cast<float>(s.Transparency) / 100.0f;
  SetMaterialShininess(s.Shiness);
  for (int i = 0; i < 4; ++i) g.Display.LightPositionCurrent[i] = s.LightPosition[i];
  panels_.LightNormal->setText(QStringLiteral("Normal"));

  TUiState& ui = g.UiState;
  switch (s.FastMove) {
    case 1:
      ui.Display.FastMove = TFastMoveMode::On;
      g.Display.FastMoveActive = true;
      break;
    case 2:
      ui.Display.FastMove = TFastMoveMode::Off;
      g.Display.FastMoveActive = false;
      break;
    case 3:
      ui.Display.FastMove = TFastMoveMode::Auto;
      g.Display.FastMoveActive = false;
      break;
    default:
      break;
  }
  if (s.Setting2D_BackgroundColor >= 1 && s.Setting2D_BackgroundColor <= 3)
    panels_.Background2DChoice[s.Setting2D_BackgroundColor - 1]->setChecked(true);
  ui.Display.CS0 = s.ShowCS0;
  ui.Display.Orientation = s.ShowOrientation;
  ui.Display.BadEdges = s.ShowBadEdges;
  ui.ViewChecks.PerspectiveView = s.PerspectiveView;
  if (s.PerspectiveView) {
    ui.ViewChecks.RotateScreenCenter = false;
    ui.Enabled.Set(TCommandId::RotateScreenCenter, false);
  } else {
    ui.ViewChecks.RotateScreenCenter = s.RotScreenCenter;
  }
  ui.Display.Transparency = true;
  ui.Display.RenderMode = static_cast<uint8_t>(s.DisplayMode);
  ui.RightPanelWidth = ui.ElementListPanelWidth = s.InfoWindowSize;
  panels_.Splitter->setSizes({std::max(1, width() - s.InfoWindowSize), s.InfoWindowSize});
  if (QScreen* screen = QGuiApplication::primaryScreen())
    state_.MinRubberBandSize = screen->geometry().height() / 60;
  ResetCamera();
  g.Scene.RandomColorIndex = 1;
  state_.RotationStep = 2.0f;
  g.Display.StandardViewStore[0].Valid = g.Display.StandardViewStore[1].Valid = 0;
  g.Input.RepairPickKind = 3;
  g.Display.ViewInMotion = false;
  g.Display.ExportScale = 0;
  g.Pick.MeasurePickCount = 0;
  ResetInteractionModes();
  if (s.DisplayBackfaces >= 1 && s.DisplayBackfaces <= 3)
    ui.Display.BackFaces = static_cast<TBackFaceChoice>(s.DisplayBackfaces);
  g.Input.WheelViewStored = false;
  g.Display.PreviousView.Valid = 0;
  state_.LastHintPanel = -1;
  panels_.Progress->setValue(0);
  panels_.SmallLines->setChecked(s.UseSmallLines);
  ui.Panel2D.SmallLines = s.UseSmallLines;
  panels_.Background2DColour->setVisible(s.Setting2D_BackgroundColor == 3);
  panels_.ListFunctions->show();
  panels_.Buttons2D->hide();
  g.Scene.ActiveAnnotationIndex = -1;
  g.Display.SkipPictureNotesOnce = false;
  g.Input.AnnotationUnderMouse = -1;
  g.Display.FullScreenActive = false;
  ui.Fit2DOnSwitch = true;
  g.Scene.Animations.clear();
  ui.Options.PreHighlight = s.PreHighlighte;
  ui.Options.UseAnimation = s.AniTime > 0;
  ui.Options.HardwareAcceleration = s.HardwareAcceleration;
  panels_.LogoLabel->setText(QString::fromStdString(g.Startup.WebAddress));
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  SyncControls();
  CalcStatusBar();
}

// ---- The viewer's start -----------------------------------------------------------------------

void TglRender::StartViewer() {
  SetViewerModeCommands();
  if (g.Startup.ExeCarriesData) {
    if (g.Startup.OwnExePath.empty())
      g.Startup.OwnExePath = QCoreApplication::applicationFilePath().toStdString();
    g.Mesh.OperationFailed = false;
    g.Startup.ViewerStartCancelled = false;
    g.Startup.ViewerDocument = g.Startup.OwnExePath;
    ViewerOpenFile(g.Startup.ViewerDocument, kExeDataStart);
    // The icon made of the scene when it was published is the window's.
    const TTrailerCheck trailer = ReadPublishedTrailer(g.Startup.ViewerDocument);
    if (trailer.State == TTrailerState::Valid) {
      const QImage icon =
          IconImageToQImage(ReadPublishedIcon(g.Startup.ViewerDocument, trailer.Trailer));
      if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    g.UiState.Options.HardwareAcceleration = g.Settings.HardwareAcceleration;
    if (g.Load.ViewOnlyData) HideAnalysisTools(CommandContext());
    if (!g.Mesh.OperationFailed) {
      // The carried settings are read: the window may minimise again and opens maximised.
      state_.MinimizeAllowed = true;
      setWindowState(windowState() | Qt::WindowMaximized);
    }
  }
  const TViewerStartOutcome o = ViewerStartOutcome(g.Startup.ExeCarriesData, g.Mesh.OperationFailed,
                                                   g.Startup.ViewerStartCancelled);
  if (o.HideElementList) g.UiState.ElementListHidden = true;
  SyncControls();
  if (o.ShowNoDataMessage) CenteredMessageDlg(kNoDataMessage, TMsgDlgType::Error, mbOK);
  if (o.AbortStart) {
    state_.AbortStart = true;
    g.Startup.OpenGLFailed = false;
  }
}

bool TglRender::CheckViewportFitsScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return true;
  const QSize size = screen->geometry().size() * screen->devicePixelRatio();
  if (CheckScreenFitsViewport(size.width(), size.height())) return true;
  // The message is shown; the program ends at once.
  state_.AbortStart = true;
  QTimer::singleShot(0, this, [this] { close(); });
  return false;
}

// ---- After the first show ---------------------------------------------------------------------

void TglRender::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (state_.AbortStart) {
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  if (state_.FirstShow) {
    state_.FirstShow = false;
    std::vector<std::string> args;
    const QStringList list = QCoreApplication::arguments();
    for (int i = 1; i < list.size(); ++i) args.push_back(list[i].toStdString());
    QMetaObject::invokeMethod(
        this, [this, args] { AfterShow(args); }, Qt::QueuedConnection);
  }
}

void TglRender::AfterShow(const std::vector<std::string>& args) {
  g.Startup.SilentMode = false;
  const TCommandLineOptions o = ParseCommandLine(
      args, g.Startup.ViewerMode, [](const std::string& p) { return FileReadProblem(p).empty(); },
      std::getenv(kZipPasswordEnvironment));
  // What is wrong with each path that names no file goes to standard error, and to the user
  // unless the program runs as a batch.
  for (const std::string& item : o.NotFiles) {
    const std::string problem = FileReadProblem(item);
    if (problem.empty()) continue;
    std::fprintf(stderr, "Vexlora: %s\n", problem.c_str());
    if (!o.SilentMode) {
      SetMouseCursor(0);
      CenteredMessageDlg(OpenErrorText(problem), TMsgDlgType::Error, mbOK);
    }
  }
  g.Startup.SilentMode = o.SilentMode;
  g.Startup.ZipPassword = o.ZipPassword;
  g.Startup.StartMessage = o.StartMessage;
  g.Startup.OutputExeName = o.OutputExeName;
  g.Startup.CreateZip = o.CreateZip;
  g.Startup.ViewerLanguage = o.ViewerLanguage;
  if (!o.FileToLoad.empty()) {
    fProcessMessages();
    g.Load.LoadFileList = {o.FileToLoad};
    RunLoad(CommandContext(), false);
    g.Load.LoadFileList.clear();
  }
  if (g.Startup.SilentMode) {
    // Batch publishing (the entry runs it without a window; a window given "/s" does it too):
    // the loaded file is published and the program ends.
    const bool written = g.Scene.FileCount > 0 && PublishFileDialog(true, 1);
    WipeSecret(g.Startup.ZipPassword);
    if (!written) state_.ExitCode = 1;
    close();
    return;
  }
  StartAutomaticUpdateCheck(CommandContext());
  fProcessMessages();
  if (g.Startup.ShowTips) RunCommand(TCommandId::TipOfTheDay);
}

void TglRender::ExplorerDropDropped(const std::vector<std::string>& files) {
  g.Load.LoadFileList.clear();
  for (const std::string& f : files)
    if (DropExtensionAccepted(f)) g.Load.LoadFileList.push_back(f);
  if (!g.Load.LoadFileList.empty()) RunLoad(CommandContext(), false);
  g.Load.LoadFileList.clear();
}

// ---- Timers -----------------------------------------------------------------------------------

void TglRender::TimerFreeViewerLoaderTimer() {
  timer_free_viewer_loader_->stop();
  timer_free_viewer_loader_->setProperty("vxTag", 0);
  const std::string document =
      g.Startup.ViewerDocument.empty() ? g.Startup.OwnExePath : g.Startup.ViewerDocument;
  g.Load.LoadFileList = {document};
  setWindowTitle(QApplication::applicationName() + QStringLiteral(": ") +
                 QString::fromStdString(document));
  // The program's name is the file's, less an ".exe" it may end in (never four characters of a
  // name without it).
  QString name = QFileInfo(QString::fromStdString(document)).fileName();
  if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) && name.size() > 4) name.chop(4);
  if (!name.isEmpty()) QApplication::setApplicationName(name);
  RunLoad(CommandContext(), false);
  g.Load.LoadFileList.clear();
  // A document of only one kind needs no 3D/2D switch.
  if (g.Scene.Data3DLoaded != g.Scene.Data2DLoaded) g.UiState.ModeSwitchHidden = true;
  SyncControls();
}

void TglRender::Timer_RotateTimer() {
  const float w = static_cast<float>(g.Pick.Nav.TrackballWidth);
  const float h = static_cast<float>(g.Pick.Nav.TrackballHeight);
  if (w <= 0 || h <= 0) return;
  auto point = [w, h](float x, float y) { return TVector3{(2 * x - w) / w, (h - 2 * y) / h, 0}; };
  const bool horizontal = timer_rotate_->property("vxTag").toInt() == 1;
  const TVector3 from = horizontal ? point(w / 2 - 1, h / 2) : point(w / 2, h / 2 - 1);
  const TVector3 to = horizontal ? point(w / 2 + 1, h / 2) : point(w / 2, h / 2 + 1);
  TrackballRotate(g.Pick.Nav.PendingRotationAxis, g.Pick.Nav.PendingRotationAngle, from.X, from.Y,
                  to.X, to.Y);
  g.Pick.Nav.PendingRotationAngle = state_.RotationStep;
  RedrawView();
}

}  // namespace vx
