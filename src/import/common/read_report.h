// The messages of one read. Readers do not open message boxes while they read: they add their
// messages here, and the report is shown once when the read has ended, each message in its own
// box, in the order the reader found them. Questions that need an answer during the read
// ("Cancel loading?", a missing inline file, whether to replace the 2D drawing) are asked at
// once through AskDuringRead. Below the window these two are the only ways a load reaches the
// user.
//
// The loader opens the report of a load (LoadByType); a reader run on its own opens one with its
// TReadRun, so its messages are shown when it returns.
#pragma once

#include "model/hooks.h"
#include "model/status.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

enum class TReadSeverity { Note, Warning, Error };

struct TReadMessage {
  TReadSeverity Severity = TReadSeverity::Note;
  std::string Text;  // exactly as shown
  int64_t Line = 0;  // text formats: the line of the file it concerns, from 1 (0: none)
  TMsgDlgType Box = TMsgDlgType::Information;
  std::string Caption;  // empty: the caption of the box type
  // The error that ended the read, and of what kind (Ok: the read went on after it).
  TStatusCode Ends = TStatusCode::Ok;
};

class TReadReport {
 public:
  // A hostile file can ask for a message per element; beyond this many, the rest are counted and
  // named in one closing box.
  static constexpr size_t kMaxShown = 20;

  void Add(TReadMessage message);
  const std::vector<TReadMessage>& Messages() const { return messages_; }
  // The first message that ended the read (also when it was beyond kMaxShown), or null.
  const TReadMessage* EndingError() const { return ending_ ? &*ending_ : nullptr; }
  bool Empty() const { return messages_.empty(); }
  // Shows every message in order (normal cursor before each box, busy after it) and empties the
  // report.
  void Show();

 private:
  std::vector<TReadMessage> messages_;
  std::optional<TReadMessage> ending_;
  size_t dropped_ = 0;
};

// The text of the closing box of a report that dropped `count` messages.
std::string DroppedMessagesText(size_t count);

// Opens the report of a read. The outermost scope owns the report and shows it when it ends
// (not while an exception unwinds it) or when Show() is called; a scope opened inside another
// adds to the outer report.
class TReadReportScope {
 public:
  TReadReportScope();
  ~TReadReportScope();
  TReadReportScope(const TReadReportScope&) = delete;
  TReadReportScope& operator=(const TReadReportScope&) = delete;

  TReadReport& Report();
  // Outermost scope: shows the messages collected so far. Inner scope: nothing.
  void Show();

 private:
  TReadReport own_;
  TReadReport* outer_;
  int exceptions_;
};

// Adds a message to the open report; with no report open it is shown at once.
void AddReadMessage(TReadMessage message);
void ReportReadError(const std::string& text, int64_t line = 0);
void ReportReadWarning(const std::string& text, int64_t line = 0);
// An error that ends a read: the error, and LoadFailureReported so that the dispatcher adds no
// second message. `line`: the line of a text file it concerns (0: none).
void ReportLoadError(const std::string& text, int64_t line = 0,
                     TStatusCode code = TStatusCode::BadData);
// The same, returned as the read's status (whose message is then in the report already).
TStatus LoadError(const std::string& text, TStatusCode code = TStatusCode::BadData,
                  int64_t line = 0);
// A message that is no warning: an information box, or another box type (a plain box is
// TMsgDlgType::Custom), optionally with its own caption.
void ReportReadNote(const std::string& text, TMsgDlgType box = TMsgDlgType::Information,
                    const std::string& caption = std::string());

// A question that belongs to the load itself and cannot wait for its end: asked at once with
// the normal cursor, the busy state back after it. Returns the button pressed. `caption`, when
// given, replaces the caption of the box type.
int AskDuringRead(const std::string& text, TMsgDlgType type, uint32_t buttons,
                  const std::string& caption = std::string());

}  // namespace vx
