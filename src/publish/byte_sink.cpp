#include "publish/byte_sink.h"

#include <cstring>

namespace vx {

bool TMemorySink::Write(const void* data, size_t n) {
  if (!error_.empty()) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes_->insert(bytes_->end(), p, p + n);
  return true;
}

bool TMemorySink::WriteAt(uint64_t offset, const void* data, size_t n) {
  if (!error_.empty()) return false;
  if (offset > bytes_->size() || n > bytes_->size() - offset) {
    error_ = "write past the end";
    return false;
  }
  if (n > 0) std::memcpy(bytes_->data() + offset, data, n);
  return true;
}

}  // namespace vx
