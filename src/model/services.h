// Calls from the scene model and the readers into the subsystems built on top of them: the
// display, the main window and the subsystems this program does not contain yet. Each call is a
// named slot with an owner:
//
// - Display or Window: this program binds the slot (the display in InitDisplayServices, the
//   window when it is built), so the slot is needed. Calling a needed slot that is unbound is a
//   broken start-up or a test that left out a binding: an assertion fails naming the slot (a
//   build with NDEBUG does nothing instead). UnboundNeededServices() lists the needed slots
//   that have no binding.
// - ElementList, CustomViews: the element list binds them (InitElementServices,
//   elements/element_services.h); they are needed too.
// - Tools: the tools bind them (InitToolServices, tools/tool_services.h, and
//   InitAnnotationServices, tools/annotation_editing.h); they are needed too.
// - Animations: the window binds them with the Animation menu's commands; they are needed too.
// - LaterTools, Drawing2D: the slot belongs to a subsystem this program does not
//   contain. Unbound, a call does nothing and a question gets the answer given with the slot;
//   the comment at each slot says what that leaves undone.
//
// Callers may bind any slot (tests bind doubles); `slot = nullptr` unbinds it. Calls go to the
// slot directly (Services().ZoomToFit()); CallService and AskService do the same for code that
// passes the slot along.
#pragma once

#include "model/vector_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vx {

class TGeometry2D;
struct TSavedView;

// Who binds a slot.
enum class TServiceOwner : uint8_t {
  Display,      // InitDisplayServices (display/display_services.cpp)
  Window,       // the main window
  ElementList,  // the element list and the element tree
  CustomViews,  // custom views and view transitions
  Animations,   // animations and the slide show
  Tools,        // the tools (section, placement, explode, transforms, annotations, information)
  LaterTools,   // the layout and wall-thickness tools
  Drawing2D,    // the 2D drawing import and its panel
};

// True for the owners this program contains: their slots are needed.
constexpr bool IsBuiltOwner(TServiceOwner owner) {
  return owner == TServiceOwner::Display || owner == TServiceOwner::Window ||
         owner == TServiceOwner::ElementList || owner == TServiceOwner::CustomViews ||
         owner == TServiceOwner::Tools || owner == TServiceOwner::Animations;
}
const char* ServiceOwnerName(TServiceOwner owner);

class TServiceSlot;

// The slots of one TSceneServices in declaration order. Copying a TSceneServices copies the
// bindings; each instance keeps the list of its own slots.
class TServiceList {
 public:
  TServiceList() = default;
  TServiceList(const TServiceList&) = delete;
  TServiceList& operator=(const TServiceList&) { return *this; }
  void Add(TServiceSlot* slot) { slots_.push_back(slot); }
  const std::vector<TServiceSlot*>& Slots() const { return slots_; }

 private:
  std::vector<TServiceSlot*> slots_;
};

class TServiceSlot {
 public:
  TServiceSlot(const TServiceSlot&) = delete;
  TServiceSlot& operator=(const TServiceSlot&) = delete;
  const char* Name() const { return name_; }
  TServiceOwner Owner() const { return owner_; }
  bool Needed() const { return IsBuiltOwner(owner_); }
  virtual bool Bound() const = 0;

 protected:
  TServiceSlot(TServiceList& list, const char* name, TServiceOwner owner)
      : name_(name), owner_(owner) {
    list.Add(this);
  }
  ~TServiceSlot() = default;
  // A call found the slot unbound: an assertion for a needed slot, nothing for a later one.
  void ReportUnbound() const;

 private:
  const char* name_;
  TServiceOwner owner_;
};

template <class Signature>
class TService;

template <class R, class... A>
class TService<R(A...)> final : public TServiceSlot {
  using TAnswer = std::conditional_t<std::is_void_v<R>, char, R>;

