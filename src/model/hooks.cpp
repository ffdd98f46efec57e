#include "model/hooks.h"

#include "model/dialog_answers.h"

namespace vx {

namespace {
TUiHooks silent_hooks;
TUiHooks* bound_hooks = &silent_hooks;
}  // namespace

int DefaultAnswer(uint32_t buttons) {
  if (buttons & mbYes) return mrYes;
  if (buttons & mbOK) return mrOk;
  if (buttons & mbNo) return mrNo;
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbAbort) return mrAbort;
  if (buttons & mbRetry) return mrRetry;
  if (buttons & mbIgnore) return mrIgnore;
  if (buttons & mbAll) return mrAll;
  return mrOk;
}

int TUiHooks::MessageDlg(const std::string&, TMsgDlgType, uint32_t buttons, int) {
  return DefaultAnswer(buttons);
}

int TUiHooks::MessageDlgWithCheck(const std::string& msg, TMsgDlgType type, uint32_t buttons,
                                  int help_ctx, bool* dont_show_again) {
  if (dont_show_again) *dont_show_again = false;
  return MessageDlg(msg, type, buttons, help_ctx);
}

int TUiHooks::CaptionedMessageDlg(const std::string&, const std::string& msg, TMsgDlgType type,
                                  uint32_t buttons, int help_ctx) {
  return MessageDlg(msg, type, buttons, help_ctx);
}

int TScriptedHooks::MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int) {
  Messages.push_back({msg, type, buttons, std::string()});
  if (Answers.empty()) return DefaultAnswer(buttons);
  int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

int TScriptedHooks::MessageDlgWithCheck(const std::string& msg, TMsgDlgType type, uint32_t buttons,
                                        int help_ctx, bool* dont_show_again) {
  bool checked = false;
  if (!DontShowAgainAnswers.empty()) {
    checked = DontShowAgainAnswers.front();
    DontShowAgainAnswers.pop_front();
  }
  if (dont_show_again) *dont_show_again = checked;
  return MessageDlg(msg, type, buttons, help_ctx);
}

int TScriptedHooks::CaptionedMessageDlg(const std::string& caption, const std::string& msg,
                                        TMsgDlgType type, uint32_t buttons, int help_ctx) {
  const int answer = MessageDlg(msg, type, buttons, help_ctx);
  Messages.back().Caption = caption;
  return answer;
}

bool TScriptedHooks::EscPressedSinceLastQuery() {
  if (EscPresses <= 0) return false;
  --EscPresses;
  return true;
}

bool TScriptedHooks::OpenFileDialog(const TOpenDialogRequest& request,
                                    std::vector<std::string>& names, int& filter_index) {
  DialogRequests.push_back(request);
  if (DialogAnswers.empty()) return false;
  names = DialogAnswers.front().Names;
  filter_index = DialogAnswers.front().FilterIndex;
  DialogAnswers.pop_front();
  return true;
}

bool TScriptedHooks::SaveFileDialog(const TSaveDialogRequest& request, std::string& name,
                                    int& filter_index) {
  SaveRequests.push_back(request);
  if (SaveAnswers.empty()) return false;
  name = SaveAnswers.front().Name;
  filter_index = SaveAnswers.front().FilterIndex;
  SaveAnswers.pop_front();
  return true;
}

int TScriptedHooks::FaceterOptionsDialog(TFaceterOptionsView& view) {
  FaceterRequests.push_back(view);
  if (FaceterAnswers.empty()) return mrOk;
  FaceterAnswer answer = std::move(FaceterAnswers.front());
  FaceterAnswers.pop_front();
  if (answer.Edit) answer.Edit(view);
  if (answer.Result == mrOk && answer.ReadAll) view.ReadAll = true;
  return answer.Result;
}

int TScriptedHooks::OptionsDialog(TOptionsDialogView& view) {
  OptionsRequests.push_back(view);
  if (OptionsAnswers.empty()) return mrOk;
  OptionsAnswer answer = std::move(OptionsAnswers.front());
  OptionsAnswers.pop_front();
  if (answer.Edit) answer.Edit(view);
  return answer.Result;
}

TUiHooks& Ui() { return *bound_hooks; }

void SetUiHooks(TUiHooks* hooks) { bound_hooks = hooks ? hooks : &silent_hooks; }

int CenteredMessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int help_ctx) {
  return Ui().MessageDlg(msg, type, buttons, help_ctx);
}

int MessageDlgDontShowAgain(const std::string& msg, TMsgDlgType type, uint32_t buttons,
                            int help_ctx, const std::string& setting_name) {
  if (LoadDialogAnswer(setting_name)) return 0;
  bool dont_show = false;
  int result = Ui().MessageDlgWithCheck(msg, type, buttons, help_ctx, &dont_show);
  if (dont_show) SaveDialogAnswer(setting_name, true);
  return result;
}

}  // namespace vx
