// Small helpers used across the program: bits of a 32-bit set, rounding down to an integer,
// and the file-name helpers of exports and temporary files.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// Bit (bit & 31) of a 32-bit set.
inline constexpr bool BitIsSet(uint32_t value, int bit) { return (value >> (bit & 31)) & 1u; }
inline constexpr void SetBit(uint32_t& value, int bit) { value |= 1u << (bit & 31); }
inline constexpr void ClearBit(uint32_t& value, int bit) { value &= ~(1u << (bit & 31)); }

// The largest integer not above x. Values beyond the int32 range give its ends; NaN gives 0.
int32_t FloorToInt(double x);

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

}  // namespace vx