 public:
  TService(TServiceList& list, const char* name, TServiceOwner owner)
      : TServiceSlot(list, name, owner) {}
  // `unbound_answer`: what a question gets while the slot is unbound.
  template <class V = R>
  requires(!std::is_void_v<V>)
      TService(TServiceList& list, const char* name, TServiceOwner owner, V unbound_answer)
      : TServiceSlot(list, name, owner), answer_(unbound_answer) {}

  // Copies the binding only (name and owner stay).
  TService& operator=(const TService& other) {
    fn_ = other.fn_;
    return *this;
  }
  TService& operator=(std::function<R(A...)> fn) {
    fn_ = std::move(fn);
    return *this;
  }
  TService& operator=(std::nullptr_t) {
    fn_ = nullptr;
    return *this;
  }

  bool Bound() const override { return static_cast<bool>(fn_); }
  explicit operator bool() const { return Bound(); }

  R operator()(A... args) const {
    if (fn_) return fn_(std::forward<A>(args)...);
    ReportUnbound();
    if constexpr (!std::is_void_v<R>) return answer_;
  }
  // The bound answer, or `unbound` (a needed slot reports itself unbound first).
  template <class V = R>
  requires(!std::is_void_v<V>) V Ask(V unbound, A... args)
  const {
    if (fn_) return fn_(std::forward<A>(args)...);
    ReportUnbound();
    return unbound;
  }

 private:
  std::function<R(A...)> fn_;
  [[no_unique_address]] TAnswer answer_{};
};

struct TSceneServices {
  TSceneServices() = default;
  TSceneServices(const TSceneServices&) = delete;
  TSceneServices& operator=(const TSceneServices&) = default;  // copies the bindings

  TServiceList Slots;  // first: every slot below enters it

  using O = TServiceOwner;

  // ---- Display ----
  // The camera's box, centre offset and scene size from the shown scene; zoom, pan, model offset
  // and rotation stay.
  TService<void()> ZoomToFit{Slots, "ZoomToFit", O::Display};
  // The "Fit to Screen" command: the camera fitted to what is shown, and a redraw.
  TService<void()> FitToScreen{Slots, "FitToScreen", O::Display};
  // The zoom-window mode ends (its check and buttons released, the default cursor).
  TService<void()> CancelZoomInMode{Slots, "CancelZoomInMode", O::Display};
  // The camera's half size := the largest edge of the shown scene.
  TService<void()> UpdateSceneRadius{Slots, "UpdateSceneRadius", O::Display};
  // Triangulates filled area `area` of the drawing (its boundary loops) and stores the stream
  // with SetAreaLoopSizes2D.
  TService<void(TGeometry2D& drawing, int area)> TessellateArea2D{Slots, "TessellateArea2D",
                                                                  O::Display};
  // Pick slots and the per-facet pick marks hold facet and vertex pointers: every operation
  // that frees or replaces nodes clears them.
  TService<void(int which)> ClearPickSlots{Slots, "ClearPickSlots", O::Display};  // 0 both, 1, 2
  TService<void(int file)> ClearFacetPickMarks{Slots, "ClearFacetPickMarks", O::Display};
  // Draws one frame of the main view into the GL context current now, at g.Display.Viewport
  // (logical pixels) times g.Display.DevicePixelRatio; returns its frame rate, 0 or below when
  // it was not measured.
  TService<float()> PaintFrame{Slots, "PaintFrame", O::Display, 0.0f};
  // The context the window has just made current: its capabilities are recorded and the fixed
  // OpenGL state (with the material's specular colour) is set.
  TService<void()> InitFrameContext{Slots, "InitFrameContext", O::Display};

