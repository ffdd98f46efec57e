// The input switchboard of the 3D and 2D view: every press, move and release of the mouse in the
// view panel, the wheel, the keys that act on the view, the cursor choice and the events of the
// 3D mouse. It decides whether an event belongs to a tool (a pick), to a rectangle (zoom window,
// window selection, 2D move) or to the camera (rotate, pan, zoom), and hands it on. What each
// tool does with a press, move and release is its row of the tool table
// (display/view_tool_input.h); the steps here are the ones all tools share.
//
// Everything here is headless. The state of the window's controls comes from the control
// record g.UiState (the active tool from CurrentToolMode(g.UiState), the tool panels' buttons,
// pages and combo items); what the switchboard changes there is written back to the record,
// followed by Ui().UiStateChanged(). The window's own actions (timers, the context menu, the
// status bar, the element list, the tools) go through TViewInputHooks, whose defaults do nothing
// and answer "no hit"; the window binds its implementation, tests a recording one. Callees that
// exist in the display (picks, pick slots, rectangle selection, trackball, camera) are called
// directly.
//
// State: g.Input fields and the shared navigation records (g.Input.ZoomInMode the zoom window,
// g.Pick.Modes.RubberBandActive the pending window selection, g.Pick.Modes.Move2DMode the armed
// 2D move, g.Pick.Modes.Text2DMode the waiting 2D text pick, g.Pick.Nav.MouseDragging /
// PanDragging / ZoomDragging the drag flags, g.Pick.PickSelectKind what the armed element pick
// of a tool panel takes: the whole part or, for the information tool, one shell).
//
// Coordinates are panel pixels from the top left (logical pixels).
#pragma once

#include <cstdint>
#include <string>

namespace vx {

class T3DConnexionDevice;
struct TSavedView;

enum class TViewButton { None, Left, Right, Middle };

// The shift state of a mouse or key event: modifiers and the buttons held.
struct TShiftState {
  bool Shift = false, Ctrl = false, Alt = false;
  bool Left = false, Right = false, Middle = false;
};

// Keys of FormKeyDown / FormKeyUp.
enum class TViewKey { Other, Shift, Escape, Delete, F };

// Panel cursor ids of SetMouseCursor (the screen ids are the cursor numbers themselves).
constexpr int kCursorRotate = 12;
constexpr int kCursorZoom = 13;
constexpr int kCursorRPMove = 18;
constexpr int kCursorRPRot = 19;
constexpr int kCursorMoveAnnotation = 21;
constexpr int kCursorPanelMove = 111;
constexpr int kCursorPanelMeasure = 114;
constexpr int kCursorPanelZoomWindow = 115;
constexpr int kCursorPanelPick = 116;
constexpr int kCursorPanelIndicateSection = 117;
constexpr int kCursorPanelPickText = 120;

// What a cursor id shows: the arrow, the hour-glass, or cursor image `Image` (11..21, kind
// Picture), for the whole screen or only for the view panel; Remember: any other id, only kept in
// CurrentCursorId.
struct TViewCursor {
  enum TKind { Arrow, HourGlass, Picture, Remember } Kind = Remember;
  bool Screen = false;
  int Image = 0;
};
TViewCursor ViewCursorFor(int id);

// The annotation a measure button creates when its picks are complete.
enum class TAnnotationCreator {
  DimensionFromPicks,  // "Auto" with both slots
  Radius,
  Thickness,
  Clearance,
  Vertex,
  Point,
  Edge,
  Box,
  Note,
};

// The window side of the switchboard. Every method has a default that does nothing; queries
// answer "no hit" or the value the window gives when nothing is open.
class TViewInputHooks {
 public:
  virtual ~TViewInputHooks() = default;

  // ---- Window ----
  // The smallest zoom window (screen height / 60); 0 takes every rectangle.
  virtual int MinRubberBandSize() { return 0; }
  // The application and the main form (or the full-screen window) are active.
  virtual bool ApplicationActive() { return true; }
  // Timer_Rotate stops (tag 0), and TimerFreeViewerLoader when its tag is 0.
  virtual void StopRotationTimers() {}
  virtual void StopHighlightTimer() {}     // TimerHighlite off
  virtual void RestartHighlightTimer() {}  // TimerHighlite from 600 ms again
  virtual void StartTimerWheel() {}        // TimerWheel from 1000 ms again
  virtual void SetStatusPanel(int /*panel*/, const std::string& /*text*/) {}
  virtual void Statusbar_Update_2DXY(int /*x*/, int /*y*/) {}
  virtual void StatusBarUpdateSelected() {}
  virtual void FocusViewOnMouseMove() {}
  // The view's context menu at (x, y) (PopupPage chooses the page of hidden shells).
  virtual void ShowViewPopup(int /*x*/, int /*y*/) {}
  virtual void LeaveFullScreen() {}
  // "Fit to Screen" (MM_View_ZoomFitClick); the default fits the camera.
  virtual void MM_View_ZoomFitClick();

  // ---- Element list ----
  virtual void StoreListSelection() {}
  // The element's row is selected; the default reads the shell's selection flag.
  virtual bool ShellRowSelected(int file, int shell);
  virtual void DeselectShellRow(int /*file*/, int /*shell*/) {}
  // Shows and selects the element's row; clear_selection deselects the other rows. The default
  // calls the element list's service.
  virtual void ShowShellInList(int file, int shell, bool clear_selection);
  virtual void RepaintList() {}
  virtual void ScrollListToSelected() {}
  // HintShells := the elements selected in the list.
  virtual void CollectSelectedElements() {}
  virtual void EList_Function_FindInListClick() {}
  virtual void MM_EL_DeleteSelectionClick() {}

