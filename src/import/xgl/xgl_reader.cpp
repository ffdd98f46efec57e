#include "import/xgl/xgl_reader.h"

#include "import/common/inflate_source.h"

#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "import/common/read_run.h"
#include "import/common/shell_removal.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/matrix3ds.h"
#include "model/mesh_build.h"
#include "model/scene_free.h"
#include "model/shell_copy.h"

#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {

const char* const kXglIncludeMessage =
    "External Reference \"IncludeTag\" or \"IncludeStaticTag\" found!\r\n"
    "This Tag is not processed by Vexlora.\r\n"
    "Maybe some elements are missed or wrong.";
const char* const kXglUndefinedIdMessage =
    "Reference to an undefined ID found!\r\n"
    "This reference is not processed by Vexlora.\r\n"
    "Maybe some elements are missed or wrong.";
const char* const kXglCycleMessage =
    "Object refers to itself (directly or through other objects)!\r\n"
    "This reference is not processed by Vexlora.\r\n"
    "Maybe some elements are missed or wrong.";
const char* const kXglLimitMessage =
    "Too many object instances found!\r\n"
    "Only the first instances are loaded.";
const char* const kXglBrokenMessage = "Error while loading File!";

namespace {

// Bounds of the instancing: expansion stops before the node table passes kMaxNodes, and no copy
// of a shell is made once the file holds kMaxPlacedFacets facets or kMaxShells shells. A file of
// nested references can otherwise ask for an exponential number of copies.
constexpr size_t kMaxNodes = size_t{1} << 20;
constexpr int64_t kMaxPlacedFacets = int64_t{1} << 24;
constexpr int kMaxShells = 1 << 17;
constexpr size_t kChunk = 65536;

// The element of the specular colour; the names of the format are short lower-case words.
constexpr char kSpecularTag[] = {'s', 'p', 'e', 'c', '\0'};

const char* const kXglTagNames[] = {"world",
                                    "object",
                                    "lighting",
                                    "transform",
                                    "mesh",
                                    "forward",
                                    "up",
                                    "position",
                                    "scale",
                                    "mat",
                                    "f",
                                    "fv1",
                                    "p",
                                    "n",
                                    "matref",
                                    "id",
                                    "emiss",
                                    "diff",
                                    kSpecularTag,
                                    "amb",
                                    "shine",
                                    "alpha",
                                    "surface",
                                    "name",
                                    "diffuse",
                                    "specular",
                                    "direction",
                                    "ambient",
                                    "directionallight",
                                    "background",
                                    "backcolor",
                                    "pref",
                                    "nref",
                                    "meshref",
                                    "data",
                                    "str",
                                    "bin",
                                    "fv2",
                                    "fv3",
                                    "patch",
                                    "tc",
                                    "tcref",
                                    "texture",
                                    "textureref",
                                    "texturergb",
                                    "texturergbref",
                                    "texturergba",
                                    "texturergbaref",
                                    "replace",
                                    "modulate",
                                    "decal",
                                    "repeat",
                                    "clamp",
                                    "width",
                                    "height",
                                    "texturebordercolor",
                                    "pathid",
                                    "objectref",
                                    "include",
                                    "ref",
                                    "extents",
                                    "reftype",
                                    "s",
                                    "l",
                                    "lv1",
                                    "lv2",
                                    "linestyle",
                                    "linestyleref",
                                    "linewidth",
                                    "linepattern",
                                    "linepatternfactor",
                                    "pt",
                                    "pv1",
                                    "pointstyle",
                                    "pointstyleref",
                                    "pointsize",
                                    "extgeom",
                                    "extgeomelem",
                                    "extgeomelemdata",
                                    "extgeomelemextents",
                                    "extgeomelempriority",
                                    "includestatic",
                                    "patchid"};
static_assert(std::size(kXglTagNames) == 83);

enum TXglTag : int {
  kTagWorld = 0,
  kTagObject = 1,
  kTagTransform = 3,
  kTagMesh = 4,
  kTagForward = 5,
  kTagUp = 6,
  kTagPosition = 7,
  kTagScale = 8,
  kTagMat = 9,
  kTagF = 10,
  kTagFv1 = 11,
  kTagP = 12,
  kTagN = 13,
  kTagMatRef = 14,
  kTagDiff = 17,
  kTagPRef = 31,
  kTagNRef = 32,
  kTagMeshRef = 33,
  kTagFv2 = 37,
  kTagFv3 = 38,
  kTagPatch = 39,
  kTagObjectRef = 57,
  kTagInclude = 58,
  kTagIncludeStatic = 81,
  kTagUnknown = 100,
  kTagNone = -1,
};

int XglTagIndex(const std::string& name) {
  static const std::unordered_map<std::string, int> table = [] {
    std::unordered_map<std::string, int> t;
    for (int i = 0; i < 83; ++i) t.emplace(kXglTagNames[i], i);
    return t;
  }();
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto it = table.find(lower);
  return it == table.end() ? kTagUnknown : it->second;
}

enum class TXglContext { Top, Object, Transform, Mesh, Mat, F, Patch };

struct TXglNode {
  TMatrix4 Matrix;
  int32_t Kind = 1;  // 1 object (also the WORLD), 2 mesh, 3 mesh reference, 4 object reference
  int32_t Parent = 0;
  int32_t Ref = -1;
  int32_t Link = -1;
  uint8_t HasId = 0;
  uint8_t Used = 0;
};

// The id tables of one open context. Ids index hash maps, so any id value costs one entry.
struct TXglLevel {
  std::unordered_map<int32_t, TVector3> Points, Normals;
  std::unordered_map<int32_t, int32_t> MeshIds, MaterialIds, ObjectIds;
};

struct TFaceVertex {
  TVector3 Position;
  bool PositionGiven = false;
  TVector3 Normal;
  bool NormalGiven = false;
};

// Locale-independent integer of the whole text (an optional '+' is accepted).
bool ParseXglInt(const std::string& text, int32_t& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [ptr, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && ptr == e;
}

bool ParseXglFloat(const std::string& text, float& value) {
  return ParseFloat(text, value) && std::isfinite(value);
}

// Three numbers separated by exactly two commas.
bool ParseXglTriple(const std::string& text, TVector3& v) {
  const size_t c1 = text.find(',');
  if (c1 == std::string::npos) return false;
  const size_t c2 = text.find(',', c1 + 1);
  if (c2 == std::string::npos) return false;
  TVector3 r;
  if (!ParseXglFloat(text.substr(0, c1), r.X) ||
      !ParseXglFloat(text.substr(c1 + 1, c2 - c1 - 1), r.Y) ||
      !ParseXglFloat(text.substr(c2 + 1), r.Z))
    return false;
  v = r;
  return true;
}

// ---- The scan ----------------------------------------------------------------------------------

class TXglReader {
 public:
  TXglReader() { Reset(); }

  // Scans the document text. Progress: the scan position over `text_size` bytes of text (0 or
  // less: none).
  void Run(TByteSource& text, int64_t text_size);
  void PlaceXglMeshes(TReadRun& run);
  void Report();

  std::string BrokenDetail;  // set when the document or its compression breaks off
  int64_t BrokenLine = 0;    // the line of the document where it broke off (0: not known)

 private:
  struct TContextEntry {
    TXglContext Context;
    int32_t Depth;
  };
  struct TPendingStart {
    bool Active = false;
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
  };
  // Per open element: node stack height and current node before the element made nodes.
  struct TElementNodes {
    int32_t Made = 0;
    size_t StackSize = 0;
    int32_t CurrentBefore = 0;
  };

  void Reset();
  static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** atts);
  static void XMLCALL OnEnd(void* self, const XML_Char* name);
  static void XMLCALL OnText(void* self, const XML_Char* s, int len);
  void FlushPending();
  void FlushText();
  void XglStartTag(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& atts);
  void XglEndTag(const std::string& name);
  void XglContent(const std::string& text);

  TXglContext Context() const {
    return contexts_.empty() ? TXglContext::Top : contexts_.back().Context;
  }
  int32_t ContextDepth() const { return contexts_.empty() ? 0 : contexts_.back().Depth; }
  void GetXglId(const std::vector<std::pair<std::string, std::string>>& atts);
  void PushXglContext(TXglContext c);
  void PopXglContext();
  void NewXglNode();
  void NewXglMesh();
  // The level that encloses the newest one for mesh and material ids (none at document level).
  TXglLevel* EnclosingLevel() {
    return levels_.size() >= 3 ? &levels_[levels_.size() - 2] : nullptr;
  }
  template <class Map>
  const typename Map::mapped_type* Find(Map TXglLevel::*table, int32_t id) const;
  int32_t FindId(std::unordered_map<int32_t, int32_t> TXglLevel::*table, int32_t id) const;

  int Position100() const;

  XML_Parser parser_ = nullptr;
  int64_t text_size_ = 0;
  TPendingStart pending_;
  std::string text_;
  bool in_root_ = false;
  bool root_closed_ = false;
  int32_t element_depth_ = 0;  // expat's nesting, for the empty-element test
  std::vector<TElementNodes> element_nodes_;

  int32_t depth_ = 0;
  std::vector<TContextEntry> contexts_;
  std::vector<TXglLevel> levels_;  // [0] the document level (object ids only), then one per context
  int content_tag_ = kTagNone;
  int32_t current_id_ = -1;
  bool no_id_ = true;
  int32_t face_vertex_ = -1;
  TFaceVertex slots_[3];
  int32_t material_ = 1;
  TVector3 forward_, up_, position_;
  float scale_ = 1;
  bool forward_given_ = false, up_given_ = false, position_given_ = false, scale_given_ = false;
  bool include_found_ = false;
  bool undefined_found_ = false;
  bool cycle_found_ = false;
  bool limit_reached_ = false;

  std::vector<TXglNode> nodes_;
  std::vector<std::vector<int32_t>> child_lists_;
  std::vector<int32_t> node_stack_;
  int32_t current_node_ = 0;
};

void TXglReader::Reset() {
  depth_ = 0;
  contexts_.clear();
  levels_.assign(1, TXglLevel());
  content_tag_ = kTagNone;
  current_node_ = 0;
  material_ = 1;
  nodes_.clear();
  child_lists_.assign(1, {});
  node_stack_.clear();
}

int TXglReader::Position100() const {
  if (text_size_ <= 0 || !parser_) return 0;
  // expat counts the bytes of the document text, so for ZGL the inflated ones.
  const float done = static_cast<float>(XML_GetCurrentByteIndex(parser_));
  return static_cast<int>(std::lround(done / static_cast<float>(text_size_) * 100.0f));
}

void XMLCALL TXglReader::OnStart(void* self, const XML_Char* name, const XML_Char** atts) {
  auto* r = static_cast<TXglReader*>(self);
  r->FlushText();
  r->FlushPending();
  r->in_root_ = true;
  ++r->element_depth_;
  // Held back until the next event shows whether the tag was an empty-element tag.
  r->pending_.Active = true;
  r->pending_.Name = name;
  r->pending_.Attributes.clear();
  for (int i = 0; atts[i]; i += 2) r->pending_.Attributes.emplace_back(atts[i], atts[i + 1]);
}

void XMLCALL TXglReader::OnEnd(void* self, const XML_Char* name) {
  auto* r = static_cast<TXglReader*>(self);
  if (--r->element_depth_ == 0) r->root_closed_ = true;
  if (r->pending_.Active && r->text_.empty() && XML_GetCurrentByteCount(r->parser_) == 0) {
    r->pending_.Active = false;  // <X/>: neither counted nor acted on
    return;
  }
  r->FlushText();
  r->FlushPending();
  r->XglEndTag(name);
}

void XMLCALL TXglReader::OnText(void* self, const XML_Char* s, int len) {
  auto* r = static_cast<TXglReader*>(self);
  r->FlushPending();
  r->text_.append(s, static_cast<size_t>(len));
}

void TXglReader::FlushPending() {
  if (!pending_.Active) return;
  pending_.Active = false;
  XglStartTag(pending_.Name, pending_.Attributes);
}

// One content event per run of text, with white space normalised; white space alone is none.
void TXglReader::FlushText() {
  if (text_.empty()) return;
  std::string t;
  t.reserve(text_.size());
  for (char c : text_)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') t += c;
  text_.clear();
  if (!t.empty()) XglContent(t);
}

void TXglReader::GetXglId(const std::vector<std::pair<std::string, std::string>>& atts) {
  no_id_ = true;
  current_id_ = -1;
  for (const auto& [name, value] : atts) {
    if (name.size() != 2 || (name[0] != 'i' && name[0] != 'I') ||
        (name[1] != 'd' && name[1] != 'D'))
      continue;
    std::string v;
    for (char c : value)
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') v += c;
    int32_t id;
    if (ParseXglInt(v, id)) {
      no_id_ = false;
      current_id_ = id;
    } else {
      no_id_ = true;
      current_id_ = -1;
    }
  }
}

void TXglReader::PushXglContext(TXglContext c) {
  contexts_.push_back({c, depth_});
  levels_.emplace_back();
}

void TXglReader::PopXglContext() {
  if (contexts_.empty()) return;
  contexts_.pop_back();
  if (levels_.size() > 1) levels_.pop_back();
  if (contexts_.empty()) levels_.resize(1);
}

void TXglReader::NewXglNode() {
  node_stack_.push_back(current_node_);
  TXglNode node;
  node.Parent = current_node_;
  node.HasId = current_id_ > -1 ? 1 : 0;
  nodes_.push_back(node);
  const int32_t index = static_cast<int32_t>(nodes_.size()) - 1;
  if (index > 0) {
    if (static_cast<int32_t>(child_lists_.size()) <= current_node_)
      child_lists_.resize(current_node_ + 1);
    child_lists_[current_node_].push_back(index);
  }
  if (static_cast<int32_t>(child_lists_.size()) <= index) child_lists_.resize(index + 1);
  current_node_ = index;
  if (!no_id_ && current_id_ >= 0 && levels_.size() >= 2)
    levels_[levels_.size() - 2].ObjectIds[current_id_] = index;
  if (!element_nodes_.empty()) {
    TElementNodes& e = element_nodes_.back();
    if (e.Made++ == 0) {
      e.StackSize = node_stack_.size() - 1;
      e.CurrentBefore = node_stack_.back();
    }
  }
}

void TXglReader::NewXglMesh() {
  TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
  const int k = ++file.ShellCount;
  if (static_cast<int>(file.Shells.size()) <= k) file.Shells.resize(k + 1001);
  InitShell(g.Load.LoadFileIndex, k);
  TShell& shell = file.Shells[k];
  shell.Name = "Mesh " + std::to_string(k);
  shell.Visible = 0;
  shell.Selected = 1;
  if (!no_id_ && current_id_ >= 0)
    if (TXglLevel* level = EnclosingLevel()) level->MeshIds[current_id_] = k;
  const int32_t mesh_id = current_id_;
  no_id_ = true;
  NewXglNode();
  TXglNode& node = nodes_.back();
  node.Kind = 2;
  node.Ref = k;
  node.HasId = mesh_id > -1 ? 1 : 0;
}

template <class Map>
const typename Map::mapped_type* TXglReader::Find(Map TXglLevel::*table, int32_t id) const {
  if (id < 0) return nullptr;
  for (size_t i = levels_.size(); i-- > 0;) {
    const Map& m = levels_[i].*table;
    const auto it = m.find(id);
    if (it != m.end()) return &it->second;
  }
  return nullptr;
}

int32_t TXglReader::FindId(std::unordered_map<int32_t, int32_t> TXglLevel::*table,
                           int32_t id) const {
  const int32_t* v = Find(table, id);
  return v && *v > 0 ? *v : -1;
}

void TXglReader::XglStartTag(const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& atts) {
  StepLoadProgress(Position100());
  element_nodes_.push_back({});
  content_tag_ = kTagNone;
  ++depth_;
  const int tag = XglTagIndex(name);
  if (tag == kTagUnknown) return;
  if (tag == kTagInclude || tag == kTagIncludeStatic) include_found_ = true;
  const TXglContext ctx = Context();
  const bool top_or_object = ctx == TXglContext::Top || ctx == TXglContext::Object;
  switch (ctx) {
    case TXglContext::Top:
      if (tag == kTagWorld) {
        PushXglContext(TXglContext::Top);
        no_id_ = true;
        current_id_ = -1;
        NewXglNode();
        return;
      }
      break;
    case TXglContext::Object:
      if (tag == kTagTransform) {
        PushXglContext(TXglContext::Transform);
        forward_given_ = up_given_ = position_given_ = scale_given_ = false;
        scale_ = 1.0f;
        return;
      }
      break;
    case TXglContext::Transform:
      if (tag == kTagForward || tag == kTagUp || tag == kTagPosition || tag == kTagScale)
        content_tag_ = tag;
      return;
    case TXglContext::Mesh:
      if (tag == kTagP || tag == kTagN) {
        content_tag_ = tag;
        GetXglId(atts);
      } else if (tag == kTagMat) {
        GetXglId(atts);
        PushXglContext(TXglContext::Mat);
      } else if (tag == kTagF) {
        PushXglContext(TXglContext::F);
        for (TFaceVertex& s : slots_) s.PositionGiven = s.NormalGiven = false;
        face_vertex_ = -1;
      } else if (tag == kTagPatch) {
        PushXglContext(TXglContext::Patch);
      }
      return;
    case TXglContext::Patch:
      if (tag == kTagF) {
        PushXglContext(TXglContext::F);
        for (TFaceVertex& s : slots_) s.PositionGiven = s.NormalGiven = false;
        face_vertex_ = -1;
      } else if (tag == kTagMat) {
        GetXglId(atts);
        PushXglContext(TXglContext::Mat);
      }
      return;
    case TXglContext::Mat:
      if (tag == kTagDiff) content_tag_ = kTagDiff;
      return;
    case TXglContext::F:
      if (tag == kTagMat) {
        GetXglId(atts);
        PushXglContext(TXglContext::Mat);
      } else if (tag == kTagFv1 || tag == kTagFv2 || tag == kTagFv3) {
        face_vertex_ = tag == kTagFv1 ? 1 : tag == kTagFv2 ? 2 : 3;
      } else if (tag == kTagP || tag == kTagN) {
        content_tag_ = tag;
        no_id_ = true;
      } else if (tag == kTagMatRef || tag == kTagPRef || tag == kTagNRef) {
        content_tag_ = tag;
      }
      return;
  }
  if (!top_or_object) return;
  if (tag == kTagObject) {
    PushXglContext(TXglContext::Object);
    GetXglId(atts);
    NewXglNode();
  } else if (tag == kTagMesh) {
    GetXglId(atts);
    PushXglContext(TXglContext::Mesh);
    NewXglMesh();
  } else if (tag == kTagMat) {
    GetXglId(atts);
    PushXglContext(TXglContext::Mat);
  } else if (tag == kTagMeshRef || tag == kTagObjectRef) {
    content_tag_ = tag;
  }
}

void TXglReader::XglContent(const std::string& text) {
  TVector3 v;
  int32_t id;
  switch (content_tag_) {
    case kTagForward:
    case kTagUp:
    case kTagPosition:
      if (ParseXglTriple(text, v)) {
        if (content_tag_ == kTagForward) {
          forward_ = v;
          forward_given_ = true;
        }
        if (content_tag_ == kTagUp) {
          up_ = v;
          up_given_ = true;
        }
        if (content_tag_ == kTagPosition) {
          position_ = v;
          position_given_ = true;
        }
      }
      break;
    case kTagScale: {
      float s;
      if (ParseXglFloat(text, s)) {
        scale_ = s;
        scale_given_ = true;
      } else {
        scale_ = 1.0f;
      }
      break;
    }
    case kTagP:
    case kTagN:
      if (!ParseXglTriple(text, v)) break;
      if (!no_id_) {
        // Negative ids are never found, so they are not kept either.
        if (current_id_ >= 0)
          (content_tag_ == kTagP ? levels_.back().Points : levels_.back().Normals)[current_id_] = v;
      } else if (face_vertex_ >= 1 && face_vertex_ <= 3) {
        TFaceVertex& s = slots_[face_vertex_ - 1];
        if (content_tag_ == kTagP) {
          s.Position = v;
          s.PositionGiven = true;
        } else {
          s.Normal = v;
          s.NormalGiven = true;
        }
      }
      break;
    case kTagPRef:
    case kTagNRef: {
      if (!ParseXglInt(text, id)) break;
      const TVector3* p =
          Find(content_tag_ == kTagPRef ? &TXglLevel::Points : &TXglLevel::Normals, id);
      if (!p) {
        undefined_found_ = true;
        break;
      }
      if (face_vertex_ >= 1 && face_vertex_ <= 3) {
        TFaceVertex& s = slots_[face_vertex_ - 1];
        if (content_tag_ == kTagPRef) {
          s.Position = *p;
          s.PositionGiven = true;
        } else {
          s.Normal = *p;
          s.NormalGiven = true;
        }
      }
      break;
    }
    case kTagMatRef:
      material_ = 1;
      if (ParseXglInt(text, id)) {
        const int32_t m = FindId(&TXglLevel::MaterialIds, id);
        if (m > 0)
          material_ = m;
        else
          undefined_found_ = true;
      }
      break;
    case kTagDiff:
      if (ParseXglTriple(text, v)) {
        const int m = AddMaterial(v.X, v.Y, v.Z, 1.0f);
        if (!no_id_ && current_id_ >= 0)
          if (TXglLevel* level = EnclosingLevel()) level->MaterialIds[current_id_] = m;
      }
      break;
    case kTagMeshRef:
    case kTagObjectRef: {
      if (!ParseXglInt(text, id)) break;
      const bool mesh = content_tag_ == kTagMeshRef;
      const int32_t target = FindId(mesh ? &TXglLevel::MeshIds : &TXglLevel::ObjectIds, id);
      if (target < 0) {
        undefined_found_ = true;
        break;
      }
      no_id_ = true;
      current_id_ = -1;
      NewXglNode();
      nodes_.back().Kind = mesh ? 3 : 4;
      nodes_.back().Ref = target;
      nodes_.back().HasId = 0;
      break;
    }
    default:
      break;
  }
}

void TXglReader::XglEndTag(const std::string& name) {
  --depth_;
  const int tag = XglTagIndex(name);
  if (!element_nodes_.empty()) {
    const TElementNodes e = element_nodes_.back();
    element_nodes_.pop_back();
    // Every node an element made is closed with it, so stray text cannot unbalance the stack.
    if (e.Made > 0) {
      current_node_ = e.CurrentBefore;
      node_stack_.resize(e.StackSize);
    }
  }
  if (tag == kTagTransform && forward_given_ && up_given_ && position_given_) {
    TVector3 f, u, r;
    VectorNormalize(forward_, f);
    VectorNormalize(up_, u);
    const float d = VectorDot(u, f);
    if (d != 1.0f && d != -1.0f) VectorNormalize(u - VectorScale(f, d), u);
    VectorCross(u, f, r);
    const float s = scale_given_ ? scale_ : 1.0f;
    for (size_t i = nodes_.size(); i-- > 0;) {
      if (nodes_[i].Kind != 1) continue;
      TMatrix4& m = nodes_[i].Matrix;
      const TVector3 rows[3] = {r, u, f};
      for (int k = 0; k < 3; ++k) {
        m[k * 4 + 0] = rows[k].X * s;
        m[k * 4 + 1] = rows[k].Y * s;
        m[k * 4 + 2] = rows[k].Z * s;
        m[k * 4 + 3] = 0;
      }
      m[12] = position_.X;
      m[13] = position_.Y;
      m[14] = position_.Z;
      m[15] = 1;
      break;
    }
  }
  if (tag == kTagF) {
    // A face must name all three corners; slots left from an earlier face would give a wrong
    // triangle.
    if (slots_[0].PositionGiven && slots_[1].PositionGiven && slots_[2].PositionGiven) {
      TImportFacet facet;
      facet.Vertex1 = slots_[0].Position;
      facet.Vertex2 = slots_[1].Position;
      facet.Vertex3 = slots_[2].Position;
      const bool normals = slots_[0].NormalGiven && slots_[1].NormalGiven && slots_[2].NormalGiven;
      if (g.Scene.MaterialCount < 1) AddMaterial(0.7f, 0.825f, 0.825f, 1.0f);
      if (material_ < 1 || material_ > g.Scene.MaterialCount) material_ = 1;
      TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
      if (file.ShellCount > 0 &&
          AddTriangle(normals ? kFacetForcedSmooth : kFacetFlat, facet, slots_[0].Normal,
                      slots_[1].Normal, slots_[2].Normal, material_))
        ++file.Shells[file.ShellCount].FacetCount;
    }
  }
  if (Context() != TXglContext::Top && ContextDepth() - 1 == depth_) PopXglContext();
}

void TXglReader::Run(TByteSource& text, int64_t text_size) {
  text_size_ = text_size;
  // Latin-1 takes every byte, so names and texts in any 8-bit code page pass.
  parser_ = XML_ParserCreate("ISO-8859-1");
  if (!parser_) {
    BrokenDetail = "Not enough memory.";
    return;
  }
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &TXglReader::OnStart, &TXglReader::OnEnd);
  XML_SetCharacterDataHandler(parser_, &TXglReader::OnText);
  std::unique_ptr<char[]> buf(new char[kChunk]);
  for (;;) {
    const size_t n = text.Read(buf.get(), kChunk);
    const bool last = n == 0;
    if (XML_Parse(parser_, buf.get(), static_cast<int>(n), last) == XML_STATUS_ERROR) {
      // Anything behind the closed root element is of no interest, and a document without any
      // element is merely empty.
      const bool empty = !in_root_ && XML_GetErrorCode(parser_) == XML_ERROR_NO_ELEMENTS;
      if (!root_closed_ && !empty) {
        char detail[160];
        BrokenLine = static_cast<int64_t>(XML_GetCurrentLineNumber(parser_));
        std::snprintf(detail, sizeof detail, "Line %lld: %s.", static_cast<long long>(BrokenLine),
                      XML_ErrorString(XML_GetErrorCode(parser_)));
        BrokenDetail = detail;
      }
      break;
    }
    if (last) break;
  }
  if (BrokenDetail.empty() && text.Failed() && in_root_)
    BrokenDetail = "The compressed data are damaged.";
  if (!in_root_ && text.Failed()) BrokenDetail = "The compressed data are damaged.";
  XML_ParserFree(parser_);
  parser_ = nullptr;
}