  // ---- Window ----
  TService<void()> PaintScene{Slots, "PaintScene", O::Window};          // one frame at once
  TService<bool()> Is3DDisplay{Slots, "Is3DDisplay", O::Window, true};  // View > 3D ticked
  // The animated move of the 3D camera to `view` (fitted to the scene when zoom_fit; a jump
  // when animate is off or the setting "Use Animation" is).
  TService<void(const TSavedView& view, bool zoom_fit, bool animate)> StartViewTransition{
      Slots, "StartViewTransition", O::Window};
  TService<void(const std::string& entry)> AddRecentFile{Slots, "AddRecentFile", O::Window};
  TService<void(bool to_3d, bool fit)> Switch2D3D{Slots, "Switch2D3D", O::Window};
  // Display > Perspective View ticked or not: the camera's eye distance from its box when on,
  // the rotation about the screen centre given back when off.
  TService<void(bool on)> SetPerspectiveView{Slots, "SetPerspectiveView", O::Window};
  TService<void(bool enable)> EnableToolCommands{Slots, "EnableToolCommands", O::Window};
  TService<void(const std::string& file, int64_t offset)> ViewerOpenFile{Slots, "ViewerOpenFile",
                                                                         O::Window};
  TService<void()> HideAnalysisTools{Slots, "HideAnalysisTools", O::Window};
  // The save and publish commands enabled as the scene allows (after a tool that changes
  // facets gives the scene back).
  TService<void()> EnableSaveCommands{Slots, "EnableSaveCommands", O::Window};
  // In 3D, a tool page shown goes back to the element list (tools/tool_pages.h).
  TService<void()> RestoreElementListPanel{Slots, "RestoreElementListPanel", O::Window};
  // New scene, after the data went: tool commands disabled; in 3D mode the camera takes its
  // reset values (rotation and rotation centre kept), the standard views and the element
  // selection are dropped, the status bar shows an empty scene, smooth display is ticked; the
  // view-recall commands are disabled.
  TService<void()> AfterSceneClear{Slots, "AfterSceneClear", O::Window};
  // The "show annotations" and "show explosion" toggles follow the open tool and panels.
  TService<void()> UpdateToolToggleButtons{Slots, "UpdateToolToggleButtons", O::Window};

  // ---- Element list ----
  TService<void()> RebuildElementTree{Slots, "RebuildElementTree", O::ElementList};
  TService<void()> RefreshElementList{Slots, "RefreshElementList", O::ElementList};
  // New scene: the list's rows are emptied and its selection cleared.
  TService<void()> ClearElementList{Slots, "ClearElementList", O::ElementList};
  TService<void(int file)> ShowFileInList{Slots, "ShowFileInList", O::ElementList};
  TService<void(int file, int shell, bool clear_selection)> ShowShellInList{
      Slots, "ShowShellInList", O::ElementList};
  // The shells of `file` sorted by `key` (1 facets, 2 volume, 3 box volume, 4 bad edges, 5 name)
  // in `direction` (1 up, 2 down), renamed "Shell n" when `rename` is not 0; `shell` is the
  // shell whose new number the caller follows (0: none).
  TService<void(int file, int shell, int key, int rename, int direction)> SortElementTree{
      Slots, "SortElementTree", O::ElementList};

  // ---- Custom views and transitions ----
  TService<void(int index)> FillViewCombo{Slots, "FillViewCombo", O::CustomViews};
  // The views combo is refilled with no selection (a changed view is no stored view).
  TService<void()> RefreshViewCombo{Slots, "RefreshViewCombo", O::CustomViews};
  TService<void(int index)> DeleteCustomView{Slots, "DeleteCustomView", O::CustomViews};
  TService<void(int which)> ClearCustomViews{Slots, "ClearCustomViews",
                                             O::CustomViews};  // 0 all, 1 3D, 2 2D views
  // The animated standard-view move that refits the view keeping its rotation.
  TService<void()> AnimatedRefit{Slots, "AnimatedRefit", O::CustomViews};
  // Asks for a name and keeps the current state, explode transformations included, as a new
  // custom view; unbound nothing is kept.
  TService<void()> SaveCustomView{Slots, "SaveCustomView", O::CustomViews};
  // The viewer's start view (custom view, master view, animation or slide-show question).
  TService<void()> ApplyViewerStartSettings{Slots, "ApplyViewerStartSettings", O::CustomViews};

