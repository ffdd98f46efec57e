#include "draw2d/text_decoding.h"

#include <iconv.h>

#include <cstdint>
#include <cstdlib>

namespace vx {

namespace {

void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    AppendUtf8(0xFFFD, out);
  }
}

// Windows-1252's characters 0x80..0x9F.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string FromCp1252(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  for (unsigned char c : raw) {
    if (c >= 0x80 && c < 0xA0)
      AppendUtf8(kCp1252High[c - 0x80], out);
    else
      AppendUtf8(c, out);
  }
  return out;
}

bool Iconv(const std::string& raw, const std::string& from, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(raw.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(raw.data());
  size_t in_left = raw.size();
  char* dst = out.data();
  size_t out_left = out.size();
  const size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - out_left);
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (c < 0x80)
      n = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      n = 1;
    else if ((c & 0xF0) == 0xE0)
      n = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      n = 3;
    else
      return false;
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

std::string DecodeCodePage(const std::string& raw, const std::string& codepage) {
  bool ascii = true;
  for (unsigned char c : raw) ascii = ascii && c < 0x80;
  if (ascii) return raw;
  std::string out;
  if (codepage.rfind("ANSI_", 0) == 0 && codepage != "ANSI_1252") {
    const std::string number = codepage.substr(5);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
        Iconv(raw, "CP" + number, out))
      return out;
  }
  if (codepage == "ANSI_1252" || !IsValidUtf8(raw)) return FromCp1252(raw);
  return raw;
}

std::string ExpandDxfSpecials(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
      const char c = text[i + 2];
      const char lc = static_cast<char>(c | 0x20);
      if (lc == 'c') {
        out += "\xC3\x98";  // Ø
      } else if (lc == 'd') {
        out += "\xC2\xB0";  // °
      } else if (lc == 'p') {
        out += "\xC2\xB1";  // ±
      } else if (c == '%') {
        out += '%';
      } else if (lc == 'u' || lc == 'o' || lc == 'k') {
      } else {
        out += text[i];
        continue;
      }
      i += 2;
      continue;
    }
    if (text[i] == '\\' && i + 6 < text.size() && (text[i + 1] == 'U' || text[i + 1] == 'u') &&
        text[i + 2] == '+') {
      uint32_t v = 0;
      bool ok = true;
      for (int k = 0; k < 4; ++k) {
        const int h = HexValue(text[i + 3 + k]);
        ok = ok && h >= 0;
        v = v * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
      }
      if (ok) {
        AppendUtf8(v, out);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string PlainMText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '}') continue;
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char k = text[i + 1];
    switch (k) {
      case '\\':
      case '{':
      case '}':
        out += k;
        ++i;
        break;
      case 'P':
      case 'n':
      case 'X':
        out += ' ';
        ++i;
        break;
      case '~':
        out += ' ';
        ++i;
        break;
      case 'L':
      case 'l':
      case 'O':
      case 'o':
      case 'K':
      case 'k':
        ++i;
        break;
      case 'S': {
        // Stacked: \Sa^b; \Sa/b; \Sa#b;
        const size_t end = text.find(';', i + 2);
        std::string stacked =
            text.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        for (char& s : stacked)
          if (s == '^' || s == '#') s = '/';
        out += stacked;
        i = end == std::string::npos ? text.size() : end;
        break;
      }
      case 'U':
      case 'u':
        out += c;  // \U+XXXX, expanded below
        break;
      case 'f':
      case 'F':
      case 'H':
      case 'h':
      case 'C':
      case 'c':
      case 'T':
      case 't':
      case 'Q':
      case 'q':
      case 'W':
      case 'w':
      case 'A':
      case 'a':
      case 'p': {
        const size_t end = text.find(';', i + 2);
        i = end == std::string::npos ? text.size() : end;
        break;
      }
      default:
        out += c;
        break;
    }
  }
  return ExpandDxfSpecials(out);
}

}  // namespace vx
