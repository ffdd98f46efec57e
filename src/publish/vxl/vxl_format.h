// The native scene data block: its fixed records, the little-endian byte writer and the
// bounds-checked byte reader the writer and the readers share, the zlib sections and the
// triangle records of the geometry section.
//
// A block is a header, a directory of (tag, offset, size) entries and the sections. Offsets are
// relative to the data start: 0 in a plain file, the length of the program in front of it
// otherwise. Version 8 keeps every section as one zlib stream; version 7 plain files keep them
// raw behind a 6-byte header.
//
// Input is hostile throughout: TByteReader never reads past its span, every count is checked
// against the bytes left before anything is allocated for it, and inflating a section is
// limited to the compressed bytes its directory entry gives and to an output cap.
#pragma once

#include "model/scratch.h"
#include "model/vector_types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::vxl {

inline constexpr char kMagic[] = "VXL";
inline constexpr uint8_t kWrittenVersion = 8;
inline constexpr uint8_t kWrittenMinorVersion = 5;

// SceneSectionTag values.
enum : uint8_t {
  kTagSettings = 0x01,
  kTag2DViews = 0x20,
  kTag2D = 0x40,
  kTagNames = 0x88,
  kTagAnnotations = 0x90,
  kTagViewsOld = 0xA0,
  kTagViews = 0xA1,
  kTagAnimations = 0xAF,
  kTagGeometry = 0xC0,
};
// The order of the written directory entries.
inline constexpr uint8_t kDirectoryOrder[9] = {0xC0, 0xAF, 0xA0, 0xA1, 0x90,
                                               0x88, 0x40, 0x20, 0x01};

inline constexpr size_t kHeaderSize = 13;  // TSceneHeader of version 8
inline constexpr size_t kHeaderSizeV7 = 6;
inline constexpr size_t kDirEntrySize = 9;  // TSceneDirEntry
inline constexpr size_t kFileEntrySize = 268;
inline constexpr size_t kShellEntrySize = 364;
inline constexpr size_t kViewEntrySize = 256;
inline constexpr size_t kViewEntryOldSize = 224;
inline constexpr size_t kShellStateSize = 84;
inline constexpr size_t kOldNoteSize = 156;
inline constexpr size_t kAnimationNameBytes = 100;  // the name field of an animation record

// StripRecordFlags of a triangle record.
enum : uint8_t {
  kRecStripStart = 0x80,
  kRecSwap = 0x40,
  kRecShortIndices = 0x20,
  kRecNormals = 0x10,
  kRecColor = 0x08,
  kRecTransparent = 0x04,
  kRecKind2 = 0x02,
  kRecSmooth = 0x01,
};

struct TSceneDirEntry {
  uint8_t Tag = 0;
  int32_t Offset = 0;  // from the data start; 0 = absent
  int32_t Size = 0;    // bytes the section occupies in the block
};

// ---- Byte writer ------------------------------------------------------------------------------

class TByteWriter {
 public:
  std::vector<uint8_t>& Bytes() { return buf_; }
  const std::vector<uint8_t>& Bytes() const { return buf_; }
  size_t Size() const { return buf_.size(); }
  void Reserve(size_t n) { buf_.reserve(n); }

  void U8(uint8_t v) { buf_.push_back(v); }
  void I16(int16_t v);
  void I32(int32_t v);
  void F32(float v);
  void Point(const TVector3& p);
  void Point2D(const TVector3& p);  // X, Y
  void Raw(const void* data, size_t n);
  void Zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
  // string[n]: a length byte, then n bytes (the text cut to n, zero padding).
  void ShortString(const std::string& s, size_t n);
  // int32 byte count and the bytes.
  void CountedString(const std::string& s);
  void PatchI32(size_t pos, int32_t v);

 private:
  std::vector<uint8_t> buf_;
};

// ---- Byte reader ------------------------------------------------------------------------------

// Reads from a span it does not own. The first read that would run past the end marks the
// reader failed and returns zeros from then on; Error() names the section being read.
class TByteReader {
 public:
  TByteReader(std::span<const uint8_t> data, std::string what)
      : data_(data), what_(std::move(what)) {}

