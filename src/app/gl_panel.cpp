#include "app/gl_panel.h"

#include "app/glyph_outlines.h"
#include "app/main_window.h"
#include "app/resource_images.h"
#include "app/window/element_list_controller.h"
#include "app/window/panel_2d.h"
#include "app/window_rules.h"
#include "display/pick_index.h"
#include "display/rubber_band.h"
#include "display/spacemouse.h"
#include "display/trackball.h"
#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "model/globals.h"
#include "model/services.h"
#include "model/settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QOpenGLContext>
#include <QScreen>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <QPainter>
#include <QSurfaceFormat>
#include <cmath>
#include <cstdlib>

#include <algorithm>

namespace vx {

TOpenGLPanel::TOpenGLPanel(TglRender* form, QWidget* parent)
    : QOpenGLWidget(parent), form_(form), input_(std::make_unique<TViewInputBinding>(form, this)) {
  setObjectName(QStringLiteral("OpenGLPanel"));
  setMouseTracking(true);
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  setFormat(format);
  setMinimumSize(1, 1);
}

void TOpenGLPanel::initializeGL() {
  gl_ready_ = true;
  CallService(Services().InitFrameContext);
  if (!form_->CheckViewportFitsScreen()) return;
  BuildPanelFontLists(this);
}

void ChooseRenderer(bool hardware_acceleration) {
  if (!hardware_acceleration && !qEnvironmentVariableIsSet("LIBGL_ALWAYS_SOFTWARE"))
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
}

bool OpenGLContextAvailable() {
  // The off-screen platform (tests, headless runs) can make a bare context where Mesa allows it,
  // but cannot show an OpenGL widget.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
  QOpenGLContext probe;
  return probe.create();
}

void ApplyPanelSize(TglRender* form, QWidget* panel, int w, int h) {
  TMainFormState& s = form->State();
  s.TrackballWidth = w;
  s.TrackballHeight = h;
  g.Pick.Nav.TrackballWidth = w;
  g.Pick.Nav.TrackballHeight = h;
  // The viewport counts in the mouse's logical pixels; GL gets the device size from the ratio.
  g.Display.Viewport = TViewport{0, 0, w, h};
  g.Display.DevicePixelRatio = panel->devicePixelRatioF();
  g.Display.AspectRatio = h > 0 ? static_cast<double>(w) / h : 1.0;
}

void TOpenGLPanel::ApplySize(int w, int h) { ApplyPanelSize(form_, this, w, h); }

// ---- Events into the switchboard -------------------------------------------------------------

namespace {

TViewButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return TViewButton::Left;
    case Qt::RightButton:
      return TViewButton::Right;
    case Qt::MiddleButton:
      return TViewButton::Middle;
    default:
      return TViewButton::None;
  }
}

int PixelOf(qreal v) { return static_cast<int>(std::floor(v)); }

}  // namespace

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s;
  s.Shift = modifiers.testFlag(Qt::ShiftModifier);
  s.Ctrl = modifiers.testFlag(Qt::ControlModifier);
  s.Alt = modifiers.testFlag(Qt::AltModifier);
  s.Left = buttons.testFlag(Qt::LeftButton);
  s.Right = buttons.testFlag(Qt::RightButton);
  s.Middle = buttons.testFlag(Qt::MiddleButton);
  return s;
}

TViewKey ViewKeyOf(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Shift:
      return TViewKey::Shift;
    case Qt::Key_Escape:
      return TViewKey::Escape;
    case Qt::Key_Delete:
      return TViewKey::Delete;
    case Qt::Key_F:
      return TViewKey::F;
    default:
      return TViewKey::Other;
  }
}

namespace {

// A press or release of the full-screen window carries only its own button, no modifier keys.
TShiftState ButtonShiftState(QMouseEvent* e) {
  if (!g.Display.FullScreenActive) return ShiftStateOf(e->modifiers(), e->buttons());
  return ShiftStateOf(Qt::NoModifier, e->button());
}

}  // namespace

