#include "import/line_reader.h"

#include "model/globals.h"
#include "model/text_utils.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace vx {

void ResetLineReader(TByteSource* source) {
  if (source) g.Load.LineReaderFile = source;
  g.Load.LineBufferCount = 0;
  g.Load.LineBufferPos = 0;
  g.Load.LineReaderEOF = false;
  g.Load.LineReaderSawCR = false;
}

TLineReaderBinding::TLineReaderBinding(TByteSource& source) { ResetLineReader(&source); }

TLineReaderBinding::~TLineReaderBinding() {
  ResetLineReader();
  g.Load.LineReaderFile = nullptr;
}

void FillLineBuffer(int& count) {
  count = 0;
  if (g.Load.LineReaderFile)
    count =
        static_cast<int>(g.Load.LineReaderFile->Read(g.Load.LineBuffer, sizeof g.Load.LineBuffer));
  g.Load.LineBufferPos = 0;
  if (count == 0) g.Load.LineReaderEOF = true;
}

char ReadBufferedChar() {
  if (g.Load.LineBufferCount == 0) FillLineBuffer(g.Load.LineBufferCount);
  if (g.Load.LineBufferCount <= 0) return '\n';
  const char c = static_cast<char>(g.Load.LineBuffer[g.Load.LineBufferPos++]);
  --g.Load.LineBufferCount;
  ++g.Load.BytesRead;
  if (c == '\r') g.Load.LineReaderSawCR = true;
  return c;
}

namespace {

// Commas become points; control characters and blanks at both ends go.
void CleanLineInPlace(std::string& s) {
  for (char& c : s)
    if (c == ',') c = '.';
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  s.erase(last);
  s.erase(0, first);
}

std::string CleanLine(std::string s) {
  CleanLineInPlace(s);
  return s;
}

}  // namespace

void ReadTextLine(bool exact, std::string& line) {
  line.clear();
  char c;
  if (exact) {
    c = ReadBufferedChar();
    if (g.Load.LineReaderSawCR && c == '\n' && !g.Load.LineReaderEOF) c = ReadBufferedChar();
  } else {
    do {
      c = ReadBufferedChar();
    } while ((c == '\n' || c == '\r') && !g.Load.LineReaderEOF);
  }
  if (!g.Load.LineReaderEOF) {
    // The characters up to the line end, taken from the buffer a run at a time: what one
    // ReadBufferedChar after another would take, with the same counts and flags.
    char prev = ' ';
    TLoadState& load = g.Load;
    for (;;) {
      if (c == '\n' || c == '\r') break;
      if (c != ' ' || prev != ' ') line += c;
      prev = c;
      const uint8_t* run = load.LineBuffer + load.LineBufferPos;
      const int32_t left = load.LineBufferCount;
      int32_t k = 0;
      while (k < left) {
        const char d = static_cast<char>(run[k]);
        if (d == '\n' || d == '\r') break;
        if (d != ' ' || prev != ' ') line += d;
        prev = d;
        ++k;
      }
      load.LineBufferPos += k;
      load.LineBufferCount -= k;
      load.BytesRead += k;
      c = ReadBufferedChar();
      if (load.LineReaderEOF) break;
    }
  }
  if (g.Load.LineReaderEOF) g.Mesh.OperationFailed = true;
  CleanLineInPlace(line);
}

void ReadTextFileLine(TByteSource& source, std::string& line) {
  line.clear();
  char c = 0;
  bool end = false;
  auto next = [&]() -> char {
    char ch;
    if (source.Read(&ch, 1) != 1) {
      end = true;
      return '\n';
    }
    return ch;
  };
  do {
    c = next();
  } while (!end && (c == '\n' || c == '\r'));
  if (!end) {
    char prev = ' ';
    while (!end && c != '\n' && c != '\r') {
      if (c != ' ' || prev != ' ') line += c;
      prev = c;
      c = next();
    }
  }
  line = CleanLine(line);
}

bool ParseFloat(const std::string& text, float& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;  // accepted by the run-time conversion, not by from_chars
  // Refuse what from_chars would take but a decimal conversion does not.
  const char* p = b;
  if (p != e && *p == '-') ++p;
  if (p != e && (std::isalpha(static_cast<unsigned char>(*p)))) {
    value = 0;
    return false;
  }
  double d = 0;
  auto [ptr, ec] = std::from_chars(b, e, d, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    value = 0;
    return false;
  }
  value = static_cast<float>(d);
  return ec == std::errc() && ptr == e && b != e;
}

void ReadKeywordLine(std::string& keyword, float& x, float& y, float& z) {
  std::string words[5];
  int count = 0;
  char c;
  do {
    c = ReadBufferedChar();
  } while ((c == '\n' || c == '\r') && !g.Load.LineReaderEOF);
  bool in_word = false;
  while (!g.Load.LineReaderEOF && c != '\n' && c != '\r') {
    if (c == ' ') {
      if (in_word && count < 5) in_word = false;
    } else {
      if (!in_word && count < 5) {
        ++count;
        in_word = true;
      }
      words[count - 1] += c;
    }
    c = ReadBufferedChar();
  }
  if (g.Load.LineReaderEOF) g.Mesh.OperationFailed = true;
  for (auto& w : words) w = Trim(w);
  keyword = words[0];
  for (char& ch : keyword) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (keyword == "solid") return;
  int p = 1;
  if (words[p].empty()) return;
  if (!ParseFloat(words[p], x)) {
    std::string second = words[p];
    for (char& ch : second) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    keyword += " " + second;
    ++p;
    if (words[p].empty()) return;
    if (!ParseFloat(words[p], x)) g.Mesh.OperationFailed = true;
  }
  ++p;
  if (p < 5 && !words[p].empty()) {
    if (!ParseFloat(words[p], y)) g.Mesh.OperationFailed = true;
    ++p;
    if (p < 5 && !words[p].empty()) {
      if (!ParseFloat(words[p], z)) g.Mesh.OperationFailed = true;
    }
  }
  if (g.Mesh.OperationFailed && keyword == "facet normal") {
    g.Mesh.OperationFailed = false;
    x = y = z = 1.0f;
  }
}

}  // namespace vx
