#include "publish/pdf3d/pdf_encrypt.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <exception>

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
  const uint32_t p = static_cast<uint32_t>(PdfPermissionFlags());
  auto allowed = [p](int bit) { return (p >> (bit - 1)) & 1; };
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("3D-PDF", reinterpret_cast<const char*>(plain.data()), plain.size());
    QPDFWriter writer(document);
    writer.setOutputMemory();
    writer.setR6EncryptionParameters(password.c_str(), owner.c_str(), allowed(10), allowed(5),
                                     allowed(11), allowed(6), allowed(9), allowed(4),
                                     !allowed(3)   ? qpdf_r3p_none
                                     : allowed(12) ? qpdf_r3p_full
                                                   : qpdf_r3p_low,
                                     true);
    writer.write();
    WipeSecret(owner);
    const auto buffer = writer.getBufferSharedPointer();
    const unsigned char* bytes = buffer->getBuffer();
    out.assign(bytes, bytes + buffer->getSize());
  } catch (const std::exception& e) {
    WipeSecret(owner);
    detail = std::string("encryption: ") + e.what();
    out.clear();
    return false;
  }
  return true;
}

}  // namespace vx
