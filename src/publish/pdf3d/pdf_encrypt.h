// The protection of a 3D-PDF: the document is encrypted with AES-256 (the standard security
// handler's revision 6), opened by its password, with the permissions of kPdfPermissions. The
// owner password, which lifts the permissions, is the password followed by a suffix the user
// set, or, with no suffix, 32 random bytes of the document's own that nobody learns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

// Printing, changing, copying and annotating the document (the bits 3 to 6 of the standard's
// permission flags); the flags of revision 3 and above beyond them are granted as well.
inline constexpr uint32_t kPdfPermissions = 4 | 8 | 16 | 32;

// The permission flags (/P) the encrypted document carries: kPdfPermissions with every higher
// bit set and bits 1 and 2 clear.
int32_t PdfPermissionFlags();

// The owner password: password + suffix; with an empty suffix 64 hexadecimal digits of 32 bytes
// from the system's random source. Empty when that source fails.
std::string OwnerPassword(const std::string& password, const std::string& suffix);

// Encrypts the document `plain` into `out`. False, with `detail` saying why, when the document
// cannot be read or written or no owner password could be made.
bool EncryptPdf(std::span<const uint8_t> plain, const std::string& password,
                const std::string& owner_suffix, std::vector<uint8_t>& out, std::string& detail);

// Overwrites the characters of a secret before it goes.
void WipeSecret(std::string& secret);

}  // namespace vx