// ---- Instancing and placement ------------------------------------------------------------------

// Inverse transpose for the normals. Only the direction matters, so any invertible matrix is
// used (a small uniform scale keeps its rotation); a singular one leaves the normals as they are.
TMatrix4 NormalMatrix(const TMatrix4& m) {
  TMatrix4 n = m;
  if (!(std::fabs(Determinant4(m)) > 0) || !std::isfinite(static_cast<double>(Determinant4(m))))
    return IdentityMatrix3DS;
  InvertMatrixInPlace(n);
  TransposeMatrixInPlace(n);
  return n;
}

TVector3 TransformNormal(const TVector3& v, const TMatrix4& n) {
  TVector3 r = Vector3Transform(v, n), out;
  VectorNormalize(r, out);
  return out;
}

void TXglReader::PlaceXglMeshes(TReadRun& run) {
  const int fi = g.Load.LoadFileIndex;
  TFileSet& file = g.Scene.Files[fi];

  // 1.-2. Facets to shells, in order of the shells, each with its own vertex list.
  run.FreeWeldTable();
  DistributeRawFacetsByCount(fi);

  // Self-references and cycles: an object reference to one of its own ancestors would copy
  // itself without end. Every other reference points to an object that closed before it, so
  // the expansion below ends; those to ancestors are turned into empty objects.
  for (size_t i = 1; i < nodes_.size(); ++i) {
    TXglNode& node = nodes_[i];
    if (node.Kind != 4) continue;
    bool cyclic = false;
    for (int32_t a = static_cast<int32_t>(i); a >= 0; a = a == 0 ? -1 : nodes_[a].Parent)
      if (a == node.Ref) {
        cyclic = true;
        break;
      }
    if (node.Ref <= 0 || node.Ref >= static_cast<int32_t>(nodes_.size()) || cyclic) {
      node.Kind = 1;
      node.Ref = -1;
      node.HasId = 0;
      cycle_found_ = true;
    }
  }

  // 3. Object references, in passes over the nodes that exist when each pass starts.
  std::vector<std::pair<int32_t, size_t>> walk;
  for (bool again = true; again && !limit_reached_;) {
    again = false;
    const size_t n = nodes_.size();
    for (size_t i = 1; i < n && !limit_reached_; ++i) {
      if (nodes_[i].Kind != 4) continue;
      again = true;
      const int32_t t = nodes_[i].Ref;
      nodes_[i].Matrix = nodes_[t].Matrix;
      nodes_[i].HasId = 0;
      nodes_[i].Kind = 1;
      nodes_[i].Link = t;
      nodes_[t].Link = static_cast<int32_t>(i);
      walk.assign(1, {t, 0});
      while (!walk.empty() && !limit_reached_) {
        auto& [node, pos] = walk.back();
        if (pos >= child_lists_[node].size()) {
          walk.pop_back();
          continue;
        }
        const int32_t d = child_lists_[node][pos++];
        const TXglNode src = nodes_[d];
        const bool copied = src.Kind != 2 || !src.HasId;  // meshes with an id are shared
        if (copied) {
          if (nodes_.size() >= kMaxNodes) {
            limit_reached_ = true;
            break;
          }
          node_stack_.clear();
          nodes_[d].Link = static_cast<int32_t>(nodes_.size());
          // The parent was copied earlier in this walk (or is T itself, whose Link is i).
          current_node_ = src.Parent == t ? static_cast<int32_t>(i) : nodes_[src.Parent].Link;
          no_id_ = true;
          current_id_ = -1;
          element_nodes_.clear();
          NewXglNode();
          TXglNode& c = nodes_.back();
          c.Link = d;
          c.Kind = src.Kind;
          c.Ref = src.Ref;
          c.Matrix = src.Matrix;
          c.HasId = src.HasId;
        }
        if (copied && !child_lists_[d].empty()) walk.push_back({d, 0});
      }
    }
  }
  if (limit_reached_)
    for (TXglNode& node : nodes_)
      if (node.Kind == 4) node.Kind = 1;

  // 4.-5. Marking: objects with an id are definitions; what lies inside them is shown only
  // through references, except their meshes without id. Parents precede their children, so one
  // pass in index order finds every node inside such an object.
  std::vector<uint8_t> inside(nodes_.size(), 0);
  for (size_t i = 1; i < nodes_.size(); ++i) {
    TXglNode& node = nodes_[i];
    const int32_t p = node.Parent;
    inside[i] = p >= 1 && (inside[p] || (nodes_[p].Kind == 1 && nodes_[p].HasId));
    node.Used = 1;
    if (node.Kind == 1 && node.HasId) node.Used = 0;
    if (inside[i] && !(node.Kind == 2 && !node.HasId)) node.Used = 0;
  }
  child_lists_.clear();

  // 7. Mesh references and meshes without id; a shell already placed is copied.
  std::vector<int32_t> placed_by(file.ShellCount + 1, 0);
  int64_t facet_total = 0;
  for (int s = 1; s <= file.ShellCount; ++s) facet_total += file.Shells[s].FacetCount;
  for (size_t i = 1; i < nodes_.size(); ++i) {
    const TXglNode& node = nodes_[i];
    if (!node.Used || !(node.Kind == 3 || (node.Kind == 2 && !node.HasId))) continue;
    const int s = node.Ref;
    if (s < 1 || s > file.ShellCount) continue;
    if (file.Shells[s].Facets && file.Shells[s].Visible) {
      if (facet_total + file.Shells[s].FacetCount > kMaxPlacedFacets ||
          file.ShellCount >= kMaxShells) {
        limit_reached_ = true;
        continue;
      }
      const int k = CopyShellOrFile(fi, s, "", "", false);
      if (k == 0) continue;
      facet_total += file.Shells[k].FacetCount;
      file.Shells[k].Visible = 1;
      file.Shells[k].Name = "Mesh " + std::to_string(k);
      placed_by.resize(k + 1, 0);
      placed_by[k] = node.Parent;
    } else {
      file.Shells[s].Visible = 1;
      placed_by[s] = node.Parent;
    }
  }
  // 8. Meshes with an id are shown themselves when they are the only mesh, or when nothing is
  // referenced (every used mesh node has a shell of its own).
  int count = 0;
  for (size_t i = 1; i < nodes_.size(); ++i)
    if (nodes_[i].Used && (nodes_[i].Kind == 2 || nodes_[i].Kind == 3)) ++count;
  if (count == 1 || count == file.ShellCount) {
    for (size_t i = 1; i < nodes_.size(); ++i) {
      const TXglNode& node = nodes_[i];
      if (node.Kind != 2 || !node.HasId || !node.Used) continue;
      const int s = node.Ref;
      if (s < 1 || s > file.ShellCount || file.Shells[s].Visible) continue;
      file.Shells[s].Visible = 1;
      placed_by[s] = node.Parent;
    }
  }
  // 10. Every placed shell is carried by the matrices of the objects above its placing node,
  // the placing object's own first (shells that step 9 removes are skipped).
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    if (!shell.Facets || !shell.Visible) continue;
    TMatrix4 m = IdentityMatrix3DS;
    bool moved = false;
    for (int32_t n = placed_by[s]; n > 0; n = nodes_[n].Parent) {
      m = MultiplyMatrices(m, nodes_[n].Matrix);
      moved = true;
    }
    if (!moved) continue;
    for (TVertex* v = shell.Vertices; v; v = v->Next) {
      const TVector3 p = Vector3Transform(VertexPosition(*v), m);
      v->X = p.X;
      v->Y = p.Y;
      v->Z = p.Z;
    }
    const TMatrix4 nm = NormalMatrix(m);
    for (TFacet* f = shell.Facets; f; f = f->Next) {
      f->Normal = TransformNormal(f->Normal, nm);
      TurnCornerNormals(*f, [&nm](const TVector3& c) { return TransformNormal(c, nm); });
    }
    CleanShellVertices(shell);
  }
  // 9. Shells never placed, or without facets, go.
  RemoveHiddenAndEmptyShells(fi);
  nodes_.clear();
  node_stack_.clear();

  // A transform can flatten facets (a scale of 0 on one axis): those are removed.
  FinishShellRead(fi, true);
}

