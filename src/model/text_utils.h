// Small string helpers shared by the readers and the element tree.
#pragma once

#include <string>

namespace vx {

constexpr size_t kTreeSeparatorLength = 3;

// Index of the first "-:-" or "+:+" at or after `offset` (the earlier of the two), or npos.
size_t PosOfTreeSeparator(const std::string& s, size_t offset = 0);

// Copy without leading and trailing blanks and control characters.
std::string Trim(const std::string& s);

}  // namespace vx
