#include "app/main_window.h"

#include "app/caption_panel.h"
#include "app/command_line.h"
#include "app/explorer_drop.h"
#include "app/gl_panel.h"
#include "app/help_file.h"
#include "app/resource_images.h"
#include "app/small_controls.h"
#include "app/viewer_mode.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "import/loader.h"
#include "model/constants.h"
#include "model/dialog_answers.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <set>

namespace vx {

namespace {

enum : uint8_t { kCheck = 1, kSeparator = 2, kSubmenu = 4 };

struct TActionDef {
  const char* Name;
  const char* Caption;
  uint8_t Flags;
  const char* Shortcut;
};

struct TMenuDef {
  const char* Name;
  const char* Caption;
  std::vector<TActionDef> Items;
};

// The main menu, in order. Captions of run-time submenus are filled when they open.
const std::vector<TMenuDef>& MainMenuDefs() {
  static const std::vector<TMenuDef> menus = {
      {"MM_3D2D", "&3D/2D", {{"MM_3D", "&3D", kCheck, ""}, {"MM_2D", "&2D", kCheck, ""}}},
      {"MM_File",
       "&File",
       {{"MM_File_NewScene", "&New Scene", 0, "Ctrl+N"},
        {"MM_File_Load", "&Load...", 0, "Ctrl+O"},
        {"MM_File_MRU", "&Recent Files", kSubmenu, ""},
        {"MM_File_N1", "", kSeparator, ""},
        {"MM_File_Save", "&Save", 0, "Ctrl+S"},
        {"MM_File_SaveAs", "Save ... as", 0, ""},
        {"MM_File_PublishEXEVXL", "&Publish EXE / VXL...", 0, ""},
        {"MM_File_Publish3DPDF", "Publish 3D-P&DF...", 0, ""},
        {"MM_File_N2", "", kSeparator, ""},
        {"MM_File_Print", "P&rint...", 0, ""},
        {"MM_File_CreatePicture", "Create P&icture...", 0, ""},
        {"MM_File_N3", "", kSeparator, ""},
        {"MM_File_Exit", "E&xit", 0, "Ctrl+Q"}}},
      {"MM_Disp",
       "&Display",
       {{"MM_Displ_RotateScreenCenter", "Rotate about Screen Center", kCheck, ""},
        {"MM_Displ_PerspectiveView", "Perspective View", kCheck, ""},
        {"MM_Displ_N0", "", kSeparator, ""},
        {"MM_Displ_Shade", "Shade", kCheck, ""},
        {"MM_Displ_ShadeWithEdges", "Shade with Edges", kCheck, ""},
        {"MM_Displ_ShadeWithTriangles", "Shade with Triangles", kCheck, ""},
        {"MM_Displ_HiddenLine", "Hidden Line", kCheck, ""},
        {"MM_Displ_HiddenLineBW", "Hidden Line black/white", kCheck, ""},
        {"MM_Displ_WireFrame", "Wire Frame", kCheck, ""},
        {"MM_Displ_Triangles", "Triangles", kCheck, ""},
        {"MM_Displ_Points", "Points", kCheck, ""},
        {"MM_Displ_N1", "", kSeparator, ""},
        {"MM_Disp_FastMove", "Fast Move", kSubmenu, ""},
        {"MM_Disp_Backfaces", "Back Faces", kSubmenu, ""},
        {"MM_Displ_BadEdges", "Show bad Edges", kCheck, ""},
        {"MM_Displ_CS0", "Show absolute Coordinate System", kCheck, ""},
        {"MM_Displ_Orientation", "Show Orientation", kCheck, ""},
        {"MM_Displ_Annotations", "Show Annotations", kCheck, ""},
        {"MM_Displ_Transparency", "Transparency", kCheck, ""},
        {"MM_Displ_Explode", "Show Explosion", kCheck, ""},
        {"MM_Displ_Smooth", "Smooth Display", kCheck, ""},
        {"MM_Disp_CalcSmoothing", "Calculate Smoothing...", 0, ""},
        {"MM_Displ_BlackWhite", "Black and White Lines", kCheck, ""}}},
      {"MM_View",
       "&View",
       {{"MM_View_Section", "Section", kCheck, ""},
        {"MM_View_N3", "", kSeparator, ""},
        {"MM_View_Fullscreen", "Full Screen", 0, ""},
        {"MM_View_ZoomIn", "Zoom Window", 0, "F2"},
        {"MM_View_ZoomOut", "Zoom Out", 0, "F3"},
        {"MM_View_ZoomFit", "Fit to Screen", 0, "F4"},
        {"MM_View_PrevView", "Previous View", 0, "F5"},
        {"MM_View_LoadView", "Load View", 0, "F9"},
        {"MM_View_SaveView", "Save View", 0, "F10"},
        {"MM_View_N2", "", kSeparator, ""},
        {"MM_View_Front", "Front", 0, ""},
        {"MM_View_Back", "Back", 0, ""},
        {"MM_View_Left", "Left", 0, ""},
        {"MM_View_Right", "Right", 0, ""},
        {"MM_View_Top", "Top", 0, ""},
        {"MM_View_Bottom", "Bottom", 0, ""},
        {"MM_View_3D", "3D View", 0, ""},
        {"MM_View_AlignView", "Align View", 0, ""},
        {"MM_View_N4", "", kSeparator, ""},
        {"MM_View_RotViewHor180", "Rotate horizontal 180", 0, ""},
        {"MM_View_RotViewVert180", "Rotate vertical 180", 0, ""},
        {"MM_View_RotViewNorm180", "Rotate normal 180", 0, ""},
        {"MM_View_RotViewNorm90", "Rotate normal 90", 0, ""}}},
      {"MM_Animation",
       "&Animation",
       {{"MM_Ani_RotLeft", "Rotate Left", 0, ""},
        {"MM_Ani_RotRight", "Rotate Right", 0, ""},
        {"MM_Ani_RotUp", "Rotate Up", 0, ""},
        {"MM_Ani_RotDown", "Rotate Down", 0, ""},
        {"MM_Ani_N1", "", kSeparator, ""},
        {"MM_Ani_SlideShow", "Slide Show", kCheck, ""},
        {"MM_Ani_Animation", "Play Animation", kSubmenu, ""},
        {"MM_Ani_FullscreenAnimation", "Play Animation in Full Screen", kSubmenu, ""}}},
      {"MM_Tools",
       "&Tools",
       {{"MM_Tools_Move", "Move", 0, ""},
        {"MM_Tools_Rotate", "Rotate", 0, ""},
        {"MM_Tools_Scale", "Scale", 0, ""},
        {"MM_Tools_Mirror", "Mirror", 0, ""},
        {"MM_Tools_N1", "", kSeparator, ""},
        {"ToolExplode_MI", "Explode Assembly", kCheck, ""},
        {"ToolAnimation_MI", "Animation...", 0, ""},
        {"ToolcViewEditor_MI", "Custom View Editor...", 0, ""},
        {"ToolPropertyEditor_MI", "Property Editor...", 0, ""},
        {"MM_Tools_N2", "", kSeparator, ""},
        {"ToolAnnotation_MI", "Measure and Annotate", kCheck, ""},
        {"ToolInformation_MI", "Information", kCheck, ""},
        {"MM_Tools_N3", "", kSeparator, ""},
        {"ToolPainter_MI", "Painter", kCheck, ""},
        {"ToolPlacement_MI", "Placement", kCheck, ""},
        {"ToolRepair_MI", "Repair", kCheck, ""},
        {"ToolRPLayout_MI", "Build Platform Layout", kCheck, ""},
        {"ToolAngleAnalysis_MI", "Draft Angle Analysis", kCheck, ""},
        {"ToolWallThickness_MI", "Wall Thickness Analysis", kCheck, ""}}},
      {"MM_ElementList",
       "&Element List",
       {{"MM_EL_ExpandAll", "Expand all", 0, ""},
        {"MM_EL_CollapseAll", "Collapse all", 0, ""},
        {"MM_EL_PickShell", "Pick Element", 0, ""},
        {"MM_EL_Activate", "Activate selected Part", 0, ""},
        {"MM_EL_Highlight", "Highlight selected Elements", 0, ""},
        {"MM_EL_Delete", "Delete selected Elements", 0, ""},
        {"MM_EL_SplitCombine", "Combine selected Elements", 0, ""},
        {"MM_EL_Arrange", "(Re)Arrange selected Elements", 0, ""},
        {"MM_EL_SortList", "Sort List...", 0, ""},
        {"MM_EL_MoveUp", "Move Up", 0, ""},
        {"MM_EL_MoveDown", "Move Down", 0, ""}}},
      {"MM_Options",
       "&Options",
       {{"MM_Options_PreHighlight", "Pre-Highlight", kCheck, ""},
        {"MM_Options_UseAnimation", "Use Animation", kCheck, ""},
        {"MM_Options_HWAcceleration", "Hardware Acceleration", kCheck, ""},
        {"MM_Options_N1", "", kSeparator, ""},
        {"MM_Options_ChangeWireFrameAngle", "Change Wire Frame Angle...", 0, ""},
        {"MM_Options_Background", "Background...", 0, ""},
        {"MM_Options_Preferences", "Preferences...", 0, ""}}},
      {"MM_Help",
       "&Help",
       {{"MM_Help_Help", "Help", 0, "F1"},
        {"MM_Help_CheckForUpdate", "Check for Update", 0, ""},
        {"MM_Help_TipOfTheDay", "Tip of the Day", 0, ""},
        {"MM_Help_LicenseTerms", "License Terms", 0, ""},
        {"MM_Help_About", "About", 0, ""}}},
  };
  return menus;
}

const std::vector<TActionDef>& SubmenuItems(const char* submenu) {
  static const std::vector<TActionDef> fast = {{"MM_Disp_FastMoveOn", "On", kCheck, ""},
                                               {"MM_Disp_FastMoveOff", "Off", kCheck, ""},
                                               {"MM_Disp_FastMoveAuto", "Automatic", kCheck, ""}};
  static const std::vector<TActionDef> back = {
      {"MM_Disp_BackfacesSameColor", "Same Color", kCheck, ""},
      {"MM_Disp_BackfacesBackColor", "Back Face Color", kCheck, ""},
      {"MM_Disp_BackfacesNone", "None", kCheck, ""}};
  static const std::vector<TActionDef> none;
  if (std::string(submenu) == "MM_Disp_FastMove") return fast;
  if (std::string(submenu) == "MM_Disp_Backfaces") return back;
  return none;
}

struct TToolButtonDef {
  const char* Name;
  const char* Caption;
  int Cell;  // glyph of the tool-bar strip
  bool Check;
};

const TToolButtonDef kTopButtons[] = {
    {"TBTop_2D_3D", "Switch to 2D", 81, false},
    {"TBTop_NewScene", "New Scene", 0, false},
    {"TBTop_Load", "Load", 1, false},
    {"TBTop_Save", "Save", 146, false},
    {"TBTop_SaveAll", "Publish", 3, false},
    {"TBTop_Publish3DPDF", "Publish 3D-PDF", 4, false},
    {"TBTop_Print", "Print", 5, false},
    {"TBTop_CreatePicture", "Create Picture", 6, false},
    {"TBTop_BWLines", "Black and White Lines", 7, true},
    {"TBTop_ZoomIn", "Zoom Window", 109, false},
    {"TBTop_ZoomOut", "Zoom Out", 11, false},
    {"TBTop_FitScreen", "Fit to Screen", 12, false},
    {"TBTop_PrevView", "Previous View", 123, false},
    {"TBTop_BackfacesSame", "Back Faces same Color", 13, true},
    {"TBTop_BackfacesRed", "Back Faces red", 14, true},
    {"TBTop_BackfacesNone", "No Back Faces", 15, true},
    {"TBTop_ShowAnnotations", "Show Annotations", 16, true},
    {"TBTop_ShowExplode", "Show Explosion", 76, true},
    {"TBTop_Fullscreen", "Full Screen", 17, false},
    {"TBTop_Section", "Section", 162, true},
    {"TBTop_ToolAnnotation", "Measure and Annotate", 150, true},
    {"TBTop_ToolPlacement", "Placement", 148, true},
    {"TBTop_ToolAngleAnalysis", "Draft Angle Analysis", 113, true},
    {"TBTop_ToolWallthickness", "Wall Thickness Analysis", 153, true},
    {"TBTop_ToolPainter", "Painter", 99, true},
    {"TBTop_ToolExplode", "Explode Assembly", 77, true},
    {"TBTop_ToolInformation", "Information", 18, true},
    {"TBTop_ToolAnimation", "Animation", 74, false},
    {"TBTop_ToolPropertyEditor", "Property Editor", 132, false},
    {"TBTop_ToolcViewEditor", "Custom View Editor", 145, false},
    {"TBTop_ToolMove", "Move", 48, false},
    {"TBTop_ToolRotate", "Rotate", 49, false},
    {"TBTop_ToolScale", "Scale", 50, false},
    {"TBTop_ToolMirror", "Mirror", 51, false},
    {"TBTop_Help", "Help", 19, false},
    {"TBTop_Exit", "Exit", 102, false},
};

const TToolButtonDef kSideButtons[] = {
    {"TBSide_Shade", "Shade", 67, true},
    {"TBSide_ShadeWithEdges", "Shade with Edges", 8, true},
    {"TBSide_ShadeWithTriangles", "Shade with Triangles", 9, true},
    {"TBSide_HiddenLine", "Hidden Line", 20, true},
    {"TBSide_WireFrame", "Wire Frame", 10, true},
    {"TBSide_ZoomIn", "Zoom Window", 109, false},
    {"TBSide_ZoomOut", "Zoom Out", 11, false},
    {"TBSide_FitScreen", "Fit to Screen", 12, false},
    {"TBSide_PrevView", "Previous View", 123, false},
    {"TBSide_LoadView", "Load View", 21, false},
    {"TBSide_SaveView", "Save View", 22, false},
    {"TBSide_FrontView", "Front", 23, false},
    {"TBSide_BackView", "Back", 24, false},
    {"TBSide_LeftView", "Left", 25, false},
    {"TBSide_RightView", "Right", 26, false},
    {"TBSide_TopView", "Top", 27, false},
    {"TBSide_BottomView", "Bottom", 28, false},
    {"TBSide_3DView", "3D View", 1, false},
    {"TBSide_AlignView", "Align View", 29, false},
    {"TBSide_ViewRotHor180", "Rotate horizontal 180", 30, false},
    {"TBSide_ViewRotVert180", "Rotate vertical 180", 31, false},
    {"TBSide_ViewRotNorm180", "Rotate normal 180", 32, false},
    {"TBSide_ViewRotNorm90", "Rotate normal 90", 33, false},
};

// Commands of this build; every other named action stays disabled.
const std::set<QString>& AvailableCommands() {
  static const std::set<QString> names = {
      "MM_3D",          "MM_2D",        "TBTop_2D_3D",          "MM_File_NewScene",
      "TBTop_NewScene", "MM_File_Load", "TBTop_Load",           "MM_File_MRU",
      "MM_File_Exit",   "TBTop_Exit",   "MM_Help_LicenseTerms", "MM_Help_Help",
      "TBTop_Help",
  };
  return names;
}

const char* const kEListButtons[] = {
    "EList_Function_Show",
    "EList_Function_Hide",
    "EList_Function_ShowOnly",
    "EList_Function_ShowAll",
    "EList_Function_HideAll",
    "EList_Function_UndoShowHide",
    "EList_Function_FindInList",
    "EList_Function_SM_Shade",
    "EList_Function_SM_ShadeWithEdges",
    "EList_Function_SM_WireFrame",
    "EList_Function_SM_Reset",
    "EList_Function_TransparencyOn",
    "EList_Function_TransparencyOff",
    "EList_Function_NewColor",
};

const char* const kToolPages[] = {"MeasurePanel", "RepairPanel", "LayoutPanel",
                                  "PainterPanel", "AnglePanel",  "WallThicknessPanel",
                                  "PlacePanel",   "InfoPanel"};

const char* const kFloatingPanels[] = {"MovePanel",   "RotPanel",        "ScalePanel",
                                       "MirrorPanel", "DragNTransPanel", "ExplodePanel"};

bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

QString MenuCaption(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QStringList OpenDialogNameFilters(const std::vector<TFileFilter>& filters) {
  QStringList out;
  for (const TFileFilter& f : filters) {
    QString patterns = QString::fromStdString(f.Patterns);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QString::fromStdString(f.Description) + QStringLiteral(" (") + patterns +
               QLatin1Char(')');
  }
  return out;
}

// ---- Construction ---------------------------------------------------------------------------

TglRender::TglRender(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("glRender"));
  setWindowTitle(QStringLiteral("Vexlora"));
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  setFont(f);
  setMinimumSize(310, 250);
  setGeometry(100, 100, 792, 566);

  BuildMenus();
  BuildToolBars();
  BuildPanels();
  BuildStatusBar();
  BuildTimers();
  ConnectCommands();

  // Starting state of the command layout.
  for (const char* name :
       {"MM_File_Save", "MM_File_SaveAs", "MM_File_PublishEXEVXL", "MM_File_Publish3DPDF",
        "TBTop_Save", "TBTop_SaveAll", "TBTop_Publish3DPDF", "MM_View_LoadView", "TBSide_LoadView"})
    SetCommand(QString::fromLatin1(name), false);
  for (const auto& m : MainMenuDefs()) {
    if (std::string(m.Name) != "MM_Tools" && std::string(m.Name) != "MM_ElementList") continue;
    for (const auto& item : m.Items)
      if (!(item.Flags & kSeparator)) SetCommand(QString::fromLatin1(item.Name), false);
  }
  for (const auto& b : kTopButtons)
    if (std::string(b.Name).rfind("TBTop_Tool", 0) == 0)
      SetCommand(QString::fromLatin1(b.Name), false);
  SetVisible(QStringLiteral("MM_Displ_BlackWhite"), false);
  SetVisible(QStringLiteral("TBTop_BWLines"), false);
  SetChecked(QStringLiteral("MM_3D"), true);
  Action(QStringLiteral("TBTop_2D_3D"))->setToolTip(QStringLiteral("Switch to 2D"));

  // Services the loader and the scene model call.
  TSceneServices& sv = Services();
  sv.Switch2D3D = [this](bool to_3d, bool fit) { Switch2D3D(to_3d, fit); };
  sv.EnableToolCommands = [this](bool enable) { EnableToolCommands(enable); };
  sv.AddRecentFile = [](const std::string& entry) { AddRecentFile(entry); };
  sv.Is3DDisplay = [this] { return Is3DMode(); };
  sv.PaintScene = [this] { gl_panel_->repaint(); };
  sv.HideAnalysisTools = [this] { HideAnalysisTools(); };
  sv.ViewerOpenFile = [](const std::string& file, int64_t offset) { ViewerOpenFile(file, offset); };
  sv.AfterSceneClear = [this] { AfterSceneClear(); };

  // The help page beside the program; a missing page is reported when help is asked for.
  g.Startup.HelpFileName = HelpFilePath(QCoreApplication::applicationDirPath().toStdString());

  // A viewer accepts no dropped files.
  if (!g.Startup.ViewerMode) {
    drop_ = new TExplorerDrop(this);
    drop_->setObjectName(QStringLiteral("ExplorerDropTarget"));
    drop_->AllowFolders = false;
    drop_->SetDestinationControl(this);
    drop_->OnDropped = [this](const std::vector<std::string>& files, int, int, int) {
      ExplorerDropDropped(files);
    };
  }
  new TPopupListEx(this);

  const QScreen* screen = QGuiApplication::primaryScreen();
  if (g.Startup.ViewerMode) {
    ApplyTopButtonWidth(35);
  } else if (screen && screen->geometry().width() >= 1024) {
    ApplyTopButtonWidth(31);
  }

  qApp->installEventFilter(this);
  InitProgramState();
  if (g.Startup.ViewerMode) StartViewer();
  LoadResourceImages(this);
  if (g.Startup.ExeCarriesData && !g.Mesh.OperationFailed) {
    QTimer* loader = findChild<QTimer*>(QStringLiteral("TimerFreeViewerLoader"));
    loader->setProperty("vxTag", 1);
    loader->start();
  }
}

void TglRender::ApplyTopButtonWidth(int width) {
  state_.TopButtonWidth = width;
  auto* top = findChild<QToolBar*>(QStringLiteral("ToolBarTop"));
  for (QAction* a : top->actions())
    if (QWidget* button = top->widgetForAction(a)) button->setMinimumWidth(width);
}

void TglRender::StartViewer() {
  SetViewerModeCommands();
  if (g.Startup.ExeCarriesData) {
    g.Startup.OwnExePath = QCoreApplication::applicationFilePath().toStdString();
    g.Mesh.OperationFailed = false;
    g.Startup.ViewerStartCancelled = false;
    CallService(Services().ViewerOpenFile, g.Startup.OwnExePath, kExeDataStart);
    SetChecked(QStringLiteral("MM_Options_HWAcceleration"), g.Settings.HardwareAcceleration);
    if (g.Load.ViewOnlyData) HideAnalysisTools();
    if (!g.Mesh.OperationFailed) {
      // The carried settings are read: the window may minimise again and opens maximised.
      state_.MinimizeAllowed = true;
      setWindowState(windowState() | Qt::WindowMaximized);
    }
  }
  const TViewerStartOutcome o = ViewerStartOutcome(g.Startup.ExeCarriesData, g.Mesh.OperationFailed,
                                                   g.Startup.ViewerStartCancelled);
  if (o.HideElementList) SetVisible(QStringLiteral("MM_ElementList"), false);
  if (o.ShowNoDataMessage) CenteredMessageDlg(kNoDataMessage, TMsgDlgType::Error, mbOK);
  if (o.AbortStart) {
    state_.AbortStart = true;
    g.Startup.OpenGLFailed = false;
  }
}

TglRender::~TglRender() {
  qApp->removeEventFilter(this);
  if (QApplication::overrideCursor() && state_.StatusIsBusy) QApplication::restoreOverrideCursor();
  TSceneServices& sv = Services();
  sv.Switch2D3D = nullptr;
  sv.EnableToolCommands = nullptr;
  sv.AddRecentFile = nullptr;
  sv.Is3DDisplay = nullptr;
  sv.PaintScene = nullptr;
  sv.HideAnalysisTools = nullptr;
  sv.ViewerOpenFile = nullptr;
  sv.AfterSceneClear = nullptr;
}

void TglRender::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  auto add_item = [this](QMenu* menu, const TActionDef& item, QActionGroup* group) {
    const QString name = QString::fromLatin1(item.Name);
    if (item.Flags & kSeparator) {
      QAction* sep = menu->addSeparator();
      sep->setObjectName(name);
      return;
    }
    if (item.Flags & kSubmenu) {
      QMenu* sub = menu->addMenu(QString::fromLatin1(item.Caption));
      sub->setObjectName(name);
      sub->menuAction()->setObjectName(name);
      QActionGroup* sub_group = nullptr;
      const auto& sub_items = SubmenuItems(item.Name);
      if (!sub_items.empty()) sub_group = new QActionGroup(sub);
      for (const TActionDef& s : sub_items) {
        QAction* a = sub->addAction(QString::fromLatin1(s.Caption));
        a->setObjectName(QString::fromLatin1(s.Name));
        a->setCheckable(true);
        sub_group->addAction(a);
      }
      return;
    }
    QAction* a = menu->addAction(QString::fromLatin1(item.Caption));
    a->setObjectName(name);
    if (item.Flags & kCheck) a->setCheckable(true);
    if (group) group->addAction(a);
    if (item.Shortcut[0]) a->setShortcut(QKeySequence(QString::fromLatin1(item.Shortcut)));
  };
  for (const TMenuDef& m : MainMenuDefs()) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(m.Caption));
    menu->setObjectName(QString::fromLatin1(m.Name));
    menu->menuAction()->setObjectName(QString::fromLatin1(m.Name));
    QActionGroup* group = nullptr;
    if (std::string(m.Name) == "MM_3D2D") group = new QActionGroup(menu);
    for (const TActionDef& item : m.Items) {
      QActionGroup* g_for_item = group;
      const std::string n = item.Name;
      if (n.rfind("MM_Displ_", 0) == 0 &&
          (n == "MM_Displ_Shade" || n == "MM_Displ_ShadeWithEdges" ||
           n == "MM_Displ_ShadeWithTriangles" || n == "MM_Displ_HiddenLine" ||
           n == "MM_Displ_HiddenLineBW" || n == "MM_Displ_WireFrame" || n == "MM_Displ_Triangles" ||
           n == "MM_Displ_Points")) {
        static QActionGroup* modes = nullptr;
        modes = menu->findChild<QActionGroup*>(QStringLiteral("DisplayModes"));
        if (!modes) {
          modes = new QActionGroup(menu);
          modes->setObjectName(QStringLiteral("DisplayModes"));
        }
        g_for_item = modes;
      }
      add_item(menu, item, g_for_item);
    }
  }
  // Popup menus of the tool buttons and the views.
  for (const char* name : {"PM_Load", "PM_Save", "PM_SaveAll", "PM_RightMouse", "PM_RightMouse2",
                           "PM_ElementList", "PM_ElementList2"}) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
  }
  QAction* save_as = Menu(QStringLiteral("PM_Save"))->addAction(QStringLiteral("Save ... as"));
  save_as->setObjectName(QStringLiteral("PM_Save_SaveAs"));
  QAction* pub_exe =
      Menu(QStringLiteral("PM_SaveAll"))->addAction(QStringLiteral("Publish as *.exe"));
  pub_exe->setObjectName(QStringLiteral("PM_SaveAll_WRL"));
  QAction* pub_vxl =
      Menu(QStringLiteral("PM_SaveAll"))->addAction(QStringLiteral("Publish as *.vxl"));
  pub_vxl->setObjectName(QStringLiteral("PM_SaveAll_VXL"));
  for (QAction* a : {save_as, pub_exe, pub_vxl}) SetCommand(a->objectName(), true);
}

