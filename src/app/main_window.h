// The main window TglRender: menus, tool bars, the OpenGL panel, the right panel with its pages,
// the floating tool panels, the status bar and the timers, all named as the design names them
// (QObject::objectName), and the window's commands: the busy bracket and the status bar, the
// redraw request, the render-state snapshot, the command states and the 2D/3D switch, the File
// commands Load, recent files, New Scene and Exit, the start-up command line and dropped files,
// help (F1), the viewer start, the resize rules and the close with its save question.
//
// A command whose procedure is not part of this build exists with its name and caption but stays
// disabled whatever the command-state rules say: the rules set the logical state
// (CommandEnabled), and an action is enabled only when its command is available too.
//
// Everything runs on the GUI thread. Long work (loading) re-enters the event loop through
// fProcessMessages, which drops keyboard and mouse input meanwhile (Esc is latched for the
// cancel question); the window refuses to close while a load runs.
#pragma once

#include "app/qt_hooks.h"
#include "app/window_rules.h"
#include "model/display_records.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QTimer;
class QToolBar;

namespace vx {

class TExplorerDrop;
class TOpenGLPanel;

// The main form's own state (the program-wide records of the model hold the scene).
struct TMainFormState {
  bool AbortStart = false;
  bool FirstShow = true;
  bool MinimizeAllowed = true;
  bool StatusIsBusy = false;
  int RightPanelWidth = 154;
  int RightPanelMode = 2;  // 2 element list page, 12 the 2D page
  int MinRubberBandSize = 0;
  float RotationStep = 2.0f;
  int LastHintPanel = -1;
  bool Fit2DOnSwitch = true;
  bool ToggleMemoryAnnotations = false, ToggleMemoryExplode = false;
  float LightPositionCurrent[4] = {4, 4, 26, 0};
  int RenderMode = 1;
  TPendingRotation PendingRotation;
  int TrackballWidth = 0, TrackballHeight = 0;
  int ExitCode = 0;             // the program's exit status (batch mode reports failure)
  int TopButtonWidth = 27;      // buttons of ToolBarTop: 35 in viewer mode, 31 on wide screens
  double UpdateCheckStart = 0;  // seconds since the epoch when an update check started; 0 none
};

// One selected row of the element list as the command states see it.
struct TListRowInfo {
  int File = 0;
  int Shell = 0;  // 0 for a file or assembly row
  bool Assembly = false;
  bool Unsplit = false;  // the shell still holds all facets of its file as loaded
  bool FirstChild = false, LastChild = false;
};
// The Element List menu by the selection.
struct TElementListCommandStates {
  bool Activate = false, Arrange = false, SplitCombine = false, MoveUp = false, MoveDown = false;
  int SplitCombineTag = 0;  // 0 nothing, 1 split into shells, 2 combine
  int SplitCombineImage = -1;
  const char* SplitCombineCaption = nullptr;  // null: unchanged
};
// selected_index: list index of the single selected row (for the row-count test).
TElementListCommandStates ElementListCommandStates(const std::vector<TListRowInfo>& selected,
                                                   int selected_index, int row_count, bool data3d);

// Closing: an automatic update check that started less than 20 seconds ago was interrupted.
bool UpdateCheckInterrupted(double now_seconds, double start_seconds);

// The close question "Save changes?" with "Don't show me again.". The box remembers only Yes
// (save without asking); No and Cancel are never remembered, so changes are never dropped
// without a question. A remembered Yes whose save fails asks again.
enum class TCloseDecision { Close, Stay };
// save: runs the save of the whole scene, true when it succeeded.
TCloseDecision AskSaveChanges(const std::function<bool()>& save);
inline constexpr char kAskCloseSetting[] = "Dlg_AskClose";

// ---- Resize rules ----
// The right panel's two arrangements: narrow below 308 pixels (one column), wide from 308 (the
// logo, the light box and the 2D background beside the list).
struct TRightPanelLayout {
  bool Wide = false;
  int EListTop = 2;  // EList_FunctionPanel: in ShellPanel (narrow) or RightPanel (wide)
  int LogoImageLeft = 3, LogoLabelLeft = 24, ChangeSizeLeft = 3;
  int StatusPanelHeight = 176;
  int LightTop = 68, LightLeft = 1;  // Light_GB and D2D_Background
  int ProgressTop = 156;             // ProgressBar1 and the lamp
  int ShellListTop = 50, LayerListTop = 155;
};
TRightPanelLayout RightPanelLayoutFor(int right_panel_width);
// The status bar is 22 pixels high for an odd client height and 23 for an even one.
int StatusBarHeightFor(int client_height);
// The right panel may not leave less than 150 pixels of the form, nor shrink below 2 (a width
// below 1 becomes 2).
int ClampRightPanelWidth(int width, int form_width);
// A list's height in whole rows of 17 pixels: ((h - (top + 66)) div 17) x 17 + extra, h the
// right panel's height above the status panel (truncating toward zero, as the rule is given).
int ListHeightInRows(int h, int top, int extra);

class TglRender : public QMainWindow {
  Q_OBJECT

