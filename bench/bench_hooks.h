// Message hooks of the benchmark programs: nothing is shown; the first message of a failed load
// becomes the one-line error text of the report. The faceter options are answered with Read,
// with chord_height typed into the chord height when it is not empty.
#pragma once

#include "model/hooks.h"
#include "model/services.h"

#include <cstdint>
#include <string>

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
