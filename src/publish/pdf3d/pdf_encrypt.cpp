#include "publish/pdf3d/pdf_encrypt.h"

#include "publish/pdf3d/qpdf_encrypt.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace vx {

int32_t PdfPermissionFlags() {
  // Bits 7 and 8 are reserved and set, bits 9 to 12 (filling forms, extracting for
  // accessibility, assembling, printing at full quality) and the rest above are granted.
  return static_cast<int32_t>((kPdfPermissions | 0xFFFFFFC0u) & ~3u);
}

std::string OwnerPassword(const std::string& password, const std::string& suffix) {
  if (!suffix.empty()) return password + suffix;
  unsigned char random[32];
  size_t have = 0;
  while (have < sizeof random) {
    const ssize_t n = getrandom(random + have, sizeof random - have, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      explicit_bzero(random, sizeof random);
      return std::string();
    }
    have += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string owner(64, '0');
  for (size_t i = 0; i < sizeof random; ++i) {
    owner[2 * i] = kHex[random[i] >> 4];
    owner[2 * i + 1] = kHex[random[i] & 15];
  }
  explicit_bzero(random, sizeof random);
  return owner;
}

void WipeSecret(std::string& secret) {
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

bool EncryptPdf(std::span<const uint8_t> plain, const std::string& password,
                const std::string& owner_suffix, std::vector<uint8_t>& out, std::string& detail) {
  out.clear();
  std::string owner = OwnerPassword(password, owner_suffix);
  if (owner.empty()) {
    detail = "encryption: no random owner password";
    return false;
  }
  const bool ok = QpdfEncryptR6(plain.data(), plain.size(), password, owner,
                                static_cast<uint32_t>(PdfPermissionFlags()), out, detail);
  WipeSecret(owner);
  return ok;
}

}  // namespace vx
