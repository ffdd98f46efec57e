// A libFuzzer mutator for the targets whose input is compressed: a ZGL file (one zlib stream), a
// gzip SLP file (one gzip member) and a native scene file of version 8 (each section of the block
// one zlib stream). Byte mutations of compressed data mostly end the stream at the first changed
// byte, so the reader behind the inflater would see little; here three mutations in four inflate
// the stream (for a scene file: one section picked at random), mutate the inflated bytes with
// libFuzzer's own mutator and compress them again. The fourth changes the input's own bytes, so
// damaged headers, streams and directories stay covered too.
//
// VX_FUZZ_MUTATOR selects the kind: 1 zlib, 2 gzip, 3 scene file sections.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

constexpr int kKind = VX_FUZZ_MUTATOR;
// Inflated bytes beyond this are not mutated (a compressed input may stand for far more text).
constexpr size_t kMaxInflated = size_t{1} << 20;

int WindowBits() { return kKind == 2 ? 15 + 16 : 15; }

bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit2(&z, WindowBits()) != Z_OK) return false;
  out.resize(kMaxInflated);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  std::vector<uint8_t> out;
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, WindowBits(), 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return out;
  out.resize(deflateBound(&z, static_cast<uLong>(raw.size())));
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(rc == Z_STREAM_END ? out.size() - z.avail_out : 0);
  deflateEnd(&z);
  return out;
}

// Inflates `packed`, mutates the bytes and compresses them again; empty when the stream does
// not inflate.
std::vector<uint8_t> MutateInside(const uint8_t* packed, size_t size) {
  std::vector<uint8_t> raw;
  if (!Inflate(packed, size, raw)) return {};
  const size_t used = raw.size();
  raw.resize(std::min(kMaxInflated, used * 2 + 64));
  raw.resize(LLVMFuzzerMutate(raw.data(), used, raw.size()));
  return Deflate(raw);
}

int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// A scene block of version 8: a 13-byte header ("VXL", 8, "Start2", minor, view-only, entry
// count), 9-byte directory entries (tag, offset, size; offsets from the block start), then the
// sections. One section that lies inside the input is mutated inside; the sections behind it
// move with it.
std::vector<uint8_t> MutateSceneSection(const uint8_t* data, size_t size, std::minstd_rand& rng) {
  if (size < 13 || std::memcmp(data, "VXL", 3) != 0 || data[3] != 8) return {};
  const size_t entries = data[12];
  const size_t dir_end = 13 + 9 * entries;
  if (dir_end > size) return {};
  std::vector<size_t> usable;
  for (size_t i = 0; i < entries; ++i) {
    const int32_t offset = GetI32(data + 13 + 9 * i + 1);
    const int32_t length = GetI32(data + 13 + 9 * i + 5);
    if (offset >= static_cast<int32_t>(dir_end) && length > 0 &&
        static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) <= size)
      usable.push_back(i);
  }
  if (usable.empty()) return {};
  const size_t pick = usable[rng() % usable.size()];
  const size_t offset = static_cast<size_t>(GetI32(data + 13 + 9 * pick + 1));
  const size_t length = static_cast<size_t>(GetI32(data + 13 + 9 * pick + 5));
  const std::vector<uint8_t> packed = MutateInside(data + offset, length);
  if (packed.empty()) return {};
  std::vector<uint8_t> out(data, data + offset);
  out.insert(out.end(), packed.begin(), packed.end());
  out.insert(out.end(), data + offset + length, data + size);
  const int64_t moved = static_cast<int64_t>(packed.size()) - static_cast<int64_t>(length);
  PutI32(out.data() + 13 + 9 * pick + 5, static_cast<int32_t>(packed.size()));
  for (size_t i = 0; i < entries; ++i) {
    uint8_t* at = out.data() + 13 + 9 * i + 1;
    const int32_t o = GetI32(at);
    if (i != pick && o >= static_cast<int32_t>(offset + length))
      PutI32(at, static_cast<int32_t>(o + moved));
  }
  return out;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::minstd_rand rng(seed);
  if (rng() % 4 != 0) {
    const std::vector<uint8_t> out =
        kKind == 3 ? MutateSceneSection(data, size, rng) : MutateInside(data, size);
    if (!out.empty() && out.size() <= max_size) {
      std::memcpy(data, out.data(), out.size());
      return out.size();
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}