  // ---- Animations ----
  // Plays animation `index` (from 0) through its key-frame views.
  TService<void(int index, bool process_messages)> PlayAnimation{Slots, "PlayAnimation",
                                                                 O::Animations};
  // The slide show over the custom views starts (as Animation > Slide Show starts it).
  TService<void()> StartSlideShow{Slots, "StartSlideShow", O::Animations};

  // ---- Tools ----
  // The section plane `plane` (0 XY, 1 XZ, 2 YZ) at `position` (D := -position), shown in the
  // section panel, and the section on.
  TService<void(int plane, float position)> SetSectionPlane{Slots, "SetSectionPlane", O::Tools};
  // The elements changed under the open tools: the annotation tool runs its mode change again,
  // the placement tool both reference kinds.
  TService<void()> AnnotationModeChanged{Slots, "AnnotationModeChanged", O::Tools};
  TService<void()> PlacementRefKindsChanged{Slots, "PlacementRefKindsChanged", O::Tools};
  // The element list became empty: the painter, placement, draft-angle and annotation tools end
  // as their Done buttons end them.
  TService<void()> EndToolsOfEmptyList{Slots, "EndToolsOfEmptyList", O::Tools};
  // Another file became the active part: the placement tool resets its first reference, the
  // information tool shows the chosen file (the repair tool its page: RepairPartChanged).
  TService<void()> PlacementPartChanged{Slots, "PlacementPartChanged", O::Tools};
  TService<void()> InformationPartChanged{Slots, "InformationPartChanged", O::Tools};
  TService<void(int file, int shell)> UpdateSection{Slots, "UpdateSection", O::Tools};
  // The section plane at `position` (D := -position) with its contours recomputed, or with
  // `sync_only` only the section slider moved there.
  TService<void(bool sync_only, float position)> SetSectionPosition{Slots, "SetSectionPosition",
                                                                    O::Tools};
  TService<void()> SectionOff{Slots, "SectionOff", O::Tools};
  TService<void()> DisableUndoButtons{Slots, "DisableUndoButtons", O::Tools};
  // The explode tool closes as its Tools item would close it.
  TService<void()> CloseExplodeTool{Slots, "CloseExplodeTool", O::Tools};
  // The annotations follow a transform of the selected shells: MarkAnnotationsOfSelection
  // notes which of their ends lie on the selection before the transform; the Follow calls move
  // those ends with it (the rotation gets the negated centre) and drop what no longer measures
  // anything. ResetAnnotationShellRefs points one file's shell references at the whole file
  // (only those beyond its shell count when only_beyond_count).
  TService<void()> MarkAnnotationsOfSelection{Slots, "MarkAnnotationsOfSelection", O::Tools};
  TService<void(const TVector3& delta)> AnnotationsFollowMove{Slots, "AnnotationsFollowMove",
                                                              O::Tools};
  TService<void(const TVector3& minus_centre, const TVector3& axis, float angle_deg)>
      AnnotationsFollowRotate{Slots, "AnnotationsFollowRotate", O::Tools};
  TService<void(const TVector3& point, int plane)> AnnotationsFollowMirror{
      Slots, "AnnotationsFollowMirror", O::Tools};  // plane 0 X-Y, 1 X-Z, 2 Y-Z
  TService<void(const TVector3& centre, const TVector3& factors)> AnnotationsFollowScale{
      Slots, "AnnotationsFollowScale", O::Tools};
  TService<void(int file, bool only_beyond_count)> ResetAnnotationShellRefs{
      Slots, "ResetAnnotationShellRefs", O::Tools};
  // The label of annotation `index` made again from its values (mode 0; an angle's apex first),
  // as the scene reader asks for every annotation it reads.
  TService<void(int index, int mode)> UpdateDimensionText{Slots, "UpdateDimensionText", O::Tools};
  // The measuring tool's hover readout; unbound there is none to clear.
  TService<void()> ClearHotPickReadout{Slots, "ClearHotPickReadout", O::Tools};
  TService<void()> ResetHoverPickKind{Slots, "ResetHoverPickKind", O::Tools};  // kind := none
  // The view menu's Quick Note: a note placed at the view point (x, y) of the click; unbound the
  // item stays disabled.
  TService<void(int x, int y)> QuickNote{Slots, "QuickNote", O::Tools};
  // The texture of a background picture; unbound no picture has one.
  TService<void(void* texture)> FreeTextureList{Slots, "FreeTextureList", O::Tools};
  // The repair tool (tools/repair_tool.h). Another file became the active part: the tool shows
  // its page for it.
  TService<void()> RepairPartChanged{Slots, "RepairPartChanged", O::Tools};
  // Consistent and outward facets for a freshly read CAD file (the after-load step).
  TService<void(int file)> AutoOrientFacets{Slots, "AutoOrientFacets", O::Tools};
  TService<void()> CloseRepairTool{Slots, "CloseRepairTool", O::Tools};
  // The repair tool's own work when its page is left, for whatever page comes next (its
  // question about the shell relations included, so a tool opened over the repair tool has it
  // asked first); with page_closes false only the file is settled (the part stepping goes on
  // to repair the next part). True when the file was removed and the view is to be fitted.
  TService<bool(bool page_closes)> LeaveRepairPage{Slots, "LeaveRepairPage", O::Tools, false};