void TglRender::BuildToolBars() {
  const QImage strip = LoadResourceImage(QStringLiteral("Toolbar_256"));
  const QImage grey = MakeGreyStrip(strip);
  auto build = [&](const char* name, Qt::ToolBarArea area, const auto& defs) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    addToolBar(area, bar);
    for (const TToolButtonDef& d : defs) {
      QAction* a = bar->addAction(GlyphIcon(strip, &grey, d.Cell), QString::fromLatin1(d.Caption));
      a->setObjectName(QString::fromLatin1(d.Name));
      a->setCheckable(d.Check);
    }
    return bar;
  };
  build("ToolBarTop", Qt::TopToolBarArea, kTopButtons);
  build("ToolBarSide", Qt::LeftToolBarArea, kSideButtons);
  auto* top = findChild<QToolBar*>(QStringLiteral("ToolBarTop"));
  struct {
    const char* Button;
    const char* Menu;
  } drop_downs[] = {
      {"TBTop_Load", "PM_Load"}, {"TBTop_Save", "PM_Save"}, {"TBTop_SaveAll", "PM_SaveAll"}};
  for (const auto& d : drop_downs) {
    if (auto* button = qobject_cast<QToolButton*>(
            top->widgetForAction(Action(QString::fromLatin1(d.Button))))) {
      button->setMenu(Menu(QString::fromLatin1(d.Menu)));
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
}

void TglRender::BuildPanels() {
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("RightPanelSplitter"));
  splitter->setHandleWidth(4);
  setCentralWidget(splitter);

  if (OpenGLContextAvailable()) {
    gl_panel_ = new TOpenGLPanel(this, splitter);
  } else {
    gl_panel_ = new TPlainPanel(this, splitter);
  }
  splitter->addWidget(gl_panel_);

  auto* right = new QWidget(splitter);
  right->setObjectName(QStringLiteral("RightPanel"));
  right->setMinimumWidth(25);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->setSpacing(2);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setSizes({600, 154});

  auto* logo = new QWidget(right);
  logo->setObjectName(QStringLiteral("LogoPanel"));
  logo->setFixedHeight(60);
  auto* logo_layout = new QHBoxLayout(logo);
  auto* logo_image = new QLabel(logo);
  logo_image->setObjectName(QStringLiteral("LogoImage"));
  logo_layout->addWidget(logo_image);
  auto* logo_label = new QLabel(logo);
  logo_label->setObjectName(QStringLiteral("LogoLabel1"));
  logo_label->setTextFormat(Qt::PlainText);
  logo_layout->addWidget(logo_label, 1);
  auto* size_button = new QToolButton(logo);
  size_button->setObjectName(QStringLiteral("RightPanelChangeSize_SB"));
  size_button->setEnabled(false);
  logo_layout->addWidget(size_button);
  right_layout->addWidget(logo);

  pages_ = new QStackedWidget(right);
  pages_->setObjectName(QStringLiteral("RightPanelPages"));
  right_layout->addWidget(pages_, 1);

  auto* shell_panel = new QWidget(pages_);
  shell_panel->setObjectName(QStringLiteral("ShellPanel"));
  auto* shell_layout = new QVBoxLayout(shell_panel);
  shell_layout->setContentsMargins(0, 0, 0, 0);
  auto* functions = new QWidget(shell_panel);
  functions->setObjectName(QStringLiteral("EList_FunctionPanel"));
  auto* fn_layout = new QHBoxLayout(functions);
  fn_layout->setContentsMargins(0, 0, 0, 0);
  fn_layout->setSpacing(0);
  for (const char* name : kEListButtons) {
    auto* b = new QToolButton(functions);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(false);
    b->setAutoRaise(true);
    fn_layout->addWidget(b);
  }
  fn_layout->addStretch(1);
  shell_layout->addWidget(functions);
  auto* list = new TOwnListView(shell_panel);
  list->setObjectName(QStringLiteral("ShellListView"));
  list->setHeaderHidden(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  shell_layout->addWidget(list, 1);
  pages_->addWidget(shell_panel);

  auto* panel_2d = new QWidget(pages_);
  panel_2d->setObjectName(QStringLiteral("Panel2D"));
  auto* layout_2d = new QVBoxLayout(panel_2d);
  auto* buttons_2d = new QWidget(panel_2d);
  buttons_2d->setObjectName(QStringLiteral("D2DButtonPanel"));
  buttons_2d->hide();
  layout_2d->addWidget(buttons_2d);
  auto* layers = new TOwnListView(panel_2d);
  layers->setObjectName(QStringLiteral("LayerListView"));
  layers->setHeaderHidden(true);
  layout_2d->addWidget(layers, 1);
  pages_->addWidget(panel_2d);

  for (const char* name : kToolPages) {
    auto* page = new QWidget(pages_);
    page->setObjectName(QString::fromLatin1(name));
    pages_->addWidget(page);
  }

  auto* status_panel = new QWidget(right);
  status_panel->setObjectName(QStringLiteral("StatusPanel"));
  status_panel->setFixedHeight(176);
  auto* status_layout = new QVBoxLayout(status_panel);
  auto* light = new QGroupBox(QStringLiteral("Light"), status_panel);
  light->setObjectName(QStringLiteral("Light_GB"));
  light->setEnabled(false);
  auto* light_layout = new QVBoxLayout(light);
  auto* normal = new QRadioButton(QStringLiteral("Normal"), light);
  normal->setObjectName(QStringLiteral("Light_RB5"));
  light_layout->addWidget(normal);
  status_layout->addWidget(light);
  auto* back_2d = new QGroupBox(QStringLiteral("Background"), status_panel);
  back_2d->setObjectName(QStringLiteral("D2D_Background"));
  back_2d->hide();
  auto* back_layout = new QVBoxLayout(back_2d);
  const char* const back_names[] = {"Backgr_2D_1", "Backgr_2D_2", "Backgr_2D_3"};
  const char* const back_captions[] = {"Black Color", "White Color", "Custom Color"};
  for (int i = 0; i < 3; ++i) {
    auto* rb = new QRadioButton(QString::fromLatin1(back_captions[i]), back_2d);
    rb->setObjectName(QString::fromLatin1(back_names[i]));
    back_layout->addWidget(rb);
  }
  auto* back_colour = new QToolButton(back_2d);
  back_colour->setObjectName(QStringLiteral("SB_2DBackColor"));
  back_layout->addWidget(back_colour);
  auto* small_lines = new QCheckBox(QStringLiteral("Small Lines"), back_2d);
  small_lines->setObjectName(QStringLiteral("D2D_SmallLines"));
  back_layout->addWidget(small_lines);
  status_layout->addWidget(back_2d);
  status_layout->addStretch(1);
  auto* lamp_row = new QHBoxLayout();
  lamp_ = new QLabel(status_panel);
  lamp_->setObjectName(QStringLiteral("Status"));
  lamp_->setFixedSize(14, 14);
  lamp_row->addWidget(lamp_);
  progress_ = new QProgressBar(status_panel);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(12);
  lamp_row->addWidget(progress_, 1);
  status_layout->addLayout(lamp_row);
  right_layout->addWidget(status_panel);

  // Floating tool panels over the view, and the section panel on it.
  for (const char* name : kFloatingPanels) {
    auto* panel = new TCaptionPanel(gl_panel_);
    panel->setObjectName(QString::fromLatin1(name));
    panel->hide();
  }
  auto* section = new TCaptionPanel(gl_panel_);
  section->setObjectName(QStringLiteral("SectionPanel"));
  section->SetCaption(QStringLiteral("Section"));
  auto* track = new TOwnTrackBar(section);
  track->setObjectName(QStringLiteral("SecTrackBar"));
  track->setRange(0, 1000);
  track->setValue(500);
  track->setPageStep(20);
  track->setTickInterval(100);
  track->setTickPosition(QSlider::TicksBelow);
  section->hide();
}

void TglRender::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  const int widths[7] = {100, 100, 80, 5, 200, 5, 200};
  const char* const texts[7] = {"Triangles:", "", "Files:", "", "", "", ""};
  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(QString::fromLatin1(texts[i]), bar);
    label->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
    label->setTextFormat(Qt::PlainText);
    if (i == 6) {
      label->setMinimumWidth(widths[i]);
      bar->addWidget(label, 1);
    } else {
      label->setFixedWidth(widths[i]);
      bar->addWidget(label);
    }
    status_panels_[i] = label;
  }
  lamp_->setStyleSheet(QStringLiteral("background: #008000; border-radius: 7px;"));
}

