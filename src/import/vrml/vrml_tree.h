// First pass of the VRML 1.0 / VRML 2.0 / Inventor text reader: the file is read byte by byte
// into a tree with one node per bracketed block ({...} or [...]). A node keeps the header
// written before its bracket and its loose text; when a block closes, its header decides what
// it holds (points, normals, colours, face rows, index lists, a material, a transform, an
// inline file, a level of detail) and its numbers become arrays. DEF names are then collected
// and USE references resolved by copies; inline files are parsed into sub-trees in place.
//
// The reader is not a grammar: anything it does not recognise stays untyped text.
//
// Hostile input: the scan is iterative; nesting beyond kVrmlMaxDepth stops the read with
// ErrorFlag; the node count and the size of USE copies are bounded; inline files are only local
// files, resolved against the folder of the file that names them, and an inline that would
// reopen a file still being read, nest deeper than kVrmlMaxInlineDepth or exceed
// kVrmlMaxInlines is refused. Refusals and skipped data are counted in TVrmlProblems.
#pragma once

#include "model/byte_source.h"
#include "model/vector_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

constexpr int kVrmlMaxDepth = 512;       // nested blocks, inline files included
constexpr int kVrmlMaxInlineDepth = 16;  // inline files within inline files
constexpr int kVrmlMaxInlines = 1000;    // inline files read in one import
constexpr int64_t kVrmlMaxNodes = 2'000'000;
constexpr int64_t kVrmlMaxCopiedValues = 32'000'000;  // array entries copied for USE
// USE copies grow with the files read: the blocks of an import may reach kVrmlCopyBase plus
// kVrmlCopyNodesPerByte for each byte read, the copied array entries kVrmlCopyBase plus
// kVrmlCopyValuesPerByte for each byte (and never the two bounds above). Copies of copies can
// otherwise turn a few kilobytes into millions of blocks. The facets of a block are found by
// searches over every level above it, so copied blocks also count their nesting level: the sum
// of the levels of all copied blocks may reach kVrmlCopyLevelBase plus kVrmlCopyLevelsPerByte
// for each byte read.
constexpr int64_t kVrmlCopyBase = 100'000;
constexpr int64_t kVrmlCopyNodesPerByte = 4;
constexpr int64_t kVrmlCopyValuesPerByte = 16;
constexpr int64_t kVrmlCopyLevelBase = 1'000'000;
constexpr int64_t kVrmlCopyLevelsPerByte = 16;
constexpr int kVrmlMaxMaterialEntries = 65536;

// Node kinds.
enum : uint8_t {
  kVrmlUntyped = 0,
  kVrmlPointList = 1,
  kVrmlNormalList = 2,
  kVrmlFaceList = 3,
  kVrmlNormalIndexList = 4,
  kVrmlAppearance = 5,
  kVrmlMaterial = 6,
  kVrmlColorList = 7,
  kVrmlFaceColorIndexList = 8,
  kVrmlMaterialIndexList = 9,
};

struct TVrmlMaterial {
  std::vector<float> AmbientIntensity;
  std::vector<TVector3> DiffuseColor;
  std::vector<TVector3> EmissiveColor;
  std::vector<TVector3> SpecularColor;
  std::vector<float> Shininess;
  std::vector<float> Transparency;
};

struct TNameNode;

// One block of the file. A node owns its children, arrays, material and matrix.
// Face rows: (a, b, c) is a triangle; a face of five or more corners is (a, b, c) followed by
// (v, -1, -1) for every further corner v (HasPolygons is then set).
struct TNode {
  std::string Header;
  std::string Text;
  std::string GroupName;
  std::vector<std::unique_ptr<TNode>> Children;
  TNode* Parent = nullptr;
  uint8_t Kind = kVrmlUntyped;
  bool LodKept = false;
  bool HasPolygons = false;
  std::unique_ptr<TVrmlMaterial> Material;
  std::vector<TVector3> Points;
  std::vector<TVector3> Normals;
  std::vector<TVector3> Colors;
  std::vector<std::array<int32_t, 3>> Faces;
  std::vector<std::array<int32_t, 3>> NormalIndices;
  std::vector<int32_t> MaterialIndices;
  std::vector<int32_t> FaceColorIndices;
  std::unique_ptr<TMatrix4> Matrix;
  // The name node that refers back to this node (inline numbering); cleared on destruction.
  TNameNode* NameRef = nullptr;
  // Scan state while the block is open.
  size_t DefSearchFrom = 0;

