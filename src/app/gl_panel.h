// The OpenGL panel of the main window: a QOpenGLWidget with a compatibility-profile context.
// A paint refreshes the render state when it is marked for refresh, then draws one frame
// through the frame painter the display binds (Services().PaintFrame); until one is bound, and
// once the window has closed (g.Display.GLReady off), it only fills the view with the background
// colours. After the frame the automatic fast-move switch follows the frame rate. A resize sets
// the viewport (in logical pixels, with the screen's device pixel ratio beside it), the aspect
// ratio and the trackball area; a panel of height 0 keeps an aspect ratio of 1.
#pragma once

#include "display/view_input.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPointer>
#include <QWheelEvent>

#include <memory>

#include <QMenu>

namespace vx {

class T3DConnexionDevice;
class TglRender;

// True when the platform can make an OpenGL context (the off-screen test platform cannot).
bool OpenGLContextAvailable();
// Before the first rendering context of the run: without hardware acceleration the OpenGL
// library renders in software (Mesa's LIBGL_ALWAYS_SOFTWARE), unless the environment has
// already chosen. Mesa picks its driver once per process, so a changed choice takes effect at
// the next start.
void ChooseRenderer(bool hardware_acceleration);

// The panels' events in the view-input switchboard's terms (display/view_input.h): Qt buttons
// and modifiers become the design's shift state; the wheel gives its angle delta (120 a notch,
// parts of a notch add up). Shared by both panels; usable without a form (the hooks then are
// whatever is bound, by default none).
class TViewMouse {
 public:
  static void Press(QMouseEvent* e);
  static void Move(QWidget* panel, QMouseEvent* e);
  static void Release(QWidget* panel, QMouseEvent* e);
  static void Wheel(QWidget* panel, QWheelEvent* e);
};

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
TViewKey ViewKeyOf(int qt_key);
// The main form's key events (and those its controls pass on): FormKeyDown / FormKeyUp.
void ViewFormKeyDown(QKeyEvent* e);
void ViewFormKeyUp(QKeyEvent* e);
// The cursor of id (display/view_input.h) on the panel; the id is remembered. The screen
// cursors are set on the panel as well: during a drag the panel holds the mouse, so they show
// wherever the mouse goes. While the full-screen window is active its own table applies
// (FullScreenCursor).
void ApplyViewCursor(QWidget* panel, int id);
// The zoom window, window selection or 2D move line, while one is drawn, over a panel without
// a GL frame (over a frame the band is drawn with GL: display/rubber_band.h).
void PaintRubberBand(QWidget* panel);
// Off-screen frames are drawn in the OpenGL context of `view` while it has one (the process's
// window-less context otherwise).
void BindOffscreenContext(QWidget* view);

// The window side of the switchboard: runs the form's timers and commands, opens the view's
// context menu, and feeds the 3D mouse (when its daemon runs). Tools not part of this build
// keep the hooks' defaults.
class TViewInputBinding : public QObject, public TViewInputHooks {
 public:
  explicit TViewInputBinding(TglRender* form, QWidget* panel);
  ~TViewInputBinding() override;
  QMenu* LastPopup() const { return last_popup_; }

  // Copies the checks and panels of the window that the switchboard reads from the control
  // record (2D, rotation centre, perspective, section, the tool items, the tool panels shown)
  // into g.UiState; the panel's events call it before they reach the switchboard, as long as
  // the commands do not write the record themselves.

  int MinRubberBandSize() override;
  bool ApplicationActive() override;
  void StopRotationTimers() override;
  void StopHighlightTimer() override;
  void SetStatusPanel(int panel, const std::string& text) override;
  void StatusBarUpdateSelected() override;
  void StartTimerWheel() override;
  void RestartHighlightTimer() override;
  void FocusViewOnMouseMove() override;
  void ShowViewPopup(int x, int y) override;
  void LeaveFullScreen() override;
  void MM_View_ZoomFitClick() override;
  void EList_Function_FindInListClick() override;
  void MM_EL_DeleteSelectionClick() override;
  // The element list's rows (elements/element_list.h): the element's own row is selected, it
  // is deselected, the list is repainted or scrolled to its first selected row, and the
  // selected elements become the highlighted ones.
  void StoreListSelection() override;
  bool ShellRowSelected(int file, int shell) override;
  void DeselectShellRow(int file, int shell) override;
  void RepaintList() override;
  void ScrollListToSelected() override;
  void CollectSelectedElements() override;
  // The annotation tool (window/measure_panels.cpp).
  void CreateAnnotation(TAnnotationCreator creator) override;
  void AnnotationDragMove(int x, int y) override;
  void AnnotationDragStart(int x, int y, int part) override;
  void OpenNoteEditor(int index) override;
  void Dim_DeleteClick() override;
  void RefreshInfoPanel() override;

