// The scene records: a file record per loaded file, a shell record per element (body) of a
// file, and the linked facet and vertex nodes that a shell owns.
//
// Files are numbered 1..FileCount and shells 1..ShellCount; element 0 of both arrays exists and
// is never used. Corners and edges of a facet are 0-based here (corner 0..2; edge j joins corner
// j and NextCorner(j), and Neighbour[j] is the facet across it). Every node comes from the
// program-wide pools (globals.h); a shell owns every node of its lists.
//
// Invariants after BuildMesh (tests/support/scene_check.h checks them):
// - a facet's three vertices are in its own shell's vertex list; a position used by two shells
//   has one vertex in each;
// - Neighbour links are symmetric;
// - FacetCount, VertexCount, BadEdgeCount and the file totals equal the list lengths.
#pragma once

#include "model/display_records.h"
#include "model/vector_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct TVertex {
  int32_t Owner = 0;  // shell whose vertex list holds it; scratch mark of some operations
  float X = 0, Y = 0, Z = 0;
  TVertex* Next = nullptr;
};

// Values of TFacet::NormalKind.
enum : uint8_t {
  kFacetFlat = 1,           // only Normal is used
  kFacetCornerNormals = 2,  // the three corner normals are valid
  kFacetImportNormals = 3,  // intake only: stored as 2 with Normal in every corner
  kFacetForcedSmooth = 4,   // corner normals that only a forced smoothing replaces
  kFacetSmoothed = 6,       // corner normals computed by the smoothing pass
};

constexpr uint8_t kFacetDeleteMark = 0x80;  // TFacet::Flags bit 7

// A triangle node (96 bytes). The corner normals live beside it, in the corner-normal table,
// for the facets that carry them (model/facet_fields.h: CornerNormalOf); a flat facet has none.
// A facet owns its table entry, so records are never copied whole (CopyFacet copies one).
struct TFacet {
  TFacet() = default;
  TFacet(const TFacet&) = delete;
  TFacet& operator=(const TFacet&) = delete;

  uint8_t NormalKind = 0;
  uint8_t NormalChangeBits = 0;  // normal-change bits 0..3, feature-edge bits 4..7
  uint8_t EdgeMarks = 0;         // bits 0..2: edge handled by the running edge-list build
  uint8_t Flags = 0;             // bit 7 delete mark; bits 0..2 long-edge mask of refinement
  uint8_t PickMark = 0;          // picked into a pick slot (kept apart from the delete mark)
  uint8_t AngleClass = 0;        // draft-angle class 1..12 (0: none), model/constants.h
  int32_t Material = 0;          // index into Materials, from 1
  float WallThickness = 0;
  int32_t Shell = 0;        // connectivity shell number, then per-facet class of the tools
  uint32_t VisitStamp = 0;  // region walks: visited when equal to g.Mesh.FacetVisitEpoch
  TVector3 Normal;
  uint32_t CornerNormals = 0;  // entry of gPools.CornerNormals; 0: Normal at every corner
  TVertex* Vertex[3] = {nullptr, nullptr, nullptr};
  TFacet* Neighbour[3] = {nullptr, nullptr, nullptr};
  TFacet* Next = nullptr;
};

// The facet pool calls this for every facet it takes back: the facet's corner-normal entry goes
// back to its table (model/facet_fields.cpp).
void ReleaseNodeExtras(TFacet* f);

inline constexpr int NextCorner(int j) { return j == 2 ? 0 : j + 1; }
inline constexpr int PrevCorner(int j) { return j == 0 ? 2 : j - 1; }

// Feature and crease edge of the edged display modes.
struct TMeshEdge {
  TVertex* VertexA = nullptr;
  TVertex* VertexB = nullptr;
  int32_t Material = 0;
  TMeshEdge* Next = nullptr;
};

// Open or inconsistently oriented edge.
struct TBadEdge {
  TVertex* VertexA = nullptr;
  TVertex* VertexB = nullptr;
  TBadEdge* Next = nullptr;
};

// One cut segment of a shell under the section plane.
struct TSectionSegment {
  TVector3 Start, End;
  TSectionSegment* Next = nullptr;
};

// Chained nodes of a shell's closed section contours: a header whose Value is the point count,
// a node whose Value is 0 (open) or 1 (closed), then that many point nodes.
struct TSectionContourNode {
  int32_t Value = 0;
  float X = 0, Y = 0, Z = 0;
  TSectionContourNode* Next = nullptr;
};

