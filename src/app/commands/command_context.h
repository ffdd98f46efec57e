// What a command works on: the scene and the window control record, the window's side (redraw,
// showing the record on the controls, the status bar and the few things only the window can do),
// the questions it asks, and the little state the commands keep between runs. The main window
// builds one over itself (window/window_commands.h); a test builds one over a TCommandWindow of
// its own (the defaults do nothing), with no window at all.
//
// Message boxes and the open and save dialogs are the core hooks (Ui(), model/hooks.h); the
// element commands' dialogs are ElementDialogs() (elements/element_hooks.h); a dialog box of
// the window runs through ExecDialog (dialogs/dialog_support.h), parented to DialogParent().
#pragma once

#include "model/globals.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace vx {

// What the slide show's timer runs at its next tick: the next slide, or the show's start.
enum class TSlideShowTick : uint8_t { Next = 1, Restart = 2 };

// The window's side of the commands. Every method has a default that does nothing (queries:
// the answer of a window with nothing open).
class TCommandWindow {
 public:
  virtual ~TCommandWindow() = default;

  // ---- Redraw and controls ----
  // The view repaints once the event loop runs; PaintNow repaints it at once.
  virtual void RedrawView() {}
  virtual void PaintNow() {}
  // The controls show g.UiState (enabled, ticked, shown).
  virtual void SyncControls() {}
  // g.Display.CurrentRenderState filled from the controls, the settings and the camera.
  virtual void RefreshRenderState() {}
  // The form lays itself out again at the record's right-panel width.
  virtual void RelayOut() {}

  // ---- Status bar and cursor ----
  virtual void CalcStatusBar() {}
  virtual void StatusBarUpdateSelected() {}
  virtual void SetStatusPanel(int /*panel*/, const std::string& /*text*/) {}
  virtual void StatusReady() {}
  // The view's cursor (the ids of display/view_input.h), as the view shows it.
  virtual void SetViewCursor(int /*id*/) {}

  // ---- Timers ----
  // A running continuous rotation starts its next step afresh.
  virtual void RestartRunningRotation() {}
  // Timer_Rotate runs with this direction (1 about the screen's vertical axis, 2 about its
  // horizontal one) and step in degrees a tick.
  virtual void StartRotationTimer(int /*tag*/, float /*step_degrees*/) {}
  // The slide show's timer (TimerFreeViewerLoader, its start-up use over) fires once more after
  // interval_ms with `next`; Stop ends it.
  virtual void StartSlideShowTimer(TSlideShowTick /*next*/, int /*interval_ms*/) {}
  virtual void StopSlideShowTimer() {}
  virtual void RestartHighlightTimer(int /*interval_ms*/) {}
  virtual void StopHighlightTimer() {}

  // ---- The window itself ----
  // The switch between the 3D and the 2D mode (its panels, camera and commands).
  virtual void Switch2D3D(bool /*to_3d*/, bool /*fit*/) {}
  // The view on the whole screen.
  virtual void FullScreen() {}
  // The view rebuilt with a new rendering context; false when it could not be.
  virtual bool RecreateView() { return false; }
  // The help topic of what is open.
  virtual int HelpContext() { return 1000; }
  // The find dialog over the element list (modeless).
  virtual void ShowFindInList() {}
  // The 2D page's layer list is emptied with the drawing.
  virtual void ClearLayerList() {}
  // The window closes (with its question about unsaved changes).
  virtual void Close() {}
  // The owner of the dialogs a command opens (null: none).
  virtual QWidget* DialogParent() { return nullptr; }
};

// The questions the commands ask besides the core hooks' boxes and dialogs.
struct TCommandDialogs {
  // File > New Scene: given whether the 2D and 3D boxes are enabled and checked, the mask of
  // what to clear (0 = No). Unset: the New Scene dialog.
  std::function<int(bool enable_2d, bool check_2d, bool enable_3d, bool check_3d)> NewSceneOptions;
};

// What the commands keep between runs.
struct TCommandState {
  int LoadDepth = 0;                   // loads run by commands now (the window stays open)
  double UpdateCheckStart = 0;         // seconds since the epoch an update check started; 0 none
  bool RotScreenCenterMemory = false;  // Rotate about Screen Center while perspective is on
};

struct TCommandContext {
  TCommandContext(TProgramState& state, TCommandWindow& window)
      : Scene(state.Scene), UiState(state.UiState), Window(window) {}

  TSceneState& Scene;
  TUiState& UiState;
  TCommandWindow& Window;
  TCommandDialogs Dialogs;
  TCommandState State;

  bool Is3DMode() const { return !UiState.ViewChecks.Mode2D; }
  void Redraw() const { Window.RedrawView(); }
  void Sync() const { Window.SyncControls(); }
};

}  // namespace vx
