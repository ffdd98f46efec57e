// The AES-256 rewrite of a finished document through libqpdf. Its headers need a C++17 compiler
// on some tool chains, so this part keeps to C++17 and its interface to plain types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Rewrites the document of `size` bytes at `plain` into `out` encrypted with the standard
// security handler's revision 6, opened by `password`, lifted by `owner`, granting what the
// permission flags `p` (/P) grant. False, with `detail` saying why, when qpdf refuses.
bool QpdfEncryptR6(const uint8_t* plain, size_t size, const std::string& password,
                   const std::string& owner, uint32_t p, std::vector<uint8_t>& out,
                   std::string& detail);

}  // namespace vx
