// The buffered byte and line reader of the text formats. A binding reads one source through its
// own 1024-byte buffer, so bindings are independent of each other and text reads can nest. Every
// byte taken counts in g.Load.BytesRead (progress); a line that runs into the end of the input
// sets g.Mesh.OperationFailed. Inside a line longer than kLongLinePump bytes the window catches
// up and Esc is asked about (PumpLoadMessages) every kLongLinePump bytes; a cancelled read ends
// the line there as the end of the input does, without OperationFailed.
#pragma once

#include "model/byte_source.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

class TLineReaderBinding {
 public:
  static constexpr int64_t kLongLinePump = 65536;

  // Starts with an empty buffer and clear end and CR states. The source must outlive the
  // binding; the input may be hostile (any bytes, any length).
  explicit TLineReaderBinding(TByteSource& source);
  TLineReaderBinding(const TLineReaderBinding&) = delete;
  TLineReaderBinding& operator=(const TLineReaderBinding&) = delete;

  // The next byte, or LF at the end (LineReaderEOF is then set).
  char ReadBufferedChar();
  // Refills the buffer with up to 1024 bytes; `count` receives the number read.
  void FillLineBuffer(int& count);

  // One cleaned line: runs of blanks become one, leading blanks vanish, ',' becomes '.', and the
  // result is trimmed. Exact: an empty line is returned as such; else empty lines are skipped.
  // Reaching the end sets OperationFailed.
  void ReadTextLine(bool exact, std::string& line);
  // One line split into a keyword (lower case, two words when the second is no number, as in
  // "facet normal" and "outer loop") and up to three numbers.
  void ReadKeywordLine(std::string& keyword, float& x, float& y, float& z);

  // The last refill read nothing, or the user cancelled the read inside a long line.
  bool LineReaderEOF() const { return eof_; }
  bool Cancelled() const { return cancelled_; }
  // A CR has been read.
  bool LineReaderSawCR() const { return saw_cr_; }
  // The line of the input (from 1; CR, LF and CR LF each end one) on which the last line read by
  // ReadTextLine or ReadKeywordLine began.
  int64_t LineNumber() const { return line_number_; }

 private:
  TByteSource& file_;
  uint8_t buffer_[1024] = {};
  int32_t count_ = 0;  // bytes left in the buffer
  int32_t pos_ = 0;    // next index
  bool eof_ = false;
  bool saw_cr_ = false;
  bool last_cr_ = false;   // the byte before was a CR (an LF after it ends no further line)
  int64_t line_ends_ = 0;  // line ends taken since the last reset
  int64_t line_number_ = 0;
  int64_t taken_ = 0;       // bytes taken from the source
  int64_t line_start_ = 0;  // taken_ when the line being read began
  int64_t pumped_at_ = 0;   // taken_ at the last look at the window inside a line
  bool cancelled_ = false;
};

// The cleaning of ReadTextLine over any source, without the CR state and without
// OperationFailed.
void ReadTextFileLine(TByteSource& source, std::string& line);

// Locale-independent number parsing as the readers use it: the whole text must be a decimal
// number ("nan" and "inf" are refused). `value` receives the parsed prefix even on failure.
bool ParseFloat(std::string_view text, float& value);

}  // namespace vx