void TglRender::BuildTimers() {
  struct {
    const char* Name;
    int Interval;
  } timers[] = {{"TimerFreeViewerLoader", 100},
                {"Timer_Rotate", 75},
                {"TimerWheel", 1000},
                {"TimerHighlite", 600},
                {"MenuFadeOutTimer", 300}};
  for (const auto& t : timers) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(t.Name));
    timer->setInterval(t.Interval);
  }
  auto* highlite = findChild<QTimer*>(QStringLiteral("TimerHighlite"));
  highlite->setSingleShot(true);
  connect(highlite, &QTimer::timeout, this, [this, highlite] {
    highlite->setInterval(600);
    fProcessMessages();
    RedrawView();
  });
}

void TglRender::ConnectCommands() {
  auto on = [this](const char* name, auto fn) {
    connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, fn);
  };
  on("MM_3D", [this] { Switch2D3D(true, false); });
  on("MM_2D", [this] { Switch2D3D(false, false); });
  on("TBTop_2D_3D", [this] { Switch2D3D(!Checked(QStringLiteral("MM_3D")), false); });
  on("MM_File_NewScene", [this] { NewSceneCommand(); });
  on("TBTop_NewScene", [this] { NewSceneCommand(); });
  on("MM_File_Load", [this] { LoadCommand(); });
  on("TBTop_Load", [this] { LoadCommand(); });
  on("MM_File_Exit", [this] { close(); });
  on("TBTop_Exit", [this] { close(); });
  on("MM_Help_Help", [this] { FormHelp(); });
  on("TBTop_Help", [this] { FormHelp(); });
  on("MM_Help_LicenseTerms", [this] {
    TLicenseTermsBox box(this);
    box.exec();
  });
  connect(Menu(QStringLiteral("MM_File")), &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });
  connect(Menu(QStringLiteral("PM_Load")), &QMenu::aboutToShow, this,
          [this] { FillRecentFilesMenu(Menu(QStringLiteral("PM_Load"))); });
}

