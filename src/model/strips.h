// Triangle strips: the strip builder (TMesh, TSGIMesh) and the strip streams of the shells.
//
// The builder orders a shell's triangles into strips with a greedy walk that always prefers the
// least connected triangle, then turns each strip into output records: the three vertices that
// open a strip (flag kStripRecordStart), one vertex per further triangle, flagged
// kStripRecordSwap where the strip has to turn. The native scene file stores these records as
// they are, so their order, the opening rotation and the swap rule are part of the file format:
//
//   Decoding (slots A, B, C, parity P, saved index S, saved slot T, all 0 at the start):
//   start record: A, B, C := its three vertices; P, S, T := 0. Other record: C := its vertex.
//   swap record: exchange A and B, put S into slot T (A when T = 0, B when T = 1), invert P.
//   The record's triangle is (A, B, C). Then P = 1: T := 1, S := B, B := C; P = 0: T := 0,
//   S := A, A := C; invert P.
//
// The strip stream of a shell (TShell::Strips) is the drawing form of the same records: unit 0
// holds the strip count; per strip a header unit (vertex units that follow, material) and one
// vertex unit per vertex sent. A swap record X after the units A, B, C is sent as A, B, A, C, X
// (a degenerate triangle turns the strip's winding), so a strip with swaps sends one unit more
// per swap than it has records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vx {

struct TShell;

constexpr uint8_t kStripRecordStart = 0x80;  // one of the three records that open a strip
constexpr uint8_t kStripRecordSwap = 0x40;   // the strip turns before this record's triangle

struct TStripRecord {
  int32_t Vertex = 0;    // index into the caller's vertex table
  int32_t Triangle = 0;  // triangle this record completes (or opens)
  uint8_t Flags = 0;     // kStripRecordStart, kStripRecordSwap or 0
};

// The record decoder above, one strip at a time: Open takes a start record's three vertices,
// Next a further record's vertex and swap bit; each returns the record's triangle.
struct TStripDecoder {
  int32_t A = 0, B = 0, S = 0;
  int32_t T = 0, P = 0;
  std::array<int32_t, 3> Open(int32_t a, int32_t b, int32_t c);
  std::array<int32_t, 3> Next(int32_t v, bool swap);
  bool operator==(const TStripDecoder&) const = default;
};

// Input, output and the record conversion of the strip builder.
//
// The caller sets TriangleCount, Triangles (three vertex indices per triangle, in corner order)
// and Adjacency (per triangle the triangles across edges 0-1, 1-2, 2-0, -1 for none, and the
// neighbour count). Neighbours are expected to share the edge and run it the other way; the
// builder checks every step against the triangles it joins, so a wrong or hostile adjacency
// only shortens strips: every triangle still comes out exactly once with its own winding.
// Indices outside 0..TriangleCount-1 count as no neighbour; TriangleCount is cut to the rows of
// Triangles that exist, missing Adjacency rows count as no neighbours.
class TMesh {
 public:
  virtual ~TMesh() = default;

  // Empties the triangles and the output for the next shell; Adjacency is kept.
  void Clear();

  int32_t TriangleCount = 0;
  int32_t VertexCount = 0;  // informational: the size of the caller's vertex table
  std::vector<std::array<int32_t, 3>> Triangles;
  int32_t StripCount = 0;
  int32_t RecordCount = 0;
  std::vector<TStripRecord> Records;  // RecordCount records, strip after strip
  std::vector<int32_t> StripStarts;   // StripCount + 1 entries; the last is RecordCount
  std::vector<std::array<int32_t, 4>> Adjacency;
  bool Swapped = false;  // the last record written was a swap
  int32_t SwapRun = 0;   // swaps in a row at the end of the records

 protected:
  // Converts the walk's strips (run r is order[offsets[r]] up to before order[offsets[r + 1]])
  // into Records, breaking runs where a step cannot continue.
  void ConvertStrips(const std::vector<int32_t>& order, const std::vector<int32_t>& offsets,
                     int32_t run_count);

 private:
  enum class TStep { Continue, Break };
  TStep AddStep(const std::vector<int32_t>& order, int32_t strip_first, int32_t strip_last,
                int32_t k, int32_t strip_record_start);
  void Write(int32_t vertex, int32_t triangle, uint8_t flags);
  TStripDecoder decoder_;  // follows the records written, to check each step's triangle
};

// The strip builder: greedy walk over degree buckets with one-step look-ahead on ties.
class TSGIMesh : public TMesh {
 public:
  // Fills StripCount, StripStarts, RecordCount and Records from the triangles and adjacency;
  // Adjacency is consumed (left empty), so that its memory is free while the records are
  // written. Mode is kept for the callers (always 1). Linear in the triangle count.
  void BuildStrips(int mode = 1);
};

// ---- Strip streams of the shells -------------------------------------------------------------

// Rebuilds the normal-change bits (bits 0..3 of NormalChangeBits) of every facet and, when the
// DrawStrips setting is on, the files' HasCornerNormals, between busy and ready with the status
// text "Build Triangle Strips". The strip streams of every shell of every file are freed and
// become due: each is built when it is first needed (EnsureShellStrips, at the shell's next
// drawing), from the mesh as it stands then, with the joining rule of this moment. Every change of
// a mesh frees or rebuilds its streams, so a due stream comes out as BuildShellStrips would have
// built it here; a load does not wait for streams that no frame has asked for yet.
void BuildTriangleStrips();
// The same for the chosen shells only (file 0: every file; shell 0: every shell of the file),
// without the status text.
void RebuildShellStrips(int file_index, int shell_index);

// Builds the shell's stream when it is due (TShell::StripsDue); nothing otherwise.
void EnsureShellStrips(int file_index, int shell_index);

// Frees the shell's strip stream; a due stream is no longer due.
void FreeShellStream(TShell& shell);

// Builds the strip streams of the taken shells (file 0: every file; shell 0: every shell of the
// file) when the DrawStrips setting is on, and sets the files' HasCornerNormals. Two facets are
// joined only across an edge they run in opposite directions, with the same material, and (when
// the file has corner normals or Smooth_Angle > 0) with the normals sent at both shared corners
// less than 1 degree apart. Leaves each vertex's Owner holding its 0-based position in its
// shell's vertex list; every other facet and vertex field is kept.
// The stream points into the shell's nodes: it must be rebuilt after every change of the mesh.
void BuildShellStrips(int file_index, int shell_index);

// Gives the shell (or the taken shells: file 0 every file, shell 0 every shell of the file) a
// new DisplayStamp, never given before in this process. Called wherever strips, normal-change
// bits, edge lists or corner normals are rebuilt or freed, so the display may keep what it
// derives from them until the stamp changes. Safe from several threads.
void MarkShellDisplayChanged(TShell& shell);
void MarkShellsDisplayChanged(int file_index, int shell_index);

// The simplified display while the view moves: fast move switched on and a display mode 0..4,
// or a hidden-line mode (10, 11).
bool UseFastMoveDisplay(bool fast_move_active, int render_mode);

}  // namespace vx
