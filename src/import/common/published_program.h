// A published viewer: a byte-for-byte copy of this program, the scene data block behind it, the
// icon image of the scene (optional) and a trailer at the very end that says where each part
// lies. The program reads its own trailer before its window exists: a program file that ends
// in one is a viewer of the scene it carries. The loader knows such a file by its trailer too,
// whatever its name.
//
// Trailer, 48 bytes, little-endian:
//   0  uint64  program bytes (the scene block starts here; its data start)
//   8  uint64  block bytes
//   16 uint64  icon offset (0: no icon; else right after the block)
//   24 uint32  icon bytes
//   28 uint8   viewer language (0 English, 1 German)
//   29 uint8   trailer version (1)
//   30 2       reserved, 0
//   32 uint32  CRC-32 of the block's header and directory (its first 94 bytes, or all of it)
//   36 uint32  CRC-32 of trailer bytes 0..35 followed by the icon bytes
//   40 8       "VXVIEWR1"
// A file whose last eight bytes are not the mark carries no trailer (a cut-off copy starts as
// the plain program). One whose mark is there but whose fields do not fit the file or fail
// their check sums is damaged: it is a viewer that cannot show its scene.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vx {

inline constexpr size_t kPublishedTrailerSize = 48;
inline constexpr size_t kPublishedBlockHeadSize = 94;  // header and nine directory entries
inline constexpr uint8_t kPublishedTrailerVersion = 1;

struct TPublishedTrailer {
  uint64_t ProgramBytes = 0;
  uint64_t BlockBytes = 0;
  uint64_t IconOffset = 0;
  uint32_t IconBytes = 0;
  uint8_t Language = 0;
};

// The trailer's bytes for a block whose first bytes are `block_head` (up to 94 are used) and
// the icon image `icon`.
std::array<uint8_t, kPublishedTrailerSize> EncodePublishedTrailer(
    const TPublishedTrailer& trailer, std::span<const uint8_t> block_head,
    std::span<const uint8_t> icon);

enum class TTrailerState : uint8_t { None, Valid, Damaged };

struct TTrailerCheck {
  TTrailerState State = TTrailerState::None;
  TPublishedTrailer Trailer;
  std::string Problem;  // why a damaged trailer is refused, as the user is told
};

// Checks the trailer of `file_size` bytes whose last 48 are `tail`, with the block's head and
// the icon as read from where the trailer says they are (reader: offset, length -> bytes, empty
// when they cannot be read).
TTrailerCheck CheckPublishedTrailer(
    uint64_t file_size, std::span<const uint8_t> tail,
    const std::function<std::vector<uint8_t>(uint64_t, size_t)>& reader);
// The same for a file on disk. A file that cannot be read has no trailer.
TTrailerCheck ReadPublishedTrailer(const std::string& path);
// Only whether the file ends in the trailer's mark (one small read).
bool HasPublishedMark(const std::string& path);

// The icon image a valid trailer names, read from the file; empty when there is none.
std::vector<uint8_t> ReadPublishedIcon(const std::string& path, const TPublishedTrailer& trailer);

// The message of a published file whose carried scene cannot be read.
inline constexpr const char* kPublishedDamaged =
    "This published File is damaged: its scene cannot be read.";

}  // namespace vx