// ---- Named controls -------------------------------------------------------------------------

QAction* TglRender::Action(const QString& name) const { return findChild<QAction*>(name); }

QMenu* TglRender::Menu(const QString& name) const { return findChild<QMenu*>(name); }

bool TglRender::CommandAvailable(const QString& name) const {
  return AvailableCommands().count(name) > 0;
}

bool TglRender::CommandEnabled(const QString& name) const {
  if (const QAction* a = Action(name)) {
    const QVariant v = a->property("vxEnabled");
    return v.isValid() ? v.toBool() : true;
  }
  const QWidget* w = findChild<QWidget*>(name);
  if (!w) return false;
  const QVariant v = w->property("vxEnabled");
  return v.isValid() ? v.toBool() : w->isEnabled();
}

void TglRender::SetCommand(const QString& name, bool enabled) {
  if (QAction* a = Action(name)) {
    a->setProperty("vxEnabled", enabled);
    a->setEnabled(enabled && CommandAvailable(name));
  } else if (QWidget* w = findChild<QWidget*>(name)) {
    w->setProperty("vxEnabled", enabled);
    w->setEnabled(enabled && CommandAvailable(name));
  }
}

void TglRender::SetVisible(const QString& name, bool visible) {
  if (QAction* a = Action(name)) {
    a->setVisible(visible);
  } else if (QWidget* w = findChild<QWidget*>(name)) {
    w->setVisible(visible);
  }
}

void TglRender::SetChecked(const QString& name, bool checked) {
  if (QAction* a = Action(name)) a->setChecked(checked);
}

bool TglRender::Checked(const QString& name) const {
  const QAction* a = Action(name);
  return a && a->isChecked();
}

bool TglRender::WidgetVisible(const QString& name) const {
  const QWidget* w = findChild<QWidget*>(name);
  return w && !w->isHidden();
}

// ---- Status bar, busy lamp, redraw ------------------------------------------------------------

void TglRender::RedrawView() { gl_panel_->update(); }

void TglRender::StatusBusy() {
  lamp_->setStyleSheet(QStringLiteral("background: #FF0000; border-radius: 7px;"));
  lamp_->repaint();
  if (!state_.StatusIsBusy) QApplication::setOverrideCursor(Qt::WaitCursor);
  state_.StatusIsBusy = true;
}

void TglRender::StatusReady() {
  lamp_->setStyleSheet(QStringLiteral("background: #008000; border-radius: 7px;"));
  lamp_->repaint();
  if (state_.StatusIsBusy) QApplication::restoreOverrideCursor();
  state_.StatusIsBusy = false;
}

void TglRender::SetMouseCursor(int id) { ApplyViewCursor(gl_panel_, id); }

// ---- Keys of the view (keys the focused control does not take come here) ----------------------

void TglRender::keyPressEvent(QKeyEvent* e) {
  ViewFormKeyDown(e);
  QMainWindow::keyPressEvent(e);
}

void TglRender::CalcStatusBar() {
  int64_t triangles = 0, vertices = 0;
  if (Is3DMode()) {
    for (int f = 1; f <= g.Scene.FileCount && f < static_cast<int>(g.Scene.Files.size()); ++f) {
      triangles += g.Scene.Files[f].FacetTotal;
      vertices += g.Scene.Files[f].VertexTotal;
    }
    UpdateStatusBar(triangles, vertices, g.Scene.FileCount);
  } else {
    UpdateStatusBar(0, 0, 0);
  }
}

void TglRender::UpdateStatusBar(int64_t triangles, int64_t, int files) {
  if (Is3DMode()) {
    status_panels_[0]->setText(QString::fromStdString(StatusTrianglesText(triangles)));
    status_panels_[1]->clear();
    status_panels_[2]->setText(QString::fromStdString(StatusFilesText(files)));
  } else {
    status_panels_[2]->setText(
        QString::fromStdString(StatusResolutionText(g.Settings.Setting2D_Resolution)));
    status_panels_[4]->setText(QString::fromStdString(StatusSelectedText(0)));
  }
  StatusBarUpdateSelected();
}

void TglRender::StatusBarUpdateSelected() {
  if (Is3DMode()) {
    const int f = g.Scene.CurrentFileIndex;
    status_panels_[4]->setText(f >= 1 && f < static_cast<int>(g.Scene.Files.size())
                                   ? QString::fromStdString(std::string(g.Scene.Files[f].Name))
                                   : QString());
  }
  statusBar()->repaint();
}

void TglRender::StatusBarText(const std::string& text) {
  status_panels_[6]->setText(QString::fromStdString(text));
  status_panels_[6]->repaint();
}

QString TglRender::StatusPanelText(int panel) const {
  return panel >= 0 && panel < 7 ? status_panels_[panel]->text() : QString();
}

void TglRender::fProcessMessages() {
  const int load_index = g.Load.LoadFileIndex, current_index = g.Scene.CurrentFileIndex;
  ++pump_depth_;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --pump_depth_;
  g.Load.LoadFileIndex = load_index;
  g.Scene.CurrentFileIndex = current_index;
}

bool TglRender::TakeEscPress() {
  const bool pressed = esc_latched_;
  esc_latched_ = false;
  return pressed;
}

bool TglRender::eventFilter(QObject* watched, QEvent* e) {
  if (pump_depth_ > 0 && IsInputEvent(e->type())) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
      esc_latched_ = true;
    return true;
  }
  // Releasing Shift ends the pick modes wherever the focus is (text fields keep their releases).
  if (e->type() == QEvent::KeyRelease && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this)
    ViewFormKeyUp(static_cast<QKeyEvent*>(e));
  return QMainWindow::eventFilter(watched, e);
}

int TglRender::CurrentToolMode() const {
  TUiState s;
  s.Tools.Painter = Checked(QStringLiteral("ToolPainter_MI"));
  s.Tools.Annotation = Checked(QStringLiteral("ToolAnnotation_MI"));
  s.Tools.Placement = Checked(QStringLiteral("ToolPlacement_MI"));
  s.Tools.Repair = Checked(QStringLiteral("ToolRepair_MI"));
  s.Tools.RPLayout = Checked(QStringLiteral("ToolRPLayout_MI"));
  s.Tools.AngleAnalysis = Checked(QStringLiteral("ToolAngleAnalysis_MI"));
  s.Tools.WallThickness = Checked(QStringLiteral("ToolWallThickness_MI"));
  s.Tools.Information = Checked(QStringLiteral("ToolInformation_MI"));
  s.Tools.Explode = Checked(QStringLiteral("ToolExplode_MI"));
  s.Tools.SlideShow = Checked(QStringLiteral("MM_Ani_SlideShow"));
  s.ViewChecks.Mode2D = Checked(QStringLiteral("MM_2D"));
  return vx::CurrentToolMode(s);
}

// ---- Render state -------------------------------------------------------------------------

