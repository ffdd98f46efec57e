// Message hooks of the benchmark programs: nothing is shown; the first message of a failed load
// becomes the one-line error text of the report. The faceter options are answered with Read,
// with chord_height typed into the chord height when it is not empty.
#pragma once

#include "display/camera.h"
#include "elements/element_services.h"
#include "model/hooks.h"
#include "model/services.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The window's service slots that a load and New Scene reach, bound to do nothing: the
// benchmarks run without a window (the display's slots are bound by InitDisplayServices).
inline void BindBenchWindowServices() {
  vx::TSceneServices& s = vx::Services();
  s.PaintScene = [] {};
  s.Is3DDisplay = [] { return true; };
  s.StartViewTransition = [](const vx::TSavedView&, bool, bool) {};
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

// The services the program binds at start (the display's, the element list's, the annotations'
// and the tools'), with the window's bound to do nothing. False, with the names on stderr, when
// a needed slot is still unbound: the benchmark then stops before its first measurement instead
// of failing an assertion in the middle of one.
inline bool BindBenchServices(const char* program) {
  vx::InitDisplayServices();
  vx::InitElementServices();
  vx::InitAnnotationServices();
  vx::InitToolServices();
  BindBenchWindowServices();
  const std::vector<std::string> unbound = vx::UnboundNeededServices();
  if (unbound.empty()) return true;
  std::string names;
  for (const std::string& n : unbound) names += (names.empty() ? "" : ", ") + n;
  std::fprintf(stderr, "%s: needed services without a binding: %s\n", program, names.c_str());
  return false;
}

class TBenchHooks : public vx::TUiHooks {
 public:
  std::string first_message;
  std::string chord_height;
  int FaceterOptionsDialog(vx::TFaceterOptionsView& view) override {
    if (!chord_height.empty()) view.ChordEdit = chord_height;
    return vx::mrOk;
  }
  int MessageDlg(const std::string& msg, vx::TMsgDlgType, uint32_t buttons, int) override {
    if (first_message.empty()) {
      // One line: line breaks become blanks, runs of blanks one.
      for (char c : msg) {
        const char d = (c == '\r' || c == '\n') ? ' ' : c;
        if (d == ' ' && !first_message.empty() && first_message.back() == ' ') continue;
        first_message += d;
      }
    }
    return vx::DefaultAnswer(buttons);
  }
};
