// The text parse of the OBJ reader: the whole text is cut into chunks at line ends and the chunks
// are taken apart on all cores into flat arrays (positions, normals, faces with their corner
// numbers as written) and a short list of the lines that need the reading thread (material
// libraries and switches, the first line that cannot be read). The line rules are those of the
// line reader and the OBJ reader's own: blank and tab runs are one blank, commas are points, a
// line ending in "\" (not a comment) goes on in the next line, CR, LF and CR LF end lines.
//
// Hostile input: any bytes of any length; numbers are parsed strictly and without locale; a
// corner number outside the 32-bit range is kept as kBadNumber, which names no vertex.
#pragma once

#include "model/vector_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::obj {

// Memory of the arrays the workers fill: blocks of 64 KiB and more are mapped and unmapped
// whole. From malloc they would come from the workers' arenas, which keep them after the read,
// when the mesh passes need that memory.
void* MapBlock(size_t bytes);
void UnmapBlock(void* block, size_t bytes);
constexpr size_t kMappedMinBytes = size_t{64} << 10;
// The largest block MapBlock gives; a larger one fails as an allocation the system refuses
// (std::bad_alloc). No limit by default; tests lower it to run a read out of memory.
void SetBlockLimit(size_t bytes);
constexpr size_t kNoBlockLimit = SIZE_MAX;

template <class T>
struct TMappedAllocator {
  using value_type = T;
  TMappedAllocator() = default;
  template <class U>
  TMappedAllocator(const TMappedAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(MapBlock(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { UnmapBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TMappedAllocator<U>&) const {
    return true;
  }
};

template <class T>
using TChunkVector = std::vector<T, TMappedAllocator<T>>;

// A corner or normal number that names nothing, whatever the counts.
constexpr int32_t kBadNumber = INT32_MIN;
constexpr uint32_t kNoNormals = 0xffffffffu;

struct TFace {
  uint32_t Corner = 0;    // first corner in TChunk::Corners; the next face's (or the end) ends it
  uint32_t Vertices = 0;  // positions of the chunk read before the face
  // kNoNormals when the face's last corner gives no normal number (the face has no normals);
  // else the entry of TChunk::NormalNumbers that holds the chunk's normals read before the face,
  // followed by one normal number per corner (0: none).
  uint32_t Normals = kNoNormals;
};

enum class TEventKind : uint8_t { Library, Switch, Failure };

// A line for the reading thread, placed before face `Face` of its chunk.
struct TEvent {
  TEventKind Kind = TEventKind::Failure;
  bool InFace = false;  // a failure in a face line (the face's default material comes first)
  bool AtEnd = false;   // the line ran into the end of the text
  uint32_t Face = 0;
  size_t LineStart = 0;  // offset of the line's first character (its line number is counted there)
  // Library: the line as written; Switch: the material name in upper case; Failure: the message.
  std::string Text;
};

struct TChunk {
  size_t Begin = 0, End = 0;  // bytes of the text
  TChunkVector<TVector3> Vertices, Normals;
  TChunkVector<TFace> Faces;
  TChunkVector<int32_t> Corners;
  TChunkVector<int32_t> NormalNumbers;
  std::vector<TEvent> Events;  // in line order; a failure ends the chunk
  bool LastIsFace = false;     // the chunk's last line is a face line that ran into the end
};

// Chunk starts for `text`: 0, then the first line start at or after each multiple of about
// `chunk_bytes` at which no continued line goes on (0: a size from the length and the cores).
std::vector<size_t> ChunkStarts(std::string_view text, size_t chunk_bytes);

// Takes apart the lines of text[chunk.Begin, chunk.End) into `chunk` (End is the next chunk's
// start or the text's end).
void ParseChunk(std::string_view text, TChunk& chunk);

// The line number (from 1; CR, LF and CR LF each end one) of the line starting at `offset`.
int64_t LineNumberAt(std::string_view text, size_t offset);

}  // namespace vx::obj