// One unit of a shell's strip stream. Unit 0 holds the strip count; each strip starts with a
// header unit (vertex count, material) followed by one vertex unit per vertex sent. Vertex units
// point into the shell's own nodes, so the stream is rebuilt whenever the mesh changes.
struct TStripUnit {
  union {
    int32_t Count;
    const TVertex* Vertex;
  };
  union {
    int32_t Material;
    const TVector3* Normal;  // normal to send at this vertex
  };
  const TVector3* FacetNormal = nullptr;
  TStripUnit() : Vertex(nullptr), Normal(nullptr) {}
};

struct TShell {
  std::string Name;
  std::string Path;  // enclosing assemblies, each followed by "+:+" (expanded) or "-:-"
  // The name and path as its file gave them, kept through renames (empty for a shell made in the
  // program: a combination, a split, a copy); a move into another assembly clears the path.
  std::string LoadedName, LoadedPath;
  TFacet* Facets = nullptr;
  TFacet* FacetsTail = nullptr;
  TVertex* Vertices = nullptr;
  TVertex* VerticesTail = nullptr;
  TBadEdge* BadEdges = nullptr;
  TBadEdge* BadEdgesTail = nullptr;
  TMeshEdge* FeatureEdges = nullptr;
  TMeshEdge* FeatureEdgesTail = nullptr;
  TMeshEdge* CreaseEdges = nullptr;
  TMeshEdge* CreaseEdgesTail = nullptr;
  TSectionSegment* SectionSegments = nullptr;
  TSectionSegment* SectionSegmentsTail = nullptr;
  TSectionContourNode* SectionContours = nullptr;
  std::vector<TVector3> SectionCap;  // tessellated section face, three corners per triangle
  int32_t SectionCapCount = 0;
  int32_t StripSize = 0;
  std::vector<TStripUnit> Strips;  // strip stream of StripSize units
  uint8_t StripsDue = 0;  // the stream is built before its next use (EnsureShellStrips, strips.h)
  uint64_t DisplayStamp = 0;  // new on every change of the display data; 0 never built
  uint8_t HasTransform = 0;
  uint8_t SavedHasTransform = 0;
  TMatrix4 Transform;
  TMatrix4 SavedTransform;
  TVector3 ExplodeTarget, ExplodeOrigin;
  TVector3 BoxMin, BoxMax;
  float Volume = 0;
  float Area = 0;
  int32_t FacetCount = 0, VertexCount = 0, BadEdgeCount = 0;
  int32_t EditorValue = 0;
  uint8_t EditorFlag = 0;
  uint8_t Selected = 0, Transparent = 0, Highlighted = 0, Visible = 1;
  // The shell holds all facets of its file as they were read or combined: "Split in Shells"
  // is offered for it.
  uint8_t Unsplit = 0;
  int32_t RenderMode = kModeOfView;  // TRenderMode: the view's mode, or the shell's own
  uint8_t DrawMark = 0;
  int32_t Flags = 0;
  uint8_t Mark = 0;
  int32_t SectionFlags = 0;  // bit 0: excluded from the section cut
};

// Short strings of the file record hold at most 255 characters.
constexpr size_t kShortStringMax = 255;
inline std::string ShortString(std::string s) {
  if (s.size() > kShortStringMax) s.resize(kShortStringMax);
  return s;
}

struct TFileSet {
  std::string Name;        // display name, at most 255 characters
  std::string Extension;   // with its dot, at most 255 characters
  std::string Folder;      // with trailing separator, at most 255 characters
  std::string FullPath;    // the path as loaded, never cut: Save writes here, not to Folder+Name
  uint8_t SourceKind = 0;  // 2 native, SLP, 3D DXF, CAD import; 3 STL; 5 OBJ, ASC, 3DS, VRML, XGL
  uint8_t SaveKind = 0;    // 2 native scene file, 3 STL
  TFacet* RawFacets = nullptr;
  TFacet* RawFacetsTail = nullptr;
  TVertex* RawVertices = nullptr;
  std::vector<TShell> Shells{1};  // index 1..ShellCount; may hold spare slots
  TVector3 BoxMin, BoxMax;
  int32_t FacetTotal = 0, VertexTotal = 0;
  int32_t ShellCount = 0;
  int32_t BadEdgeTotal = 0;
  uint8_t Modified = 0;
  uint8_t DirectSave = 0;
  float LayoutX = 0, LayoutY = 0;
  uint8_t LayoutPlaced = 0;
  uint8_t HasCornerNormals = 0;
  uint8_t DeleteMark = 0;
};

}  // namespace vx
