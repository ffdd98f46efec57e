#include "publish/pdf3d/qpdf_encrypt.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace vx {

bool QpdfEncryptR6(const uint8_t* plain, size_t size, const std::string& password,
                   const std::string& owner, uint32_t p, std::vector<uint8_t>& out,
                   std::string& detail) {
  out.clear();
  auto allowed = [p](int bit) { return (p >> (bit - 1)) & 1; };
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("3D-PDF", reinterpret_cast<const char*>(plain), size);
    QPDFWriter writer(document);
    writer.setOutputMemory();
    writer.setR6EncryptionParameters(password.c_str(), owner.c_str(), allowed(10), allowed(5),
                                     allowed(11), allowed(6), allowed(9), allowed(4),
                                     !allowed(3)   ? qpdf_r3p_none
                                     : allowed(12) ? qpdf_r3p_full
                                                   : qpdf_r3p_low,
                                     true);
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    const unsigned char* bytes = buffer->getBuffer();
    out.assign(bytes, bytes + buffer->getSize());
  } catch (const std::exception& e) {
    detail = std::string("encryption: ") + e.what();
    out.clear();
    return false;
  }
  return true;
}

}  // namespace vx
