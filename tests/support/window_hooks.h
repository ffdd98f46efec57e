// The main window's hooks with scripted answers, for the tests that drive the real window: every
// message box is recorded and answered from a queue (then with its default), "Don't show me
// again." is ticked from a second queue, and the open and save dialogs answer from queues of
// their own (an empty queue: the dialog was cancelled) unless the real open dialog is asked for.
// Only test programs that link vx_app include this.
#pragma once

#include "app/main_window.h"

#include <deque>
#include <string>
#include <vector>

namespace vx::test {

class TWindowTestHooks : public TMainWindowHooks {
 public:
  struct TShown {
    std::string Text;
    bool WithCheck = false;
    std::string Caption;
  };
  std::vector<TShown> Messages;
  std::deque<int> Answers;
  std::deque<bool> Ticks;
  std::deque<std::vector<std::string>> OpenAnswers;
  int OpenFilterIndex = 1;  // the filter every answered open dialog reports
  int OpenDialogsShown = 0;
  bool RealOpenDialog = false;  // the window's own open dialog is shown instead of the queue
  struct TSaveAnswer {
    std::string Name;
    int FilterIndex = 1;
  };
  std::deque<TSaveAnswer> SaveAnswers;
  std::vector<TSaveDialogRequest> SaveRequests;

  const std::string& LastMessage() const {
    static const std::string none;
    return Messages.empty() ? none : Messages.back().Text;
  }

  int MessageDlg(const std::string& msg, TMsgDlgType, uint32_t buttons, int) override {
    Messages.push_back({msg, false, {}});
    return Next(buttons);
  }
  int CaptionedMessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType,
                          uint32_t buttons, int) override {
    Messages.push_back({msg, false, caption});
    return Next(buttons);
  }
  int MessageDlgWithCheck(const std::string& msg, TMsgDlgType, uint32_t buttons, int,
                          bool* dont_show) override {
    Messages.push_back({msg, true, {}});
    bool tick = false;
    if (!Ticks.empty()) {
      tick = Ticks.front();
      Ticks.pop_front();
    }
    if (dont_show) *dont_show = tick;
    return Next(buttons);
  }
  bool OpenFileDialog(const TOpenDialogRequest& request, std::vector<std::string>& names,
                      int& filter_index) override {
    ++OpenDialogsShown;
    if (RealOpenDialog) return TMainWindowHooks::OpenFileDialog(request, names, filter_index);
    if (OpenAnswers.empty()) return false;
    names = OpenAnswers.front();
    OpenAnswers.pop_front();
    filter_index = OpenFilterIndex;
    return true;
  }
  bool SaveFileDialog(const TSaveDialogRequest& request, std::string& name,
                      int& filter_index) override {
    SaveRequests.push_back(request);
    if (SaveAnswers.empty()) return false;
    name = SaveAnswers.front().Name;
    filter_index = SaveAnswers.front().FilterIndex;
    SaveAnswers.pop_front();
    return true;
  }

 private:
  int Next(uint32_t buttons) {
    if (Answers.empty()) return DefaultAnswer(buttons);
    const int a = Answers.front();
    Answers.pop_front();
    return a;
  }
};

}  // namespace vx::test
