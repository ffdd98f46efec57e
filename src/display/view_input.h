// The input switchboard of the 3D and 2D view: every press, move and release of the mouse in the
// view panel, the wheel, the keys that act on the view, the cursor choice and the events of the
// 3D mouse. It decides whether an event belongs to a tool (a pick), to a rectangle (zoom window,
// window selection, 2D move) or to the camera (rotate, pan, zoom), and hands it on.
//
// Everything here is headless: the main form's widget states (tool buttons down, panels shown,
// pages, combo items) are read and the tools are called through TViewInputHooks, whose
// defaults do nothing and answer "no hit"; the window binds its own implementation, tests a
// scripted one. Callees that exist in the display (picks, pick slots, rectangle selection,
// trackball, camera) are called directly.
//
// State: g.Input* fields and the shared navigation records (g.Input.ZoomInMode is the zoom-window
// state 0 off / 1 armed / 2 drawn, g.Pick.Modes.RubberBandActive the pending window selection,
// g.Pick.Modes.Move2DMode the armed 2D move, g.Pick.Modes.Text2DMode the waiting 2D text pick,
// g.Pick.Nav.MouseDragging / PanDragging / ZoomDragging the drag flags).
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

// Tool-panel page names the switchboard reads.
constexpr const char* kRepairPanel = "RepairPanel";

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

// The window side of the switchboard. Every method has a default that does nothing (queries
// answer from the model, or "no"); Trace is called with the method's name by every default
// action, so a scripted binding can record the calls and give answers by name (Answer).
class TViewInputHooks {
 public:
  virtual ~TViewInputHooks() = default;
  virtual void Trace(const std::string& /*name*/) {}
  virtual int Answer(const std::string& /*name*/, int fallback) { return fallback; }

  // ---- Form state ----
  // Mirrors the window's check states into the model (g.UiState.ViewChecks, g.UiState.SectionShown)
  // before an event is handled.
  virtual void SyncFormState() {}
  virtual int CurrentToolMode() { return Answer("CurrentToolMode", 0); }
  // Menu item ticked or tool button down ("Dim_SB1", "Explode_SB5", "ToolInformation_MI").
  virtual bool Checked(const std::string& name) { return Answer("Checked:" + name, 0) != 0; }
  // Panel shown ("DragNTransPanel", "ExplodePanel", "RepairPanel").
  virtual bool Visible(const std::string& name) { return Answer("Visible:" + name, 0) != 0; }
  // The name of the active page of a page control or page panel ("RepairPanel": "TabDelete").
  virtual std::string ActivePage(const std::string& /*name*/) { return std::string(); }
  virtual int ItemIndex(const std::string& name) { return Answer("ItemIndex:" + name, -1); }
  virtual int MinRubberBandSize() { return Answer("MinRubberBandSize", 0); }
  // The application and the main form (or the full-screen window) are active.
  virtual bool ApplicationActive() { return Answer("ApplicationActive", 1) != 0; }

  // ---- Form actions ----
  virtual void RefreshViewCombo() { Trace("RefreshViewCombo"); }
  virtual void StopAutoRotation() { Trace("StopAutoRotation"); }
  virtual void SetPanelText(const std::string& name, const std::string& /*text*/) {
    Trace("SetPanelText:" + name);
  }
  virtual void SetStatusPanel(int /*panel*/, const std::string& /*text*/) {
    Trace("SetStatusPanel");
  }
  virtual void Statusbar_Update_2DXY(int /*x*/, int /*y*/) { Trace("Statusbar_Update_2DXY"); }
  virtual void StatusBarUpdateSelected() { Trace("StatusBarUpdateSelected"); }
  virtual void SetEnabled(const std::string& name, bool /*on*/) { Trace("SetEnabled:" + name); }
  virtual void ShowPage(const std::string& control, const std::string& page) {
    Trace("ShowPage:" + control + ":" + page);
  }
  virtual void ShowControl(const std::string& name) { Trace("ShowControl:" + name); }
  virtual void StartTimerWheel() { Trace("StartTimerWheel"); }
  virtual void RestartHighlightTimer() { Trace("RestartHighlightTimer"); }
  virtual void FocusViewOnMouseMove() { Trace("FocusViewOnMouseMove"); }
  // The view's context menu at (x, y) (PopupPage chooses the page of hidden shells).
  virtual void ShowViewPopup(int /*x*/, int /*y*/) { Trace("ShowViewPopup"); }
  virtual void LeaveFullScreen() { Trace("LeaveFullScreen"); }
  // "Fit to Screen" (MM_View_ZoomFitClick); the default fits the camera.
  virtual void MM_View_ZoomFitClick();
  // The animated move of the camera to `target` (3D zoom window); the default jumps there.
  virtual void RunViewTransition(const TSavedView& target);

  // ---- Element list ----
  virtual void StoreListSelection() { Trace("StoreListSelection"); }
  // The element's row is selected; the default reads the shell's selection flag.
  virtual bool ShellRowSelected(int file, int shell);
  virtual void DeselectShellRow(int /*file*/, int /*shell*/) { Trace("DeselectShellRow"); }
  // Shows and selects the element's row; clear_selection deselects the other rows. The default
  // calls the element list's service.
  virtual void ShowShellInList(int file, int shell, bool clear_selection);
  virtual void RepaintList() { Trace("RepaintList"); }
  virtual void ScrollListToSelected() { Trace("ScrollListToSelected"); }
  // HintShells := the elements selected in the list.
  virtual void CollectSelectedElements() { Trace("CollectSelectedElements"); }
  virtual void EList_Function_FindInListClick() { Trace("EList_Function_FindInListClick"); }
  virtual void MM_EL_DeleteSelectionClick() { Trace("MM_EL_DeleteSelectionClick"); }

