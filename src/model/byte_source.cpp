#include "model/byte_source.h"

#include <cstring>

namespace vx {

bool TFileSource::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  failed_ = false;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    size_ = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
  }
  return true;
}

void TFileSource::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = -1;
}

size_t TFileSource::Read(void* dst, size_t n) {
  if (!file_ || n == 0) return 0;
  const size_t got = std::fread(dst, 1, n, file_);
  if (got < n && std::ferror(file_)) failed_ = true;
  return got;
}

bool TFileSource::Seek(int64_t offset) { return file_ && std::fseek(file_, offset, SEEK_SET) == 0; }

size_t TMemorySource::Read(void* dst, size_t n) {
  const size_t left = size_ - pos_;
  if (n > left) n = left;
  if (n) std::memcpy(dst, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  TFileSource src;
  if (!src.Open(path)) return false;
  out.clear();
  if (src.Size() > 0) out.reserve(static_cast<size_t>(src.Size()));
  uint8_t buf[1 << 16];
  for (size_t n; (n = src.Read(buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
  return !src.Failed();
}

}  // namespace vx
