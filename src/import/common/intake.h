// The readers' entry into the scene model: the facet intake, the text-line reader, progress and
// the Esc question, and the finishing steps that give a file its shells without a connectivity
// split. Every routine writes into the file record Files[LoadFileIndex].
#pragma once

#include "model/scene.h"
#include "model/vector_types.h"

#include <span>
#include <string>

namespace vx {

// The 52-byte record a reader hands to AddTriangle: the layout of a binary STL facet record
// followed by two spare bytes.
struct TImportFacet {
  TVector3 Normal;  // ignored: the normal is always recomputed
  TVector3 Vertex1, Vertex2, Vertex3;
  uint8_t Attribute[4] = {0, 0, 0, 0};
};
static_assert(sizeof(TImportFacet) == 52);

// Rounds the corners to a 1e-7 grid, rejects coordinates beyond +-1e9 (and non-finite ones) and
// degenerate facets, welds the corners and appends the facet to the raw list. Kind: 1 flat,
// 2 corner normals N1..N3, 3 flat with the normal copied into the corners (stored as 2).
bool AddTriangle(uint8_t kind, const TImportFacet& facet, const TVector3& n1, const TVector3& n2,
                 const TVector3& n3, int color_index);
// AddTriangle in two steps, for readers that prepare many facets in parallel: PrepareTriangle
// is the pure part (rounding, range and degeneracy checks, normal, corner hashes) and may run on
// any thread; CommitTriangle welds and appends, on the reading thread, in file order. The window
// catch-up and Esc check of AddTriangle are the caller's (PumpLoadMessages) before each commit.
struct TPreparedTriangle {
  bool Accepted = false;
  TVector3 Corner[3];
  TVector3 Normal;
  uint32_t Hash[3] = {0, 0, 0};
};
void PrepareTriangle(const TImportFacet& facet, TPreparedTriangle& out);
void CommitTriangle(const TPreparedTriangle& t, uint8_t kind, const TVector3& n1,
                    const TVector3& n2, const TVector3& n3, int color_index);
void PumpLoadMessages();
// Appends the linked facets first .. last to the raw facet list of `file`, a file being loaded.
void AppendRawFacets(TFileSet& file, TFacet* first, TFacet* last);
// CommitTriangle for a reader whose corners name vertices of its own (the OBJ reader): known[i]
// is the reader's entry for corner i. A null entry is welded and then holds the vertex; a filled
// one is used as it is. Welding gives a position the same vertex every time during a read, so the
// vertices, their order and the facets are those CommitTriangle gives, as long as an entry only
// ever holds what welding that same position gave in the running read.
void CommitTriangleKnown(const TPreparedTriangle& t, TVertex** const known[3], uint8_t kind,
                         const TVector3& n1, const TVector3& n2, const TVector3& n3,
                         int color_index);

// Appends a facet on existing vertex records to shell `shell_index` (no rounding, no welding).
bool AddShellFacet(uint8_t kind, int shell_index, TVertex* v1, TVertex* v2, TVertex* v3,
                   const TVector3& n1, const TVector3& n2, const TVector3& n3, int color_index);
// A fan of triangles over the points; true when at least one was accepted.
bool AddPolygon(uint8_t kind, std::span<const TVector3> points, std::span<const TVector3> normals,
                int color_index, int& added);
// AddTriangle with an RGB colour; always returns false.
bool AddColoredTriangle(uint8_t kind, const TImportFacet& facet, const TVector3& n1,
                        const TVector3& n2, const TVector3& n3, const TVector3& color);

// Progress of a caller that computes its own percentage (threshold: ProgressThreshold).
void StepLoadProgress(int percent);
// Progress of a reader that knows its input size; `threshold` starts at 5.
void StepByteProgress(int64_t bytes_read, int64_t size, float& threshold);
// End of a read: the progress bar back to 0 and the status message cleared.
void EndLoadStatus();
// The Esc question; true only when the user answered Yes (LoadCancelled is then set).
bool CheckCancelLoading();

// All raw facets and vertices of the file become one shell "All Facets".
void MakeSingleShell(int file_index);
// The facet groups of the run become shells of Files[LoadFileIndex]; the group lists are freed.
void BuildShellsFromGroups();
// Opens a new facet group named `name` (an assembly path) starting at the next facet.
void BeginImportGroup(const std::string& name, void* node = nullptr);
// Closes the open group at the last accepted facet.
void EndImportGroup();
// Empties the group lists and starts entry 0, "All Facets".
void ResetImportGroups();

}  // namespace vx
