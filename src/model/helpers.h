// Small helpers used across the program: bits of a 32-bit set, rounding down to an integer,
// text and path helpers, the file-name helpers of exports and temporary files, and the view mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Bit (bit & 31) of a 32-bit set.
inline constexpr bool BitIsSet(uint32_t value, int bit) { return (value >> (bit & 31)) & 1u; }
inline constexpr void SetBit(uint32_t& value, int bit) { value |= 1u << (bit & 31); }
inline constexpr void ClearBit(uint32_t& value, int bit) { value &= ~(1u << (bit & 31)); }

// The largest integer not above x. Values beyond the int32 range give its ends; NaN gives 0.
int32_t FloorToInt(double x);

// The text with the ASCII letters A-Z as a-z; every other byte as it is (whatever the locale).
inline std::string LowerAscii(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

inline bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The parts of a path whose folders end in '/': the file name after the last '/' (the whole
// path when there is none), and the folder with its trailing '/' (empty when there is none).
inline std::string BaseOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}
inline std::string FolderOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}
// The extension of the file name with its dot, as written ("" when the name has none).
inline std::string ExtensionOf(const std::string& path) {
  const std::string base = BaseOf(path);
  const size_t p = base.find_last_of('.');
  return p == std::string::npos ? std::string() : base.substr(p);
}

// Path with a '/' appended when it does not end in one; an empty path stays empty. (The
// folder separator of this platform; the same role as a trailing backslash elsewhere.)
std::string AddTrailingSeparator(const std::string& path);

// result := folder (with a trailing separator; the system's temporary folder when empty) +
// file_name. With an empty file_name, a new unique name "tmpXXXXXX" is reserved in the folder:
// the file is created exclusively (mkstemp, so no other process can hold that name at that
// moment) and removed again, and its path is the result. Returns false, with result empty,
// when no temporary folder exists, the unique file cannot be created, or file_name is not a
// plain name (contains '/', or is "." or ".."), so that a name from outside cannot escape the
// folder.
bool BuildTempFilePath(const std::string& file_name, const std::string& folder,
                       std::string& result);

// The 3D display is shown (View > 3D ticked, not the 2D drawing).
bool Is3DMode();

}  // namespace vx
