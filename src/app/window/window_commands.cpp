#include "app/window/window_commands.h"

#include "app/main_window.h"

namespace vx {

TWindowCommandSide::TWindowCommandSide(TglRender& w) : w_(w), context_(g, *this) {
  context_.Form = &w;
}

void TWindowCommandSide::RedrawView() { w_.RedrawView(); }
void TWindowCommandSide::SyncControls() { w_.SyncControls(); }
void TWindowCommandSide::CalcStatusBar() { w_.CalcStatusBar(); }
void TWindowCommandSide::StatusBarUpdateSelected() { w_.StatusBarUpdateSelected(); }
void TWindowCommandSide::SetStatusPanel(int panel, const std::string& text) {
  w_.SetStatusPanel(panel, text);
}
QWidget* TWindowCommandSide::DialogParent() { return &w_; }

}  // namespace vx
