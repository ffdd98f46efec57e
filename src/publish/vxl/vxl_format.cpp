#include "publish/vxl/vxl_format.h"

#include "model/parallel.h"
#include "model/text_utils.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace vx::vxl {

// ---- Writer -----------------------------------------------------------------------------------

void TByteWriter::I16(int16_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  buf_.push_back(static_cast<uint8_t>(u));
  buf_.push_back(static_cast<uint8_t>(u >> 8));
}

void TByteWriter::I32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                        static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  buf_.insert(buf_.end(), b, b + 4);
}

void TByteWriter::F32(float v) { I32(std::bit_cast<int32_t>(v)); }

void TByteWriter::Point(const TVector3& p) {
  F32(p.X);
  F32(p.Y);
  F32(p.Z);
}

void TByteWriter::Point2D(const TVector3& p) {
  F32(p.X);
  F32(p.Y);
}

void TByteWriter::Raw(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  buf_.insert(buf_.end(), p, p + n);
}

void TByteWriter::ShortString(const std::string& s, size_t n) {
  // A name too long for its field loses whole characters at its end, never part of one.
  const std::string kept = Utf8Prefix(s, std::min<size_t>(n, 255));
  U8(static_cast<uint8_t>(kept.size()));
  Raw(kept.data(), kept.size());
  Zeros(n - kept.size());
}

void TByteWriter::CountedString(const std::string& s) {
  I32(static_cast<int32_t>(s.size()));
  Raw(s.data(), s.size());
}

void TByteWriter::PatchI32(size_t pos, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) buf_[pos + i] = static_cast<uint8_t>(u >> (8 * i));
}

// ---- Reader -----------------------------------------------------------------------------------

void TByteReader::Fail(const std::string& message) {
  if (error_.empty()) error_ = message;
  failed_ = true;
}

const uint8_t* TByteReader::Take(size_t n) {
  if (failed_ || n > data_.size() - pos_) {
    Fail("The " + what_ + " ends before its data.");
    return nullptr;
  }
  const uint8_t* p = data_.data() + pos_;
  pos_ += n;
  return p;
}

uint8_t TByteReader::U8() {
  const uint8_t* p = Take(1);
  return p ? p[0] : 0;
}

int16_t TByteReader::I16() {
  const uint8_t* p = Take(2);
  return p ? static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)) : 0;
}