TRenderInputs TglRender::CollectRenderInputs() const {
  TRenderInputs in;
  in.Mode3D = Is3DMode();
  in.BackgroundRed = g.Display.BackgroundRed;
  in.BackgroundGreen = g.Display.BackgroundGreen;
  in.BackgroundBlue = g.Display.BackgroundBlue;
  in.BackgroundTop = g.Display.BackgroundTop;
  in.BackgroundBlend = g.Display.BackgroundBlend;
  auto radio = [this](const char* name) {
    const auto* rb = findChild<QRadioButton*>(QString::fromLatin1(name));
    return rb && rb->isChecked();
  };
  in.Backgr2DWhite = radio("Backgr_2D_2");
  in.Backgr2DCustom = radio("Backgr_2D_3");
  in.Custom2DRed = g.Settings.Setting2D_CustomBackgroundR;
  in.Custom2DGreen = g.Settings.Setting2D_CustomBackgroundG;
  in.Custom2DBlue = g.Settings.Setting2D_CustomBackgroundB;
  for (int i = 0; i < 4; ++i) in.LightPosition[i] = state_.LightPositionCurrent[i];
  in.RenderMode = static_cast<uint8_t>(state_.RenderMode);
  in.BackfacesSame = Checked(QStringLiteral("MM_Disp_BackfacesSameColor"));
  in.BackfacesBack = Checked(QStringLiteral("MM_Disp_BackfacesBackColor"));
  in.BackfacesNone = Checked(QStringLiteral("MM_Disp_BackfacesNone"));
  in.RotateScreenCenter = Checked(QStringLiteral("MM_Displ_RotateScreenCenter"));
  in.PerspectiveView = Checked(QStringLiteral("MM_Displ_PerspectiveView"));
  in.BadEdges = Checked(QStringLiteral("MM_Displ_BadEdges"));
  in.CS0 = Checked(QStringLiteral("MM_Displ_CS0"));
  in.Orientation = Checked(QStringLiteral("MM_Displ_Orientation"));
  in.Annotations = Checked(QStringLiteral("MM_Displ_Annotations"));
  in.Transparency = Checked(QStringLiteral("MM_Displ_Transparency"));
  in.Smooth = Checked(QStringLiteral("MM_Displ_Smooth"));
  const auto* highlite = findChild<QTimer*>(QStringLiteral("TimerHighlite"));
  in.HighlightRunning = highlite && highlite->isActive();
  in.ExplodeChecked = Checked(QStringLiteral("MM_Displ_Explode"));
  in.ExplodeEnabled = CommandEnabled(QStringLiteral("MM_Displ_Explode"));
  in.ExplodePanelVisible = WidgetVisible(QStringLiteral("ExplodePanel"));
  in.SectionChecked = Checked(QStringLiteral("MM_View_Section"));
  in.Tools.Painter = Checked(QStringLiteral("ToolPainter_MI"));
  in.Tools.Annotation = Checked(QStringLiteral("ToolAnnotation_MI"));
  in.Tools.Placement = Checked(QStringLiteral("ToolPlacement_MI"));
  in.Tools.Repair = Checked(QStringLiteral("ToolRepair_MI"));
  in.Tools.RPLayout = Checked(QStringLiteral("ToolRPLayout_MI"));
  in.Tools.AngleAnalysis = Checked(QStringLiteral("ToolAngleAnalysis_MI"));
  in.Tools.WallThickness = Checked(QStringLiteral("ToolWallThickness_MI"));
  in.Tools.Information = Checked(QStringLiteral("ToolInformation_MI"));
  in.Tools.Explode = Checked(QStringLiteral("ToolExplode_MI"));
  in.Tools.SlideShow = Checked(QStringLiteral("MM_Ani_SlideShow"));
  in.MirrorPanelVisible = WidgetVisible(QStringLiteral("MirrorPanel"));
  in.DragNTransPanelVisible = WidgetVisible(QStringLiteral("DragNTransPanel"));
  const auto* small = findChild<QCheckBox*>(QStringLiteral("D2D_SmallLines"));
  in.SmallLines2D = small && small->isChecked();
  in.BlackWhite = Checked(QStringLiteral("MM_Displ_BlackWhite"));
  return in;
}

void TglRender::SetCurrentRenderState() {
  FillRenderState(CollectRenderInputs(), state_.PendingRotation, g.Display.ViewState,
                  g.Display.CurrentRenderState);
}

// ---- Command states -------------------------------------------------------------------------

bool TglRender::Is3DMode() const { return Checked(QStringLiteral("MM_3D")); }

void TglRender::DisableEditCommands() {
  for (const char* name :
       {"MM_Disp_CalcSmoothing", "MM_Options_ChangeWireFrameAngle", "MM_Tools_Move",
        "MM_Tools_Rotate", "MM_Tools_Scale", "MM_Tools_Mirror", "TBTop_ToolMove",
        "TBTop_ToolRotate", "TBTop_ToolScale", "TBTop_ToolMirror"})
    SetCommand(QString::fromLatin1(name), false);
}

void TglRender::EnableEditCommands() {
  SetCommand(QStringLiteral("MM_Disp_CalcSmoothing"), true);
  SetCommand(QStringLiteral("MM_Options_ChangeWireFrameAngle"), true);
  for (const char* name :
       {"MM_Tools_Move", "MM_Tools_Rotate", "MM_Tools_Scale", "MM_Tools_Mirror", "TBTop_ToolMove",
        "TBTop_ToolRotate", "TBTop_ToolScale", "TBTop_ToolMirror"})
    SetCommand(QString::fromLatin1(name), g.Scene.Data3DLoaded);
}

namespace {
const char* const kSaveCommands[] = {
    "MM_File_Save", "MM_File_SaveAs", "MM_File_Publish3DPDF", "MM_File_PublishEXEVXL",
    "TBTop_Save",   "TBTop_SaveAll",  "TBTop_Publish3DPDF"};
}

void TglRender::DisableSaveCommands() {
  DisableEditCommands();
  for (const char* name : kSaveCommands) SetCommand(QString::fromLatin1(name), false);
}

void TglRender::EnableSaveCommands() {
  EnableEditCommands();
  if (g.Scene.Data3DLoaded)
    for (const char* name : kSaveCommands) SetCommand(QString::fromLatin1(name), true);
}

void TglRender::EnableToolCommands(bool enable) {
  for (const char* name :
       {"MM_Tools_Move",           "MM_Tools_Rotate",         "MM_Tools_Scale",
        "MM_Tools_Mirror",         "ToolPainter_MI",          "ToolExplode_MI",
        "ToolAnnotation_MI",       "ToolPlacement_MI",        "ToolAngleAnalysis_MI",
        "ToolWallThickness_MI",    "ToolRPLayout_MI",         "ToolRepair_MI",
        "ToolInformation_MI",      "ToolAnimation_MI",        "ToolPropertyEditor_MI",
        "ToolcViewEditor_MI",      "TBTop_ToolMove",          "TBTop_ToolRotate",
        "TBTop_ToolScale",         "TBTop_ToolMirror",        "TBTop_ToolPainter",
        "TBTop_ToolExplode",       "TBTop_ToolAnnotation",    "TBTop_ToolPlacement",
        "TBTop_ToolWallthickness", "TBTop_ToolAngleAnalysis", "TBTop_ToolPropertyEditor",
        "TBTop_ToolInformation",   "TBTop_ToolAnimation",     "TBTop_ToolcViewEditor"})
    SetCommand(QString::fromLatin1(name), enable);
  for (const char* name : {"EList_Function_Show", "EList_Function_Hide", "EList_Function_ShowOnly",
                           "EList_Function_SM_Shade", "EList_Function_SM_ShadeWithEdges",
                           "EList_Function_SM_WireFrame", "EList_Function_SM_Reset"})
    SetCommand(QString::fromLatin1(name), enable);
  if (!enable) SetCommand(QStringLiteral("MM_EL_SplitCombine"), false);
  for (const char* name : {"MM_EL_ExpandAll", "MM_EL_CollapseAll", "MM_EL_SortList"})
    SetCommand(QString::fromLatin1(name), enable);
  // The element list has no rows in this build, so nothing is selected.
  const auto* list = findChild<QTreeWidget*>(QStringLiteral("ShellListView"));
  const int selected = list ? static_cast<int>(list->selectedItems().size()) : 0;
  SetCommand(QStringLiteral("MM_EL_Activate"), enable && selected > 0);
  SetCommand(QStringLiteral("MM_EL_MoveUp"), false);
  SetCommand(QStringLiteral("MM_EL_MoveDown"), false);
  for (const char* name :
       {"EList_Function_ShowAll", "EList_Function_HideAll", "EList_Function_NewColor"})
    SetCommand(QString::fromLatin1(name), enable);
  if (!enable) SetCommand(QStringLiteral("EList_Function_UndoShowHide"), false);
  for (const char* name : {"EList_Function_FindInList", "EList_Function_TransparencyOn",
                           "EList_Function_TransparencyOff", "MM_EL_PickShell", "MM_EL_Arrange",
                           "MM_EL_Delete", "MM_EL_Highlight"})
    SetCommand(QString::fromLatin1(name), enable);
  const TSaveCommandStates s =
      SaveCommandStates(enable, g.Scene.Data3DLoaded, g.Scene.Data2DLoaded, Is3DMode());
  for (const char* name : {"MM_File_Save", "TBTop_Save", "MM_File_SaveAs", "MM_File_Publish3DPDF",
                           "MM_File_PublishEXEVXL"})
    SetCommand(QString::fromLatin1(name), s.Save);
  SetCommand(QStringLiteral("TBTop_Publish3DPDF"), s.Publish3DPDFButton);
  SetCommand(QStringLiteral("TBTop_SaveAll"), s.SaveAllButton);
}

void TglRender::UpdateToolToggleButtons() {
  QAction* annotations = Action(QStringLiteral("TBTop_ShowAnnotations"));
  QAction* explode = Action(QStringLiteral("TBTop_ShowExplode"));
  if (CommandEnabled(annotations->objectName()))
    state_.ToggleMemoryAnnotations = annotations->isChecked();
  if (CommandEnabled(explode->objectName())) state_.ToggleMemoryExplode = explode->isChecked();
  const bool no_tool = CurrentToolMode() == 0;
  annotations->setChecked(no_tool && state_.ToggleMemoryAnnotations);
  SetCommand(annotations->objectName(), no_tool);
  SetCommand(QStringLiteral("MM_Displ_Annotations"), no_tool);
  bool panels = false;
  for (const char* name : {"ExplodePanel", "MovePanel", "RotPanel", "MirrorPanel", "ScalePanel"})
    panels = panels || WidgetVisible(QString::fromLatin1(name));
  const bool explode_on = no_tool && !panels;
  explode->setChecked(explode_on && state_.ToggleMemoryExplode);
  SetCommand(explode->objectName(), explode_on);
  SetCommand(QStringLiteral("MM_Displ_Explode"), explode_on);
}

