// The main window TglRender: menus, tool bars, the OpenGL panel, the right panel with its pages,
// the floating tool panels, the status bar and the timers (QObject::objectName gives each
// control its name), and the window's side of the commands.
//
// The menus and tool bars are built from the command table (commands/command_table.h): a menu
// item and its tool buttons share one QAction. What the controls show is the window control
// record g.UiState: a control's change goes into the record through its command, and
// SyncControls() shows the record on every control (enabled, ticked, shown) after each command
// and whenever code below the window reports a change (Ui().UiStateChanged()).
//
// What the commands do lives in the command files (commands/<menu>_commands.cpp), which reach
// the window through their context (commands/command_context.h, bound to the window by
// window/window_commands.h). The window's own parts live in files by job: window/command_ui.cpp
// (menus, tool bars, actions, SyncControls), window/right_panel.cpp (the right panel),
// window/tool_panels.h (the controls of the tool panels), window/element_list_controller.h (the
// element list's control, dialogs and context menus), window/file_menu.cpp (the Save-as caption
// and the recent files), window/mode_switch.cpp (the 2D/3D switch), window/startup.cpp
// (program-wide initialisation, the viewer start, the command line and drops),
// window/window_hooks.cpp (the core hooks).
//
// Everything runs on the GUI thread. Long work (loading) re-enters the event loop through
// fProcessMessages, which drops keyboard and mouse input meanwhile (Esc is latched for the
// cancel question); the window refuses to close while a load runs.
#pragma once

#include "app/commands/command_states.h"
#include "app/commands/command_table.h"
#include "app/qt_hooks.h"
#include "app/window/focus_rules.h"
#include "app/window/right_panel.h"
#include "app/window/screen_saver_inhibit.h"
#include "app/window_rules.h"
#include "model/helpers.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class QToolBar;

namespace vx {

class TElementListController;
class TPanel2D;
class TExplorerDrop;
class TButtonRows;
class TFullScreenWindow;
class TToolPanels;
class TWindowCommandSide;

// The main form's own state (the program-wide records of the model hold the scene and the
// control states).
struct TMainFormState {
  bool AbortStart = false;
  bool FirstShow = true;
  bool MinimizeAllowed = true;
  bool StatusIsBusy = false;
  bool SavedWindowMaximized = false;  // the form was maximised when the full-screen view opened
  int MinRubberBandSize = 0;
  float RotationStep = 2.0f;
  int LastHintPanel = -1;
  int TrackballWidth = 0, TrackballHeight = 0;
  int ExitCode = 0;              // the program's exit status (batch mode reports failure)
  int TopButtonWidth = 27;       // buttons of ToolBarTop: 35 in viewer mode, 31 on wide screens
  bool RedrawAfterMenu = false;  // the tag of MenuFadeOutTimer: redraw once the menu has faded
};

// Closing: an automatic update check that started less than 20 seconds ago was interrupted.
bool UpdateCheckInterrupted(double now_seconds, double start_seconds);

// The close question "Save changes?" with "Don't show me again.". The box remembers only Yes
// (save without asking); No and Cancel are never remembered, so changes are never dropped
// without a question. A remembered Yes whose save fails asks again.
enum class TCloseDecision { Close, Stay };
// save: runs the save of the whole scene, true when it succeeded.
TCloseDecision AskSaveChanges(const std::function<bool()>& save);
inline constexpr char kAskCloseSetting[] = "Dlg_AskClose";

class TglRender : public QMainWindow {
  Q_OBJECT

 public:
  explicit TglRender(QWidget* parent = nullptr);
  ~TglRender() override;

  TMainFormState& State() { return state_; }
  // The resize rules applied to the panels (also run on every resize of the window).
  void FormResize();

  // ---- Commands and their controls ----
  // The action of a command's control by the control's name (the menu item, a tool button or
  // a drop-down item), or of a menu, submenu or separator by its name; null for a name the
  // tables do not have. A tool button's action is its command's.
  QAction* Action(const QString& name) const;
  QAction* CommandAction(TCommandId id) const { return actions_[static_cast<size_t>(id)]; }
  // A main menu, a run-time submenu or a popup menu by name; null when there is none.
  QMenu* Menu(const QString& name) const;
  // The command of a control by its name (the logical state of the rules, and whether the
  // command is part of this build).
  bool CommandEnabled(const QString& name) const;
  bool CommandAvailable(const QString& name) const;
  // Whether the control of that name is shown by the rules (a tool button may still sit in its
  // bar's overflow menu when the bar is too short).
  bool ControlShown(const QString& name) const;
  // Runs a command as its controls do: nothing when it is disabled or not built.
  bool RunCommand(TCommandId id);
  // What the window's commands work on.
  TCommandContext& CommandContext();
  // Shows g.UiState on every control.
  void SyncControls();
  // The view: an OpenGL panel, or a plain panel where the platform has no OpenGL.
  QWidget* OpenGLPanel() const { return gl_panel_; }
  const TRightPanel& Panels() const { return panels_; }
  TElementListController& ElementList() { return *element_list_; }
  TPanel2D& Panel2DControl() { return *panel_2d_; }
  TToolPanels& ToolPanels() { return *tool_panels_; }
  TExplorerDrop* ExplorerDropTarget() const { return drop_; }