void TViewMouse::Press(QMouseEvent* e) {
  const TViewButton b = ButtonOf(e->button());
  if (b == TViewButton::None) return;
  OpenGlPanelMouseDown(b, ButtonShiftState(e), PixelOf(e->position().x()),
                       PixelOf(e->position().y()));
}

void TViewMouse::Move(QWidget*, QMouseEvent* e) {
  TShiftState s = ShiftStateOf(e->modifiers(), e->buttons());
  if (g.Display.FullScreenActive) s = FullScreenShiftState(s);
  OpenGlPanelMouseMove(s, PixelOf(e->position().x()), PixelOf(e->position().y()));
}

void TViewMouse::Release(QWidget*, QMouseEvent* e) {
  const TViewButton b = ButtonOf(e->button());
  if (b == TViewButton::None) return;
  OpenGlPanelMouseUp(b, ButtonShiftState(e), PixelOf(e->position().x()),
                     PixelOf(e->position().y()));
}

void TViewMouse::Wheel(QWidget* panel, QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta != 0) WMMouseWheel(delta);
  e->accept();
  if (panel) panel->update();
}

void ViewFormKeyDown(QKeyEvent* e) {
  TViewKey key = ViewKeyOf(e->key());
  if (key == TViewKey::Other) return;
  FormKeyDown(key, ShiftStateOf(e->modifiers(), QGuiApplication::mouseButtons()));
}

void ViewFormKeyUp(QKeyEvent* e) {
  if (e->isAutoRepeat() || e->key() != Qt::Key_Shift) return;
  FormKeyUp(ViewKeyOf(e->key()), ShiftStateOf(e->modifiers(), QGuiApplication::mouseButtons()));
}

void ApplyViewCursor(QWidget* panel, int id) {
  g.Input.InputCursorId = id;
  if (!panel) return;
  if (g.Display.FullScreenActive) {
    // The full-screen window has a table of its own; other ids leave the cursor alone.
    const int screen = FullScreenCursor(id);
    if (screen == 0) panel->unsetCursor();
    if (screen > 0) panel->setCursor(ScreenCursor(screen));
    return;
  }
  const TViewCursor c = ViewCursorFor(id);
  switch (c.Kind) {
    case TViewCursor::Arrow:
      panel->unsetCursor();
      break;
    case TViewCursor::HourGlass:
      panel->setCursor(Qt::WaitCursor);
      break;
    case TViewCursor::Picture:
      panel->setCursor(ScreenCursor(c.Image));
      break;
    case TViewCursor::Remember:
      break;
  }
}

void PaintRubberBand(QWidget* panel) {
  const int kind = g.Display.DrawFlags.RubberBandKind;
  if (kind != 1 && kind != 2) return;
  QPainter p(panel);
  // Cyan dashes over a dark outline: visible on light and dark backgrounds alike.
  const QPoint a(g.Input.RubberBandStartX, g.Input.RubberBandStartY),
      b(g.Input.RubberBandEndX, g.Input.RubberBandEndY);
  for (int pass = 0; pass < 2; ++pass) {
    QPen pen(pass == 0 ? QColor(0, 0, 0, 160) : QColor(0, 255, 255));
    pen.setWidth(1);
    if (pass == 1) pen.setDashPattern({4, 3});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (kind == 1) {
      p.drawRect(QRect(a, b).normalized());
    } else {
      p.drawLine(a, b);
    }
  }
}

// ---- The window side of the switchboard -------------------------------------------------------

