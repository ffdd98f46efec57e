#include "model/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vx {

size_t PosOfTreeSeparator(const std::string& s, size_t offset) {
  const size_t a = s.find("-:-", offset);
  const size_t b = s.find("+:+", offset);
  return a < b ? a : b;
}

bool ParseEditFloat(const std::string& text, float& value) {
  std::string s = text;
  if (size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  static const std::string kDegree = "\xC2\xB0";  // UTF-8 degree sign
  if (size_t deg = s.find(kDegree); deg != std::string::npos) s.replace(deg, kDegree.size(), " ");
  size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  size_t last = s.find_last_not_of(" \t\r\n");
  s = s.substr(first, last - first + 1);
  if (s[0] == '+') s.erase(0, 1);  // from_chars takes no plus sign (nor a second one)
  float v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string FormatFixed(double value, int precision, int width) {
  char buf[400];
  std::string out;
  if (!std::isfinite(value)) {
    out = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  } else {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                 std::clamp(precision, 0, 60));
    out.assign(buf, r.ec == std::errc() ? r.ptr : buf);
  }
  if (static_cast<int>(out.size()) < width)
    out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

std::string Utf8Prefix(const std::string& s, size_t max_bytes) {
  size_t cut = std::min(s.size(), max_bytes);
  // The last lead byte within the cut (continuation bytes are 10xxxxxx), at most 3 bytes back.
  size_t lead = cut;
  for (size_t back = 1; back <= 4 && back <= cut; ++back) {
    const unsigned char c = static_cast<unsigned char>(s[cut - back]);
    if ((c & 0xC0) != 0x80) {
      lead = cut - back;
      break;
    }
  }
  if (lead < cut) {
    const unsigned char c = static_cast<unsigned char>(s[lead]);
    const size_t length = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 1;
    if (lead + length > cut) cut = lead;
  }
  return s.substr(0, cut);
}

std::string Trim(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

std::string ReplaceChar(const std::string& s, char old_char, char new_char) {
  std::string r = s;
  if (old_char != new_char) std::replace(r.begin(), r.end(), old_char, new_char);
  return r;
}

std::string RemoveChar(const std::string& s, char ch) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ch) r.push_back(c);
  return r;
}

std::string CommaToPoint(const std::string& s) {
  std::string r = s;
  const size_t comma = r.find(',');
  if (comma != std::string::npos) r[comma] = '.';
  return r;
}

bool WildcardMatch(const std::string& s, const std::string& mask, bool match_anywhere) {
  // Greedy scan that, on a mismatch, backs up to the character after the last '*' and retries
  // one position further in s. With match_anywhere the mask starts with an implicit '*' and
  // reaching its end is a match even when text is left.
  const size_t n = s.size(), m = mask.size();
  size_t i = 0, j = 0;
  bool have_star = match_anywhere;
  size_t star_j = 0;  // mask position after the last '*'
  size_t star_i = 0;  // text position the last '*' is currently made to end at
  while (true) {
    if (j == m) {
      if (match_anywhere || i == n) return true;
    } else if (mask[j] == '*') {
      have_star = true;
      star_j = ++j;
      star_i = i;
      continue;
    } else if (i < n && (mask[j] == '?' || mask[j] == s[i])) {
      ++i;
      ++j;
      continue;
    }
    if (!have_star || star_i >= n) return false;
    i = ++star_i;
    j = star_j;
  }
}

std::string FormatDuration(float seconds) {
  // Clamp before converting: a float beyond the integer range must not reach the cast.
  const double clamped = std::isnan(seconds) ? 0.0 : std::clamp<double>(seconds, 0.0, 1e15);
  const int64_t total = static_cast<int64_t>(clamped);
  const long long hours = total / 3600;
  const int minutes = static_cast<int>(total % 3600 / 60);
  const int secs = static_cast<int>(total % 60);
  char text[64];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%2lld h %2d min", hours, minutes);
  } else if (minutes > 0) {
    std::snprintf(text, sizeof text, "%2d min %2d s", minutes, secs);
  } else {
    std::snprintf(text, sizeof text, "%2d s", secs);
  }
  return text;
}

std::vector<std::string> SplitLabelText(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == '@') {
      lines.push_back(line);
      line.clear();
      ++i;
    } else {
      line += text[i];
    }
  }
  lines.push_back(line);
  return lines;
}

std::string JoinLabelLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "@@";
    text += lines[i];
  }
  return text;
}

namespace {

std::string Padded(const char* begin, const char* end, int width) {
  std::string out(begin, end);
  if (static_cast<int>(out.size()) < width)
    out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

}  // namespace

std::string FormatGeneral(double v, int precision, int width) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general,
                               std::clamp(precision, 1, 30));
  if (r.ec != std::errc()) return Padded(text, text, width);
  return Padded(text, r.ptr, width);
}

std::string CutUtf8(const std::string& s, size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace vx