 public:
  explicit TglRender(QWidget* parent = nullptr);
  ~TglRender() override;

  TMainFormState& State() { return state_; }
  // The resize rules applied to the panels (also run on every resize of the window).
  void FormResize();

  // Named controls.
  QAction* Action(const QString& name) const;
  QMenu* Menu(const QString& name) const;
  bool CommandEnabled(const QString& name) const;  // the logical state of the rules
  bool CommandAvailable(const QString& name) const;
  // The view: an OpenGL panel, or a plain panel where the platform has no OpenGL.
  QWidget* OpenGLPanel() const { return gl_panel_; }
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
  // Lets the window repaint and run its timers; keyboard and mouse input given meanwhile is
  // dropped, an Esc among it latched. Keeps LoadFileIndex and CurrentFileIndex.
  void fProcessMessages();
  bool TakeEscPress();  // the latched Esc, cleared
  int CurrentToolMode() const;
  void SetMouseCursor(int id);

  // ---- Render state and panel ----
  void SetCurrentRenderState();
  TRenderInputs CollectRenderInputs() const;

  // ---- Command states and the 2D/3D switch ----
  void DisableEditCommands();
  void EnableEditCommands();
  void DisableSaveCommands();
  void EnableSaveCommands();
  void EnableToolCommands(bool enable);
  void UpdateToolToggleButtons();
  void ShowCommandsFor2D3D(bool is_2d);
  void SetViewerModeCommands();
  void HideAnalysisTools();
  void Switch2D3D(bool to_3d, bool fit);
  bool Is3DMode() const;

  // ---- File commands ----
  void UpdateFileMenu();
  void FillRecentFilesMenu(QMenu* menu);
  void LoadCommand();
  void NewSceneCommand();
  int AskNewSceneOptions();
  void NewScene(int mask);
  void MRULoad(const std::string& path, bool is_3d);
  bool LoadRunning() const { return load_depth_ > 0; }
  // Answers the New Scene dialog instead of showing it (tests): given whether the 2D and 3D
  // boxes are enabled and checked, returns the mask (0 = No).
  std::function<int(bool enable_2d, bool check_2d, bool enable_3d, bool check_3d)> NewSceneAsker;

  // ---- Start-up and drops ----
  void InitProgramState();
  // Help (F1, Help > Help, the Help button): the topic by the active tool and panels.
  void FormHelp();
  int HelpContext() const;
  // UpdateElementListCommands for the selected rows of the element list.
  void UpdateElementListCommands(const std::vector<TListRowInfo>& selected, int selected_index,
                                 int row_count);
  // Saves the whole scene when closing; true when saved. Unset: saving is not available.
  std::function<bool()> SaveSceneForClose;
  // The second half of start-up, after the first show: the command line and the first file.
  void AfterShow(const std::vector<std::string>& args);
  void ExplorerDropDropped(const std::vector<std::string>& files);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void BuildMenus();
  void BuildToolBars();
  void BuildPanels();
  void BuildStatusBar();
  void BuildTimers();
  void ConnectCommands();
  void SetCommand(const QString& name, bool enabled);
  void SetVisible(const QString& name, bool visible);
  void SetChecked(const QString& name, bool checked);
  bool Checked(const QString& name) const;
  bool WidgetVisible(const QString& name) const;
  void SyncRenderModeChecks();
  // Runs a load (OpenFile without or with its dialog) inside the busy bracket, then refreshes
  // the status bar and the view.
  void RunLoad(bool show_dialog);
  void FreeScene();
  void AfterSceneClear();
  bool AskSaveBeforeClose();
  void StartViewer();
  void ApplyTopButtonWidth(int width);

  TMainFormState state_;
  QWidget* gl_panel_ = nullptr;
  TExplorerDrop* drop_ = nullptr;
  QLabel* status_panels_[7] = {};
  QLabel* lamp_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  int load_depth_ = 0;
  int pump_depth_ = 0;
  bool esc_latched_ = false;
  bool closing_ = false;
};

// The core hooks bound to the main window: message boxes (Qt), status texts, the busy lamp,
// the progress bar, the input-free message pump, the latched Esc, the redraw request, the open
// dialog and the import window.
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
  void SetImportLabel(const std::string& text) override;
  void ProcessMessages() override;
  bool EscPressedSinceLastQuery() override;
  void RedrawView() override;
  void CalcStatusBar() override;
  bool OpenFileDialog(const TOpenDialogRequest& request, std::vector<std::string>& names,
                      int& filter_index) override;
  void RunImportWindow(const TImportWindowView& view, const std::function<void()>& work) override;

 protected:
  QPointer<TglRender> window_;
};

// The open dialog's filter texts as Qt writes them ("Description (*.a *.b)"), in order.
QStringList OpenDialogNameFilters(const std::vector<TFileFilter>& filters);

}  // namespace vx