TViewInputBinding::TViewInputBinding(TglRender* form, QWidget* panel) : form_(form), panel_(panel) {
  clock_.start();
  SetViewInputHooks(this);
  // The 3D mouse only when the user wants it ("UseSpaceMouse").
  if (LoadUseSpaceMouse())
    space_mouse_ = std::make_unique<T3DConnexionDevice>("Vexlora", MakeSpnavSource());
  if (space_mouse_ && space_mouse_->Loaded()) {
    T3DConnexionDevice* device = space_mouse_.get();
    device->SetOnSensorInput(
        [this, device] { OnSensorInput(*device, static_cast<uint32_t>(clock_.elapsed()) + 1); });
    device->SetOnKeyboardInput([](int key, bool pressed) { OnKeyboardInput(key, pressed); });
    device->OnRotation = [](double x, double y, double z, double a) {
      SpaceMouseOnRotation(x, y, z, a);
    };
    device->OnTranslation = [](double x, double y, double z, double l) {
      SpaceMouseOnTranslation(x, y, z, l);
    };
    auto* notifier = new QSocketNotifier(device->Fd(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [device] { device->ProcessEvents(); });
  }
}

TViewInputBinding::~TViewInputBinding() {
  if (&ViewInput() == this) SetViewInputHooks(nullptr);
}

int TViewInputBinding::MinRubberBandSize() {
  if (form_->State().MinRubberBandSize > 0) return form_->State().MinRubberBandSize;
  const QScreen* screen = panel_->screen() ? panel_->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() / 60 : 0;
}

bool TViewInputBinding::ApplicationActive() {
  return QGuiApplication::applicationState() == Qt::ApplicationActive &&
         (form_->isActiveWindow() || g.Display.FullScreenActive);
}

void TViewInputBinding::StopRotationTimers() { form_->StopRotationTimers(); }

void TViewInputBinding::StopHighlightTimer() { form_->StopHighlightTimer(); }

void TViewInputBinding::SetStatusPanel(int panel, const std::string& text) {
  form_->SetStatusPanel(panel, text);
}

void TViewInputBinding::StatusBarUpdateSelected() { form_->StatusBarUpdateSelected(); }

void TViewInputBinding::StartTimerWheel() {
  auto* timer = form_->findChild<QTimer*>(QStringLiteral("TimerWheel"));
  if (!timer) return;
  if (!wheel_timer_connected_) {
    connect(timer, &QTimer::timeout, this, [timer] {
      timer->stop();
      TimerWheelTimer();
    });
    wheel_timer_connected_ = true;
  }
  timer->start(1000);
}

void TViewInputBinding::RestartHighlightTimer() { form_->RestartHighlightTimer(); }

void TViewInputBinding::FocusViewOnMouseMove() { form_->FocusViewOnMouseMove(); }

void TViewInputBinding::ShowViewPopup(int x, int y) {
  last_popup_ = form_->ElementList().ShowViewPopup(x, y);
}

void TViewInputBinding::LeaveFullScreen() { form_->LeaveFullScreen(); }

void TViewInputBinding::D2D_SelectClick() { form_->Panel2DControl().SelectClick(); }
void TViewInputBinding::MoveSelected2D(double dx, double dy) {
  form_->Panel2DControl().MoveSelected(dx, dy);
}
void TViewInputBinding::ShowChangeText(int index) { form_->Panel2DControl().ShowChangeText(index); }

void TViewInputBinding::MM_View_ZoomFitClick() {
  if (!form_->RunCommand(TCommandId::FitToScreen)) TViewInputHooks::MM_View_ZoomFitClick();
}

void TViewInputBinding::EList_Function_FindInListClick() {
  form_->RunCommand(TCommandId::ElementsFindInList);
}

void TViewInputBinding::StoreListSelection() { vx::StoreListSelection(); }

bool TViewInputBinding::ShellRowSelected(int file, int shell) {
  const TVTNode* node = g.Scene.ElementTree.FindByIndex(file, shell);
  return node && RowSelected(RowOfNode(node));
}

void TViewInputBinding::DeselectShellRow(int file, int shell) {
  const int row = RowOfNode(g.Scene.ElementTree.FindByIndex(file, shell));
  if (row < 0) return;
  SetRowSelected(row, false);
  vx::StoreListSelection();
  ElementListView().SelectionChanged();
}

void TViewInputBinding::RepaintList() { ElementListView().Repaint(); }

void TViewInputBinding::ScrollListToSelected() {
  const int row = FirstSelectedRow();
  if (row >= 0) ElementListView().ScrollRowToTop(row);
}

void TViewInputBinding::CollectSelectedElements() {
  vx::CollectSelectedElements();
  g.Scene.HintShells = g.Scene.SelectedShells;
  g.Scene.SelectedShells.clear();
}

void TViewInputBinding::MM_EL_DeleteSelectionClick() {
  form_->RunCommand(TCommandId::DeleteSelection);
}

TPlainPanel::TPlainPanel(TglRender* form, QWidget* parent)
    : QWidget(parent), form_(form), input_(std::make_unique<TViewInputBinding>(form, this)) {
  setObjectName(QStringLiteral("OpenGLPanel"));
  setMinimumSize(1, 1);
  setMouseTracking(true);  // the hover readout and the 2D readout follow the mouse
}

void TPlainPanel::paintEvent(QPaintEvent*) {
  if (g.Display.CurrentRenderState.RefreshOnPaint) form_->SetCurrentRenderState();
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  PaintPanelBackground(form_, this);
  PaintRubberBand(this);
}

void TPlainPanel::resizeEvent(QResizeEvent*) { ApplyPanelSize(form_, this, width(), height()); }

void TOpenGLPanel::resizeGL(int, int) {
  // The widget's own size in logical pixels; ApplyPanelSize takes the device ratio itself.
  ApplySize(width(), height());
  form_->RedrawView();
}

void TOpenGLPanel::PaintBackground() { PaintPanelBackground(form_, this); }

void PaintPanelBackground(TglRender* /*form*/, QWidget* panel) {
  // Stand-in until the display draws the frame: the background, with its gradient when blended.
  const TRenderState& rs = g.Display.CurrentRenderState;
  const QColor base = QColor::fromRgbF(std::clamp(rs.BackgroundRed, 0.0f, 1.0f),
                                       std::clamp(rs.BackgroundGreen, 0.0f, 1.0f),
                                       std::clamp(rs.BackgroundBlue, 0.0f, 1.0f));
  QPainter p(panel);
  if (rs.BlendBackground) {
    auto shift = [&](float c) { return std::clamp(c + rs.BackgroundTop * 0.5f, 0.0f, 1.0f); };
    QLinearGradient gradient(0, 0, 0, panel->height());
    gradient.setColorAt(0, QColor::fromRgbF(shift(rs.BackgroundRed), shift(rs.BackgroundGreen),
                                            shift(rs.BackgroundBlue)));
    gradient.setColorAt(1, base);
    p.fillRect(panel->rect(), gradient);
  } else {
    p.fillRect(panel->rect(), base);
  }
}

void TOpenGLPanel::paintGL() {
  ++paints_;
  if (g.Display.CurrentRenderState.RefreshOnPaint) form_->SetCurrentRenderState();
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  float fps = 0;
  // While a preview or a film is drawn off-screen the shells hold that frame's states: the view
  // then draws no file (OffscreenDrawing with FileCountBeforeLoad 0).
  const int32_t files = g.Scene.FileCount;
  if (g.Display.OffscreenDrawing)
    g.Scene.FileCount = std::clamp(g.Load.FileCountBeforeLoad, 0, files);
  const bool frame = Services().PaintFrame && g.Display.GLReady;
  if (frame) {
    fps = Services().PaintFrame();
  } else {
    PaintBackground();
  }
  g.Scene.FileCount = files;
  UpdateFastMoveAuto(g.UiState.Display.FastMove == TFastMoveMode::Auto, fps,
                     g.Settings.FastMoveAutoOn, g.Settings.FastMoveAutoOff,
                     g.Display.FastMoveActive);
  // Over a frame the band is drawn with GL, into the frame (a painter after the frame's own GL
  // drawing does not reach it).
  if (frame) {
    DrawRubberBandXor();
  } else {
    PaintRubberBand(this);
  }
  QueuePickIndexBuild();
}

// After a load (or another change of the scene's structure) has been painted, the indexes of the
// large shells are built at once, on all cores, while the user looks at the frame: the first
// pick then finds them ready instead of building them on the click.
void TOpenGLPanel::QueuePickIndexBuild() {
  if (index_build_queued_ || indexed_structure_ == g.Scene.StructureStamp) return;
  index_build_queued_ = true;
  QTimer::singleShot(0, this, [this] {
    index_build_queued_ = false;
    indexed_structure_ = g.Scene.StructureStamp;
    PreparePickIndexes();
  });
}

}  // namespace vx
