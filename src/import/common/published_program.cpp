#include "import/common/published_program.h"

#include "model/byte_source.h"

#include <zlib.h>

#include <cstring>

namespace vx {

namespace {

constexpr char kMark[8] = {'V', 'X', 'V', 'I', 'E', 'W', 'R', '1'};

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

uint32_t Crc(uint32_t crc, std::span<const uint8_t> bytes) {
  // zlib's crc32 takes an unsigned length; the spans here are small.
  return static_cast<uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}

uint32_t TrailerCrc(const uint8_t* trailer, std::span<const uint8_t> icon) {
  uint32_t crc = Crc(0, std::span<const uint8_t>(trailer, 36));
  return Crc(crc, icon);
}

TTrailerCheck Damaged(const char* why) {
  TTrailerCheck c;
  c.State = TTrailerState::Damaged;
  c.Problem = std::string(kPublishedDamaged) + "\r\n" + why;
  return c;
}

}  // namespace

std::array<uint8_t, kPublishedTrailerSize> EncodePublishedTrailer(
    const TPublishedTrailer& t, std::span<const uint8_t> block_head,
    std::span<const uint8_t> icon) {
  std::array<uint8_t, kPublishedTrailerSize> b{};
  PutU64(&b[0], t.ProgramBytes);
  PutU64(&b[8], t.BlockBytes);
  PutU64(&b[16], t.IconOffset);
  PutU32(&b[24], t.IconBytes);
  b[28] = t.Language;
  b[29] = kPublishedTrailerVersion;
  PutU32(&b[32], Crc(0, block_head.first(std::min(block_head.size(), kPublishedBlockHeadSize))));
  PutU32(&b[36], TrailerCrc(b.data(), icon));
  std::memcpy(&b[40], kMark, 8);
  return b;
}

TTrailerCheck CheckPublishedTrailer(
    uint64_t file_size, std::span<const uint8_t> tail,
    const std::function<std::vector<uint8_t>(uint64_t, size_t)>& reader) {
  TTrailerCheck c;
  if (file_size < kPublishedTrailerSize || tail.size() != kPublishedTrailerSize ||
      std::memcmp(&tail[40], kMark, 8) != 0)
    return c;
  const uint8_t* b = tail.data();
  TPublishedTrailer t;
  t.ProgramBytes = GetU64(&b[0]);
  t.BlockBytes = GetU64(&b[8]);
  t.IconOffset = GetU64(&b[16]);
  t.IconBytes = GetU32(&b[24]);
  t.Language = b[28];
  if (b[29] != kPublishedTrailerVersion)
    return Damaged("It was published by another version of the program.");
  // Every part lies inside the file, one after the other, with the trailer last.
  const uint64_t body = file_size - kPublishedTrailerSize;
  const bool has_icon = t.IconOffset != 0 || t.IconBytes != 0;
  if (t.ProgramBytes > body || t.BlockBytes > body - t.ProgramBytes ||
      t.BlockBytes < kPublishedBlockHeadSize)
    return Damaged("The scene lies outside the file.");
  const uint64_t after_block = t.ProgramBytes + t.BlockBytes;
  if (has_icon ? (t.IconOffset != after_block || t.IconBytes != body - after_block)
               : after_block != body)
    return Damaged("The parts of the file do not fit together.");
  const std::vector<uint8_t> head = reader(t.ProgramBytes, kPublishedBlockHeadSize);
  const std::vector<uint8_t> icon =
      has_icon ? reader(t.IconOffset, t.IconBytes) : std::vector<uint8_t>();
  if (head.size() != kPublishedBlockHeadSize || icon.size() != t.IconBytes)
    return Damaged("The file cannot be read.");
  if (GetU32(&b[32]) != Crc(0, head)) return Damaged("The scene's header is damaged.");
  if (GetU32(&b[36]) != TrailerCrc(b, icon)) return Damaged("The file's trailer is damaged.");
  c.State = TTrailerState::Valid;
  c.Trailer = t;
  return c;
}

namespace {

std::vector<uint8_t> ReadAt(TFileSource& src, uint64_t offset, size_t n) {
  std::vector<uint8_t> bytes(n);
  if (!src.Seek(static_cast<int64_t>(offset))) return {};
  size_t got = 0;
  while (got < n) {
    const size_t k = src.Read(bytes.data() + got, n - got);
    if (k == 0) break;
    got += k;
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

TTrailerCheck ReadPublishedTrailer(const std::string& path) {
  TFileSource src;
  if (!src.Open(path) || src.Size() < static_cast<int64_t>(kPublishedTrailerSize))
    return TTrailerCheck();
  const uint64_t size = static_cast<uint64_t>(src.Size());
  const std::vector<uint8_t> tail =
      ReadAt(src, size - kPublishedTrailerSize, kPublishedTrailerSize);
  return CheckPublishedTrailer(
      size, tail, [&src](uint64_t offset, size_t n) { return ReadAt(src, offset, n); });
}

bool HasPublishedMark(const std::string& path) {
  TFileSource src;
  if (!src.Open(path) || src.Size() < static_cast<int64_t>(kPublishedTrailerSize)) return false;
  const std::vector<uint8_t> mark = ReadAt(src, static_cast<uint64_t>(src.Size()) - 8, 8);
  return mark.size() == 8 && std::memcmp(mark.data(), kMark, 8) == 0;
}

std::vector<uint8_t> ReadPublishedIcon(const std::string& path, const TPublishedTrailer& t) {
  if (t.IconBytes == 0) return {};
  TFileSource src;
  if (!src.Open(path)) return {};
  std::vector<uint8_t> icon = ReadAt(src, t.IconOffset, t.IconBytes);
  if (icon.size() != t.IconBytes) return {};
  return icon;
}

}  // namespace vx