  TNode() = default;
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;
  ~TNode();
  int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
};

// Node of the name tree; here it mirrors the nesting of inline files, to number repeated ones.
struct TNameNode {
  std::string Name;
  std::string DisplayName;
  TNode* Flag = nullptr;  // the inline node this name stands for, or null once it is gone
  std::vector<std::unique_ptr<TNameNode>> Children;
  TNameNode* Parent = nullptr;
  ~TNameNode();
};

// What the reader skipped or refused; shown once at the end of a load.
struct TVrmlProblems {
  int UnknownUses = 0;
  std::string FirstUnknownUse;
  int RefusedCopies = 0;  // USE copies beyond the size or depth bounds
  int InlineCycles = 0;   // inline files that would reopen a file being read
  std::string FirstInlineCycle;
  int InlinesTooDeep = 0;  // beyond kVrmlMaxInlineDepth or kVrmlMaxInlines
  bool TooDeep = false;    // blocks nested beyond kVrmlMaxDepth
  bool TooManyNodes = false;
  int64_t BadCorners = 0;   // triangles with a corner beyond the point list
  int64_t BadPolygons = 0;  // polygons with a corner beyond the point list
  int64_t CutPolygons = 0;  // polygons whose triangulation ran out of its work budget
  bool Any() const {
    return UnknownUses || RefusedCopies || InlineCycles || InlinesTooDeep || TooDeep ||
           TooManyNodes || BadCorners || BadPolygons || CutPolygons;
  }
};

// Procedures of the caller; either may be empty.
using TVrmlProgressProc = std::function<void(int percent)>;
using TVrmlCancelFunc = std::function<bool()>;

// Reader state of one import, shared by both passes.
struct TVrmlReaderState {
  bool ErrorFlag = false;
  bool CancelFlag = false;
  bool InlineSeen = false;
  bool ScaleSeen = false;
  TVector3 BoxMin{2147483648.0f, 2147483648.0f, 2147483648.0f};
  TVector3 BoxMax{-2147483648.0f, -2147483648.0f, -2147483648.0f};
  std::vector<std::string> DefNames;
  std::vector<TNode*> DefNodes;
  std::unique_ptr<TNameNode> NameTreeRoot;
  TNameNode* NameTreeCurrent = nullptr;
  std::string ErrorCaption = "Error";
  std::string MissingInlineText = " does not exist! Continue loading?";
  TVrmlCancelFunc CancelFunc;
  TVrmlProblems Problems;
  // Bounds of the running import.
  int64_t NodeCount = 0;
  int64_t CopiedValues = 0;
  int64_t CopiedLevels = 0;  // the nesting levels of all copied blocks, summed
  int64_t BytesRead = 0;     // of every file of the import, inline files included
  int InlineCount = 0;
  std::vector<std::string> OpenFiles;  // canonical paths of the files being read, outermost first
  // Tests only: search the tree around each face list by walking it directly, as the rules are
  // written, instead of through the indexes built once per walk (the results are the same).
  bool DirectSearches = false;

  void ResetBox();
  void Widen(const TVector3& p);
};

// Resets the state for a new import (the question texts are kept).
void ResetVRMLReaderState(TVrmlReaderState& st);

// Parses one file. Never null; ErrorFlag is set for a file it cannot use (an unopenable file
// gives an empty root). `base_depth` is the nesting level of the node the tree will hang under.
std::unique_ptr<TNode> ParseVRMLFile(TVrmlReaderState& st, const std::string& file_name,
                                     const TVrmlProgressProc& progress, int base_depth = 0);
// The same over an open source; `file_name` names it (base name, folder of its inlines).
std::unique_ptr<TNode> ParseVRMLSource(TVrmlReaderState& st, TByteSource& source,
                                       const std::string& file_name,
                                       const TVrmlProgressProc& progress, int base_depth = 0);

// The text-level helpers, exposed for tests.
std::string TrimVRML(const std::string& s);
// Base name of a path ('/' or '\' separated) cut before its first '.'.
std::string VRMLBaseName(const std::string& path);

}  // namespace vx