  // ---- Status bar, busy lamp, redraw, tool code ----
  void RedrawView();
  void StatusBusy();
  void StatusReady();
  bool IsBusy() const { return state_.StatusIsBusy; }
  void CalcStatusBar();
  void UpdateStatusBar(int64_t triangles, int64_t vertices, int files);
  void StatusBarText(const std::string& text);
  void StatusBarUpdateSelected();
  QString StatusPanelText(int panel) const;
  // The mouse over the status bar at p (status-bar coordinates): in 3D with 3D data, the panel
  // of the active file shows its dimensions as the hint.
  void StatusBarMouseMove(QPoint p);
  // The first panel whose rectangle holds p (status-bar coordinates); -1 none.
  int StatusPanelAt(QPoint p) const;
  void SetStatusPanel(int panel, const std::string& text);
  void SetProgress(int position);  // the progress bar, 0..100
  void StepProgress();             // the progress bar advances by one step of 5
  // Lets the window repaint and run its timers; keyboard and mouse input given meanwhile is
  // dropped, an Esc among it latched. Keeps LoadFileIndex and CurrentFileIndex.
  void fProcessMessages();
  bool TakeEscPress();  // the latched Esc, cleared
  int CurrentToolMode() const { return vx::CurrentToolMode(g.UiState); }
  void SetMouseCursor(int id);
  // The timers of the continuous rotation (and of the viewer's delayed load when it is done)
  // and of the highlight; StopAutoRotation of the display clears the record and calls these.
  void StopRotationTimers();
  // Timer_Rotate with its direction tag and step, and the slide show on TimerFreeViewerLoader.
  void StartRotationTimer(int tag, float step_degrees);
  void StartSlideShowTimer(TSlideShowTick next, int interval_ms);
  void StopSlideShowTimer();
  void StopHighlightTimer();
  void RestartHighlightTimer();
  void RestartHighlightTimer(int interval_ms);
  bool HighlightRunning() const;

  // The focus rule of the view (window/focus_rules.h), on every mouse move over the view.
  void FocusViewOnMouseMove() { focus_rules_.Apply(g.Display.FullScreenActive); }
  TFocusRules& FocusRules() { return focus_rules_; }

  // ---- Render state and panel ----
  void SetCurrentRenderState();

  // ---- The viewer's commands and the 2D/3D switch ----
  void SetViewerModeCommands();
  void Switch2D3D(bool to_3d, bool fit);

  // ---- Full screen (window/full_screen.cpp) ----
  // View > Fullscreen: on a true-colour display with no tool open (2D mode and the slide show
  // allowed), the open tool panels closed, the view goes full screen.
  void FullscreenCommand();
  // The view on the whole screen in a window of its own, the form hidden; and back, with the
  // form as it was (maximised or normal) and the right panel at its width. A view whose
  // rendering context cannot be made there comes back with "Unable to switch to fullscreen!".
  void EnterFullScreen();
  void LeaveFullScreen();
  TFullScreenWindow* FullScreenWindow() const { return full_screen_; }

  // ---- Rendering context (window/render_context.cpp) ----
  // Replaces the OpenGL panel by a new one with a new context (the floating and section panels
  // move over, the old panel and its context are released, the background pictures' textures
  // are made again); false while the full-screen window holds the view.
  bool RecreateGLPanel();

  // ---- File menu (window/file_menu.cpp) ----
  // The menu's run-time parts as it opens: the Save-as caption, the enabled publish items, the
  // recent files (entries whose file is gone are dropped).
  void UpdateFileMenu();
  void FillRecentFilesMenu(QMenu* menu);

  // The undo of show/hide and Previous View no longer match the shells.
  void DisableShellNumberButtons();

