#include "import/vrml/vrml_tree.h"

#include "import/common/read_report.h"
#include "import/vrml/vrml_numbers.h"
#include "model/hooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace vx {

TNode::~TNode() {
  if (NameRef) NameRef->Flag = nullptr;
}

TNameNode::~TNameNode() {
  if (Flag) Flag->NameRef = nullptr;
}

void TVrmlReaderState::ResetBox() {
  BoxMin = {2147483648.0f, 2147483648.0f, 2147483648.0f};
  BoxMax = {-2147483648.0f, -2147483648.0f, -2147483648.0f};
}

void TVrmlReaderState::Widen(const TVector3& p) {
  BoxMin.X = std::min(BoxMin.X, p.X);
  BoxMin.Y = std::min(BoxMin.Y, p.Y);
  BoxMin.Z = std::min(BoxMin.Z, p.Z);
  BoxMax.X = std::max(BoxMax.X, p.X);
  BoxMax.Y = std::max(BoxMax.Y, p.Y);
  BoxMax.Z = std::max(BoxMax.Z, p.Z);
}

void ResetVRMLReaderState(TVrmlReaderState& st) {
  st.ErrorFlag = st.CancelFlag = st.InlineSeen = st.ScaleSeen = false;
  st.ResetBox();
  st.DefNames.clear();
  st.DefNodes.clear();
  st.NameTreeRoot = std::make_unique<TNameNode>();
  st.NameTreeCurrent = st.NameTreeRoot.get();
  st.Problems = TVrmlProblems();
  st.NodeCount = 0;
  st.CopiedValues = 0;
  st.CopiedLevels = 0;
  st.BytesRead = 0;
  st.InlineCount = 0;
  st.OpenFiles.clear();
}

