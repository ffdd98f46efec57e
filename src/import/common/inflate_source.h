// Streamed zlib inflation over another source: raw deflate data (gzip members, whose header the
// caller reads) or the zlib format (ZGL). Broken or cut-off compressed data ends the stream and
// reports Failed(); the bytes inflated before stay valid.
#pragma once

#include "model/byte_source.h"

#include <zlib.h>

#include <cstdint>

namespace vx {

class TInflateSource : public TByteSource {
 public:
  enum class TFormat { RawDeflate, Zlib };
  TInflateSource(TByteSource& in, TFormat format);
  ~TInflateSource() override;
  TInflateSource(const TInflateSource&) = delete;
  TInflateSource& operator=(const TInflateSource&) = delete;

  size_t Read(void* dst, size_t n) override;
  bool Failed() const override { return failed_ || !ok_ || in_.Failed(); }
  // Compressed bytes taken from the input so far (for progress).
  int64_t Consumed() const { return consumed_ - static_cast<int64_t>(z_.avail_in); }

 private:
  TByteSource& in_;
  z_stream z_;
  uint8_t buf_[16384];
  int64_t consumed_ = 0;
  bool ok_ = false, done_ = false, failed_ = false;
};

}  // namespace vx