int32_t TByteReader::I32() {
  const uint8_t* p = Take(4);
  if (!p) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

float TByteReader::F32() { return std::bit_cast<float>(I32()); }

TVector3 TByteReader::Point() {
  TVector3 p;
  p.X = F32();
  p.Y = F32();
  p.Z = F32();
  return p;
}

TVector3 TByteReader::Point2D() {
  TVector3 p;
  p.X = F32();
  p.Y = F32();
  return p;
}

bool TByteReader::Raw(void* dst, size_t n) {
  const uint8_t* p = Take(n);
  if (!p) return false;
  if (n) std::memcpy(dst, p, n);
  return true;
}

void TByteReader::Skip(size_t n) { Take(n); }

std::string TByteReader::ShortString(size_t n) {
  const uint8_t* p = Take(n + 1);
  if (!p) return {};
  const size_t len = std::min<size_t>(p[0], n);
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}

std::string TByteReader::CountedString() {
  const int32_t n = Count(1, "text");
  const uint8_t* p = Take(static_cast<size_t>(n));
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

int32_t TByteReader::Count(size_t min_item_bytes, const char* what) {
  const int32_t n = I32();
  if (failed_) return 0;
  if (n < 0 || (min_item_bytes > 0 && static_cast<uint64_t>(n) * min_item_bytes > Remaining())) {
    Fail("The " + what_ + " gives " + std::to_string(n) + " " + what + " but holds fewer.");
    return 0;
  }
  return n;
}

// ---- Sections ---------------------------------------------------------------------------------

namespace {

// Level 9 of this compressor packs the geometry of large scenes in a fraction of zlib's time
// at a comparable size; its output is a plain zlib stream.
constexpr int kCompressionLevel = 9;

struct TCompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct TDecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A full flush ends in an empty stored block, whose last four bytes are these (LEN 0, NLEN
// 0xffff), on a byte boundary; nothing after it refers to anything before it.
constexpr uint8_t kFlushEnd[4] = {0x00, 0x00, 0xff, 0xff};
// A final empty block with the fixed codes: it closes a part taken out of a stream.
constexpr uint8_t kFinalEmptyBlock[2] = {0x03, 0x00};

// The parts are packed at zlib's default level: on the geometry of large meshes it packs as
// small as its slowest level, in a tenth of the time.
constexpr int kPartLevel = 6;

// The zlib stream of `raw` packed a part at a time on all cores (see CompressSection).
std::vector<uint8_t> CompressInParts(std::span<const uint8_t> raw) {
  const size_t parts = (raw.size() + kSectionPartBytes - 1) / kSectionPartBytes;
  auto part_bytes = [&raw](size_t i) {
    return std::min(kSectionPartBytes, raw.size() - i * kSectionPartBytes);
  };
  std::vector<std::vector<uint8_t>> packed(parts);
  std::vector<uLong> sums(parts);
  std::atomic<bool> failed{false};
  ParallelForDynamic(parts, [&](size_t i) {
    const size_t begin = i * kSectionPartBytes;
    const size_t size = part_bytes(i);
    const bool last = i + 1 == parts;
    z_stream z{};
    if (deflateInit2(&z, kPartLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      failed = true;
      return;
    }
    std::vector<uint8_t>& out = packed[i];
    out.resize(deflateBound(&z, size) + 16);  // and the flush's empty block
    z.next_in = const_cast<Bytef*>(raw.data() + begin);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0 || z.avail_out == 0) failed = true;
    out.resize(z.total_out);
    deflateEnd(&z);
    sums[i] = adler32(1, raw.data() + begin, static_cast<uInt>(size));
  });
  if (failed) return {};
  size_t total = 2 + 4;
  for (const std::vector<uint8_t>& p : packed) total += p.size();
  std::vector<uint8_t> out;
  out.reserve(total);
  out.push_back(0x78);  // deflate with a 32 KiB window
  out.push_back(0x9c);  // the default packing, no dictionary
  uLong sum = sums[0];
  for (size_t i = 0; i < parts; ++i) {
    out.insert(out.end(), packed[i].begin(), packed[i].end());
    if (i > 0) sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(part_bytes(i)));
  }
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(sum >> shift));
  return out;
}

}  // namespace

std::vector<uint8_t> CompressSection(std::span<const uint8_t> raw) {
  if (PacksInParts(raw.size())) return CompressInParts(raw);
  std::unique_ptr<libdeflate_compressor, TCompressorDeleter> c(
      libdeflate_alloc_compressor(kCompressionLevel));
  if (!c) return {};
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c.get(), raw.size()));
  const size_t n =
      libdeflate_zlib_compress(c.get(), raw.data(), raw.size(), out.data(), out.size());
  out.resize(n);
  return out;
}

