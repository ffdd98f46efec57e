// Small string helpers shared by the readers, the element tree and the element list. All of them
// work on bytes (UTF-8 text passes through unchanged) and never depend on the user's locale.
#pragma once

#include <string>
#include <vector>

namespace vx {

constexpr size_t kTreeSeparatorLength = 3;

// Index of the first "-:-" or "+:+" at or after `offset` (the earlier of the two), or npos.
size_t PosOfTreeSeparator(const std::string& s, size_t offset = 0);

// The longest start of UTF-8 text that has at most max_bytes bytes and ends after a whole
// character: a cut never falls inside a character, and a character the text itself breaks off at
// its end (a name cut short by an older writer) is dropped. Bytes that are no UTF-8 before that
// pass unchanged.
std::string Utf8Prefix(const std::string& s, size_t max_bytes);

// Copy without leading and trailing blanks and control characters.
std::string Trim(const std::string& s);

// Copy of s with every old_char replaced by new_char.
std::string ReplaceChar(const std::string& s, char old_char, char new_char);
// Copy of s without any ch.
std::string RemoveChar(const std::string& s, char ch);
// At most max_bytes bytes of s, never cutting a UTF-8 sequence in two.
std::string CutUtf8(const std::string& s, size_t max_bytes);
// Copy of s with its first ',' replaced by '.' (numbers typed with a decimal comma).
std::string CommaToPoint(const std::string& s);

// A number typed into a field: its first ',' becomes '.', its first degree sign (UTF-8) a blank,
// then it is trimmed and read with '.' as the decimal point whatever the locale. True, with
// value set, when that is a finite number; false, with value unchanged, otherwise.
bool ParseEditFloat(const std::string& text, float& value);
// value as printf's "%<width>.<precision>f" writes it in the C locale (blanks in front up to
// width), whatever the user's locale; a value that is not finite gives "nan" or "inf".
std::string FormatFixed(double value, int precision, int width = 0);

// Case-sensitive match of s against mask: '*' matches any run of characters (also none), '?'
// exactly one. With match_anywhere the mask may match any part of s (as if it were "*mask*").
// Runs in O(|s| * |mask|) at worst, whatever the mask.
bool WildcardMatch(const std::string& s, const std::string& mask, bool match_anywhere);

// Duration as "%2d h %2d min" when it has hours (whole days count as 24 hours), else
// "%2d min %2d s" when it has minutes, else "%2d s". Fractions of a second are dropped;
// negative and NaN durations read as 0.
std::string FormatDuration(float seconds);

// The lines of a label or note text, which separates them by "@@": scanning from the left,
// each "@@" ends a line (of "@@@" the first two end it and the third begins the next); the rest
// after the last separator is the last line, also when empty. A text without "@@" is one line.
std::vector<std::string> SplitLabelText(const std::string& text);
// The lines joined by "@@", with no separator after the last.
std::string JoinLabelLines(const std::vector<std::string>& lines);

// printf's "%<width>.<precision>g" in the C locale, whatever locale the process runs in (texts of
// labels and panels always show a decimal point): padded on the left with blanks to `width`.
std::string FormatGeneral(double v, int precision, int width = 0);

}  // namespace vx
