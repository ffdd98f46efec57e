#include "import/common/inflate_source.h"

#include <cstring>

namespace vx {

TInflateSource::TInflateSource(TByteSource& in, TFormat format) : in_(in) {
  std::memset(&z_, 0, sizeof z_);
  ok_ = (format == TFormat::RawDeflate ? inflateInit2(&z_, -15) : inflateInit(&z_)) == Z_OK;
}

TInflateSource::~TInflateSource() {
  if (ok_) inflateEnd(&z_);
}

size_t TInflateSource::Read(void* dst, size_t n) {
  if (!ok_ || done_ || n == 0) return 0;
  z_.next_out = static_cast<Bytef*>(dst);
  z_.avail_out = static_cast<uInt>(n);
  while (z_.avail_out > 0) {
    if (z_.avail_in == 0) {
      const size_t got = in_.Read(buf_, sizeof buf_);
      consumed_ += static_cast<int64_t>(got);
      z_.avail_in = static_cast<uInt>(got);
      z_.next_in = buf_;
      if (got == 0) {
        failed_ = true;  // the compressed data ended before its last block
        done_ = true;
        break;
      }
    }
    const int rc = inflate(&z_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      done_ = true;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      failed_ = true;
      done_ = true;
      break;
    }
  }
  return n - z_.avail_out;
}

}  // namespace vx
