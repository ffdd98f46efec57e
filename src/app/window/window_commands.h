// The main window's side of its commands: TCommandWindow over the window, and the context the
// window runs its commands with.
#pragma once

#include "app/commands/command_context.h"

namespace vx {

class TglRender;

class TWindowCommandSide : public TCommandWindow {
 public:
  explicit TWindowCommandSide(TglRender& w);
  TCommandContext& Context() { return context_; }

  void RedrawView() override;
  void PaintNow() override;
  void SyncControls() override;
  void RefreshRenderState() override;
  void RelayOut() override;
  void CalcStatusBar() override;
  void StatusBarUpdateSelected() override;
  void SetStatusPanel(int panel, const std::string& text) override;
  void StatusReady() override;
  void SetViewCursor(int id) override;
  void RestartRunningRotation() override;
  void StartRotationTimer(int tag, float step_degrees) override;
  void StartSlideShowTimer(TSlideShowTick next, int interval_ms) override;
  void StopSlideShowTimer() override;
  void RestartHighlightTimer(int interval_ms) override;
  void StopHighlightTimer() override;
  void Switch2D3D(bool to_3d, bool fit) override;
  void FullScreen() override;
  bool RecreateView() override;
  int HelpContext() override;
  void ShowFindInList() override;
  void ClearLayerList() override;
  void Close() override;
  QWidget* DialogParent() override;

 private:
  TglRender& w_;
  TCommandContext context_;
};

}  // namespace vx
