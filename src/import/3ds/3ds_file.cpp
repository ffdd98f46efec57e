/*
 * Turns the bytes of a 3DS file into a tree of chunk nodes, then builds material, mesh and motion
 * records from it on demand. LoadFromMemory must come first: it clears the old state, walks the
 * nested chunks and fills in parent names for keyframer nodes. Nodes hold only tag, size and
 * offset; DecodeChunkContent reads a body when it is asked for and keeps the result on the node.
 * The Count methods collect the chunks of one kind and size a slot list, and the At methods fill a
 * slot on first use and return the cached record afterwards. Malformed data, bad indexes and wrong
 * kinds of database are reported by throwing E3DSError.
 */
#include "import/3ds/3ds_file.h"

#include "import/3ds/3ds_chunks.h"

#include <algorithm>
#include <cstring>

namespace vx {

const char* const k3DSNoMemory = "Not enough memory to complete operation.";
const char* const k3DSInvalidArgument =
    "The argument passed to the function is invalid.\r"
    "Usually caused by a nil pointer or an out of range numeric argument.";
const char* const k3DSInvalidChunk =
    "An invalid Chunk structure was encountered while reading\r"
    "the database. Usually caused by a corrupt database or file.";
const char* const k3DSNoDatabase = "The database passed as an argument has not be created yet.";
const char* const k3DSWrongDatabase =
    "The database passed as an argument is the wrong kind of\r"
    "database for this function.";
const char* const k3DSWrongObject =
    "The Name passed to the functions exists but is not the type of object asked for.\r"
    "For example asking for a mesh object with the GetCameraByName3DS function.";

std::string InvalidIndexMessage(int index) {
  return "Invalid index " + std::to_string(index) + ".";
}

namespace {

// Nesting deeper than this is no file a modeller writes; it only exhausts the stack.
constexpr int kMaxChunkDepth = 64;
constexpr size_t kMaxString = 255;

// Common exit for malformed data. Since it does not return, code after a failed check can rely on
// the condition it tested.
[[noreturn]] void Invalid() { throw E3DSError(k3DSInvalidChunk); }

// Little-endian reads inside [pos, end) of the file buffer; any read beyond raises.
class TCursor {
 public:
  // The end is cut to the buffer size, so a chunk that claims more than the file holds cannot be
  // read past the buffer. With a 120-byte file, a chunk at 40 with size 100 gets end 120 instead
  // of 140. A start behind the end raises, which keeps pos_ <= end_ true from the beginning.
  TCursor(std::span<const uint8_t> data, size_t pos, size_t end)
      : data_(data.data()), pos_(pos), end_(std::min(end, data.size())) {
    if (pos_ > end_) Invalid();
  }
  size_t Pos() const { return pos_; }
  size_t Left() const { return end_ - pos_; }
  void Need(size_t n) const {
    // Compares against the remaining length rather than adding n to pos_, because the sum could
    // wrap around for a huge n. The subtraction cannot, as pos_ never passes end_.
    if (n > end_ - pos_) Invalid();
  }
  void Skip(size_t n) {
    Need(n);
    pos_ += n;
  }
  uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  uint16_t U16() {
    Need(2);
    // The bytes are joined one by one, so the result does not depend on the byte order or
    // alignment rules of the host.
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    Need(4);
    // Each byte is widened to 32 unsigned bits before the shift; shifting the promoted int by 24
    // could reach the sign bit.
    const uint32_t v = uint32_t{data_[pos_]} | (uint32_t{data_[pos_ + 1]} << 8) |
                       (uint32_t{data_[pos_ + 2]} << 16) | (uint32_t{data_[pos_ + 3]} << 24);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  float F32() {
    const uint32_t u = U32();
    float f;
    // Copies the bit pattern instead of casting pointers, which would break the aliasing rules.
    std::memcpy(&f, &u, 4);
    return f;
  }
  TVector3 Point() {
    TVector3 p;
    p.X = F32();
    p.Y = F32();
    p.Z = F32();
    return p;
  }
  // A zero-terminated string that must end inside the chunk; kept to 255 characters.
  std::string Str() {
    if (pos_ >= end_) Invalid();
    const uint8_t* b = data_ + pos_;
    // The search stops at the chunk end, so a missing terminator is found out without touching the
    // bytes of the next chunk.
    const void* z = std::memchr(b, 0, end_ - pos_);
    if (!z) Invalid();
    const size_t n = static_cast<const uint8_t*>(z) - b;
    std::string s(reinterpret_cast<const char*>(b), std::min(n, kMaxString));
    // Moves past the full stored string and its zero even when the returned text was cut. For 300
    // characters the caller gets 255 and the cursor advances 301, so the fields behind the name
    // stay aligned.
    pos_ += n + 1;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t pos_, end_;
};

bool InList(uint16_t tag, std::initializer_list<uint16_t> list) {
  return std::find(list.begin(), list.end(), tag) != list.end();
}

// Tells whether a chunk has its first sub-chunk directly behind the 6-byte header. SkipChunkLead
// asks this before anything else, so a tag listed here never reaches its string, face or
// fixed-size cases.
bool NoLead(uint16_t tag) {
  if (tag >= kChunkAmbientNode && tag <= kChunkSpotlightNode) return true;
  return InList(tag, {kChunkMain,
                      kChunkProject,
                      kChunkMaterialLibrary,
                      kChunkEditor,
                      kChunkTriangleMesh,
                      kChunkMaterialEntry,
                      kChunkKeyframer,
                      kChunkExtendedSection,
                      kChunkExtendedEntry,
                      kChunkMaterialAmbient,
                      kChunkMaterialDiffuse,
                      kChunkMaterialSpecular,
                      kChunkMaterialShininess,
                      kChunkMaterialShininessStrength,
                      kChunkMaterialShininess3,
                      kChunkMaterialTransparency,
                      kChunkMaterialTransparencyFalloff,
                      kChunkMaterialReflectBlur,
                      kChunkMaterialSelfLitPercent,
                      kChunkTextureMap,
                      kChunkSpecularMap,
                      kChunkOpacityMap,
                      kChunkReflectionMap,
                      kChunkBumpMap,
                      kChunkTexture2Map,
                      kChunkShininessMap,
                      kChunkSelfLitMap,
                      kChunkTextureMask,
                      kChunkTexture2Mask,
                      kChunkOpacityMask,
                      kChunkBumpMask,
                      kChunkShininessMask,
                      kChunkSpecularMask,
                      kChunkSelfLitMask,
                      kChunkReflectionMask,
                      kChunkSolidBackground,
                      kChunkAmbientLight,
                      kChunkShaperFile,
                      kChunkLofterFile,
                      kChunkDefaultView,
                      kChunkMaterialFile});
}

// Tells whether a chunk has nothing of its own to decode, being a mere container or one whose body
// is not read. This differs from NoLead: kChunkParentName is listed here, so a parent name found
// in the file is never decoded, and only CompleteNodeNames gives such a node content.
bool NoContent(uint16_t tag) {
  if (tag >= kChunkKeyframer && tag <= kChunkSpotlightNode) return true;
  return InList(tag, {kChunkMain,
                      kChunkProject,
                      kChunkMaterialLibrary,
                      kChunkEditor,
                      kChunkTriangleMesh,
                      kChunkMaterialEntry,
                      kChunkSolidBackground,
                      kChunkAmbientLight,
                      kChunkDefaultView,
                      kChunkExtendedSection,
                      kChunkExtendedGroup,
                      kChunkParentName,
                      kChunkMaterialAmbient,
                      kChunkMaterialDiffuse,
                      kChunkMaterialSpecular,
                      kChunkMaterialShininess,
                      kChunkMaterialShininessStrength,
                      kChunkMaterialShininess3,
                      kChunkMaterialTransparency,
                      kChunkMaterialTransparencyFalloff,
                      kChunkMaterialReflectBlur,
                      kChunkMaterialSelfLitPercent,
                      kChunkTextureMap,
                      kChunkSpecularMap,
                      kChunkOpacityMap,
                      kChunkReflectionMap,
                      kChunkBumpMap,
                      kChunkTexture2Map,
                      kChunkShininessMap,
                      kChunkSelfLitMap,
                      kChunkTextureMask,
                      kChunkTexture2Mask,
                      kChunkOpacityMask,
                      kChunkBumpMask,
                      kChunkShininessMask,
                      kChunkSpecularMask,
                      kChunkSelfLitMask,
                      kChunkReflectionMask});
}

// Gives the number of data bytes between the header and the first sub-chunk, or -1 for a tag with
// no fixed lead. The sizes must agree with what DecodeChunkContent reads: the mesh matrix has 12
// floats, hence 48, and the bounding box two points of 12 bytes, hence 24. A wrong size would make
// WalkNode take data for a chunk header.
int FixedLead(uint16_t tag) {
  switch (tag) {
    case kChunkPercentInt:
    case kChunkShadowMapSize:
    case kChunkShadowSamples:
    case kChunkNodeId:
      return 2;
    case kChunkColour24:
      return 3;
    case kChunkVersion:
    case kChunkPercentFloat:
    case kChunkMasterScale:
    case kChunkGradientBackground:
    case kChunkLowShadowBias:
    case kChunkHighShadowBias:
    case kChunkMeshVersion:
    case kChunkKeyframeCurrentTime:
    case kChunkMorphSmooth:
    case kChunkUnknownD000:
      return 4;
    case kChunkKeyframeSegment:
      return 8;
    case kChunkLocalShadow:
      return 10;
    case kChunkColourFloat:
    case kChunkPlaneConstants:
    case kChunkDirectLight:
    case kChunkAutoReflection:
    case kChunkPivot:
      return 12;
    case kChunkViewportLayout:
      return 14;
    case kChunkFog:
    case kChunkDistanceCue:
    case kChunkLayerFog:
    case kChunkViewTop:
    case kChunkViewBottom:
    case kChunkViewLeft:
    case kChunkViewRight:
    case kChunkViewFront:
    case kChunkViewBack:
      return 16;
    case kChunkSpotlight:
      return 20;
    case kChunkBoundingBox:
      return 24;
    case kChunkViewUser:
      return 28;
    case kChunkCamera:
      return 32;
    case kChunkMeshMatrix:
      return 48;
    default:
      return -1;
  }
}

// One shared instance serves all chunks without content, so it must stay empty for the whole run.
const TChunkContent& EmptyContent() {
  static const TChunkContent empty;
  return empty;
}

// Reads a keyframe track into parallel lists: one header per key in Keys, and the floats of all
// keys end to end in KeyValues. For a position track with 3 values per key, the values of key 2
// start at index 6.
void ReadTrack(TCursor& c, uint16_t tag, TChunkContent& out) {
  out.TrackFlags = c.U16();
  // These two longs are not kept, but they must be read to bring the cursor to the key count.
  c.I32();
  c.I32();
  const int32_t count = c.I32();
  int values = 0;
  switch (tag) {
    case kChunkPositionTrack:
    case kChunkScaleTrack:
    case kChunkColourTrack:
      values = 3;
      break;
    case kChunkRotationTrack:
      values = 4;
      break;
    case kChunkFovTrack:
    case kChunkRollTrack:
    case kChunkHotspotTrack:
    case kChunkFalloffTrack:
      values = 1;
      break;
    default:
      // Other tracks carry no floats per key. A morph key is followed by a name instead, and the
      // remaining ones have just the key header.
      values = 0;
      break;
  }
  // Every key takes at least its time and flag word plus its values: a count the chunk cannot
  // hold is refused before anything is allocated.
  const size_t min_key = 6 + 4 * static_cast<size_t>(values) + (tag == kChunkMorphTrack ? 1 : 0);
  // A position key needs at least 6 + 12 = 18 bytes, so with 40 bytes left a count of 3 is refused
  // because 40 / 18 gives 2. Dividing the space, rather than multiplying the count, also avoids
  // overflow.
  if (count < 0 || static_cast<size_t>(count) > c.Left() / min_key) Invalid();
  out.Keys.reserve(count);
  out.KeyValues.reserve(static_cast<size_t>(count) * values);
  for (int32_t k = 0; k < count; ++k) {
    TKeyHeader3DS key;
    key.Time = c.I32();
    key.Flags = c.U16();
    // The order of this array is the order of the flag bits and of the floats in the file. Flags
    // of 9 has bits 0 and 3 set, so two floats follow, going to Tension and EaseTo; the fields
    // whose bits are clear keep their defaults.
    float* fields[5] = {&key.Tension, &key.Continuity, &key.Bias, &key.EaseTo, &key.EaseFrom};
    for (int bit = 0; bit < 5; ++bit)
      if (key.Flags & (1 << bit)) *fields[bit] = c.F32();
    out.Keys.push_back(key);
    for (int v = 0; v < values; ++v) out.KeyValues.push_back(c.F32());
    if (tag == kChunkMorphTrack) out.KeyNames.push_back(c.Str());
  }
}

}  // namespace

// ---- Tree --------------------------------------------------------------------------------------

TChunkNode* TFile3DS::NewNode() {
  nodes_.emplace_back();
  return &nodes_.back();
}

// Adds the child behind the last sibling, so children stay in file order; the name lists and
// record indexes follow from that order. The walk to the end makes each call linear in the number
// of children.
void TFile3DS::AppendChildChunk(TChunkNode* parent, TChunkNode* child) {
  if (!parent || !child) throw E3DSError(k3DSInvalidArgument);
  if (!parent->FirstChild) {
    parent->FirstChild = child;
    return;
  }
  TChunkNode* c = parent->FirstChild;
  while (c->Next) c = c->Next;
  c->Next = child;
}

// Returns the first match in file order, at any depth, and the starting node itself counts.
// Siblings of the starting node are not searched. Use DirectChild where a match deeper down would
// be wrong.
TChunkNode* TFile3DS::SearchChunk(TChunkNode* node, uint16_t tag) {
  if (!node) return nullptr;
  // Iterative depth-first search: the node, then each child's subtree in order.
  std::vector<TChunkNode*> stack{node};
  while (!stack.empty()) {
    TChunkNode* n = stack.back();
    stack.pop_back();
    if (n->ChunkId == tag) return n;
    std::vector<TChunkNode*> kids;
    for (TChunkNode* c = n->FirstChild; c; c = c->Next) kids.push_back(c);
    // Pushed last to first, so the first child is popped next. For children A and B the stack
    // holds B, A; A and all below it are visited before B.
    for (size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i]);
  }
  return nullptr;
}

// The search includes the node passed in, so a loop over all matches has to continue from Next or
// it would find the same node forever. Null is accepted and gives null, which lets callers pass in
// a failed SearchChunk directly.
TChunkNode* TFile3DS::SearchSiblings(TChunkNode* node, uint16_t tag) {
  for (TChunkNode* n = node; n; n = n->Next)
    if (n->ChunkId == tag) return n;
  return nullptr;
}

// Returns the absolute position of the first sub-chunk, or the chunk end if it can have none. The
// cursor is bound to the chunk, so a lead longer than the body raises instead of running into the
// next chunk.
size_t TFile3DS::SkipChunkLead(const TChunkNode* node) const {
  const size_t start = size_t{node->Offset} + 6;
  const size_t end = size_t{node->Offset} + node->ChunkSize;
  const uint16_t tag = node->ChunkId;
  if (NoLead(tag)) return start;
  TCursor c(bytes_, start, end);
  if (InList(tag, {kChunkNamedObject, kChunkMaterialName, kChunkMapFileName, kChunkInstanceName,
                   kChunkProcedureName, kChunkBackgroundBitmap, kChunkViewCamera})) {
    c.Str();
  } else if (tag == kChunkNodeHeader) {
    c.Str();
    // The three words behind the name, which DecodeChunkContent stores in Words.
    c.Skip(6);
  } else if (tag == kChunkKeyframeHeader) {
    c.Skip(2);
    c.Str();
    c.Skip(4);
  } else if (tag == kChunkFaceArray) {
    // The faces come first and the material and smoothing groups follow as sub-chunks. With 12
    // faces the lead is 2 + 12 * 8 = 98 bytes, so the first sub-chunk starts 104 bytes after the
    // chunk offset.
    const uint16_t n = c.U16();
    c.Skip(size_t{n} * 8);
  } else if (const int n = FixedLead(tag); n >= 0) {
    c.Skip(static_cast<size_t>(n));
  } else {
    // For a tag with no known lead the whole body counts as data, so the walk creates no children
    // from it. A new chunk type with sub-chunks must be added to NoLead, FixedLead or the cases
    // above to have them found.
    return end;
  }
  return c.Pos();
}

// Builds the children of a node from the file and recurses into each of them. It is strict: a
// sub-chunk that does not fit, or a few stray bytes at the end too short for a header, raises and
// stops the load. The root has depth 0, so depth 64 is still accepted and 65 is refused.
void TFile3DS::WalkNode(TChunkNode* node, int depth) {
  if (depth > kMaxChunkDepth) Invalid();
  const size_t end = size_t{node->Offset} + node->ChunkSize;
  size_t pos = SkipChunkLead(node);
  while (pos < end) {
    // Every sub-chunk must have a whole header and end inside its parent.
    TCursor c(bytes_, pos, end);
    const uint16_t tag = c.U16();
    const uint32_t size = c.U32();
    // The size includes the 6 header bytes. A smaller one would be inconsistent, and a size of 0
    // would leave pos where it is and loop forever.
    if (size < 6 || size > end - pos) Invalid();
    TChunkNode* child = NewNode();
    child->ChunkId = tag;
    child->ChunkSize = size;
    child->Offset = static_cast<uint32_t>(pos);
    AppendChildChunk(node, child);
    // The contents of an extended entry go through the lenient walk, where bad data ends or
    // shortens the list instead of refusing the file.
    if (tag == kChunkExtendedEntry)
      WalkExtended(child, depth + 1);
    else
      WalkNode(child, depth + 1);
    // Advances by the declared size, regardless of how much of the child was understood, so
    // unknown chunks are passed over cleanly.
    pos += size;
  }
}

// Lenient counterpart of WalkNode for extended entries. Fewer than 6 bytes at the end are ignored,
// and a tag outside the extended range ends the list without an error. Nesting too deep still
// raises.
void TFile3DS::WalkExtended(TChunkNode* node, int depth) {
  if (depth > kMaxChunkDepth) Invalid();
  const size_t end = size_t{node->Offset} + node->ChunkSize;
  size_t pos = SkipChunkLead(node);
  while (pos + 6 <= end) {
    TCursor c(bytes_, pos, end);
    const uint16_t tag = c.U16();
    const uint32_t size = c.U32();
    if (tag < kChunkExtendedFirst || tag > kChunkExtendedLast)
      return;  // the rest of the section is skipped
    if (size >= 6 && size <= end - pos) {
      TChunkNode* child = NewNode();
      child->ChunkId = tag;
      child->ChunkSize = size;
      child->Offset = static_cast<uint32_t>(pos);
      AppendChildChunk(node, child);
      WalkExtended(child, depth + 1);
      pos += size;
    } else {
      // Moving on by the header length guarantees progress even when the stored size is 0.
      pos += 6;  // a child that does not fit: go on behind its header
    }
  }
}

void TFile3DS::OpenDatabase() {
  TChunkNode* root = NewNode();
  Database.TopChunk = root;
  TCursor c(bytes_, 0, bytes_.size());
  if (c.Left() < 6) return;  // no header: a bare root, every list empty
  // The id is stored before it is checked, so a file of another kind still leaves a root.
  // CheckRoot can then report the wrong kind of database rather than a missing one.
  root->ChunkId = c.U16();
  root->ChunkSize = c.U32();
  if (root->ChunkId != kChunkMain && root->ChunkId != kChunkProject &&
      root->ChunkId != kChunkMaterialLibrary)
    return;
  // The root may be smaller than the buffer, in which case the bytes behind it are ignored; it may
  // not be larger.
  if (root->ChunkSize < 6 || root->ChunkSize > bytes_.size()) Invalid();
  WalkNode(root, 0);
  // Must follow the complete walk, because a node may name a parent that comes later in the file.
  CompleteNodeNames();
}

// Decodes the body of a chunk once and returns the copy kept on the node in later calls. For tags
// in NoContent the result is the shared empty instance, so callers may move data out of the result
// only for tags that have content of their own.
TChunkContent& TFile3DS::DecodeChunkContent(TChunkNode* node) {
  if (node->Content) return *node->Content;
  const uint16_t tag = node->ChunkId;
  if (NoContent(tag)) return const_cast<TChunkContent&>(EmptyContent());
  // Filled apart from the node and attached at the end, so a read that raises halfway leaves no
  // partial content to be taken for a finished one.
  auto content = std::make_unique<TChunkContent>();
  TChunkContent& d = *content;
  TCursor c(bytes_, size_t{node->Offset} + 6, size_t{node->Offset} + node->ChunkSize);
  switch (tag) {
    case kChunkVersion:
    case kChunkMeshVersion:
      d.Value = c.U32();
      break;
    case kChunkMasterScale:
      d.Single = c.F32();
      break;
    case kChunkColourFloat:
    case kChunkGammaColourFloat:
      d.Points.push_back(c.Point());
      break;
    case kChunkColour24:
    case kChunkGammaColour24:
      for (uint8_t& b : d.Rgb) b = c.U8();
      break;
    case kChunkPercentInt:
      d.Int16 = c.I16();
      break;
    case kChunkPercentFloat:
    case kChunkMorphSmooth:
      d.Single = c.F32();
      break;
    case kChunkNamedObject:
    case kChunkMaterialName:
    case kChunkMapFileName:
    case kChunkInstanceName:
    case kChunkProcedureName:
    case kChunkBackgroundBitmap:
    case kChunkViewCamera:
      d.Text = c.Str();
      break;
    case kChunkPointArray: {
      const uint16_t n = c.U16();
      // Checks the whole array against the chunk before the resize, so a false count raises before
      // any memory is taken. The other counted arrays do the same.
      c.Need(size_t{n} * 12);
      d.Points.resize(n);
      for (TVector3& p : d.Points) p = c.Point();
      break;
    }
    case kChunkPointFlags: {
      const uint16_t n = c.U16();
      c.Need(size_t{n} * 2);
      d.Words.resize(n);
      for (uint16_t& w : d.Words) w = c.U16();
      break;
    }
    case kChunkFaceArray: {
      const uint16_t n = c.U16();
      c.Need(size_t{n} * 8);
      d.Faces.resize(n);
      for (auto& f : d.Faces)
        for (uint32_t& v : f) v = c.U16();
      break;
    }
    case kChunkMaterialGroup: {
      // The name comes before the count here, unlike in the other counted arrays.
      d.Text = c.Str();
      const uint16_t n = c.U16();
      c.Need(size_t{n} * 2);
      d.Words.resize(n);
      for (uint16_t& w : d.Words) w = c.U16();
      break;
    }
    case kChunkTextureVertices: {
      const uint16_t n = c.U16();
      c.Need(size_t{n} * 8);
      d.Floats.resize(size_t{n} * 2);
      for (float& f : d.Floats) f = c.F32();
      break;
    }
    case kChunkSmoothGroups: {
      // This chunk stores no count, so the number of entries follows from its size: 48 bytes of
      // body give 12 entries, and a remainder below 4 bytes is left unread.
      const size_t n = c.Left() / 4;
      d.Longs.resize(std::min<size_t>(n, 0xFFFF));  // the count is kept as 16 bits
      for (uint32_t& l : d.Longs) l = c.U32();
      break;
    }
    case kChunkMeshMatrix:
      d.Floats.resize(12);
      for (float& f : d.Floats) f = c.F32();
      break;
    case kChunkMeshColour:
      d.Value = c.U8();
      break;
    case kChunkBoxMap:
      for (int i = 0; i < 6; ++i) d.Texts.push_back(c.Str());
      break;
    case kChunkNodeHeader:
      d.Text = c.Str();
      // CompleteNodeNames uses the third word as the parent number, and DecodeMotion the first two
      // as node flags. Both index without a check because three words are always pushed here or
      // the read raises.
      for (int i = 0; i < 3; ++i) d.Words.push_back(c.U16());
      break;
    case kChunkPivot:
      d.Points.push_back(c.Point());
      break;
    case kChunkBoundingBox:
      d.Points.push_back(c.Point());
      d.Points.push_back(c.Point());
      break;
    case kChunkNodeId:
      d.Value = c.U16();
      break;
    default:
      if (tag >= kChunkPositionTrack && tag <= kChunkHideTrack) {
        ReadTrack(c, tag, d);
      } else if (node->ChunkSize > 6) {
        // Any other chunk keeps its body as plain bytes. Nothing was read yet, so this range
        // starts right behind the header; an empty body leaves Raw empty.
        d.Raw.assign(bytes_.begin() + c.Pos(), bytes_.begin() + c.Pos() + c.Left());
      }
      break;
  }
  node->Content = std::move(content);
  return *node->Content;
}

// ---- Name lists --------------------------------------------------------------------------------

void TFile3DS::RefreshMaterialNames() {
  if (!Database.MaterialsStale) return;
  Database.MaterialNames.clear();
  TChunkNode* holder = SearchChunk(Database.TopChunk, kChunkEditor);
  // Without an editor section the library is used. SearchChunk tests the starting node too, so
  // this also works when the library is the root itself.
  if (!holder) holder = SearchChunk(Database.TopChunk, kChunkMaterialLibrary);
  // The stale mark stays set here, so the next call searches again.
  if (!holder) return;
  for (TChunkNode* m =
           SearchSiblings(SearchChunk(holder, kChunkMaterialEntry), kChunkMaterialEntry);
       m; m = SearchSiblings(m->Next, kChunkMaterialEntry)) {
    TNameEntry e;
    e.Chunk = m;
    // An entry without a name chunk gets an empty name.
    if (TChunkNode* n = SearchChunk(m, kChunkMaterialName)) e.Name = DecodeChunkContent(n).Text;
    Database.MaterialNames.push_back(e);
  }
  Database.MaterialsStale = false;
}

// Lists all named objects of the editor section, whatever they contain; MeshObjects narrows them
// down to meshes.
void TFile3DS::RefreshObjectNames() {
  if (!Database.ObjectsStale) return;
  Database.ObjectNames.clear();
  TChunkNode* holder = SearchChunk(Database.TopChunk, kChunkEditor);
  if (!holder) return;
  for (TChunkNode* o = SearchSiblings(SearchChunk(holder, kChunkNamedObject), kChunkNamedObject); o;
       o = SearchSiblings(o->Next, kChunkNamedObject))
    Database.ObjectNames.push_back({DecodeChunkContent(o).Text, o});
  Database.ObjectsStale = false;
}

namespace {

// Looks one level down only, so a chunk of the same tag nested deeper is not mistaken for one of
// this node. The node must not be null.
TChunkNode* DirectChild(TChunkNode* node, uint16_t tag) {
  for (TChunkNode* c = node->FirstChild; c; c = c->Next)
    if (c->ChunkId == tag) return c;
  return nullptr;
}

}  // namespace

// Lists the keyframer nodes by name. An object node with an instance name gets both parts, so the
// node "Wheel" with the instance "Left" is listed as "Wheel.Left", which keeps several instances
// of one object apart.
void TFile3DS::RefreshNodeNames() {
  if (!Database.NodesStale) return;
  Database.NodeNames.clear();
  TChunkNode* kf = SearchChunk(Database.TopChunk, kChunkKeyframer);
  if (!kf) return;
  for (TChunkNode* n = kf->FirstChild; n; n = n->Next) {
    if (n->ChunkId < kChunkAmbientNode || n->ChunkId > kChunkSpotlightNode) continue;
    TChunkNode* header = DirectChild(n, kChunkNodeHeader);
    if (!header) continue;  // a node without header has no name to list
    std::string name = DecodeChunkContent(header).Text;
    if (n->ChunkId == kChunkObjectNode)
      if (TChunkNode* inst = DirectChild(n, kChunkInstanceName))
        name += "." + DecodeChunkContent(inst).Text;
    Database.NodeNames.push_back({name, n});
  }
  // An empty result stays stale and is built again on the next call.
  if (!Database.NodeNames.empty()) Database.NodesStale = false;
}

// Turns the parent numbers in the node headers into names. The first pass collects number, name
// and parent number of each node; the second looks up the parents and stores the name in a
// kChunkParentName child of the header. If "Car" has number 0 and "Wheel" has parent number 0, the
// header of "Wheel" receives "Car", which DecodeMotion later returns as Parent.
void TFile3DS::CompleteNodeNames() {
  TChunkNode* kf = SearchChunk(Database.TopChunk, kChunkKeyframer);
  if (!kf) return;
  struct TNodeList {
    uint16_t NodeNumber = 0, NodeTag = 0;
    std::string Name, InstanceName;
    uint16_t ParentNumber = 0;
  };
  static constexpr uint16_t kTags[] = {kChunkTargetNode,      kChunkObjectNode,
                                       kChunkCameraNode,      kChunkLightNode,
                                       kChunkLightTargetNode, kChunkSpotlightNode};
  std::vector<TNodeList> list;
  bool unnumbered = false;
  for (TChunkNode* n = kf->FirstChild; n; n = n->Next) {
    if (!InList(n->ChunkId, {kChunkTargetNode, kChunkObjectNode, kChunkCameraNode, kChunkLightNode,
                             kChunkLightTargetNode, kChunkSpotlightNode}))
      continue;
    TNodeList e;
    if (TChunkNode* header = SearchChunk(n, kChunkNodeHeader)) {
      TChunkNode* id = SearchChunk(n, kChunkNodeId);
      // A node without an id chunk is marked with kNoNodeNumber, which triggers the renumbering
      // after the loop.
      e.NodeNumber = id ? static_cast<uint16_t>(DecodeChunkContent(id).Value) : kNoNodeNumber;
      e.NodeTag = n->ChunkId;
      const TChunkContent& h = DecodeChunkContent(header);
      e.Name = h.Text;
      e.ParentNumber = h.Words[2];
      if (n->ChunkId == kChunkObjectNode)
        if (TChunkNode* inst = SearchChunk(n, kChunkInstanceName))
          e.InstanceName = DecodeChunkContent(inst).Text;
    }
    unnumbered |= e.NodeNumber == kNoNodeNumber;
    list.push_back(e);
  }
  // One node without a number is enough to renumber the whole list by position, since mixing
  // stored numbers with positions could give two nodes the same number.
  if (unnumbered)
    for (size_t i = 0; i < list.size(); ++i) list[i].NodeNumber = static_cast<uint16_t>(i);
  auto find = [&](uint32_t number) -> const TNodeList* {
    for (const TNodeList& e : list)
      if (e.NodeNumber == number) return &e;
    return nullptr;
  };
  for (uint16_t tag : kTags) {
    for (TChunkNode* n = SearchSiblings(SearchChunk(kf, tag), tag); n;
         n = SearchSiblings(n->Next, tag)) {
      TChunkNode* header = SearchChunk(n, kChunkNodeHeader);
      TChunkNode* id = SearchChunk(n, kChunkNodeId);
      if (!header || !id) continue;
      const TNodeList* self = find(DecodeChunkContent(id).Value);
      // In the parent field kNoNodeNumber means that the node has no parent, so there is nothing
      // to look up.
      if (!self || self->ParentNumber == kNoNodeNumber) continue;
      const TNodeList* parent = find(self->ParentNumber);
      if (!parent || parent->Name.empty()) continue;
      std::string name = parent->Name;
      // Joined in the same form as in RefreshNodeNames, so the parent name can be compared with
      // the listed node names.
      if (!parent->InstanceName.empty()) name += "." + parent->InstanceName;
      TChunkNode* holder = SearchChunk(header, kChunkParentName);
      if (!holder) {
        // This node does not come from the file and has no bytes behind it. Its content is
        // therefore set right here and has to be read from Content, not decoded.
        holder = NewNode();
        holder->ChunkId = kChunkParentName;
        holder->Content = std::make_unique<TChunkContent>();
        holder->Content->Text = name;
        AppendChildChunk(header, holder);
      } else if (holder->Content) {
        holder->Content->Text = name;
      }
    }
  }
}

// ---- Records -----------------------------------------------------------------------------------

void TFile3DS::LoadFromMemory(std::span<const uint8_t> bytes) {
  ClearAll();
  bytes_ = bytes;
  OpenDatabase();
}

// Invalidates all references handed out by the At methods. The lists that point to nodes are
// emptied before the nodes themselves are destroyed.
void TFile3DS::ClearAll() {
  materials_.clear();
  meshes_.clear();
  motions_.clear();
  materials_sized_ = meshes_sized_ = motions_sized_ = false;
  mesh_chunks_.clear();
  motion_chunks_.clear();
  Database = TChunkDatabase();
  nodes_.clear();
}

namespace {

// Maps the stored versions 1, 2 and 3 to 0, 1 and 2. Any other value, such as 0 or 7, gives 3, the
// same result the callers return when there is no version chunk.
int MapRelease(uint32_t v) { return v >= 1 && v <= 3 ? static_cast<int>(v) - 1 : 3; }

}  // namespace

int TFile3DS::MeshRelease() {
  TChunkNode* root = Database.TopChunk;
  if (!root || (root->ChunkId != kChunkMain && root->ChunkId != kChunkProject)) return 3;
  TChunkNode* v = SearchChunk(root, kChunkMeshVersion);
  return v ? MapRelease(DecodeChunkContent(v).Value) : 3;
}

// The root decides where the release comes from: a material library is always 2, a project uses
// its mesh version, and a main chunk its own version chunk.
int TFile3DS::FileRelease() {
  TChunkNode* root = Database.TopChunk;
  if (!root) return 3;
  if (root->ChunkId == kChunkMaterialLibrary) return 2;
  if (root->ChunkId == kChunkProject) return MeshRelease();
  if (root->ChunkId != kChunkMain) return 3;
  TChunkNode* v = SearchChunk(root, kChunkVersion);
  return v ? MapRelease(DecodeChunkContent(v).Value) : 3;
}

// Refuses a query the loaded file cannot answer. A material library is accepted for materials but
// not if meshes are asked for.
void TFile3DS::CheckRoot(bool meshes) const {
  const TChunkNode* root = Database.TopChunk;
  if (!root) throw E3DSError(k3DSNoDatabase);
  const uint16_t t = root->ChunkId;
  if (t != kChunkMain && t != kChunkProject && (meshes || t != kChunkMaterialLibrary))
    throw E3DSError(k3DSWrongDatabase);
}

int TFile3DS::CountMaterials() {
  // A separate flag is needed because an empty list is also a valid result. The new slots hold
  // null until MaterialAt fills them.
  if (!materials_sized_) {
    RefreshMaterialNames();
    materials_.resize(Database.MaterialNames.size());
    materials_sized_ = true;
  }
  return static_cast<int>(materials_.size());
}

// The returned reference stays valid until the next load or ClearAll: the record has its own
// allocation, and the slot list keeps its size once it is set.
const TMaterial3DS& TFile3DS::MaterialAt(int i) {
  if (i < 0 || i >= CountMaterials()) throw E3DSError(InvalidIndexMessage(i));
  if (!materials_[i]) materials_[i] = std::make_unique<TMaterial3DS>(DecodeMaterial(i));
  return *materials_[i];
}

TMaterial3DS TFile3DS::DecodeMaterial(int i) {
  CheckRoot(false);
  RefreshMaterialNames();
  if (i < 0 || i >= static_cast<int>(Database.MaterialNames.size()))
    throw E3DSError(InvalidIndexMessage(i));
  TChunkNode* entry = Database.MaterialNames[i].Chunk;
  if (!entry || entry->ChunkId != kChunkMaterialEntry) Invalid();
  TMaterial3DS m;
  // Gives white if the holder has no byte colour. The gamma colour is looked up second, so it wins
  // when both are present. Bytes are scaled to 0..1, for example 51 becomes 0.2.
  auto colour = [&](TChunkNode* holder) {
    TVector3 c{1, 1, 1};
    if (TChunkNode* rgb = SearchChunk(holder, kChunkColour24)) {
      const TChunkContent& d = DecodeChunkContent(rgb);
      c = {d.Rgb[0] / 255.0f, d.Rgb[1] / 255.0f, d.Rgb[2] / 255.0f};
    }
    if (TChunkNode* gamma = SearchChunk(holder, kChunkGammaColour24)) {
      const TChunkContent& d = DecodeChunkContent(gamma);
      c = {d.Rgb[0] / 255.0f, d.Rgb[1] / 255.0f, d.Rgb[2] / 255.0f};
    }
    return c;
  };
  // The integer form counts in hundredths, so 50 gives 0.5, while the float form is returned as
  // stored. The integer is preferred if both exist, and a holder with neither gives 0.
  auto percent = [&](TChunkNode* holder) -> float {
    if (TChunkNode* p = SearchChunk(holder, kChunkPercentInt))
      return DecodeChunkContent(p).Int16 / 100.0f;
    if (TChunkNode* p = SearchChunk(holder, kChunkPercentFloat))
      return DecodeChunkContent(p).Single;
    return 0.0f;
  };
  // Chunks are applied in file order, so when two of them set the same field the later one stands.
  for (TChunkNode* c = entry->FirstChild; c; c = c->Next) {
    const uint16_t tag = c->ChunkId;
    if (tag >= kChunkExtendedSection && tag <= kChunkPrivateLast) continue;
    switch (tag) {
      case kChunkMaterialName:
        m.Name = DecodeChunkContent(c).Text;
        break;
      case kChunkMaterialAmbient:
        m.Ambient = colour(c);
        break;
      case kChunkMaterialDiffuse:
        m.Diffuse = colour(c);
        break;
      case kChunkMaterialSpecular:
        m.Specular = colour(c);
        break;
      case kChunkMaterialShininess:
        m.Gloss = percent(c);
        break;
      case kChunkMaterialShininessStrength:
        m.GlossStrength = percent(c);
        break;
      case kChunkMaterialReflectBlur:
        m.ReflectBlur = percent(c);
        break;
      case kChunkMaterialTransparency:
        m.Transparency = percent(c);
        break;
      case kChunkMaterialTransparencyFalloff:
        m.TranspFalloff = percent(c);
        break;
      case kChunkMaterialSelfLitPercent:
        m.SelfLitPercent = percent(c);
        break;
      case kChunkMaterialWireSize: {
        // Read straight from the file bytes, so no decoded content is left on the node for this
        // single value.
        TCursor cur(bytes_, size_t{c->Offset} + 6, size_t{c->Offset} + c->ChunkSize);
        m.WireWidth = cur.F32();
        break;
      }
      case kChunkMaterialShading: {
        TCursor cur(bytes_, size_t{c->Offset} + 6, size_t{c->Offset} + c->ChunkSize);
        m.ShadeMode = cur.I16();
        break;
      }
      case kChunkMaterialWire:
        m.ShadeMode = 0;
        break;
      case kChunkMaterialUseBlur:
        m.BlurOn = true;
        break;
      case kChunkMaterialUseFalloff:
        m.FalloffOn = true;
        break;
      case kChunkMaterialTwoSided:
        m.DoubleSided = true;
        break;
      case kChunkMaterialSelfLit:
        m.SelfLit = true;
        break;
      case kChunkMaterialAdditive:
        m.AddBlend = true;
        break;
      case kChunkMaterialWireInUnits:
        m.WireInUnits = true;
        break;
      case kChunkMaterialFaceMapped:
        m.FaceMapped = true;
        break;
      case kChunkMaterialSoftPhong:
        m.SoftPhong = true;
        break;
      case kChunkMaterialTransparencyFallIn:
        // The negative sign marks this option in the record. It acts on the value read so far, so
        // it depends on the transparency chunk coming before it.
        m.Transparency = -m.Transparency;
        break;
      // Maps, masks, the automatic reflection map, the bump percentage and procedural data are
      // accepted; the import uses none of them.
      case kChunkTextureMap:
      case kChunkTexture2Map:
      case kChunkOpacityMap:
      case kChunkBumpMap:
      case kChunkSpecularMap:
      case kChunkShininessMap:
      case kChunkSelfLitMap:
      case kChunkTextureMask:
      case kChunkTexture2Mask:
      case kChunkOpacityMask:
      case kChunkBumpMask:
      case kChunkSpecularMask:
      case kChunkShininessMask:
      case kChunkSelfLitMask:
      case kChunkReflectionMap:
      case kChunkReflectionMask:
      case kChunkAutoReflection:
      case kChunkBumpPercent:
      case kChunkMaterialShininess3:
      case kChunkMaterialDecal:
        break;
      default:
        if (tag >= kChunkProceduralFirst && tag <= kChunkProceduralLast) break;
        // An unexpected tag refuses the whole material, so a newly supported chunk needs a case of
        // its own even if its data is not used.
        Invalid();
    }
  }
  return m;
}

std::vector<TNameEntry> TFile3DS::MeshObjects() {
  RefreshObjectNames();
  std::vector<TNameEntry> r;
  // Named objects also cover things other than meshes; those without a triangle mesh chunk below
  // them are left out.
  for (const TNameEntry& e : Database.ObjectNames)
    if (SearchChunk(e.Chunk, kChunkTriangleMesh)) r.push_back(e);
  return r;
}

// Sizes meshes_ and mesh_chunks_ together, so index i means the same mesh in both. DecodeMesh
// relies on this having run, and MeshAt sees to it through its range check.
int TFile3DS::CountMeshes() {
  if (!meshes_sized_) {
    for (const TNameEntry& e : MeshObjects()) mesh_chunks_.push_back(e.Chunk);
    meshes_.resize(mesh_chunks_.size());
    meshes_sized_ = true;
  }
  return static_cast<int>(meshes_.size());
}

const TMesh3DS& TFile3DS::MeshAt(int i) {
  if (i < 0 || i >= CountMeshes()) throw E3DSError(InvalidIndexMessage(i));
  if (!meshes_[i]) meshes_[i] = std::make_unique<TMesh3DS>(DecodeMesh(i));
  return *meshes_[i];
}

TMesh3DS TFile3DS::DecodeMesh(int i) {
  CheckRoot(true);
  TMesh3DS m;
  // An index without a chunk gives an empty record here; it is MeshAt that turns a bad index into
  // an error.
  if (i < 0 || i >= static_cast<int>(mesh_chunks_.size())) return m;
  TChunkNode* object = mesh_chunks_[i];
  // The mesh has to sit directly under its object, while MeshObjects accepts one at any depth; an
  // object with only a deeper one is refused here.
  TChunkNode* mesh = DirectChild(object, kChunkTriangleMesh);
  if (!mesh) throw E3DSError(k3DSWrongObject);
  m.Name = DecodeChunkContent(object).Text;
  for (TChunkNode* c = mesh->FirstChild; c; c = c->Next) {
    switch (c->ChunkId) {
      case kChunkPointArray:
        m.Points = std::move(DecodeChunkContent(c).Points);
        break;
      case kChunkMeshMatrix: {
        const TChunkContent& d = DecodeChunkContent(c);
        // Copies all 12 floats the decoder always delivers, so LocalMatrix must have room for that
        // many.
        std::copy(d.Floats.begin(), d.Floats.end(), m.LocalMatrix.begin());
        break;
      }
      case kChunkMeshColour:
        m.ColourIndex = static_cast<uint8_t>(DecodeChunkContent(c).Value);
        break;
      case kChunkFaceArray: {
        m.Faces = std::move(DecodeChunkContent(c).Faces);
        // The material groups belong to the face array, not to the mesh, so they are found one
        // level further down.
        for (TChunkNode* s = c->FirstChild; s; s = s->Next) {
          if (s->ChunkId == kChunkMaterialGroup) {
            TChunkContent& d = DecodeChunkContent(s);
            // The name is copied, but the word list is moved to spare a second copy of a possibly
            // long array.
            m.MaterialGroups.push_back({d.Text, std::move(d.Words)});
          }
        }
        if (TChunkNode* s = SearchSiblings(c->FirstChild, kChunkSmoothGroups))
          m.SmoothGroups = std::move(DecodeChunkContent(s).Longs);
        break;
      }
      default:
        break;
    }
    // The arrays were moved out above. Content left on the node would be returned by the next
    // DecodeChunkContent with its lists emptied; without it the chunk is read from the file again.
    DropChunkContent(c);
  }
  // For this and the following flags the mere presence of the chunk means true. They are children
  // of the named object, next to the mesh.
  m.Hidden = DirectChild(object, kChunkObjectHidden) != nullptr;
  m.LofterVisible = DirectChild(object, kChunkObjectLofterVisible) != nullptr;
  m.Matte = DirectChild(object, kChunkObjectMatte) != nullptr;
  m.CastsNoShadow = DirectChild(object, kChunkObjectCastsNoShadow) != nullptr;
  m.FastDisplay = DirectChild(object, kChunkObjectFastDisplay) != nullptr;
  m.ReceivesNoShadow = DirectChild(object, kChunkObjectReceivesNoShadow) != nullptr;
  m.Frozen = DirectChild(object, kChunkObjectFrozen) != nullptr;
  return m;
}

// Motions come from the node name list, so an object node without a header is not counted, and
// neither are camera, light and target nodes.
int TFile3DS::CountMotions() {
  if (!motions_sized_) {
    RefreshNodeNames();
    for (const TNameEntry& e : Database.NodeNames)
      if (e.Chunk->ChunkId == kChunkObjectNode) motion_chunks_.push_back(e.Chunk);
    motions_.resize(motion_chunks_.size());
    motions_sized_ = true;
  }
  return static_cast<int>(motions_.size());
}

const TKFMesh3DS& TFile3DS::MotionAt(int i) {
  if (i < 0 || i >= CountMotions()) throw E3DSError(InvalidIndexMessage(i));
  if (!motions_[i]) motions_[i] = std::make_unique<TKFMesh3DS>(DecodeMotion(motion_chunks_[i]));
  return *motions_[i];
}

// Builds the motion record of one object node. Chunks that are missing leave their fields at the
// defaults of the record, so a node with just a header is still valid.
TKFMesh3DS TFile3DS::DecodeMotion(TChunkNode* node) {
  if (!node || node->ChunkId != kChunkObjectNode) throw E3DSError(k3DSWrongObject);
  TKFMesh3DS m;
  if (TChunkNode* h = SearchChunk(node, kChunkNodeHeader)) {
    const TChunkContent& d = DecodeChunkContent(h);
    m.Name = d.Text;
    m.NodeFlags = d.Words[0];
    m.NodeFlags2 = d.Words[1];
    // Reads Content directly, since decoding this tag would always give the empty instance. The
    // name is there only if CompleteNodeNames has set it.
    if (TChunkNode* p = SearchChunk(h, kChunkParentName); p && p->Content)
      m.Parent = p->Content->Text;
  }
  if (TChunkNode* inst = SearchChunk(node, kChunkInstanceName)) {
    m.InstanceName = DecodeChunkContent(inst).Text;
    // Gives the same full name that RefreshNodeNames lists for this node.
    m.Name += "." + m.InstanceName;
  }
  // The decoder pushes exactly one point for a pivot and two for a bounding box or raises, so the
  // indexes here and below need no check.
  if (TChunkNode* p = SearchChunk(node, kChunkPivot)) m.Pivot = DecodeChunkContent(p).Points[0];
  if (TChunkNode* b = SearchChunk(node, kChunkBoundingBox)) {
    const TChunkContent& d = DecodeChunkContent(b);
    m.BoxLow = d.Points[0];
    m.BoxHigh = d.Points[1];
  }
  if (TChunkNode* s = SearchChunk(node, kChunkMorphSmooth))
    m.MorphSmoothing = DecodeChunkContent(s).Single;
  // The track arrays move into the record, so the tree keeps none of them.
  auto track = [&](uint16_t tag, TKFTrack3DS& t) {
    TChunkNode* c = SearchChunk(node, tag);
    if (!c) return;
    TChunkContent& d = DecodeChunkContent(c);
    t.Flags = d.TrackFlags;
    t.Keys = std::move(d.Keys);
    t.Values = std::move(d.KeyValues);
    // Forces a fresh read if the track is ever asked for again, instead of returning the lists
    // just emptied.
    DropChunkContent(c);
  };
  track(kChunkPositionTrack, m.Pos);
  track(kChunkRotationTrack, m.Rot);
  track(kChunkScaleTrack, m.Scale);
  return m;
}

}  // namespace vx
