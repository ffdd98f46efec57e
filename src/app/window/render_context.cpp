// The rebuilding of the OpenGL panel with a new context (Options > Hardware Acceleration), and
// the context of off-screen frames.
#include "app/caption_panel.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "display/offscreen_context.h"
#include "display/offscreen_render.h"
#include "model/annotations.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"

#include <QOpenGLWidget>
#include <QPointer>
#include <QSplitter>

#include <memory>
#include <vector>

namespace vx {

namespace {

// The view's context for off-screen frames while it has one.
struct TViewContext {
  QPointer<QOpenGLWidget> Panel;
  bool UsedPanel = false;
};

}  // namespace

void BindOffscreenContext(QWidget* view) {
  auto context = std::make_shared<TViewContext>();
  context->Panel = qobject_cast<QOpenGLWidget*>(view);
  TOffscreenContextBinding binding;
  binding.Acquire = [context] {
    context->UsedPanel = context->Panel && context->Panel->isValid();
    if (context->UsedPanel) {
      context->Panel->makeCurrent();
      return true;
    }
    std::string failure;
    return MakeOffscreenContextCurrent(failure);
  };
  binding.Release = [context] {
    if (context->UsedPanel && context->Panel) {
      context->Panel->doneCurrent();
    } else {
      ReleaseOffscreenContext();
    }
  };
  SetOffscreenContextBinding(std::move(binding));
}

bool TglRender::RecreateGLPanel() {
  if (full_screen_ || !gl_panel_) return false;
  // The panels that ride on the view move to the new one; the old panel goes with its context.
  std::vector<std::pair<QWidget*, bool>> riders;
  for (QWidget* panel : panels_.Floating) riders.emplace_back(panel, panel->isHidden());
  riders.emplace_back(panels_.Section, panels_.Section->isHidden());
  for (auto& [panel, hidden] : riders) panel->setParent(nullptr);
  QWidget* fresh = OpenGLContextAvailable() ? static_cast<QWidget*>(new TOpenGLPanel(this, nullptr))
                                            : new TPlainPanel(this, nullptr);
  QWidget* old = panels_.Splitter->replaceWidget(0, fresh);
  gl_panel_ = fresh;
  for (auto& [panel, hidden] : riders) {
    panel->setParent(fresh);
    panel->setHidden(hidden);
  }
  delete old;
  FreePictureTextures();
  fresh->show();
  ShowPanelsOfRecord();
  FormResize();
  SetMouseCursor(g.Input.InputCursorId);
  RedrawView();
  return true;
}

}  // namespace vx