  // The section, transform, explode and placement tools (window/tool_input.cpp).
  void IndicateSectionAt(int x, int y) override;
  void KeepExplodePart(int file, int shell, bool only) override;
  void ShowExplodeValues() override;
  void DragTransformMouse(int x, int y, bool ctrl) override;
  void CopyPositionToPickedShell() override;
  void ResetPickedShellPosition() override;
  void FinishDragMove(bool explode_panel) override;
  void FinishDragRotate(bool explode_panel) override;
  void PlaceRef1KindChanged() override;
  void SetPlaceRefChecked(int ref, bool checked) override;
  void DisablePlacementButtons() override;
  void UpdatePlacementButtons() override;
  int GetPlaceRefKind(int ref) override;
  void RefreshDragReadout() override;
  // The repair tool's new-facet and move picks (window/tool_input.cpp).
  void RepairCreateTriangle(int x, int y) override;
  void AutoColorShells(int x, int y) override;
  void AutoColorSurfaces(int x, int y) override;
  void PickDraftRefPlaneAt(int x, int y) override;
  void ApplyDraftRefPlane() override;
  void RepairPickMovePoint(int x, int y) override;
  // The wall-thickness tool's point measurement.
  void MeasureThicknessAtPoint(int x, int y) override;

  // The 2D page (window/panel_2d.h).
  void D2D_SelectClick() override;
  void MoveSelected2D(double dx, double dy) override;
  void ShowChangeText(int index) override;

 private:
  TglRender* form_;
  QWidget* panel_;
  QPointer<QMenu> last_popup_;
  bool wheel_timer_connected_ = false;
  std::unique_ptr<T3DConnexionDevice> space_mouse_;
  QElapsedTimer clock_;
};

// The panel of a platform without OpenGL: the same size handling and the background, no frame.
class TPlainPanel : public QWidget {
 public:
  TPlainPanel(TglRender* form, QWidget* parent);
  TViewInputBinding* Input() const { return input_.get(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override { TViewMouse::Press(e); }
  void mouseMoveEvent(QMouseEvent* e) override { TViewMouse::Move(this, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { TViewMouse::Release(this, e); }
  void wheelEvent(QWheelEvent* e) override { TViewMouse::Wheel(this, e); }

 private:
  TglRender* form_;
  std::unique_ptr<TViewInputBinding> input_;
};

// Viewport (logical pixels, as the mouse counts), device pixel ratio, aspect ratio and trackball
// area of a w x h panel (logical pixels); the stand-in background.
void ApplyPanelSize(TglRender* form, QWidget* panel, int w, int h);
void PaintPanelBackground(TglRender* form, QWidget* panel);

class TOpenGLPanel : public QOpenGLWidget {
 public:
  TOpenGLPanel(TglRender* form, QWidget* parent);
  TViewInputBinding* Input() const { return input_.get(); }
  int PaintCount() const { return paints_; }
  bool GLReady() const { return gl_ready_; }
  // The size handling of a resize to w x h logical pixels (also used before any context).
  void ApplySize(int w, int h);

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* e) override { TViewMouse::Press(e); }
  void mouseMoveEvent(QMouseEvent* e) override { TViewMouse::Move(this, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { TViewMouse::Release(this, e); }
  void wheelEvent(QWheelEvent* e) override { TViewMouse::Wheel(this, e); }

 private:
  void PaintBackground();
  TglRender* form_;
  std::unique_ptr<TViewInputBinding> input_;
  int paints_ = 0;
  // The scene structure whose pick indexes were built after its first frame (StructureStamp),
  // and whether that build waits in the event queue.
  uint64_t indexed_structure_ = 0;
  bool index_build_queued_ = false;
  void QueuePickIndexBuild();
  bool gl_ready_ = false;
};

}  // namespace vx
