// Calls from the scene model into subsystems built on top of it (display, tools, element list).
// Each is bound by its subsystem at start-up; unbound calls do nothing, so the model runs and is
// tested on its own.
#pragma once

#include <functional>

namespace vx {

struct TSceneServices {
  std::function<void()> ZoomToFit;                       // fit the camera to the scene
  std::function<void(int file, int shell)> UpdateSection;  // recompute section contours
  std::function<void()> RebuildElementTree;
  std::function<void()> RefreshElementList;
  std::function<void(int file, int shell, bool clear_selection)> ShowShellInList;
  std::function<void(int which)> ClearCustomViews;  // 0 all, 1 3D views only, 2 2D views only

  // Pick slots, the hover readout and the per-facet pick marks hold facet and vertex pointers:
  // every operation that frees or replaces nodes clears them.
  std::function<void(int which)> ClearPickSlots;  // 0 both, 1 or 2
  std::function<void()> ClearHotPickReadout;
  std::function<void(int file)> ClearFacetPickMarks;  // 0 = all files
  std::function<void()> ResetHoverPickKind;           // the hover hit's kind := 0 (none)

  std::function<void()> BuildTriangleStrips;  // strips of every shell that has none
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
};

TSceneServices& Services();

// Invokes a bound service, or nothing.
template <class F, class... A>
inline void CallService(const F& fn, A&&... args) {
  if (fn) fn(std::forward<A>(args)...);
}

}  // namespace vx
