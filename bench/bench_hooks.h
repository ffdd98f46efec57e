// Message hooks of the benchmark programs: nothing is shown; the first message of a failed load
// becomes the one-line error text of the report. The faceter options are answered with Read,
// with chord_height typed into the chord height when it is not empty.
#pragma once

#include "model/hooks.h"

#include <string>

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