void TglRender::ShowCommandsFor2D3D(bool is_2d) {
  const bool is_3d = !is_2d;
  auto* side = findChild<QToolBar*>(QStringLiteral("ToolBarSide"));
  side->setVisible(is_3d);
  for (const char* name : {"TBTop_ZoomIn", "TBTop_ZoomOut", "TBTop_FitScreen", "TBTop_PrevView"})
    SetVisible(QString::fromLatin1(name), is_2d);
  SetVisible(QStringLiteral("MM_ElementList"), is_3d);
  if (!g.Startup.ViewerMode) {
    SetVisible(QStringLiteral("TBTop_ToolPropertyEditor"), is_3d);
    SetVisible(QStringLiteral("TBTop_ToolcViewEditor"), is_3d);
  }
  if (g.Startup.ViewerMode && g.Load.ViewOnlyData) {
    for (const char* name : {"TBTop_ToolAnnotation", "TBTop_ToolPlacement",
                             "TBTop_ToolAngleAnalysis", "TBTop_ToolWallthickness"})
      SetVisible(QString::fromLatin1(name), false);
  } else {
    for (const char* name : {"TBTop_ToolAnnotation", "TBTop_ToolAngleAnalysis",
                             "TBTop_ToolWallthickness", "TBTop_ToolAnimation"})
      SetVisible(QString::fromLatin1(name), is_3d);
    if (!g.Startup.ViewerMode) SetVisible(QStringLiteral("TBTop_ToolPlacement"), is_3d);
  }
  for (const char* name : {"MM_Displ_RotateScreenCenter",
                           "MM_Displ_PerspectiveView",
                           "MM_Displ_Shade",
                           "MM_Displ_ShadeWithEdges",
                           "MM_Displ_ShadeWithTriangles",
                           "MM_Displ_HiddenLine",
                           "MM_Displ_HiddenLineBW",
                           "MM_Displ_WireFrame",
                           "MM_Displ_Triangles",
                           "MM_Displ_Points",
                           "MM_Displ_N1",
                           "MM_Disp_FastMove",
                           "MM_Disp_Backfaces",
                           "MM_Displ_BadEdges",
                           "MM_Displ_CS0",
                           "MM_Displ_Orientation",
                           "MM_Displ_Annotations",
                           "MM_Displ_Transparency",
                           "MM_Displ_Explode",
                           "MM_Displ_Smooth",
                           "MM_Disp_CalcSmoothing"})
    SetVisible(QString::fromLatin1(name), is_3d);
  SetVisible(QStringLiteral("MM_Displ_BlackWhite"), is_2d);
  SetVisible(QStringLiteral("TBTop_BWLines"), is_2d);
  for (const char* name : {"MM_Ani_RotLeft",
                           "MM_Ani_RotRight",
                           "MM_Ani_RotUp",
                           "MM_Ani_RotDown",
                           "MM_Ani_N1",
                           "MM_Ani_FullscreenAnimation",
                           "MM_Ani_Animation",
                           "MM_Tools",
                           "MM_View_Section",
                           "MM_View_N3",
                           "MM_View_Front",
                           "MM_View_Back",
                           "MM_View_Left",
                           "MM_View_Right",
                           "MM_View_Top",
                           "MM_View_Bottom",
                           "MM_View_3D",
                           "MM_View_AlignView",
                           "MM_View_N4",
                           "MM_View_RotViewHor180",
                           "MM_View_RotViewVert180",
                           "MM_View_RotViewNorm180",
                           "MM_View_RotViewNorm90",
                           "MM_Options_PreHighlight",
                           "MM_Options_UseAnimation",
                           "MM_Options_HWAcceleration",
                           "MM_Options_N1",
                           "MM_Options_ChangeWireFrameAngle",
                           "MM_Options_Background",
                           "TBTop_ShowAnnotations",
                           "TBTop_ShowExplode",
                           "TBTop_Section",
                           "TBTop_ToolExplode",
                           "TBTop_ToolPainter",
                           "TBTop_ToolInformation"})
    SetVisible(QString::fromLatin1(name), is_3d);
  if (!g.Startup.ViewerMode) {
    for (const char* name :
         {"TBTop_Publish3DPDF", "TBTop_BackfacesSame", "TBTop_BackfacesRed", "TBTop_BackfacesNone",
          "TBTop_ToolMove", "TBTop_ToolRotate", "TBTop_ToolScale", "TBTop_ToolMirror"})
      SetVisible(QString::fromLatin1(name), is_3d);
  }
}

void TglRender::SetViewerModeCommands() {
  ApplyTopButtonWidth(35);
  if (g.Startup.ExeCarriesData) SetVisible(QStringLiteral("MM_Help_CheckForUpdate"), false);
  for (const char* name :
       {"TBTop_Save", "TBTop_SaveAll", "TBTop_Publish3DPDF", "MM_File_N1", "MM_File_Save",
        "MM_File_SaveAs", "MM_File_Publish3DPDF", "MM_File_PublishEXEVXL"})
    SetVisible(QString::fromLatin1(name), false);
  for (const char* name :
       {"MM_File_Print", "TBTop_Print", "MM_File_CreatePicture", "TBTop_CreatePicture"})
    SetCommand(QString::fromLatin1(name), true);
  for (const char* name :
       {"ToolRPLayout_MI", "ToolRepair_MI", "ToolPlacement_MI", "TBTop_ToolPlacement",
        "ToolPropertyEditor_MI", "ToolcViewEditor_MI", "TBTop_ToolcViewEditor",
        "TBTop_ToolPropertyEditor", "TBTop_BackfacesSame", "TBTop_BackfacesRed",
        "TBTop_BackfacesNone", "TBTop_ToolMove", "TBTop_ToolRotate", "TBTop_ToolScale",
        "TBTop_ToolMirror"})
    SetVisible(QString::fromLatin1(name), false);
  if (drop_) drop_->SetEnabled(false);
}

void TglRender::HideAnalysisTools() {
  for (const char* name :
       {"ToolAnnotation_MI", "TBTop_ToolAnnotation", "ToolAngleAnalysis_MI",
        "TBTop_ToolAngleAnalysis", "ToolWallThickness_MI", "TBTop_ToolWallthickness", "SecDXF"})
    SetVisible(QString::fromLatin1(name), false);
}

void TglRender::Switch2D3D(bool to_3d, bool fit) {
  const bool was_3d = Is3DMode();
  SetCommand(QStringLiteral("TBSide_LoadView"), false);
  SetCommand(QStringLiteral("MM_View_LoadView"), false);
  QAction* switch_button = Action(QStringLiteral("TBTop_2D_3D"));
  auto* right = findChild<QWidget*>(QStringLiteral("RightPanel"));
  if (!to_3d) {
    if (was_3d) StoreStandardView(0);
    SetChecked(QStringLiteral("MM_2D"), true);
    g.UiState.ViewChecks.Mode2D = true;
    switch_button->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, nullptr, 82));
    switch_button->setToolTip(QStringLiteral("Switch to 3D"));
    if (was_3d) {
      SetChecked(QStringLiteral("MM_View_Section"), false);
      ShowCommandsFor2D3D(true);
      findChild<QWidget*>(QStringLiteral("Light_GB"))->hide();
      findChild<QWidget*>(QStringLiteral("D2D_Background"))->show();
      pages_->setCurrentWidget(findChild<QWidget*>(QStringLiteral("Panel2D")));
      state_.RightPanelMode = 12;
      findChild<QWidget*>(QStringLiteral("EList_FunctionPanel"))->hide();
      findChild<QWidget*>(QStringLiteral("D2DButtonPanel"))->show();
    }
    TVector3 lo{-5, -5, -5}, hi{5, 5, 5};
    if (g.Scene.Drawing2D) g.Scene.Drawing2D->GetBounds2D(lo, hi);
    SetCurrentRenderState();
    TCamera& cam = g.Display.ViewState;
    cam.BoxMin = TVector3{lo.X, lo.Y, lo.Z - 1.0f};
    cam.BoxMax = TVector3{hi.X, hi.Y, hi.Z + 1.0f};
    cam.SceneSize = std::max(
        {cam.BoxMax.X - cam.BoxMin.X, cam.BoxMax.Y - cam.BoxMin.Y, cam.BoxMax.Z - cam.BoxMin.Z});
    cam.Pan = TVector3{};
    const TVector3 centre{(cam.BoxMin.X + cam.BoxMax.X) / 2, (cam.BoxMin.Y + cam.BoxMax.Y) / 2,
                          (cam.BoxMin.Z + cam.BoxMax.Z) / 2};
    cam.ModelOffset = cam.CentreOffset = TVector3{-centre.X, -centre.Y, -centre.Z};
    RestoreStandardView(1);
    if (fit || state_.Fit2DOnSwitch) FitToScreen();
    state_.Fit2DOnSwitch = false;
    status_panels_[0]->setText(QStringLiteral("x: "));
    status_panels_[1]->setText(QStringLiteral("y: "));
    UpdateStatusBar(0, 0, 0);
    EnableToolCommands(g.Scene.Data2DLoaded);
  } else {
    switch_button->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, nullptr, 81));
    switch_button->setToolTip(QStringLiteral("Switch to 2D"));
    SetChecked(QStringLiteral("MM_3D"), true);
    g.UiState.ViewChecks.Mode2D = false;
    if (!was_3d) {
      StoreStandardView(1);
      ShowCommandsFor2D3D(false);
      findChild<QWidget*>(QStringLiteral("D2D_Background"))->hide();
      findChild<QWidget*>(QStringLiteral("Light_GB"))->show();
    }
    if (state_.RightPanelMode != 2) {
      pages_->setCurrentWidget(findChild<QWidget*>(QStringLiteral("ShellPanel")));
      state_.RightPanelMode = 2;
      findChild<QWidget*>(QStringLiteral("EList_FunctionPanel"))->show();
      findChild<QWidget*>(QStringLiteral("D2DButtonPanel"))->hide();
    }
    ZoomToFit();
    RestoreStandardView(0);
    if (fit) FitToScreen();
    EnableToolCommands(g.Scene.Data3DLoaded);
  }
  if (right) right->update();
  CalcStatusBar();
  StatusBarText("");
  UpdateToolToggleButtons();
  RedrawView();
}

// ---- File commands ----------------------------------------------------------------------------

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
  QAction* save_as = Action(QStringLiteral("MM_File_SaveAs"));
  const int f = g.Scene.CurrentFileIndex;
  if (Is3DMode() && g.Scene.Data3DLoaded && f >= 1 && f < static_cast<int>(g.Scene.Files.size())) {
    save_as->setText(QStringLiteral("Save \"") + MenuCaption(std::string(g.Scene.Files[f].Name)) +
                     QStringLiteral("\" as "));
  } else if (!Is3DMode() && g.Scene.Data2DLoaded) {
    save_as->setText(QStringLiteral("Save Drawing as"));
  } else {
    save_as->setText(QStringLiteral("Save ... as"));
  }
  SetCommand(QStringLiteral("MM_File_Publish3DPDF"), Is3DMode() && g.Scene.Data3DLoaded);
  SetCommand(QStringLiteral("MM_File_PublishEXEVXL"), g.Scene.Data3DLoaded || g.Scene.Data2DLoaded);
  FillRecentFilesMenu(Menu(QStringLiteral("MM_File_MRU")));
}

void TglRender::RunLoad(bool show_dialog) {
  ++load_depth_;
  OpenFile(show_dialog);
  --load_depth_;
  CalcStatusBar();
  RedrawView();
}

void TglRender::LoadCommand() { RunLoad(true); }