  // ---- Information, placement, layout ----
  virtual void RefreshInfoPanel() {}
  virtual void PlaceRef1KindChanged() {}
  // The check mark of placement reference `ref` (1 or 2).
  virtual void SetPlaceRefChecked(int /*ref*/, bool /*checked*/) {}
  virtual void DisablePlacementButtons() {}
  virtual void UpdatePlacementButtons() {}
  // The pick kind of placement reference `ref` (1 or 2): 0 none .. 9 and above.
  virtual int GetPlaceRefKind(int /*ref*/) { return 0; }
  virtual void RefreshDragReadout() {}
  virtual void DisableUndoButtons();

  // ---- Repair and painter ----
  virtual void RepairCreateTriangle(int /*x*/, int /*y*/) {}
  virtual void RepairPickMovePoint(int /*x*/, int /*y*/) {}
  virtual void AutoColorShells(int /*x*/, int /*y*/) {}
  virtual void AutoColorSurfaces(int /*x*/, int /*y*/) {}

  // ---- Annotations and the hover readout ----
  // The hit tests and the hover readout of the display (display/annotation_hits.h,
  // display/hover_pick.h) by default.
  virtual int HitTestPictureNote(int x, int y);
  virtual int HitTestAnnotationLabel(int x, int y);
  virtual int HitTestAnnotationLeader(int x, int y, int& part);
  // Dim_SB9 pressed and its click handler run (note mode), then the note editor on `index`.
  virtual void OpenNoteEditor(int /*index*/) {}
  virtual void AnnotationDragMove(int /*x*/, int /*y*/) {}
  virtual void AnnotationDragStart(int /*x*/, int /*y*/, int /*part*/) {}
  // The hover readout of the measuring tool; True when it changed what is shown.
  virtual bool HotPickMouseMove(int x, int y);
  virtual void HotPickMouseUp();
  virtual void ClearHotPickReadout();
  virtual void CreateAnnotation(TAnnotationCreator /*creator*/) {}
  virtual void Dim_DeleteClick() {}

  // ---- Analysis, section ----
  virtual void PickDraftRefPlaneAt(int /*x*/, int /*y*/) {}
  // The reference planes are set to a picked plane (g.UiState.DraftAngle); the tool applies them.
  virtual void ApplyDraftRefPlane() {}
  virtual void MeasureThicknessAtPoint(int /*x*/, int /*y*/) {}
  virtual void IndicateSectionAt(int /*x*/, int /*y*/) {}

  // ---- Explode and part drag ----
  // The element picked for the explode tool (file, shell); with only, it becomes the sole
  // element of ExplodeShells.
  virtual void KeepExplodePart(int /*file*/, int /*shell*/, bool /*only*/) {}
  virtual void ShowExplodeValues() {}
  virtual void DragTransformMouse(int /*x*/, int /*y*/, bool /*ctrl*/) {}
  virtual void CopyPositionToPickedShell() {}
  virtual void ResetPickedShellPosition() {}
  // End of a part drag: the move (offset in g.Display.ExplodeOffset) or the rotation (angle in
  // g.Input.InputDragAngle) on the drag-and-translate panel (undo record, transform, readout) or on
  // the explode panel.
  virtual void FinishDragMove(bool /*explode_panel*/) {}
  virtual void FinishDragRotate(bool /*explode_panel*/) {}

  // ---- 2D ----
  virtual void D2D_SelectClick() {}
  virtual void MoveSelected2D(double /*dx*/, double /*dy*/) {}
  // Selects only text `index` and opens D2D_ChangeText on it.
  virtual void ShowChangeText(int /*index*/) {}
};

// The hooks in force (never null: unbound, the defaults). SetViewInputHooks(nullptr) unbinds.
TViewInputHooks& ViewInput();
void SetViewInputHooks(TViewInputHooks* hooks);

// ---- Mouse ----
void OpenGlPanelMouseDown(TViewButton button, TShiftState shift, int x, int y);
void OpenGlPanelMouseMove(TShiftState shift, int x, int y);
void OpenGlPanelMouseUp(TViewButton button, TShiftState shift, int x, int y);

// ---- Wheel ----
// One wheel message of `delta` units (120 a notch, positive forward). Parts of a notch, as fine
// wheels and touchpads send them, add up across messages (a turn of direction drops them).
void WMMouseWheel(int delta);
void TimerWheelTimer();
// Keeps ZoomFactor x HalfSize / EyeDistance within [0.00001, 50].
void ClampViewZoom();

// ---- Keys ----
// key: the key; in: the key is consumed (Other when handled).
void FormKeyDown(TViewKey& key, TShiftState shift);
void FormKeyDown_OnlyCursor_ESC(TViewKey& key, TShiftState shift);
void FormKeyUp(TViewKey key, TShiftState shift);

// ---- Cursors ----
// The one way to set the view's cursor: remembered in g.Input.InputCursorId, shown through Ui().
void SetMouseCursor(int id);
void UpdateMouseCursor(TShiftState shift);

// ---- Rubber band (drawn by the panel as an overlay while g.Display.DrawFlags.RubberBandKind != 0)
// ----
void BeginRubberBand(int x, int y);
void MoveRubberBand(int x, int y);
void EndRubberBand();

// ---- 3D mouse ----
// now_ms: a millisecond clock (never 0 in practice; 0 counts as "at rest").
void OnSensorInput(T3DConnexionDevice& device, uint32_t now_ms);
void SpaceMouseOnRotation(double x, double y, double z, double angle);
void SpaceMouseOnTranslation(double x, double y, double z, double length);
void OnKeyboardInput(int key, bool pressed);
// The 3D mouse acts: the application is active, the slide show off, no animation playing.
bool SpaceMouseMayAct();

}  // namespace vx