void TXglReader::Report() {
  // The dispatcher adds no second message for a file that yielded nothing.
  if (!BrokenDetail.empty() && !g.Load.FacetsAdded) g.Load.LoadFailureReported = true;
  if (!BrokenDetail.empty())
    ReportReadError(std::string(kXglBrokenMessage) + "\r\n" + BrokenDetail +
                        "\r\nOnly the part before the error is loaded.",
                    BrokenLine);
  if (cycle_found_) ReportReadNote(kXglCycleMessage, TMsgDlgType::Custom);
  if (undefined_found_) ReportReadNote(kXglUndefinedIdMessage, TMsgDlgType::Custom);
  if (limit_reached_) ReportReadNote(kXglLimitMessage, TMsgDlgType::Custom);
  if (include_found_) ReportReadNote(kXglIncludeMessage, TMsgDlgType::Custom);
}

TStatus RunXgl(TByteSource& source, bool zgl, int64_t text_size) {
  TReadRun run({.Status = "Loading XGL File", .Text = true, .Esc = TReadRun::TEsc::Off});
  auto reader = std::make_unique<TXglReader>();
  if (zgl) {
    TInflateSource inflater(source, TInflateSource::TFormat::Zlib);
    reader->Run(inflater, text_size);
  } else {
    reader->Run(source, text_size < 0 ? source.Size() : text_size);
  }
  reader->PlaceXglMeshes(run);
  reader->Report();
  return run.Outcome();
}

}  // namespace