void TglRender::MRULoad(const std::string& path, bool is_3d) {
  if (!QFileInfo(QString::fromStdString(path)).isFile()) {
    CenteredMessageDlg("File does not exist!", TMsgDlgType::Error, mbOK);
    return;
  }
  g.Load.LoadFileList = {path};
  g.Load.LoadFileName = path;
  if (is_3d) {
    RunLoad(false);
  } else {
    ++load_depth_;
    Start2DImport(g.Load.LoadFileName);
    --load_depth_;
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
  int mask = 0;
  if (g.Scene.Data3DLoaded || g.Scene.Data2DLoaded) mask = AskNewSceneOptions();
  NewScene(mask);
}

void TglRender::NewScene(int mask) {
  mask = NewSceneEffectiveMask(mask, Is3DMode());
  if (g.Scene.Data2DLoaded && (mask & kNewScene2D)) {
    if (Services().DiscardDrawing2D) {
      Services().DiscardDrawing2D();
    } else {
      FreeDrawing2D();
    }
    g.Scene.Data2DLoaded = false;
    if (!Is3DMode()) {
      status_panels_[0]->setText(QStringLiteral("x: "));
      status_panels_[1]->setText(QStringLiteral("y: "));
      CalcStatusBar();
    }
    EnableToolCommands(false);
  }
  if (g.Scene.Data3DLoaded && (mask & kNewScene3D)) {
    if (g.UiState.SectionShown) CallService(Services().SectionOff);
    if (Is3DMode()) {
      pages_->setCurrentWidget(findChild<QWidget*>(QStringLiteral("ShellPanel")));
      state_.RightPanelMode = 2;
    }
    FreeScene();
    SetMouseCursor(0);
    StatusReady();
  }
  if (mask & kNewSceneView) {
    g.Display.ViewState = TCamera();
    g.Display.ViewState.Rotation = ViewMatrix3D;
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
  RedrawView();
}

void TglRender::FreeScene() {
  // The model frees every file record with all its nodes, the materials, annotations and views;
  // the window then resets what it shows (AfterSceneClear, through the model's service).
  ClearScene();
}

void TglRender::AfterSceneClear() {
  EnableToolCommands(false);
  if (Is3DMode()) {
    const TMatrix4 rotation = g.Display.ViewState.Rotation;
    const TVector3 centre = g.Display.ViewState.RotationCentre;
    const uint8_t about = g.Display.ViewState.RotateAboutCentre;
    g.Display.ViewState = TCamera();
    g.Display.ViewState.Rotation = rotation;
    g.Display.ViewState.RotationCentre = centre;
    g.Display.ViewState.RotateAboutCentre = about;
    UpdateStatusBar(0, 0, 0);
    SetChecked(QStringLiteral("MM_Displ_Smooth"), true);
  }
  SetCommand(QStringLiteral("TBSide_LoadView"), false);
  SetCommand(QStringLiteral("MM_View_LoadView"), false);
  StatusBarText("");
}

// ---- Start-up ---------------------------------------------------------------------------------

void TglRender::SyncRenderModeChecks() {
  struct {
    int Mode;
    const char* Item;
    const char* Button;
  } modes[] = {{1, "MM_Displ_Shade", "TBSide_Shade"},
               {0, "MM_Displ_ShadeWithEdges", "TBSide_ShadeWithEdges"},
               {3, "MM_Displ_ShadeWithTriangles", "TBSide_ShadeWithTriangles"},
               {10, "MM_Displ_HiddenLine", "TBSide_HiddenLine"},
               {11, "MM_Displ_HiddenLineBW", ""},
               {6, "MM_Displ_WireFrame", "TBSide_WireFrame"},
               {2, "MM_Displ_Triangles", ""},
               {4, "MM_Displ_Points", ""}};
  for (const auto& m : modes) {
    SetChecked(QString::fromLatin1(m.Item), m.Mode == state_.RenderMode);
    if (m.Button[0]) SetChecked(QString::fromLatin1(m.Button), m.Mode == state_.RenderMode);
  }
}

void TglRender::InitProgramState() {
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

  const TSettingValues& s = g.Settings;
  g.Display.BackgroundRed = s.Back_Red;
  g.Display.BackgroundGreen = s.Back_Green;
  g.Display.BackgroundBlue = s.Back_Blue;
  g.Display.BackgroundTop = s.Back_Top;
  g.Display.BackgroundBlend = s.Blend_Background;
  for (int i = 0; i < 4; ++i) state_.LightPositionCurrent[i] = s.LightPosition[i];
  findChild<QRadioButton*>(QStringLiteral("Light_RB5"))->setText(QStringLiteral("Normal"));
  switch (s.FastMove) {
    case 1:
      SetChecked(QStringLiteral("MM_Disp_FastMoveOn"), true);
      g.Display.FastMoveActive = true;
      break;
    case 2:
      SetChecked(QStringLiteral("MM_Disp_FastMoveOff"), true);
      g.Display.FastMoveActive = false;
      break;
    case 3:
      SetChecked(QStringLiteral("MM_Disp_FastMoveAuto"), true);
      g.Display.FastMoveActive = false;
      break;
    default:
      break;
  }
  const char* const back_2d[] = {"Backgr_2D_1", "Backgr_2D_2", "Backgr_2D_3"};
  if (s.Setting2D_BackgroundColor >= 1 && s.Setting2D_BackgroundColor <= 3)
    findChild<QRadioButton*>(QString::fromLatin1(back_2d[s.Setting2D_BackgroundColor - 1]))
        ->setChecked(true);
  SetChecked(QStringLiteral("MM_Displ_CS0"), s.ShowCS0);
  SetChecked(QStringLiteral("MM_Displ_Orientation"), s.ShowOrientation);
  SetChecked(QStringLiteral("MM_Displ_BadEdges"), s.ShowBadEdges);
  SetChecked(QStringLiteral("MM_Displ_PerspectiveView"), s.PerspectiveView);
  if (s.PerspectiveView) {
    SetChecked(QStringLiteral("MM_Displ_RotateScreenCenter"), false);
    SetCommand(QStringLiteral("MM_Displ_RotateScreenCenter"), false);
  } else {
    SetChecked(QStringLiteral("MM_Displ_RotateScreenCenter"), s.RotScreenCenter);
  }
  SetChecked(QStringLiteral("MM_Displ_Transparency"), true);
  state_.RenderMode = s.DisplayMode;
  SyncRenderModeChecks();
  state_.RightPanelWidth = s.InfoWindowSize;
  if (auto* splitter = findChild<QSplitter*>(QStringLiteral("RightPanelSplitter")))
    splitter->setSizes({std::max(1, width() - s.InfoWindowSize), s.InfoWindowSize});
  ShowCommandsFor2D3D(false);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    state_.MinRubberBandSize = screen->geometry().height() / 60;
  g.Display.ViewState = TCamera();
  g.Display.ViewState.Rotation = ViewMatrix3D;  // the camera starts in the 3D view
  g.Scene.RandomColorIndex = 1;
  state_.RotationStep = 2.0f;
  progress_->setValue(0);
  const char* const backfaces[] = {"MM_Disp_BackfacesSameColor", "MM_Disp_BackfacesBackColor",
                                   "MM_Disp_BackfacesNone"};
  const char* const backface_buttons[] = {"TBTop_BackfacesSame", "TBTop_BackfacesRed",
                                          "TBTop_BackfacesNone"};
  if (s.DisplayBackfaces >= 1 && s.DisplayBackfaces <= 3) {
    SetChecked(QString::fromLatin1(backfaces[s.DisplayBackfaces - 1]), true);
    for (int i = 0; i < 3; ++i)
      SetChecked(QString::fromLatin1(backface_buttons[i]), i == s.DisplayBackfaces - 1);
  }
  state_.LastHintPanel = -1;
  findChild<QCheckBox*>(QStringLiteral("D2D_SmallLines"))->setChecked(s.UseSmallLines);
  findChild<QWidget*>(QStringLiteral("SB_2DBackColor"))
      ->setVisible(s.Setting2D_BackgroundColor == 3);
  findChild<QWidget*>(QStringLiteral("EList_FunctionPanel"))->show();
  findChild<QWidget*>(QStringLiteral("D2DButtonPanel"))->hide();
  state_.Fit2DOnSwitch = true;
  SetChecked(QStringLiteral("MM_Options_PreHighlight"), s.PreHighlighte);
  SetChecked(QStringLiteral("MM_Options_UseAnimation"), s.AniTime > 0);
  SetChecked(QStringLiteral("MM_Options_HWAcceleration"), s.HardwareAcceleration);
  findChild<QLabel*>(QStringLiteral("LogoLabel1"))
      ->setText(QString::fromStdString(g.Startup.WebAddress));
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  CalcStatusBar();
}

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
      args, g.Startup.ViewerMode,
      [](const std::string& p) { return QFileInfo(QString::fromStdString(p)).isFile(); },
      std::getenv(kZipPasswordEnvironment));
  g.Startup.SilentMode = o.SilentMode;
  g.Startup.ZipPassword = o.ZipPassword;
  g.Startup.StartMessage = o.StartMessage;
  g.Startup.OutputExeName = o.OutputExeName;
  g.Startup.CreateZip = o.CreateZip;
  g.Startup.ViewerLanguage = o.ViewerLanguage;
  if (!o.FileToLoad.empty()) {
    fProcessMessages();
    g.Load.LoadFileList = {o.FileToLoad};
    RunLoad(false);
    g.Load.LoadFileList.clear();
  }
  if (g.Startup.SilentMode) {
    // Batch publishing needs the viewer writer, which this build does not have.
    std::fprintf(stderr,
                 "Vexlora: publishing (/s) is not available yet; %s was loaded but nothing was "
                 "written.\n",
                 o.FileToLoad.c_str());
    state_.ExitCode = 3;
    close();
    return;
  }
  fProcessMessages();
}

void TglRender::ExplorerDropDropped(const std::vector<std::string>& files) {
  g.Load.LoadFileList.clear();
  for (const std::string& f : files)
    if (DropExtensionAccepted(f)) g.Load.LoadFileList.push_back(f);
  if (!g.Load.LoadFileList.empty()) RunLoad(false);
  g.Load.LoadFileList.clear();
}

// ---- Closing ----------------------------------------------------------------------------------

bool TglRender::AskSaveBeforeClose() {
  if (!g.Scene.Data3DLoaded && !g.Scene.Data2DLoaded) return true;
  if (g.Startup.ViewerMode || g.Startup.SilentMode) return true;
  bool changed = g.Scene.Data2DLoaded;
  for (int f = 1; f <= g.Scene.FileCount && f < static_cast<int>(g.Scene.Files.size()); ++f)
    changed = changed || g.Scene.Files[f].Modified;
  if (!changed) return true;
  if (isMinimized()) showNormal();
  auto save = [this] {
    findChild<QTimer*>(QStringLiteral("Timer_Rotate"))->stop();
    CancelZoomInMode();
    ResetInteractionModes();
    if (SaveSceneForClose) return SaveSceneForClose();
    CenteredMessageDlg("Saving the scene is not available yet. Nothing was saved.",
                       TMsgDlgType::Information, mbOK);
    return false;
  };
  return AskSaveChanges(save) == TCloseDecision::Close;
}

TCloseDecision AskSaveChanges(const std::function<bool()>& save) {
  const auto saved = [&save] { return save && save(); };
  const uint32_t buttons = mbYes | mbNo | mbCancel;
  if (LoadDialogAnswer(kAskCloseSetting)) {
    // The remembered answer is Yes. When that save fails the user is asked after all, so a
    // failing save can neither lose the changes nor keep the window from closing.
    if (saved()) return TCloseDecision::Close;
    const int answer = CenteredMessageDlg("Save changes?", TMsgDlgType::Confirmation, buttons);
    if (answer == mrNo) return TCloseDecision::Close;
    return answer == mrYes && saved() ? TCloseDecision::Close : TCloseDecision::Stay;
  }
  bool dont_show = false;
  const int answer =
      Ui().MessageDlgWithCheck("Save changes?", TMsgDlgType::Confirmation, buttons, 0, &dont_show);
  if (answer == mrYes) {
    if (dont_show) SaveDialogAnswer(kAskCloseSetting, true);
    return saved() ? TCloseDecision::Close : TCloseDecision::Stay;
  }
  // No and Cancel are never remembered: a remembered No would drop changes unasked.
  return answer == mrNo ? TCloseDecision::Close : TCloseDecision::Stay;
}

bool UpdateCheckInterrupted(double now_seconds, double start_seconds) {
  return start_seconds > 0 && now_seconds - start_seconds < 20.0;
}

// ---- Help -------------------------------------------------------------------------------------