  bool Ok() const { return !failed_; }
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  // Marks the reader failed with `message` (kept when a message is there already).
  void Fail(const std::string& message);
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return failed_ ? 0 : data_.size() - pos_; }
  bool AtEnd() const { return Remaining() == 0; }

  uint8_t U8();
  int16_t I16();
  int32_t I32();
  float F32();
  TVector3 Point();
  TVector3 Point2D();  // Z = 0
  bool Raw(void* dst, size_t n);
  void Skip(size_t n);
  // A pointer to the next n bytes, skipped; null (and failed) when fewer remain.
  const uint8_t* Take(size_t n);
  std::string ShortString(size_t n);
  std::string CountedString();
  // An int32 count of items of at least `min_item_bytes` each; fails (and gives 0) when it is
  // negative or when that many items cannot fit into the bytes left.
  int32_t Count(size_t min_item_bytes, const char* what);

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool failed_ = false;
  std::string what_;
  std::string error_;
};

// ---- Sections ---------------------------------------------------------------------------------

// One zlib stream (RFC 1950) of `raw`. A section of two parts and more is packed a part of
// kSectionPartBytes at a time on all cores, each part ending in a full flush: the stream is as
// standard as any, and a reader that finds the flushes can inflate its parts side by side.
constexpr size_t kSectionPartBytes = size_t{512} << 10;
inline bool PacksInParts(size_t raw_bytes) { return raw_bytes >= 2 * kSectionPartBytes; }
std::vector<uint8_t> CompressSection(std::span<const uint8_t> raw);

// The bytes of an inflated section. The stream's size is not known before it is inflated, so
// the buffer is sized from a guess: it is not zeroed first, and the part of the guess that the
// stream does not fill is never touched.
using TSectionBytes = TFillLaterVector<uint8_t>;

// Inflates exactly one zlib stream from `compressed` (the section's bytes as its directory entry
// gives them) into `out`, at most `max_out` bytes. False with a message when the stream is
// damaged, needs more bytes than it was given, or inflates past max_out.
bool InflateSection(std::span<const uint8_t> compressed, size_t max_out, TSectionBytes& out,
                    std::string& error);
// The same, for a stream packed in parts: its parts inflated on all cores. False, with `out`
// empty, when the stream has no such parts or anything about them does not check out (a part
// that refers to one before it, sizes that differ, a wrong check sum); InflateSection then
// inflates it in one go, which gives the same bytes or the message.
bool InflateSectionParts(std::span<const uint8_t> compressed, size_t max_out, TSectionBytes& out);
// The output cap of a section of `compressed_size` bytes: the largest expansion deflate allows,
// and never more than 1 GiB.
size_t SectionInflateCap(size_t compressed_size);

// ---- Triangle records -------------------------------------------------------------------------

struct TTriangleRecord {
  uint8_t Flags = 0;             // kRec...; kRecShortIndices is chosen by the encoder
  int32_t Index[3] = {0, 0, 0};  // Index[0] only, unless kRecStripStart
  int8_t Normals[9] = {};        // with kRecNormals: three normals, X Y Z each, value / 127
  uint8_t Color[3] = {};         // with kRecColor: red, green, blue, value / 255
};

// 16-bit indices when the first index is below 65535 and a start record's second and third
// are not above 65535 (all indices at least 0).
bool UsesShortIndices(const TTriangleRecord& r);
void EncodeTriangleRecord(const TTriangleRecord& r, TByteWriter& w);
// False (the reader failed) when the record runs past the end.
bool DecodeTriangleRecord(TByteReader& r, TTriangleRecord& out);

// Component value 0..1 as a colour byte: Round(x * 255), capped to 0..255.
uint8_t ColorByte(float component);
// A unit normal component as a signed byte: Round(x * 127), capped to -127..127.
int8_t NormalByte(float component);

// Round to the nearest integer, a half to the even neighbour.
int32_t RoundHalfEven(double x);

}  // namespace vx::vxl
