#include "import/common/line_reader.h"

#include "import/common/intake.h"
#include "model/globals.h"
#include "model/text_utils.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace vx {

TLineReaderBinding::TLineReaderBinding(TByteSource& source) : file_(source) {}

void TLineReaderBinding::FillLineBuffer(int& count) {
  // A line that runs on for long lets the window catch up and Esc end the read, as facets do.
  if (taken_ - line_start_ >= kLongLinePump && taken_ - pumped_at_ >= kLongLinePump) {
    pumped_at_ = taken_;
    PumpLoadMessages();
    if (g.Load.LoadCancelled) {
      cancelled_ = eof_ = true;
      count = 0;
      pos_ = 0;
      return;
    }
  }
  count = cancelled_ ? 0 : static_cast<int>(file_.Read(buffer_, sizeof buffer_));
  taken_ += count;
  pos_ = 0;
  if (count == 0) eof_ = true;
}

char TLineReaderBinding::ReadBufferedChar() {
  if (count_ == 0) FillLineBuffer(count_);
  if (count_ <= 0) return '\n';
  const char c = static_cast<char>(buffer_[pos_++]);
  --count_;
  ++g.Load.BytesRead;
  if (c == '\r') saw_cr_ = true;
  if (c == '\r' || (c == '\n' && !last_cr_)) ++line_ends_;
  last_cr_ = c == '\r';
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

void TLineReaderBinding::ReadTextLine(bool exact, std::string& line) {
  line.clear();
  line_start_ = taken_;
  char c;
  if (exact) {
    line_number_ = line_ends_ + 1;
    c = ReadBufferedChar();
    if (saw_cr_ && c == '\n' && !eof_) c = ReadBufferedChar();
  } else {
    do {
      c = ReadBufferedChar();
    } while ((c == '\n' || c == '\r') && !eof_);
    line_number_ = line_ends_ + 1;
  }
  if (!eof_) {
    // The characters up to the line end, taken from the buffer a run at a time: what one
    // ReadBufferedChar after another would take, with the same counts and flags.
    char prev = ' ';
    int64_t& bytes_read = g.Load.BytesRead;
    for (;;) {
      if (c == '\n' || c == '\r') break;
      if (c != ' ' || prev != ' ') line += c;
      prev = c;
      const uint8_t* run = buffer_ + pos_;
      const int left = count_;
      int k = 0;
      while (k < left) {
        const char d = static_cast<char>(run[k]);
        if (d == '\n' || d == '\r') break;
        if (d != ' ' || prev != ' ') line += d;
        prev = d;
        ++k;
      }
      pos_ += k;
      count_ -= k;
      bytes_read += k;
      c = ReadBufferedChar();
      if (eof_) break;
    }
  }
  if (eof_ && !cancelled_) g.Mesh.OperationFailed = true;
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

bool ParseFloat(std::string_view text, float& value) {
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

void TLineReaderBinding::ReadKeywordLine(std::string& keyword, float& x, float& y, float& z) {
  std::string words[5];
  int count = 0;
  char c;
  line_start_ = taken_;
  do {
    c = ReadBufferedChar();
  } while ((c == '\n' || c == '\r') && !eof_);
  line_number_ = line_ends_ + 1;
  bool in_word = false;
  while (!eof_ && c != '\n' && c != '\r') {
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
  if (eof_ && !cancelled_) g.Mesh.OperationFailed = true;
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
