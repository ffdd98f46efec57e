// The outcome of one read or write: a code and the message the user is shown for it.
//
// Readers and writers return a TStatus and open no boxes: the loader and the save commands
// show it once, when the work has ended. Warnings that do not end the work go to the report of
// the read or write (import/common/read_report.h, publish/writers.h), not into the status.
#pragma once

#include <string>
#include <utility>

namespace vx {

enum class TStatusCode : unsigned char {
  Ok = 0,
  Cancelled,  // the user stopped the work; nothing more to say
  Refused,    // a check before the work said no (a target that cannot be written, a format
              // this build does not have); nothing was done
  IoError,    // the system failed to read or write
  BadData,    // the input is damaged or is not of its format
  OutOfMemory,
  Failed,  // anything else
};

struct TStatus {
  TStatusCode Code = TStatusCode::Ok;
  // Exactly as shown to the user. Empty when there is nothing to show (success, a cancel, or a
  // failure that was already reported).
  std::string Message;

  bool Ok() const { return Code == TStatusCode::Ok; }

  static TStatus Success() { return {}; }
  static TStatus Cancel() { return {TStatusCode::Cancelled, {}}; }
  static TStatus Error(TStatusCode code, std::string message) { return {code, std::move(message)}; }
};

}  // namespace vx