namespace {

inline bool IsTrimChar(char c) { return c == 9 || c == 10 || c == 13 || c == 31 || c == 32; }
inline bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }
inline bool IsLineEnd(char c) { return c == 10 || c == 13; }
inline bool IsNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsNameBlank(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The DEF or USE name that starts at `pos`: blanks skipped, then name characters.
std::string NameAt(const std::string& s, size_t pos) {
  while (pos < s.size() && IsNameBlank(s[pos])) ++pos;
  const size_t start = pos;
  while (pos < s.size() && IsNameChar(s[pos])) ++pos;
  return s.substr(start, pos - start);
}

// Position right after "USE " of a USE reference in `text`, or npos.
size_t UseNamePos(const std::string& text) {
  if (text.compare(0, 4, "USE ") == 0) return 4;
  const size_t u = text.find(" USE ");
  return u == std::string::npos ? u : u + 5;
}

// Headers longer than this keep only their end; real headers are a few words.
constexpr size_t kMaxHeader = 1024;

class TCharSource {
 public:
  explicit TCharSource(TByteSource& src) : src_(src), size_(src.Size()) {}
  bool Read(char& c) {
    if (pos_ >= count_) {
      fraction_ = size_ > 0 ? static_cast<double>(consumed_) / static_cast<double>(size_) : 0.0;
      count_ = src_.Read(buf_, sizeof buf_);
      pos_ = 0;
      if (count_ == 0) return false;
      consumed_ += static_cast<int64_t>(count_);
    }
    c = static_cast<char>(buf_[pos_++]);
    return true;
  }
  double ReadFraction() const { return fraction_; }
  int64_t BytesRead() const { return consumed_; }

 private:
  TByteSource& src_;
  int64_t size_;
  uint8_t buf_[1024];
  size_t count_ = 0, pos_ = 0;
  int64_t consumed_ = 0;
  double fraction_ = 0;
};

// Per-node scan caches kept beside the open blocks.
struct TOpenBlock {
  TNode* Node;
  std::unique_ptr<TNode> Owned;  // null for the root
  bool FaceSet = false;
  bool LineSet = false;
  bool RecheckPhrase = false;
  bool ColoursPerFace = false;  // the face set said "colorPerVertex FALSE"
  size_t EolFreeUpTo = 0;       // no line end in Text[0, EolFreeUpTo)
};

void SetText(TNode& node, std::string text) {
  node.Text = std::move(text);
  node.DefSearchFrom = 0;
}

// ---- List readers ------------------------------------------------------------------------------

void ReduceToUse(TNode& node) {
  const size_t p = UseNamePos(node.Text);
  if (p == std::string::npos)
    SetText(node, "");
  else
    SetText(node, " USE " + NameAt(node.Text, p) + " ");
}

void ReadTriples(const std::string& text, std::vector<TVector3>& out, TVrmlReaderState* box) {
  TVrmlNumberCursor cur(text);
  while (cur.More()) {
    TVector3 v;
    v.X = ToVrmlFloat(cur.Float());
    v.Y = ToVrmlFloat(cur.Float());
    v.Z = ToVrmlFloat(cur.Float());
    out.push_back(v);
    if (box) box->Widen(v);
  }
}

void ReadFaceList(TNode& node) {
  TVrmlNumberCursor p(node.Text);
  auto& rows = node.Faces;
  while (p.More()) {
    TVrmlNumberCursor q = p;
    const int32_t a = q.Int(), b = q.Int(), c = q.Int();
    bool has_d = false, has_e = false;
    int32_t d = -1, e = -1;
    if (a >= 0 && b >= 0 && c >= 0 && q.More()) {
      d = q.Int();
      has_d = true;
      if (d >= 0 && q.More()) {
        e = q.Int();
        has_e = true;
      }
    }
    if (has_e && e >= 0) {
      const int32_t a2 = p.Int(), b2 = p.Int(), c2 = p.Int();
      if (a2 >= 0 && b2 >= 0 && c2 >= 0) {
        rows.push_back({a2, b2, c2});
        while (p.More()) {
          const int32_t v = p.Int();
          if (v < 0) break;
          rows.push_back({v, -1, -1});
        }
        node.HasPolygons = true;
      } else {
        p = q;
      }
    } else {
      if (a >= 0 && b >= 0 && c >= 0) {
        rows.push_back({a, b, c});
        if (has_d && d >= 0) rows.push_back({a, c, d});
      }
      p = q;
    }
  }
  node.Kind = kVrmlFaceList;
}

void ReadVertexCounts(TNode& node, int64_t corner_limit) {
  TVrmlNumberCursor cur(node.Text);
  int64_t v = 0;
  while (cur.More()) {
    const int32_t n = cur.Int();
    if (n < 3) continue;
    // Corners beyond any possible point list are not worth rows; the counts are not trusted.
    if (v + n > corner_limit) break;
    const int32_t first = static_cast<int32_t>(v);
    node.Faces.push_back({first, first + 1, first + 2});
    v += 3;
    for (int32_t k = 3; k < n; ++k) {
      node.Faces.push_back({first, node.Faces.back()[2], static_cast<int32_t>(v)});
      ++v;
    }
  }
  node.Kind = kVrmlFaceList;
}

void ReadNormalIndices(TNode& node) {
  TVrmlNumberCursor cur(node.Text);
  while (cur.More()) {
    const int32_t a = cur.Int(), b = cur.Int(), c = cur.Int();
    node.NormalIndices.push_back({a, b, c});
    while (cur.More()) {
      const int32_t v = cur.Int();
      if (v < 0) break;
      const auto& prev = node.NormalIndices.back();
      node.NormalIndices.push_back({prev[0], prev[2], v});
    }
  }
  node.Kind = kVrmlNormalIndexList;
}

// Per-face colour or material indices: one value per face row of the first face-list sibling.
void ReadPerFaceIndices(TNode& node, uint8_t kind) {
  if (!node.Parent) return;
  const TNode* faces = nullptr;
  for (const auto& c : node.Parent->Children)
    if (c.get() != &node && c->Kind == kVrmlFaceList) {
      faces = c.get();
      break;
    }
  if (!faces) return;
  const size_t rows = faces->Faces.size();
  auto& out = kind == kVrmlFaceColorIndexList ? node.FaceColorIndices : node.MaterialIndices;
  out.clear();
  out.reserve(rows);
  TVrmlNumberCursor cur(node.Text);
  for (size_t i = 0; i < rows; ++i) {
    const double v = cur.Float();
    out.push_back(v >= 0 && v < static_cast<double>(rows) ? ToVrmlInt(v) : 0);
  }
  node.Kind = kind;
}

// Values after the first occurrence of `field`, until one fails.
template <class T, class Read>
void ReadField(const std::string& text, const char* field, std::vector<T>& out, bool& present,
               Read read) {
  const size_t at = text.find(field);
  present = at != std::string::npos;
  if (!present) return;
  TVrmlNumberCursor cur(text, at + std::char_traits<char>::length(field));
  while (out.size() < static_cast<size_t>(kVrmlMaxMaterialEntries)) {
    T value;
    if (!read(cur, value)) break;
    out.push_back(value);
  }
}

bool ReadColourValue(TVrmlNumberCursor& cur, TVector3& v) {
  double x, y, z;
  if (!cur.Value(x)) return false;
  cur.Value(y);
  cur.Value(z);
  v = {ToVrmlFloat(x), ToVrmlFloat(y), ToVrmlFloat(z)};
  return true;
}

bool ReadSingleValue(TVrmlNumberCursor& cur, float& v) {
  double x;
  if (!cur.Value(x)) return false;
  v = ToVrmlFloat(x);
  return true;
}

void ReadMaterial(TNode& node) {
  TVrmlMaterial m;
  bool present = false, diffuse = false;
  const std::string& t = node.Text;
  ReadField(t, "ambientIntensity", m.AmbientIntensity, present, ReadSingleValue);
  ReadField(t, "diffuseColor", m.DiffuseColor, diffuse, ReadColourValue);
  ReadField(t, "emissiveColor", m.EmissiveColor, present, ReadColourValue);
  ReadField(t, "specularColor", m.SpecularColor, present, ReadColourValue);
  ReadField(t, "shininess", m.Shininess, present, ReadSingleValue);
  ReadField(t, "transparency", m.Transparency, present, ReadSingleValue);
  if (!diffuse) return;
  // A diffuse list read from a child block stays when the field in the text gave no colours.
  if (m.DiffuseColor.empty() && node.Material && !node.Material->DiffuseColor.empty())
    m.DiffuseColor = node.Material->DiffuseColor;
  node.Kind = kVrmlMaterial;
  node.Material = std::make_unique<TVrmlMaterial>(std::move(m));
}

void ReadDiffuseIntoParent(TNode& node) {
  TNode* parent = node.Parent;
  if (!parent) return;
  if (!parent->Material) parent->Material = std::make_unique<TVrmlMaterial>();
  auto& list = parent->Material->DiffuseColor;
  TVrmlNumberCursor cur(node.Text);
  TVector3 v;
  while (list.size() < static_cast<size_t>(kVrmlMaxMaterialEntries) && ReadColourValue(cur, v))
    list.push_back(v);
  parent->Kind = kVrmlMaterial;
}

void ReadMatrix(TNode& node) {
  const size_t at = node.Text.find("matrix");
  if (at == std::string::npos) return;
  TVrmlNumberCursor cur(node.Text, at + 6);
  auto m = std::make_unique<TMatrix4>();
  for (int i = 0; i < 16; ++i) m->M[i] = ToVrmlFloat(cur.Float());
  node.Matrix = std::move(m);
}

void ReadTransform(TNode& node, TVrmlReaderState& st) {
  TMatrix4 m;
  const std::string& t = node.Text;
  size_t at = t.find("scale");
  if (at != std::string::npos) {
    TVrmlNumberCursor cur(t, at + 5);
    double s[3];
    if (cur.Value(s[0]) && cur.Value(s[1]) && cur.Value(s[2])) {
      m = TMatrix4();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.M[r * 4 + c] = ToVrmlFloat(m.M[r * 4 + c] * s[r]);
      st.ScaleSeen = true;
    }
  }
  at = t.find("rotation");
  if (at != std::string::npos) {
    TVrmlNumberCursor cur(t, at + 8);
    double r[4];
    if (cur.Value(r[0]) && cur.Value(r[1]) && cur.Value(r[2]) && cur.Value(r[3]))
      m = VrmlMatrixMultiply(m, VrmlRotationMatrix(r[0], r[1], r[2], r[3]));
  }
  at = t.find("translation");
  if (at != std::string::npos) {
    TVrmlNumberCursor cur(t, at + 11);
    double v[3];
    if (cur.Value(v[0]) && cur.Value(v[1]) && cur.Value(v[2])) {
      TMatrix4 tr;
      tr.M[12] = ToVrmlFloat(v[0]);
      tr.M[13] = ToVrmlFloat(v[1]);
      tr.M[14] = ToVrmlFloat(v[2]);
      m = VrmlMatrixMultiply(m, tr);
    }
  }
  bool identity = true;
  for (int i = 0; i < 16; ++i) identity = identity && m.M[i] == IdentityMatrix.M[i];
  if (!identity) node.Matrix = std::make_unique<TMatrix4>(m);
}

int64_t CountFaceRows(const TNode& node) {
  int64_t n = node.Kind == kVrmlFaceList ? static_cast<int64_t>(node.Faces.size()) : 0;
  for (const auto& c : node.Children) n += CountFaceRows(*c);
  return n;
}

void MarkLodKept(TNode& node) {
  node.LodKept = true;
  for (auto& c : node.Children) MarkLodKept(*c);
}

// Keeps the richest child of `node` (ties keep the earlier) and drops the others.
TNode* KeepRichestChild(TNode& node) {
  if (node.Children.empty()) return nullptr;
  size_t best = 0;
  int64_t best_rows = -1;
  for (size_t i = 0; i < node.Children.size(); ++i) {
    const int64_t rows = CountFaceRows(*node.Children[i]);
    if (rows > best_rows) {
      best_rows = rows;
      best = i;
    }
  }
  std::unique_ptr<TNode> kept = std::move(node.Children[best]);
  node.Children.clear();
  node.Children.push_back(std::move(kept));
  return node.Children[0].get();
}

void KeepOneLevel(TNode& node) {
  TNode* kept = KeepRichestChild(node);
  if (!kept) return;
  // The levels of a VRML 2.0 LOD sit in one "level" list: choose among them, so that only one
  // level is drawn rather than all of them on top of each other.
  if (Upper(kept->Header) == "LEVEL") KeepRichestChild(*kept);
  MarkLodKept(*kept);
}

// ---- Scanner -----------------------------------------------------------------------------------

class TScanner {
 public:
  TScanner(TVrmlReaderState& st, TCharSource& src, const TVrmlProgressProc& progress,
           std::string folder, int base_depth, int64_t corner_limit)
      : st_(st),
        src_(src),
        progress_(progress),
        folder_(std::move(folder)),
        base_depth_(base_depth),
        corner_limit_(corner_limit) {}

  void Run(TNode& root);

 private:
  bool SkipComment(char& c);
  void OpenChild();
  void Append(TOpenBlock& block, char c);
  void Close(TNode& node, int depth);
  void ReadInline(TNode& node, int depth);
  void Unwind();
  void TakeHeader(TOpenBlock& block, TNode& child);

  TVrmlReaderState& st_;
  TCharSource& src_;
  const TVrmlProgressProc& progress_;
  std::string folder_;
  int base_depth_;
  int64_t corner_limit_;
  int last_progress_ = -1;
  std::vector<TOpenBlock> open_;
};

bool TScanner::SkipComment(char& c) {
  for (;;) {
    do {
      if (!src_.Read(c)) return false;
    } while (!IsLineEnd(c));
    while (IsControl(c))
      if (!src_.Read(c)) return false;
    if (c != '#') return true;
  }
}

void TScanner::Unwind() {
  while (open_.size() > 1) {
    std::unique_ptr<TNode> child = std::move(open_.back().Owned);
    open_.pop_back();
    open_.back().Node->Children.push_back(std::move(child));
  }
}

void TScanner::TakeHeader(TOpenBlock& block, TNode& child) {
  TNode& node = *block.Node;
  std::string& t = node.Text;
  const size_t from = std::min(node.DefSearchFrom, t.size());
  size_t def = t.find("DEF ", from >= 3 ? from - 3 : 0);
  node.DefSearchFrom = def == std::string::npos ? t.size() : def;
  for (;;) {
    if (def != std::string::npos) {
      while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.pop_back();
      // Join a DEF name and a node type written on separate lines.
      int words = 1;
      bool in_word = false;
      for (size_t i = def + 4; i < t.size();) {
        if (IsControl(t[i])) {
          t[i] = ' ';
          size_t j = i + 1;
          while (j < t.size() && IsControl(t[j])) ++j;
          t.erase(i + 1, j - i - 1);
          in_word = false;
          block.RecheckPhrase = true;  // joined words are no longer only at the end
        } else if (t[i] == ' ') {
          in_word = false;
        } else if (!in_word) {
          in_word = true;
          if (++words == 3) break;
        }
        ++i;
      }
      block.EolFreeUpTo = std::min(block.EolFreeUpTo, t.size());
    }
    size_t p = std::string::npos;
    for (size_t i = t.size(); i > block.EolFreeUpTo; --i)
      if (IsLineEnd(t[i - 1])) {
        p = i - 1;
        break;
      }
    if (p == std::string::npos) {
      block.EolFreeUpTo = t.size();
      const size_t start = t.size() > kMaxHeader ? t.size() - kMaxHeader : 0;
      child.Header = TrimVRML(t.substr(start));
      return;
    }
    const size_t start = t.size() - p > kMaxHeader ? t.size() - kMaxHeader : p;
    child.Header = TrimVRML(t.substr(start));
    t.erase(p);
    if (!child.Header.empty()) return;
    if (def != std::string::npos && def + 4 > t.size()) def = std::string::npos;
  }
}

void TScanner::OpenChild() {
  TOpenBlock& block = open_.back();
  auto child = std::make_unique<TNode>();
  child->Parent = block.Node;
  child->Header = "UnKnown";
  TakeHeader(block, *child);
  TOpenBlock next;
  next.Node = child.get();
  next.FaceSet = Contains(child->Header, "IndexedFaceSet");
  next.LineSet = Contains(child->Header, "IndexedLineSet");
  next.Owned = std::move(child);
  open_.push_back(std::move(next));
}

void TScanner::Append(TOpenBlock& block, char c) {
  TNode& node = *block.Node;
  node.Text.push_back(c);
  if (progress_) {
    const int q = static_cast<int>(std::nearbyint(src_.ReadFraction() * 100.0));
    if (q > last_progress_) {
      progress_(q);
      last_progress_ = q;
    }
  }
  if (block.FaceSet) {
    static constexpr char kPhrase[] = "colorPerVertex FALSE";
    constexpr size_t kLen = sizeof kPhrase - 1;
    const std::string& t = node.Text;
    // The phrase can only appear at the end, unless the text was changed otherwise (handed
    // down into the block, lines joined).
    const bool found = block.RecheckPhrase
                           ? t.find(kPhrase) != std::string::npos
                           : t.size() >= kLen && t.compare(t.size() - kLen, kLen, kPhrase) == 0;
    block.RecheckPhrase = false;
    if (found) {
      block.ColoursPerFace = true;
      for (auto& ch : node.Children)
        if (ch->Header == "colorIndex") ReadPerFaceIndices(*ch, kVrmlFaceColorIndexList);
      ReduceToUse(node);
      block.EolFreeUpTo = 0;
    }
  }
  if (block.LineSet) node.Children.clear();
}

void TScanner::Run(TNode& root) {
  open_.clear();
  open_.push_back(TOpenBlock{&root, nullptr});
  char c;
  for (;;) {
    if (!src_.Read(c)) break;
    if (c == '#' && !SkipComment(c)) break;
    if (c == '[' || c == '{') {
      if (base_depth_ + static_cast<int>(open_.size()) >= kVrmlMaxDepth) {
        st_.Problems.TooDeep = true;
        st_.ErrorFlag = true;
        break;
      }
      if (++st_.NodeCount > kVrmlMaxNodes) {
        st_.Problems.TooManyNodes = true;
        st_.ErrorFlag = true;
        break;
      }
      OpenChild();
    } else if (c == ']' || c == '}') {
      const int depth = base_depth_ + static_cast<int>(open_.size()) - 1;
      TOpenBlock& closing = open_.back();
      // The fields of a node come in any order: a colour index list read after the phrase (or
      // before the face list it counts) is per face as well.
      if (closing.FaceSet && closing.ColoursPerFace)
        for (auto& ch : closing.Node->Children)
          if (ch->Header == "colorIndex" && ch->Kind != kVrmlFaceColorIndexList)
            ReadPerFaceIndices(*ch, kVrmlFaceColorIndexList);
      Close(*closing.Node, depth);
      if (open_.size() == 1) return;  // a stray closing bracket ends the file's root
      std::unique_ptr<TNode> child = std::move(open_.back().Owned);
      open_.pop_back();
      open_.back().Node->Children.push_back(std::move(child));
      if (st_.ErrorFlag || st_.CancelFlag) break;
    } else {
      Append(open_.back(), c);
    }
  }
  Unwind();
}

void TScanner::Close(TNode& node, int depth) {
  if (st_.CancelFunc && st_.CancelFunc()) st_.CancelFlag = true;

  // Normalise the text: every line trimmed and ended by CR LF.
  {
    const std::string t = TrimVRML(node.Text);
    std::string out;
    out.reserve(t.size() + 2);
    size_t i = 0;
    while (i < t.size()) {
      size_t j = i;
      while (j < t.size() && !IsLineEnd(t[j])) ++j;
      out += TrimVRML(t.substr(i, j - i));
      out += "\r\n";
      if (j < t.size() && t[j] == '\r' && j + 1 < t.size() && t[j + 1] == '\n') ++j;
      i = j + 1;
    }
    SetText(node, std::move(out));
  }
  for (char& ch : node.Header)
    if (ch == '\t') ch = ' ';

  // Group names from DEF Model=... Group and DEF Shell=... Group.
  const size_t def = node.Header.find("DEF ");
  if (def != std::string::npos) {
    const size_t grp = node.Header.find(" Group", def + 4);
    if (grp != std::string::npos) {
      const std::string x = TrimVRML(node.Header.substr(def + 4, grp - def - 4));
      if (x.compare(0, 6, "Model=") == 0 || x.compare(0, 6, "Shell=") == 0)
        node.GroupName = TrimVRML(x.substr(6));
    }
  }

  std::string t = Upper(node.Header);
  if (Contains(t, "DEF ")) {
    const size_t sp = t.rfind(' ');
    if (sp != std::string::npos) t = t.substr(sp + 1);
  }
  if (t == "POINT") {
    const std::string ph = node.Parent ? Upper(node.Parent->Header) : std::string();
    if (Contains(ph, "TEXTURECOORDINATE") || Contains(ph, "TEXCOORD")) return;
    ReadTriples(node.Text, node.Points, &st_);
    node.Kind = kVrmlPointList;
    ReduceToUse(node);
  } else if (t == "VECTOR") {
    ReadTriples(node.Text, node.Normals, nullptr);
    node.Kind = kVrmlNormalList;
    ReduceToUse(node);
  } else if (t == "COORDINDEX") {
    TNode* parent = node.Parent;
    TNode* grand = parent ? parent->Parent : nullptr;
    if (parent) {
      if (!Contains(parent->Text, "USE ") && grand && Contains(grand->Text, "USE ")) {
        SetText(*parent, grand->Text);
        SetText(*grand, "");
        for (TOpenBlock& b : open_)
          if (b.Node == parent || b.Node == grand) {
            b.EolFreeUpTo = 0;
            b.RecheckPhrase = true;
          }
      }
      bool joined = false;
      for (char& ch : parent->Text)
        if (ch == '\n') {
          ch = ' ';
          joined = true;
        }
      // Joined lines can complete a phrase written over two of them ("colorPerVertex" and
      // "FALSE"): the block's text is searched whole at its next character.
      if (joined)
        for (TOpenBlock& b : open_)
          if (b.Node == parent) b.RecheckPhrase = true;
    }
    ReadFaceList(node);
    ReduceToUse(node);
  } else if (t == "NUMVERTICES") {
    ReadVertexCounts(node, corner_limit_);
    ReduceToUse(node);
  } else if (t == "NORMALINDEX") {
    ReadNormalIndices(node);
    ReduceToUse(node);
  } else if (t == "MATERIALINDEX") {
    ReadPerFaceIndices(node, kVrmlMaterialIndexList);
    ReduceToUse(node);
  } else if (t == "APPEARANCE" || Contains(t, "APPEARANCE ")) {
    node.Kind = kVrmlAppearance;
  } else if (Contains(t, "MATERIAL")) {
    ReadMaterial(node);
    ReduceToUse(node);
  } else if (t == "MATRIXTRANSFORM") {
    ReadMatrix(node);
    ReduceToUse(node);
  } else if (t == "TRANSFORM" || t == "ROTATION" || t == "TRANSLATION" || t == "SCALE") {
    ReadTransform(node, st_);
    ReduceToUse(node);
  } else if (t == "WWWINLINE" || t == "INLINE") {
    ReadInline(node, depth);
  } else if (t == "DIFFUSECOLOR") {
    ReadDiffuseIntoParent(node);
    ReduceToUse(node);
  } else if (t == "COLOR") {
    ReadTriples(node.Text, node.Colors, nullptr);
    if (!node.Colors.empty()) node.Kind = kVrmlColorList;
    ReduceToUse(node);
  } else if (t == "LOD") {
    KeepOneLevel(node);
  }
}

std::string CanonicalName(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

void TScanner::ReadInline(TNode& node, int depth) {
  st_.InlineSeen = true;
  if (!st_.NameTreeCurrent) {
    st_.NameTreeRoot = std::make_unique<TNameNode>();
    st_.NameTreeCurrent = st_.NameTreeRoot.get();
  }
  auto name_node = std::make_unique<TNameNode>();
  name_node->Flag = &node;
  name_node->Parent = st_.NameTreeCurrent;
  node.NameRef = name_node.get();
  st_.NameTreeCurrent->Children.push_back(std::move(name_node));
  st_.NameTreeCurrent = st_.NameTreeCurrent->Children.back().get();

  const size_t q1 = node.Text.find('"');
  const size_t q2 = q1 == std::string::npos ? q1 : node.Text.find('"', q1 + 1);
  if (q2 != std::string::npos) {
    const std::string written = node.Text.substr(q1 + 1, q2 - q1 - 1);
    node.Header = written;
    SetText(node, "automatically inserted by IMPVRML");
    std::string rel = written;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    std::filesystem::path path(rel);
    if (path.is_relative() && !folder_.empty()) path = std::filesystem::path(folder_) / path;
    std::error_code ec;
    const bool exists = !rel.empty() && std::filesystem::is_regular_file(path, ec);
    if (!exists) {
      if (AskDuringRead(written + st_.MissingInlineText, TMsgDlgType::Error, mbYes | mbNo,
                        st_.ErrorCaption) != mrYes)
        st_.ErrorFlag = true;
    } else if (!st_.ErrorFlag && !st_.CancelFlag) {
      const std::string canonical = CanonicalName(path.string());
      if (std::find(st_.OpenFiles.begin(), st_.OpenFiles.end(), canonical) != st_.OpenFiles.end()) {
        if (st_.Problems.InlineCycles++ == 0) st_.Problems.FirstInlineCycle = written;
      } else if (static_cast<int>(st_.OpenFiles.size()) > kVrmlMaxInlineDepth ||
                 st_.InlineCount >= kVrmlMaxInlines) {
        ++st_.Problems.InlinesTooDeep;
      } else {
        ++st_.InlineCount;
        std::unique_ptr<TNode> sub = ParseVRMLFile(st_, path.string(), {}, depth);
        for (auto& c : sub->Children) {
          c->Parent = &node;
          node.Children.push_back(std::move(c));
        }
        sub->Children.clear();
        node.GroupName = sub->GroupName;
      }
    }
  }

  TNameNode* current = st_.NameTreeCurrent;
  current->Name = node.GroupName;
  st_.NameTreeCurrent = current->Parent;
  // An inline that names no file that was read (a missing one) has no group to number: numbered,
  // it would announce an empty group and take the facets that follow it.
  if (node.GroupName.empty()) return;
  int count = 0;
  TNameNode* first = nullptr;
  for (const auto& c : st_.NameTreeCurrent->Children)
    if (c->Name == node.GroupName) {
      if (!first) first = c.get();
      ++count;
    }
  if (count > 1) {
    const std::string base = node.GroupName;
    if (first->Flag) first->Flag->GroupName = base + ":1";
    node.GroupName = base + ":" + std::to_string(count);
  }
}

// ---- DEF and USE -------------------------------------------------------------------------------

void CollectVRMLDefs(TVrmlReaderState& st, TNode& node) {
  if (node.Kind == kVrmlUntyped || node.Kind == kVrmlAppearance || node.Kind == kVrmlMaterial) {
    const size_t d = node.Header.find("DEF");
    if (d != std::string::npos) {
      st.DefNames.push_back(NameAt(node.Header, d + 3));
      st.DefNodes.push_back(&node);
    }
  }
  for (auto& c : node.Children) CollectVRMLDefs(st, *c);
}

struct TSubtreeSize {
  int64_t Nodes = 0;
  int64_t Values = 0;
  int64_t Levels = 0;  // the levels of the nodes below the subtree's top, summed
  int Height = 0;
};

// Stops counting once the size is beyond `limit` (nodes, values or levels): the copy is refused
// then.
void MeasureSubtree(const TNode& n, int level, TSubtreeSize& s, const TSubtreeSize& limit) {
  if (s.Nodes > limit.Nodes || s.Values > limit.Values || s.Levels > limit.Levels) return;
  ++s.Nodes;
  s.Levels += level;
  s.Values += static_cast<int64_t>(n.Points.size() + n.Normals.size() + n.Colors.size() +
                                   n.Faces.size() + n.NormalIndices.size() +
                                   n.MaterialIndices.size() + n.FaceColorIndices.size()) +
              static_cast<int64_t>(n.Text.size() / 16);
  s.Height = std::max(s.Height, level);
  for (const auto& c : n.Children) MeasureSubtree(*c, level + 1, s, limit);
}

std::unique_ptr<TNode> DeepCopy(const TNode& d, TNode* parent) {
  auto n = std::make_unique<TNode>();
  n->Header = d.Header;
  n->Text = d.Text;
  n->GroupName = d.GroupName;
  n->Parent = parent;
  n->Kind = d.Kind;
  n->LodKept = d.LodKept;
  n->HasPolygons = d.HasPolygons;
  if (d.Material) n->Material = std::make_unique<TVrmlMaterial>(*d.Material);
  n->Points = d.Points;
  n->Normals = d.Normals;
  n->Colors = d.Colors;
  n->Faces = d.Faces;
  n->NormalIndices = d.NormalIndices;
  n->MaterialIndices = d.MaterialIndices;
  n->FaceColorIndices = d.FaceColorIndices;
  if (d.Matrix) n->Matrix = std::make_unique<TMatrix4>(*d.Matrix);
  n->Children.reserve(d.Children.size());
  for (const auto& c : d.Children) n->Children.push_back(DeepCopy(*c, n.get()));
  return n;
}

int DepthOf(const TNode& n) {
  int d = 0;
  for (const TNode* p = n.Parent; p; p = p->Parent) ++d;
  return d;
}

// `first_def`: the first entry of DefNames for every name.
void ResolveVRMLUse(TVrmlReaderState& st, TNode& node, int base_depth,
                    const std::unordered_map<std::string, size_t>& first_def) {
  const size_t p = UseNamePos(node.Text);
  if (p == std::string::npos) {
    for (size_t i = 0; i < node.Children.size(); ++i)
      ResolveVRMLUse(st, *node.Children[i], base_depth, first_def);
    return;
  }
  const std::string name = NameAt(node.Text, p);
  const auto it = first_def.find(name);
  if (it == first_def.end()) {
    if (st.Problems.UnknownUses++ == 0) st.Problems.FirstUnknownUse = name;
    return;
  }
  const TNode* d = st.DefNodes[it->second];
  if (d->Kind == kVrmlAppearance)
    for (const auto& c : d->Children)
      if (c->Kind == kVrmlMaterial) {
        d = c.get();
        break;
      }
  if (d->Kind == kVrmlMaterial) {
    auto copy = std::make_unique<TNode>();
    copy->Header = d->Header;
    copy->Text = d->Text;
    copy->Kind = kVrmlMaterial;
    copy->Parent = &node;
    if (d->Material) copy->Material = std::make_unique<TVrmlMaterial>(*d->Material);
    ++st.NodeCount;
    node.Children.push_back(std::move(copy));
    return;
  }
  if (d->Kind != kVrmlUntyped) return;
  const size_t def = d->Header.find("DEF");
  if (def == std::string::npos) return;
  size_t after = def + 3;
  while (after < d->Header.size() && IsNameBlank(d->Header[after])) ++after;
  while (after < d->Header.size() && IsNameChar(d->Header[after])) ++after;
  if (d->Header.compare(after, 10, " Separator") != 0 && d->Header.compare(after, 6, " Group") != 0)
    return;
  // Copies of copies can grow without end: bound their size, by the bytes read, and depth.
  const int64_t max_nodes =
      std::min(kVrmlMaxNodes, kVrmlCopyBase + kVrmlCopyNodesPerByte * st.BytesRead);
  const int64_t max_values =
      std::min(kVrmlMaxCopiedValues, kVrmlCopyBase + kVrmlCopyValuesPerByte * st.BytesRead);
  const int64_t max_levels = kVrmlCopyLevelBase + kVrmlCopyLevelsPerByte * st.BytesRead;
  // The copy's top hangs one level below the node holding the USE.
  const int64_t top = base_depth + DepthOf(node) + 1;
  TSubtreeSize size, limit;
  limit.Nodes = std::max<int64_t>(max_nodes - st.NodeCount, 0);
  limit.Values = std::max<int64_t>(max_values - st.CopiedValues, 0);
  limit.Levels = std::max<int64_t>(max_levels - st.CopiedLevels, 0);
  MeasureSubtree(*d, 0, size, limit);
  const int64_t levels = size.Levels + size.Nodes * top;
  if (st.NodeCount + size.Nodes > max_nodes || st.CopiedValues + size.Values > max_values ||
      st.CopiedLevels + levels > max_levels ||
      base_depth + DepthOf(node) + 1 + size.Height >= kVrmlMaxDepth) {
    ++st.Problems.RefusedCopies;
    return;
  }
  st.NodeCount += size.Nodes;
  st.CopiedValues += size.Values;
  st.CopiedLevels += levels;
  node.Children.push_back(DeepCopy(*d, &node));
}

}  // namespace

std::string TrimVRML(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsTrimChar(s[a])) ++a;
  while (b > a && IsTrimChar(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::string VRMLBaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  return base;
}

std::unique_ptr<TNode> ParseVRMLSource(TVrmlReaderState& st, TByteSource& source,
                                       const std::string& file_name,
                                       const TVrmlProgressProc& progress, int base_depth) {
  auto root = std::make_unique<TNode>();
  root->GroupName = VRMLBaseName(file_name);
  std::string norm = file_name;
  std::replace(norm.begin(), norm.end(), '\\', '/');
  st.OpenFiles.push_back(CanonicalName(norm));

  TCharSource src(source);
  std::string first;
  char c;
  while (src.Read(c)) {
    if (first.size() < 4096) first.push_back(c);
    if (IsLineEnd(c)) break;
  }
  if (first.empty() || first[0] != '#' || first.find("binary") != std::string::npos) {
    st.ErrorFlag = true;
  } else {
    const std::string folder = std::filesystem::path(norm).parent_path().string();
    // No point list of this file can have more corners than it has bytes.
    const int64_t size = source.Size();
    const int64_t corner_limit = (size > 0 ? size : 0) + (int64_t{1} << 24);
    TScanner scanner(st, src, progress, folder, base_depth, corner_limit);
    scanner.Run(*root);
  }
  st.BytesRead += src.BytesRead();
  st.OpenFiles.pop_back();
  st.DefNames.clear();
  st.DefNodes.clear();
  CollectVRMLDefs(st, *root);
  std::unordered_map<std::string, size_t> first_def;
  for (size_t i = 0; i < st.DefNames.size(); ++i) first_def.try_emplace(st.DefNames[i], i);
  ResolveVRMLUse(st, *root, base_depth, first_def);
  st.DefNames.clear();
  st.DefNodes.clear();
  return root;
}

std::unique_ptr<TNode> ParseVRMLFile(TVrmlReaderState& st, const std::string& file_name,
                                     const TVrmlProgressProc& progress, int base_depth) {
  TFileSource file;
  if (!file.Open(file_name)) {
    st.ErrorFlag = true;
    auto root = std::make_unique<TNode>();
    root->GroupName = VRMLBaseName(file_name);
    return root;
  }
  return ParseVRMLSource(st, file, file_name, progress, base_depth);
}

}  // namespace vx