bool InflateSectionParts(std::span<const uint8_t> in, size_t max_out, TSectionBytes& out) {
  out.clear();
  constexpr size_t kHeader = 2, kTrailer = 4;
  if (in.size() < kHeader + kTrailer || ParallelWorkers() < 2) return false;
  const unsigned cmf = in[0], flg = in[1];
  if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
    return false;
  // Where the parts start: after the header and after every full flush. A flush end found
  // inside other data splits a part where it cannot be inflated, which shows below.
  const size_t body_end = in.size() - kTrailer;
  constexpr size_t kScan = 64;
  std::vector<std::vector<size_t>> found(kScan);
  ParallelFor(
      kScan,
      [&](size_t k) {
        const size_t lo = std::max(kHeader + 4, kHeader + (body_end - kHeader) * k / kScan);
        const size_t hi = kHeader + (body_end - kHeader) * (k + 1) / kScan;
        for (size_t p = lo; p < hi; ++p) {
          const void* hit = memmem(in.data() + p - 4, hi - p + 4, kFlushEnd, 4);
          if (!hit) break;
          p = static_cast<size_t>(static_cast<const uint8_t*>(hit) - in.data()) + 4;
          if (p < hi) found[k].push_back(p);
        }
      },
      2);
  std::vector<size_t> starts = {kHeader};
  for (const std::vector<size_t>& f : found) starts.insert(starts.end(), f.begin(), f.end());
  const size_t parts = starts.size();
  // A few parts gain nothing, and many small ones (empty blocks one after the other) are no
  // stream this writer makes.
  if (parts < 3 || parts > in.size() / 4096) return false;

  // One part: its bytes, closed by a final empty block unless it is the last, inflated into
  // [dst, dst + room). A part but the last must take all its bytes; the last must end in a
  // final block, and the stream's check sum follows it.
  size_t trailer_at = 0;
  auto inflate_part = [&](size_t i, uint8_t* dst, size_t room, size_t& produced) {
    const bool last = i + 1 == parts;
    const size_t begin = starts[i], end = last ? in.size() : starts[i + 1];
    std::vector<uint8_t> closed;
    const uint8_t* src = in.data() + begin;
    size_t length = end - begin;
    if (!last) {
      closed.reserve(length + sizeof kFinalEmptyBlock);
      closed.assign(src, src + length);
      closed.insert(closed.end(), std::begin(kFinalEmptyBlock), std::end(kFinalEmptyBlock));
      src = closed.data();
      length = closed.size();
    }
    std::unique_ptr<libdeflate_decompressor, TDecompressorDeleter> d(
        libdeflate_alloc_decompressor());
    size_t used = 0;
    if (!d || libdeflate_deflate_decompress_ex(d.get(), src, length, dst, room, &used, &produced) !=
                  LIBDEFLATE_SUCCESS)
      return false;
    if (!last) return used == length;
    trailer_at = begin + used;
    return trailer_at + kTrailer <= in.size();
  };
  // The first part gives the size of every part but the last, which is no larger.
  TSectionBytes first(std::min(max_out, std::max<size_t>(8 * (starts[1] - starts[0]), 1 << 20)));
  size_t part_size = 0;
  if (!inflate_part(0, first.data(), first.size(), part_size) || part_size == 0 ||
      part_size > max_out / parts)
    return false;
  out.resize(part_size * parts);
  std::memcpy(out.data(), first.data(), part_size);
  std::vector<uint32_t> sums(parts);
  std::vector<size_t> sizes(parts, part_size);
  sums[0] = libdeflate_adler32(1, out.data(), part_size);
  std::atomic<bool> failed{false};
  ParallelForDynamic(parts - 1, [&](size_t k) {
    const size_t i = k + 1;
    uint8_t* dst = out.data() + i * part_size;
    if (failed || !inflate_part(i, dst, part_size, sizes[i]) ||
        (i + 1 < parts && sizes[i] != part_size)) {
      failed = true;
      return;
    }
    sums[i] = libdeflate_adler32(1, dst, sizes[i]);
  });
  if (failed) {
    out.clear();
    return false;
  }
  uLong sum = sums[0];
  for (size_t i = 1; i < parts; ++i)
    sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(sizes[i]));
  const uint8_t* t = in.data() + trailer_at;
  const uint32_t stored = static_cast<uint32_t>(t[0]) << 24 | static_cast<uint32_t>(t[1]) << 16 |
                          static_cast<uint32_t>(t[2]) << 8 | t[3];
  if (stored != sum) {
    out.clear();
    return false;
  }
  out.resize(part_size * (parts - 1) + sizes[parts - 1]);
  return true;
}

