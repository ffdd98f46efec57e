#include "app/window/window_commands.h"

#include "app/main_window.h"
#include "app/small_controls.h"
#include "app/window/element_list_controller.h"

#include <QTimer>

namespace vx {

TWindowCommandSide::TWindowCommandSide(TglRender& w) : w_(w), context_(g, *this) {}

void TWindowCommandSide::RedrawView() { w_.RedrawView(); }
void TWindowCommandSide::PaintNow() { w_.OpenGLPanel()->repaint(); }
void TWindowCommandSide::SyncControls() { w_.SyncControls(); }
void TWindowCommandSide::RefreshRenderState() { w_.SetCurrentRenderState(); }
void TWindowCommandSide::RelayOut() {
  w_.Panels().Right->repaint();
  w_.FormResize();
}
void TWindowCommandSide::CalcStatusBar() { w_.CalcStatusBar(); }
void TWindowCommandSide::StatusBarUpdateSelected() { w_.StatusBarUpdateSelected(); }
void TWindowCommandSide::SetStatusPanel(int panel, const std::string& text) {
  w_.SetStatusPanel(panel, text);
}
void TWindowCommandSide::StatusReady() { w_.StatusReady(); }
void TWindowCommandSide::SetViewCursor(int id) { w_.SetMouseCursor(id); }
void TWindowCommandSide::RestartRunningRotation() {
  auto* timer = w_.findChild<QTimer*>(QStringLiteral("Timer_Rotate"));
  if (timer && timer->property("vxTag").toInt() > 0) {
    timer->stop();
    timer->start();
  }
}
void TWindowCommandSide::StartRotationTimer(int tag, float step_degrees) {
  w_.StartRotationTimer(tag, step_degrees);
}
void TWindowCommandSide::StartSlideShowTimer(TSlideShowTick next, int interval_ms) {
  w_.StartSlideShowTimer(next, interval_ms);
}
void TWindowCommandSide::StopSlideShowTimer() { w_.StopSlideShowTimer(); }
void TWindowCommandSide::RestartHighlightTimer(int interval_ms) {
  w_.RestartHighlightTimer(interval_ms);
}
void TWindowCommandSide::StopHighlightTimer() { w_.StopHighlightTimer(); }
void TWindowCommandSide::Switch2D3D(bool to_3d, bool fit) { w_.Switch2D3D(to_3d, fit); }
void TWindowCommandSide::FullScreen() { w_.FullscreenCommand(); }
bool TWindowCommandSide::RecreateView() { return w_.RecreateGLPanel(); }
int TWindowCommandSide::HelpContext() { return w_.HelpContext(); }
void TWindowCommandSide::ShowFindInList() { w_.ElementList().ShowFindDialog(); }
void TWindowCommandSide::ClearLayerList() { w_.Panels().LayerList->clear(); }
void TWindowCommandSide::Close() { w_.close(); }
QWidget* TWindowCommandSide::DialogParent() { return &w_; }

}  // namespace vx
