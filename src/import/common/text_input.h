// Shared pieces of the text readers (OBJ, ASC, 3D DXF): a source wrapper that refuses UTF-16
// text and skips a UTF-8 byte order mark, the frame of a text read, strict number conversion,
// and the one way a reader reports a file it cannot read.
#pragma once

#include "import/common/line_reader.h"
#include "import/common/read_run.h"
#include "model/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Replays the input after looking at its first bytes. UTF-16 input (a UTF-16 byte order mark,
// or NUL bytes among the first 64 bytes, which no 8-bit text holds) reads as empty and is
// reported by IsUtf16(); a UTF-8 byte order mark is dropped. The wrapped source must outlive it.
class TTextSource : public TByteSource {
 public:
  explicit TTextSource(TByteSource& in);
  size_t Read(void* dst, size_t n) override;
  int64_t Size() const override { return in_.Size(); }
  bool Failed() const override { return in_.Failed(); }
  bool IsUtf16() const { return utf16_; }
  // True once a read found nothing more.
  bool Ended() const { return ended_; }

 private:
  TByteSource& in_;
  uint8_t head_[64] = {};
  size_t head_count_ = 0;
  size_t head_pos_ = 0;
  bool utf16_ = false;
  bool ended_ = false;
};

extern const char* const kUtf16Message;

// The frame of a text reader: the read run (status, flags, weld table, report; read_run.h),
// UTF-16 text refused with its message, and the line reader bound to the text. Everything ends
// with the frame.
class TTextRead {
 public:
  TTextRead(TByteSource& source, const char* status);
  // True when the text was refused (its message is in the report).
  bool Refused() const { return refused_; }
  int64_t Size() const { return text_.Size(); }
  TReadRun& Run() { return run_; }
  // Bound unless the text was refused.
  TLineReaderBinding& Lines() { return *lines_; }
  // The text itself (after a UTF-8 byte order mark), for a reader that takes it whole instead
  // of line by line; what it reads does not count in g.Load.BytesRead.
  TByteSource& Text() { return text_; }

 private:
  TReadRun run_;
  TTextSource text_;
  std::optional<TLineReaderBinding> lines_;
  bool refused_ = false;
};

// Whole-text conversions; false when `text` (already trimmed) is not a number of that kind.
bool ParseInt(std::string_view text, int64_t& value);
// Like ParseInt, then narrowed to int32 (false outside its range).
bool ParseInt32(const std::string& text, int32_t& value);

// The error text of a failed number conversion in a line.
std::string NumberErrorText(const std::string& value, const std::string& line);

// Upper-case copy (ASCII letters only, independent of the locale).
std::string UpperCase(std::string s);

}  // namespace vx