size_t SectionInflateCap(size_t compressed_size) {
  constexpr size_t kMaxSection = size_t{1} << 30;
  constexpr size_t kMaxRatio = 1032;  // the largest expansion of deflate
  if (compressed_size > kMaxSection / kMaxRatio) return kMaxSection;
  return compressed_size * kMaxRatio + 1024;
}

bool InflateSection(std::span<const uint8_t> compressed, size_t max_out, TSectionBytes& out,
                    std::string& error) {
  if (InflateSectionParts(compressed, max_out, out)) return true;
  std::unique_ptr<libdeflate_decompressor, TDecompressorDeleter> d(libdeflate_alloc_decompressor());
  if (!d) {
    error = "The decompression could not be started.";
    return false;
  }
  // The stream does not say how large it inflates: start from a guess and double it (never past
  // max_out) while the output does not fit.
  size_t room = std::min(max_out, std::max<size_t>(compressed.size() * 4, 4096));
  for (;;) {
    out.clear();  // a retry starts over: nothing of the last attempt is copied
    out.resize(room);
    size_t used_in = 0, produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(
        d.get(), compressed.data(), compressed.size(), out.data(), out.size(), &used_in, &produced);
    if (rc == LIBDEFLATE_SUCCESS) {
      out.resize(produced);
      return true;
    }
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) break;
    if (room >= max_out) {
      out.clear();
      error = "A compressed section inflates to more than its size allows.";
      return false;
    }
    room = room > max_out / 2 ? max_out : room * 2;
  }
  out.clear();
  error = "A compressed section is damaged or cut off.";
  return false;
}

// ---- Triangle records -------------------------------------------------------------------------

int32_t RoundHalfEven(double x) {
  const double r = std::nearbyint(x);  // the default rounding mode rounds halves to even
  if (!(r >= -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

uint8_t ColorByte(float component) {
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(component * 255.0), 0, 255));
}

int8_t NormalByte(float component) {
  return static_cast<int8_t>(std::clamp(RoundHalfEven(component * 127.0), -127, 127));
}

bool UsesShortIndices(const TTriangleRecord& r) {
  if (r.Index[0] < 0 || r.Index[0] >= 65535) return false;
  if (!(r.Flags & kRecStripStart)) return true;
  return r.Index[1] >= 0 && r.Index[1] <= 65535 && r.Index[2] >= 0 && r.Index[2] <= 65535;
}

void EncodeTriangleRecord(const TTriangleRecord& r, TByteWriter& w) {
  const bool short_indices = UsesShortIndices(r);
  w.U8(
      static_cast<uint8_t>((r.Flags & ~kRecShortIndices) | (short_indices ? kRecShortIndices : 0)));
  const int count = (r.Flags & kRecStripStart) ? 3 : 1;
  for (int i = 0; i < count; ++i) {
    if (short_indices)
      w.I16(static_cast<int16_t>(static_cast<uint16_t>(r.Index[i])));
    else
      w.I32(r.Index[i]);
  }
  if (r.Flags & kRecNormals) w.Raw(r.Normals, 9);
  if (r.Flags & kRecColor) w.Raw(r.Color, 3);
}

bool DecodeTriangleRecord(TByteReader& r, TTriangleRecord& out) {
  out.Flags = r.U8();
  const int count = (out.Flags & kRecStripStart) ? 3 : 1;
  for (int i = 0; i < count; ++i) {
    if (out.Flags & kRecShortIndices)
      out.Index[i] = static_cast<uint16_t>(r.I16());
    else
      out.Index[i] = r.I32();
  }
  if (out.Flags & kRecNormals) r.Raw(out.Normals, 9);
  if (out.Flags & kRecColor) r.Raw(out.Color, 3);
  return r.Ok();
}

}  // namespace vx::vxl