  // ---- Information, placement, layout ----
  virtual void RefreshInfoPanel() { Trace("RefreshInfoPanel"); }
  // The information tool's pick: 1 the whole part, 2 one shell.
  virtual int PickSelectKind() { return Answer("PickSelectKind", 2); }
  virtual void PlaceRef1KindChanged() { Trace("PlaceRef1KindChanged"); }
  virtual void SetPlaceRefChecked(int ref, bool /*checked*/) {
    Trace("SetPlaceRefChecked:" + std::to_string(ref));
  }
  virtual void DisablePlacementButtons() { Trace("DisablePlacementButtons"); }
  virtual void UpdatePlacementButtons() { Trace("UpdatePlacementButtons"); }
  virtual int GetPlaceRefKind(int ref) {
    return Answer("GetPlaceRefKind:" + std::to_string(ref), 0);
  }
  virtual void RefreshDragReadout() { Trace("RefreshDragReadout"); }
  virtual void DisableUndoButtons();

  // ---- Repair and painter ----
  virtual void RepairCreateTriangle(int /*x*/, int /*y*/) { Trace("RepairCreateTriangle"); }
  virtual void RepairPickMovePoint(int /*x*/, int /*y*/) { Trace("RepairPickMovePoint"); }
  virtual void AutoColorShells(int /*x*/, int /*y*/) { Trace("AutoColorShells"); }
  virtual void AutoColorSurfaces(int /*x*/, int /*y*/) { Trace("AutoColorSurfaces"); }

  // ---- Annotations and the hover readout ----
  virtual int HitTestPictureNote(int /*x*/, int /*y*/) { return Answer("HitTestPictureNote", -1); }
  virtual int HitTestAnnotationLabel(int /*x*/, int /*y*/) {
    return Answer("HitTestAnnotationLabel", -1);
  }
  virtual int HitTestAnnotationLeader(int /*x*/, int /*y*/, int& part) {
    part = Answer("LeaderPart", 1);
    return Answer("HitTestAnnotationLeader", -1);
  }
  // Dim_SB9 pressed and its click handler run (note mode), then the note editor on `index`.
  virtual void OpenNoteEditor(int /*index*/) { Trace("OpenNoteEditor"); }
  virtual void AnnotationDragMove(int /*x*/, int /*y*/) { Trace("AnnotationDragMove"); }
  virtual void AnnotationDragStart(int /*x*/, int /*y*/, int /*part*/) {
    Trace("AnnotationDragStart");
  }
  // The hover readout of the measuring tool; True when it changed what is shown.
  virtual bool HotPickMouseMove(int /*x*/, int /*y*/) { return Answer("HotPickMouseMove", 0) != 0; }
  virtual void HotPickMouseUp() { Trace("HotPickMouseUp"); }
  virtual void ClearHotPickReadout();
  // The measure button's creator by name: "CreateDimensionFromPicks", "CreateRadiusDimension",
  // "CreateThicknessDimension", "CreateClearanceDimension", or the button ("Dim_SB5".."Dim_SB9").
  virtual void CreateAnnotation(const std::string& creator) {
    Trace("CreateAnnotation:" + creator);
  }
  virtual void Dim_DeleteClick() { Trace("Dim_DeleteClick"); }

  // ---- Analysis, section ----
  virtual void PickDraftRefPlaneAt(int /*x*/, int /*y*/) { Trace("PickDraftRefPlaneAt"); }
  virtual void ApplyDraftRefPlane() { Trace("ApplyDraftRefPlane"); }
  virtual void MeasureThicknessAtPoint(int /*x*/, int /*y*/) { Trace("MeasureThicknessAtPoint"); }
  virtual void IndicateSectionAt(int /*x*/, int /*y*/) { Trace("IndicateSectionAt"); }

  // ---- Explode and part drag ----
  // The element picked for the explode tool (file, shell); with only, it becomes the sole
  // element of ExplodeShells.
  virtual void KeepExplodePart(int /*file*/, int /*shell*/, bool /*only*/) {
    Trace("KeepExplodePart");
  }
  virtual void ShowExplodeValues() { Trace("ShowExplodeValues"); }
  virtual void DragTransformMouse(int /*x*/, int /*y*/, bool /*ctrl*/) {
    Trace("DragTransformMouse");
  }
  virtual void CopyPositionToPickedShell() { Trace("CopyPositionToPickedShell"); }
  virtual void ResetPickedShellPosition() { Trace("ResetPickedShellPosition"); }
  // End of a part drag: the move (offset in g.Display.ExplodeOffset) or the rotation (angle in
  // g.Input.InputDragAngle) on the drag-and-translate panel (undo record, transform, readout) or on
  // the explode panel.
  virtual void FinishDragMove(bool /*explode_panel*/) { Trace("FinishDragMove"); }
  virtual void FinishDragRotate(bool /*explode_panel*/) { Trace("FinishDragRotate"); }

  // ---- 2D ----
  virtual void D2D_SelectClick() { Trace("D2D_SelectClick"); }
  virtual void MoveSelected2D(double /*dx*/, double /*dy*/) { Trace("MoveSelected2D"); }
  // Selects only text `index` and opens D2D_ChangeText on it.
  virtual void ShowChangeText(int /*index*/) { Trace("ShowChangeText"); }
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