  // ---- Later tools (unbound: none of them is open, so nothing of theirs needs updating) ----
  TService<bool()> RPLayoutActive{Slots, "RPLayoutActive", O::LaterTools, false};
  // Build-platform tool after a load: show the file's name, disable undo, clear the picks.
  TService<void(const std::string& name)> RPLayoutFileLoaded{Slots, "RPLayoutFileLoaded",
                                                             O::LaterTools};
  // The wall-thickness analysis drops its working mesh.
  TService<void()> DiscardWallMesh{Slots, "DiscardWallMesh", O::LaterTools};
  // The layout tool shows the current file's name, disables its align button and refreshes the
  // drag-and-translate readout (the file numbers changed).
  TService<void()> LayoutToolFileChanged{Slots, "LayoutToolFileChanged", O::LaterTools};

  // ---- 2D drawings (unbound: no drawing is imported) ----
  TService<bool(const std::string& file)> Import2DCADFile{Slots, "Import2DCADFile", O::Drawing2D,
                                                          false};
  TService<bool()> Drawing2DExists{Slots, "Drawing2DExists", O::Drawing2D, false};
  // Clears the layer list, frees the drawing and its custom views, marks the 2D view invalid.
  TService<void()> DiscardDrawing2D{Slots, "DiscardDrawing2D", O::Drawing2D};
  TService<void(const std::string& name, const std::string& folder)> NameDrawing2D{
      Slots, "NameDrawing2D", O::Drawing2D};
  // Fills the layer list (first row focused) and switches to the 2D display.
  TService<void()> ShowDrawing2D{Slots, "ShowDrawing2D", O::Drawing2D};
};

TSceneServices& Services();

// The names of the needed slots of Services() that are unbound, in declaration order.
std::vector<std::string> UnboundNeededServices();

// Calls the slot (as slot(args...) does).
template <class S, class... A>
inline void CallService(const S& slot, A&&... args) {
  slot(std::forward<A>(args)...);
}

// The slot's answer, or `unbound` while it is unbound.
template <class R, class S, class... A>
inline R AskService(const S& slot, R unbound, A&&... args) {
  return slot.Ask(unbound, std::forward<A>(args)...);
}

}  // namespace vx
