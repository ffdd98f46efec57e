// The buffered byte and line reader of the text formats. It reads g.Load.LineReaderFile through the
// 1024-byte g.Load.LineBuffer; the state is program-wide and each reader resets it before use.
#pragma once

#include "model/byte_source.h"

#include <string>

namespace vx {

// Binds a source to the line reader for one read and unbinds it on every way out.
class TLineReaderBinding {
 public:
  explicit TLineReaderBinding(TByteSource& source);
  ~TLineReaderBinding();
  TLineReaderBinding(const TLineReaderBinding&) = delete;
  TLineReaderBinding& operator=(const TLineReaderBinding&) = delete;
};

// Binds the source and resets the buffer state.
void ResetLineReader(TByteSource* source = nullptr);
// The next byte, or LF at the end (LineReaderEOF is then set).
char ReadBufferedChar();
void FillLineBuffer(int& count);

// One cleaned line: runs of blanks become one, leading blanks vanish, ',' becomes '.', and the
// result is trimmed. Exact: an empty line is returned as such; else empty lines are skipped.
// Reaching the end sets OperationFailed.
void ReadTextLine(bool exact, std::string& line);
// The same cleaning over any source, without the CR state and without OperationFailed.
void ReadTextFileLine(TByteSource& source, std::string& line);
// One line split into a keyword (lower case, two words when the second is no number, as in
// "facet normal" and "outer loop") and up to three numbers.
void ReadKeywordLine(std::string& keyword, float& x, float& y, float& z);

// Locale-independent number parsing as the readers use it: the whole text must be a decimal
// number ("nan" and "inf" are refused). `value` receives the parsed prefix even on failure.
bool ParseFloat(const std::string& text, float& value);

}  // namespace vx