  // ---- Start-up and drops ----
  void InitProgramState();
  // The help topic by the active tool and panels (Help > Help, F1).
  int HelpContext() const;
  // Saves the whole scene when closing (the complete save of the native file); true when
  // saved. Tests replace it.
  std::function<bool()> SaveSceneForClose;
  // The second half of start-up, after the first show: the command line and the first file.
  void AfterShow(const std::vector<std::string>& args);
  void ExplorerDropDropped(const std::vector<std::string>& files);
  // The start-up check of the largest viewport against the screen; false (after the message)
  // when the screen is larger, which ends the start.
  bool CheckViewportFitsScreen();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // window/command_ui.cpp
  void BuildCommandActions();
  void BuildMenus();
  void BuildToolBars();
  void BuildElementListButtons();
  void ConnectCommands();
  // window/right_panel.cpp
  void BuildPanels();
  // The page, width and floating panels that g.UiState names (page 0, 1 and 9: none).
  QWidget* RightPanelPageWidget(int32_t page) const;
  void ShowPanelsOfRecord();
  // The light presets and the pad: `preset` is checked (7 the hidden button) and the view redrawn;
  // the controls show the light in use.
  void ShowLight(int preset);
  void ShowLightControls();
  void BuildStatusBar();
  void BuildTimers();
  // window/startup.cpp
  void StartViewer();
  void ApplyTopButtonWidth(int width);
  bool AskSaveBeforeClose();
  void BindServices();
  void UnbindServices();
  void TimerFreeViewerLoaderTimer();
  void Timer_RotateTimer();
  // The Animation menu as it opens: the submenus' items, one per animation.
  void FillAnimationMenu();

  TMainFormState state_;
  std::unique_ptr<TWindowCommandSide> command_side_;
  QWidget* gl_panel_ = nullptr;
  TFullScreenWindow* full_screen_ = nullptr;  // owned; null while the form shows the view
  TScreenSaverInhibit screen_saver_;          // held while the full-screen window is open
  TRightPanel panels_;
  std::unique_ptr<TToolPanels> tool_panels_;
  TElementListController* element_list_ = nullptr;  // a child of the window
  TPanel2D* panel_2d_ = nullptr;                    // a child of the window
  TFocusRules focus_rules_;
  TExplorerDrop* drop_ = nullptr;
  QToolBar* top_bar_ = nullptr;
  TButtonRows* top_buttons_ = nullptr;  // the top bar's buttons, in rows
  QToolBar* side_bar_ = nullptr;
  std::array<QAction*, kCommandCount> actions_{};
  // Every control: its name, its command and what shows or hides it (the action of a menu
  // item, the action that holds a button, the drop-down item).
  struct TControlView {
    const TControlDef* Def;
    TCommandId Command;
    QAction* Visibility;
  };
  std::vector<TControlView> controls_;
  std::map<QString, QAction*> control_actions_;
  std::map<QString, TCommandId> control_commands_;
  // Menu entries without a command (separators, run-time submenus) and whole menus, with what
  // shows them.
  std::vector<std::pair<QAction*, TVisibleRule>> menu_entries_;
  std::map<QString, QMenu*> menus_;
  QTimer* timer_free_viewer_loader_ = nullptr;
  QTimer* timer_rotate_ = nullptr;
  QTimer* timer_wheel_ = nullptr;
  QTimer* timer_highlite_ = nullptr;
  QTimer* menu_fade_out_timer_ = nullptr;
  int pump_depth_ = 0;
  bool esc_latched_ = false;
  bool closing_ = false;
  bool syncing_ = false;
};

// The core hooks bound to the main window: message boxes (Qt), status texts, the busy lamp,
// the progress bar, the input-free message pump, the latched Esc, the redraw request, the
// control record's changes, the open dialog and the import window.
class TMainWindowHooks : public TQtUiHooks {
 public:
  explicit TMainWindowHooks(TglRender* window = nullptr) : window_(window) {}
  // The window the hooks act on; with none they do nothing but show message boxes.
  void SetWindow(TglRender* window) { window_ = window; }
  void StatusBarText(const std::string& text) override;
  void StatusBusy() override;
  void StatusReady() override;
  void SetMouseCursor(int id) override;
  void ProgressStep() override;
  void ProgressSet(int pos) override;
  void ProcessMessages() override;
  bool EscPressedSinceLastQuery() override;
  void RedrawView() override;
  void UiStateChanged() override;
  void RefreshRenderState() override;
  void CalcStatusBar() override;
  void DisableShellNumberButtons() override;
  bool OpenFileDialog(const TOpenDialogRequest& request, std::vector<std::string>& names,
                      int& filter_index) override;

 protected:
  QPointer<TglRender> window_;
};

}  // namespace vx