int64_t InflatedLength(TByteSource& source) {
  TInflateSource inflater(source, TInflateSource::TFormat::Zlib);
  std::unique_ptr<char[]> buf(new char[kChunk]);
  int64_t total = 0;
  for (size_t n; (n = inflater.Read(buf.get(), kChunk)) > 0;) total += static_cast<int64_t>(n);
  return total;
}

TStatus ReadXGLFrom(TByteSource& source, bool zgl, int64_t text_size) {
  return RunXgl(source, zgl, text_size);
}

namespace {

TStatus ReadXglFile(const std::string& file_name, bool zgl) {
  TFileSource src;
  if (!src.Open(file_name)) {
    return LoadError("Error while loading File!", TStatusCode::IoError);
  }
  // The progress bar follows the document text: a ZGL file is inflated once to measure it.
  int64_t text_size = -1;
  if (zgl) {
    TFileSource count;
    if (count.Open(file_name)) text_size = InflatedLength(count);
  }
  return RunXgl(src, zgl, text_size);
}

}  // namespace

TStatus ReadXGL(const std::string& file_name) { return ReadXglFile(file_name, false); }

TStatus ReadZGL(const std::string& file_name) { return ReadXglFile(file_name, true); }

TStatus ImportXGL(const std::string& file_name) {
  std::string ext;
  const size_t dot = file_name.find_last_of('.');
  const size_t slash = file_name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    ext = file_name.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".zgl" ? ReadZGL(file_name) : ReadXGL(file_name);
}

}  // namespace vx
