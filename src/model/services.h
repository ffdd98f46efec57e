// Calls from the scene model into subsystems built on top of it (display, tools, element list).
// Each is bound by its subsystem at start-up; unbound calls do nothing, so the model runs and is
// tested on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

class TGeometry2D;

struct TSceneServices {
  std::function<void()> ZoomToFit;                         // fit the camera to the scene
  std::function<void(int file, int shell)> UpdateSection;  // recompute section contours
  std::function<void()> RebuildElementTree;
  std::function<void()> RefreshElementList;
  // Triangulates filled area `area` of the drawing (its boundary loops) and stores the stream
  // with SetAreaLoopSizes2D.
  std::function<void(TGeometry2D& drawing, int area)> TessellateArea2D;

  // ---- File loading (opening files, after-load processing) ----
  std::function<void()> PaintScene;  // one frame at once
  std::function<void()> SectionOff;
  std::function<bool()> Is3DDisplay;              // View > 3D ticked (unbound: true)
  std::function<bool()> RPLayoutActive;           // build-platform tool on (unbound: false)
  std::function<void()> RestoreElementListPanel;  // and update the right panel at once
  // Build-platform tool after a load: show the file's name, disable undo, clear the picks.
  std::function<void(const std::string& name)> RPLayoutFileLoaded;
  std::function<void(int index)> FillViewCombo;
  std::function<void(int file)> ShowFileInList;  // file node of the element list
  std::function<void(const std::string& entry)> AddRecentFile;
  std::function<void(bool to_3d, bool force)> Switch2D3D;
  std::function<void(bool enable)> EnableToolCommands;
  std::function<void(int file)> AutoOrientFacets;
  std::function<void()> UpdateSceneRadius;  // camera scene radius := SceneRadius
  std::function<void(int file, int shell, int key, int mode, int direction)> SortElementTree;
  std::function<void()> AnimatedRefit;  // standard-view move keeping rotation
  std::function<void()> ApplyViewerStartSettings;
  std::function<void(const std::string& file, int64_t offset)> ViewerOpenFile;
  std::function<void()> HideAnalysisTools;
  std::function<void(int first)> FreeAnnotationsFrom;  // free and pack from index `first`
  std::function<void(int index)> DeleteCustomView;
  // 2D drawings.
  std::function<bool(const std::string& file)> Import2DCADFile;
  std::function<bool()> Drawing2DExists;
  // Clears the layer list, frees the drawing and its custom views, marks the 2D view invalid.
  std::function<void()> DiscardDrawing2D;
  std::function<void(const std::string& name, const std::string& folder)> NameDrawing2D;
  // Fills the layer list (first row focused) and switches to the 2D display.
  std::function<void()> ShowDrawing2D;
  std::function<void(int file, int shell, bool clear_selection)> ShowShellInList;
  std::function<void(int which)> ClearCustomViews;  // 0 all, 1 3D views only, 2 2D views only

  // Pick slots, the hover readout and the per-facet pick marks hold facet and vertex pointers:
  // every operation that frees or replaces nodes clears them.
  std::function<void(int which)> ClearPickSlots;  // 0 both, 1 or 2
  std::function<void()> ClearHotPickReadout;
  std::function<void(int file)> ClearFacetPickMarks;  // 0 = all files
  std::function<void()> ResetHoverPickKind;           // the hover hit's kind := 0 (none)

  std::function<void(void* texture)> FreeTextureList;

  // Tools and window.
  std::function<void()> DisableUndoButtons;  // before shells or files are deleted or replaced
  std::function<void()> CloseRepairTool;
  // The layout tool shows the current file's name, disables its align button and refreshes the
  // drag-and-translate readout (the file numbers changed).
  std::function<void()> LayoutToolFileChanged;
  // New scene, before the data go: the zoom-in mode ends, the element list is emptied.
  std::function<void()> BeforeSceneClear;
  // New scene, after the data went: tool commands disabled; in 3D mode the camera takes its
  // reset values (rotation and rotation centre kept), the section plane's D := 0, the standard
  // views and the element selection are dropped, the status bar shows an empty scene, smooth
  // display is ticked (and a running layout tool is finished); the view-recall commands are
  // disabled and the previous and saved views become invalid.
  std::function<void()> AfterSceneClear;

  // ---- Main window ----
  // Draws one frame of the main view into the GL context current now (viewport width and
  // height in device pixels); returns its frame rate, 0 when it was not measured.
  std::function<float(int width, int height)> PaintFrame;
  // Sets the fixed OpenGL state in a context the window has just made current.
  std::function<void()> InitFrameContext;
};

TSceneServices& Services();

// Invokes a bound service, or nothing.
template <class F, class... A>
inline void CallService(const F& fn, A&&... args) {
  if (fn) fn(std::forward<A>(args)...);
}

// Invokes a bound service that answers, or returns `unbound`.
template <class R, class F, class... A>
inline R AskService(const F& fn, R unbound, A&&... args) {
  return fn ? fn(std::forward<A>(args)...) : unbound;
}

}  // namespace vx
