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
  void SyncControls() override;
  void CalcStatusBar() override;
  void StatusBarUpdateSelected() override;
  void SetStatusPanel(int panel, const std::string& text) override;
  QWidget* DialogParent() override;

 private:
  TglRender& w_;
  TCommandContext context_;
};

}  // namespace vx
