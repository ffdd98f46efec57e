// The window's service slots bound to do nothing, for programs that load and write scenes without
// a window: batch publishing and the benchmarks. A load, New Scene or a published file's start
// settings reach these slots; without a window there is nothing for them to show.
#pragma once

#include "model/display_records.h"
#include "model/services.h"

#include <cstdint>
#include <string>

namespace vx {

inline void BindWindowlessServices() {
  TSceneServices& s = Services();
  s.PaintScene = [] {};
  s.Is3DDisplay = [] { return true; };
  s.StartViewTransition = [](const TSavedView&, bool, bool) {};
  s.AddRecentFile = [](const std::string&) {};
  s.Switch2D3D = [](bool, bool) {};
  s.EnableToolCommands = [](bool) {};
  s.ViewerOpenFile = [](const std::string&, int64_t) {};
  s.HideAnalysisTools = [] {};
  s.AfterSceneClear = [] {};
  s.SetPerspectiveView = [](bool) {};
  s.EnableSaveCommands = [] {};
  s.RestoreElementListPanel = [] {};
  s.UpdateToolToggleButtons = [] {};
  s.PlayAnimation = [](int, bool) {};
  s.StartSlideShow = [] {};
}

}  // namespace vx
