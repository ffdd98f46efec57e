#include "import/common/read_report.h"

#include "model/globals.h"

#include <exception>
#include <utility>

namespace vx {

void TReadReport::Add(TReadMessage message) {
  if (message.Ends != TStatusCode::Ok && !ending_) ending_ = message;
  if (messages_.size() >= kMaxShown) {
    ++dropped_;
    return;
  }
  messages_.push_back(std::move(message));
}

std::string DroppedMessagesText(size_t count) {
  return std::to_string(count) + (count == 1 ? " further message" : " further messages") +
         " of this File are not shown.";
}

namespace {

// The one box of a load: a message of its report, or a question.
int LoadBox(const std::string& text, TMsgDlgType type, uint32_t buttons,
            const std::string& caption) {
  TUiHooks& ui = Ui();
  ui.SetMouseCursor(0);
  const int answer = caption.empty() ? CenteredMessageDlg(text, type, buttons)
                                     : ui.CaptionedMessageDlg(caption, text, type, buttons, 0);
  ui.StatusBusy();
  return answer;
}

void ShowBox(const TReadMessage& m) { LoadBox(m.Text, m.Box, mbOK, m.Caption); }

}  // namespace

int AskDuringRead(const std::string& text, TMsgDlgType type, uint32_t buttons,
                  const std::string& caption) {
  return LoadBox(text, type, buttons, caption);
}

void TReadReport::Show() {
  // Taken out first: a box may let the window run other work.
  const std::vector<TReadMessage> shown = std::move(messages_);
  const size_t dropped = dropped_;
  messages_.clear();
  ending_.reset();
  dropped_ = 0;
  for (const TReadMessage& m : shown) ShowBox(m);
  if (dropped > 0)
    ShowBox({TReadSeverity::Note, DroppedMessagesText(dropped), 0, TMsgDlgType::Information, ""});
}

TReadReportScope::TReadReportScope()
    : outer_(g.Load.ReadReport), exceptions_(std::uncaught_exceptions()) {
  if (!outer_) g.Load.ReadReport = &own_;
}

TReadReportScope::~TReadReportScope() {
  if (outer_) return;
  g.Load.ReadReport = nullptr;
  if (std::uncaught_exceptions() == exceptions_) own_.Show();
}

TReadReport& TReadReportScope::Report() { return outer_ ? *outer_ : own_; }

void TReadReportScope::Show() {
  if (!outer_) own_.Show();
}

void AddReadMessage(TReadMessage message) {
  if (g.Load.ReadReport) {
    g.Load.ReadReport->Add(std::move(message));
    return;
  }
  TReadReport once;
  once.Add(std::move(message));
  once.Show();
}

void ReportReadError(const std::string& text, int64_t line) {
  AddReadMessage({TReadSeverity::Error, text, line, TMsgDlgType::Error, ""});
}

void ReportReadWarning(const std::string& text, int64_t line) {
  AddReadMessage({TReadSeverity::Warning, text, line, TMsgDlgType::Warning, ""});
}

void ReportLoadError(const std::string& text, int64_t line, TStatusCode code) {
  AddReadMessage({TReadSeverity::Error, text, line, TMsgDlgType::Error, "", code});
  g.Load.LoadFailureReported = true;
}

TStatus LoadError(const std::string& text, TStatusCode code, int64_t line) {
  ReportLoadError(text, line, code);
  return TStatus::Error(code, text);
}

void ReportReadNote(const std::string& text, TMsgDlgType box, const std::string& caption) {
  AddReadMessage({TReadSeverity::Note, text, 0, box, caption});
}

}  // namespace vx
