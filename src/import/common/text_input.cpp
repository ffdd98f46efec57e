#include "import/common/text_input.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace vx {

const char* const kUtf16Message =
    "This File is stored as UTF-16 text, which cannot be read.\r\n"
    "Save it as ASCII or UTF-8 text and load it again.";

TTextSource::TTextSource(TByteSource& in) : in_(in) {
  while (head_count_ < sizeof head_) {
    const size_t got = in_.Read(head_ + head_count_, sizeof head_ - head_count_);
    if (got == 0) break;
    head_count_ += got;
  }
  if (head_count_ >= 2 &&
      ((head_[0] == 0xFF && head_[1] == 0xFE) || (head_[0] == 0xFE && head_[1] == 0xFF)))
    utf16_ = true;
  if (std::memchr(head_, 0, head_count_)) utf16_ = true;
  if (!utf16_ && head_count_ >= 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF)
    head_pos_ = 3;
}

size_t TTextSource::Read(void* dst, size_t n) {
  if (n == 0) return 0;
  if (utf16_) {
    ended_ = true;
    return 0;
  }
  size_t done = 0;
  if (head_pos_ < head_count_) {
    done = std::min(n, head_count_ - head_pos_);
    std::memcpy(dst, head_ + head_pos_, done);
    head_pos_ += done;
  }
  if (done < n) done += in_.Read(static_cast<uint8_t*>(dst) + done, n - done);
  if (done == 0) ended_ = true;
  return done;
}

bool ParseInt(std::string_view text, int64_t& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  if (b == e || *b == '+') return false;
  auto [ptr, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && ptr == e;
}

bool ParseInt32(const std::string& text, int32_t& value) {
  int64_t v = 0;
  if (!ParseInt(text, v) || v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

std::string NumberErrorText(const std::string& value, const std::string& line) {
  std::string shown = line.size() > 200 ? line.substr(0, 200) + "..." : line;
  return "Error while loading File!\r\n\"" + value.substr(0, 60) +
         "\" is not a valid number in the line:\r\n" + shown;
}

std::string UpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

TTextRead::TTextRead(TByteSource& source, const char* status)
    : run_({.Status = status, .Text = true}), text_(source) {
  if (text_.IsUtf16()) {
    ReportLoadError(kUtf16Message);
    refused_ = true;
    return;
  }
  lines_.emplace(text_);
}

}  // namespace vx
