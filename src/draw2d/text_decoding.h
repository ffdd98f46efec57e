// Texts of 2D files as UTF-8: code pages of older DXF files, the DXF special sequences and the
// formatting codes of multi-line texts.
#pragma once

#include <string>

namespace vx {

// Converts `raw` from the DXF code page named `codepage` ("ANSI_1252", "ANSI_932", ...) to
// UTF-8. Text that is valid UTF-8 already, and text of an unknown code page, is kept when valid
// UTF-8 and otherwise read as Windows-1252.
std::string DecodeCodePage(const std::string& raw, const std::string& codepage);

// "%%c" diameter, "%%d" degree, "%%p" plus-minus, "%%%" percent; "%%u" and "%%o" (underline and
// overline switches) are dropped; "\U+XXXX" becomes that character.
std::string ExpandDxfSpecials(const std::string& text);

// The plain text of a multi-line text: paragraph breaks "\P" and "\n" become blanks, stacked
// fractions "\S a^b;" become "a/b", the formatting codes (\f...; \H...; \C...; \L \l \O \o ...)
// and braces are dropped, "\\", "\{" and "\}" keep their character; then ExpandDxfSpecials.
std::string PlainMText(const std::string& text);

bool IsValidUtf8(const std::string& s);

}  // namespace vx