int TglRender::HelpContext() const {
  THelpInputs in;
  in.ToolMode = CurrentToolMode();
  in.SectionChecked = Checked(QStringLiteral("MM_View_Section"));
  in.MovePanel = WidgetVisible(QStringLiteral("MovePanel"));
  in.RotPanel = WidgetVisible(QStringLiteral("RotPanel"));
  in.ScalePanel = WidgetVisible(QStringLiteral("ScalePanel"));
  in.MirrorPanel = WidgetVisible(QStringLiteral("MirrorPanel"));
  in.DragNTransPanel = WidgetVisible(QStringLiteral("DragNTransPanel"));
  return HelpContextFor(in);
}

void TglRender::FormHelp() { ShowHelp(g.Startup.HelpFileName, HelpContext()); }

// ---- Element list commands ---------------------------------------------------------------------

TElementListCommandStates ElementListCommandStates(const std::vector<TListRowInfo>& selected,
                                                   int selected_index, int row_count, bool data3d) {
  TElementListCommandStates c;
  bool same_file = !selected.empty();
  for (const TListRowInfo& r : selected) {
    if (r.File != selected.front().File) {
      same_file = false;
      break;
    }
  }
  c.Activate = same_file;
  const size_t n = selected.size();
  if (same_file && n == 1) {
    const TListRowInfo& r = selected.front();
    c.Arrange = !(r.Shell == 0 && !r.Assembly);
    if (r.Shell == 0) {
      c.SplitCombineCaption = "Combine selected Elements";
      c.SplitCombineImage = 107;
      c.SplitCombineTag = 2;
      c.SplitCombine = true;
    } else if (r.Unsplit) {
      c.SplitCombineCaption = "Split in Shells";
      c.SplitCombineImage = 106;
      c.SplitCombineTag = 1;
      c.SplitCombine = true;
    }
  } else if (same_file) {
    c.Arrange = true;
    c.SplitCombineCaption = "Combine selected Elements";
    c.SplitCombineImage = 107;
    c.SplitCombineTag = 2;
    c.SplitCombine = true;
  } else {
    c.Arrange = data3d;
  }
  if (n == 1 && selected_index >= 0 && selected_index < row_count) {
    c.MoveUp = !selected.front().FirstChild;
    c.MoveDown = !selected.front().LastChild;
  }
  return c;
}

void TglRender::UpdateElementListCommands(const std::vector<TListRowInfo>& selected,
                                          int selected_index, int row_count) {
  const TElementListCommandStates c =
      ElementListCommandStates(selected, selected_index, row_count, g.Scene.Data3DLoaded);
  SetCommand(QStringLiteral("MM_EL_Activate"), c.Activate);
  SetCommand(QStringLiteral("MM_EL_Arrange"), c.Arrange);
  QAction* split = Action(QStringLiteral("MM_EL_SplitCombine"));
  if (c.SplitCombineCaption) {
    split->setText(QString::fromLatin1(c.SplitCombineCaption));
    split->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, nullptr, c.SplitCombineImage));
  }
  split->setData(c.SplitCombineTag);
  SetCommand(split->objectName(), c.SplitCombine);
  SetCommand(QStringLiteral("MM_EL_MoveUp"), c.MoveUp);
  SetCommand(QStringLiteral("MM_EL_MoveDown"), c.MoveDown);
}

// ---- Resizing ---------------------------------------------------------------------------------

TRightPanelLayout RightPanelLayoutFor(int right_panel_width) {
  TRightPanelLayout l;
  if (right_panel_width < 308) return l;
  l.Wide = true;
  l.EListTop = 10;
  l.LogoImageLeft = 157;
  l.LogoLabelLeft = 178;
  l.ChangeSizeLeft = 157;
  l.StatusPanelHeight = 90;
  l.LightTop = 4;
  l.LightLeft = 153;
  l.ProgressTop = 70;
  l.ShellListTop = 4;
  l.LayerListTop = 95;
  return l;
}

int StatusBarHeightFor(int client_height) { return client_height % 2 != 0 ? 22 : 23; }

int ClampRightPanelWidth(int width, int form_width) {
  if (width > form_width - 150) width = form_width - 150;
  if (width < 1) width = 2;
  return width;
}

int ListHeightInRows(int h, int top, int extra) { return ((h - (top + 66)) / 17) * 17 + extra; }

void TglRender::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FormResize();
}

void TglRender::FormResize() {
  // The window keeps its layout while the full-screen window shows the view.
  if (g.Display.FullScreenActive || !gl_panel_) return;
  statusBar()->setFixedHeight(StatusBarHeightFor(height()));
  auto* splitter = findChild<QSplitter*>(QStringLiteral("RightPanelSplitter"));
  auto* right = findChild<QWidget*>(QStringLiteral("RightPanel"));
  if (splitter && right && splitter->count() == 2) {
    const int clamped = ClampRightPanelWidth(right->width(), width());
    if (clamped != right->width() && clamped > 0) {
      const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
      splitter->setSizes({std::max(1, total - clamped), clamped});
    }
    state_.RightPanelWidth = splitter->sizes().value(1);
  }
  const TRightPanelLayout l = RightPanelLayoutFor(state_.RightPanelWidth);
  if (auto* status = findChild<QWidget*>(QStringLiteral("StatusPanel")))
    status->setFixedHeight(l.StatusPanelHeight);
  // The floating panels stand at the right edge of the view, the transform panels at its top.
  for (const char* name : kFloatingPanels) {
    if (auto* panel = findChild<QWidget*>(QString::fromLatin1(name))) {
      const bool at_top =
          std::string(name) != "DragNTransPanel" && std::string(name) != "ExplodePanel";
      panel->move(std::max(0, gl_panel_->width() - panel->width()), at_top ? 0 : panel->y());
    }
  }
}

// ---- Window events ----------------------------------------------------------------------------

void TglRender::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // While the viewer reads its carried settings the window may not be minimised: a minimise
  // only brings it to the front.
  if (e->type() == QEvent::WindowStateChange && !state_.MinimizeAllowed && isMinimized()) {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
  }
}

bool TglRender::event(QEvent* e) {
  // A closed menu may have covered the view.
  if (e->type() == kPopupMenuClosed) {
    RedrawView();
    return true;
  }
  return QMainWindow::event(e);
}

void TglRender::closeEvent(QCloseEvent* e) {
  if (LoadRunning() || g.Load.LoadingFiles) {
    StatusBarText("A file is being loaded: press Esc to cancel it, then close the window.");
    e->ignore();
    return;
  }
  if (!closing_ && !AskSaveBeforeClose()) {
    e->ignore();
    return;
  }
  closing_ = true;
  if (!g.Startup.ViewerMode) {
    TWindowPlacement placement;
    placement.State = isMaximized()   ? TWindowShowState::Maximized
                      : isMinimized() ? TWindowShowState::Minimized
                                      : TWindowShowState::Normal;
    const QRect r = geometry();
    placement.Left = r.left();
    placement.Top = r.top();
    placement.Width = r.width();
    placement.Height = r.height();
    SaveWindowPlacement(placement);
  }
  // An automatic update check cut short by the close must not leave automatic checks off.
  if (UpdateCheckInterrupted(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0,
                             state_.UpdateCheckStart))
    SaveAllowOnlineUpdate(true);
  findChild<QTimer*>(QStringLiteral("Timer_Rotate"))->stop();
  CallService(Services().ClearPickSlots, 0);
  ClearSelectionQuiet(findChild<QTreeWidget*>(QStringLiteral("ShellListView")));
  if (g.Scene.Data3DLoaded || g.Scene.FileCount > 0) FreeScene();
  if (g.Scene.Data2DLoaded) {
    FreeDrawing2D();
    g.Scene.Data2DLoaded = false;
  }
  // The panel's context (and its glyph lists) goes with the panel; nothing may draw into it now.
  g.Display.GLReady = false;
  e->accept();
}

// ---- Hooks ----------------------------------------------------------------------------------

void TMainWindowHooks::StatusBarText(const std::string& text) {
  if (window_) window_->StatusBarText(text);
}
void TMainWindowHooks::StatusBusy() {
  if (window_) window_->StatusBusy();
}
void TMainWindowHooks::StatusReady() {
  if (window_) window_->StatusReady();
}
void TMainWindowHooks::SetMouseCursor(int id) {
  if (window_) window_->SetMouseCursor(id);
}
void TMainWindowHooks::ProgressStep() {
  if (!window_) return;
  if (auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))) {
    const int next = bar->value() + 5;
    bar->setValue(next > bar->maximum() ? bar->minimum() : next);
  }
}
void TMainWindowHooks::ProgressSet(int pos) {
  if (!window_) return;
  if (auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")))
    bar->setValue(std::clamp(pos, 0, 100));
}
void TMainWindowHooks::SetImportLabel(const std::string& text) {
  if (QWidget* w = QApplication::activeModalWidget()) {
    if (auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"))) {
      label->setText(QString::fromStdString(text));
      label->show();
    }
  }
}
void TMainWindowHooks::ProcessMessages() {
  if (window_) window_->fProcessMessages();
}
bool TMainWindowHooks::EscPressedSinceLastQuery() { return window_ && window_->TakeEscPress(); }
void TMainWindowHooks::RedrawView() {
  if (window_) window_->RedrawView();
}
void TMainWindowHooks::CalcStatusBar() {
  if (window_) window_->CalcStatusBar();
}

bool TMainWindowHooks::OpenFileDialog(const TOpenDialogRequest& request,
                                      std::vector<std::string>& names, int& filter_index) {
  QFileDialog dialog(window_, QString::fromStdString(request.Title));
  dialog.setObjectName(QStringLiteral("FileOpenDialog"));
  dialog.setFileMode(request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList filters = OpenDialogNameFilters(request.Filters);
  dialog.setNameFilters(filters);
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  if (dialog.exec() != QDialog::Accepted) return false;
  names.clear();
  for (const QString& f : dialog.selectedFiles()) names.push_back(f.toStdString());
  const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  filter_index = index >= 0 ? index + 1 : request.FilterIndex;
  return !names.empty();
}

void TMainWindowHooks::RunImportWindow(const TImportWindowView& view,
                                       const std::function<void()>& work) {
  QDialog box(window_, Qt::Dialog | Qt::FramelessWindowHint);
  box.setObjectName(QStringLiteral("Imp_Form"));
  box.setFixedSize(TImp_Form::kClientWidth, TImp_Form::kClientHeight);
  box.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&box);
  auto* type = new QLabel(QString::fromStdString(view.TypeLabel), &box);
  type->setObjectName(QStringLiteral("TypeLabel"));
  type->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  layout->addWidget(type);
  auto* second = new QLabel(QString::fromStdString(view.Label1), &box);
  second->setObjectName(QStringLiteral("Label1"));
  second->setVisible(view.Label1Visible);
  layout->addWidget(second);
  auto* name = new QLabel(QString::fromStdString(view.FileName), &box);
  name->setObjectName(QStringLiteral("La_FileName"));
  name->setTextFormat(Qt::PlainText);
  name->setStyleSheet(QStringLiteral("color: #b0a000;"));
  layout->addWidget(name);
  if (window_) {
    const QRect owner = window_->frameGeometry();
    box.move(owner.left() + owner.width() / 2 - box.width() / 2,
             owner.top() + owner.height() / 2 - box.height() / 2);
  }
  box.show();
  ProcessMessages();
  work();
  box.hide();
}

}  // namespace vx
