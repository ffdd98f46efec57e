// What a command works on: the scene and the window control record, the window's side (redraw,
// showing the record on the controls, the status bar) and the questions it asks. The main window
// builds one over itself; a test builds one over its own window double (the defaults of
// TCommandWindow do nothing), with no window at all.
//
// Message boxes and the open and save dialogs are the core hooks (Ui(), model/hooks.h); the
// element commands' dialogs are ElementDialogs() (elements/element_hooks.h); a dialog box of
// the window runs through ExecDialog (dialogs/dialog_support.h).
#pragma once

#include "model/globals.h"

#include <string>

class QWidget;

namespace vx {

class TglRender;

// The window's side of the commands. Every method has a default that does nothing.
class TCommandWindow {
 public:
  virtual ~TCommandWindow() = default;
  // The view repaints once the event loop runs.
  virtual void RedrawView() {}
  // The controls show g.UiState (enabled, ticked, shown).
  virtual void SyncControls() {}
  // The status bar's counts, its current file, and one of its panels.
  virtual void CalcStatusBar() {}
  virtual void StatusBarUpdateSelected() {}
  virtual void SetStatusPanel(int /*panel*/, const std::string& /*text*/) {}
  // The owner of the dialogs a command opens (null: none).
  virtual QWidget* DialogParent() { return nullptr; }
};

struct TCommandContext {
  TCommandContext(TProgramState& state, TCommandWindow& window)
      : Scene(state.Scene), UiState(state.UiState), Window(window) {}

  TSceneState& Scene;
  TUiState& UiState;
  TCommandWindow& Window;
  // The main window while some of its commands still live there; null without one.
  TglRender* Form = nullptr;

  bool Is3DMode() const { return !UiState.ViewChecks.Mode2D; }
  void Redraw() const { Window.RedrawView(); }
  void Sync() const { Window.SyncControls(); }
};

}  // namespace vx
