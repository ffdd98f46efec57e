#include "publish/pdf3d/idtf_writer.h"

#include "model/facet_fields.h"
#include "model/helpers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace vx {

namespace {

constexpr const char* kEol = "\r\n";

// The text being written, with the few formats the file uses.
class TIdtfText {
 public:
  explicit TIdtfText(std::string& out) : out_(out) {}

  void Line(int indent, std::string_view text) {
    out_.append(static_cast<size_t>(indent), ' ');
    out_.append(text);
    out_.append(kEol);
  }
  void Empty() { out_.append(kEol); }
  void Int(int indent, std::string_view key, int64_t value) {
    out_.append(static_cast<size_t>(indent), ' ');
    out_.append(key);
    out_.push_back(' ');
    Number(value);
    out_.append(kEol);
  }
  void Quoted(int indent, std::string_view key, std::string_view value,
              std::string_view suffix = {}) {
    out_.append(static_cast<size_t>(indent), ' ');
    out_.append(key);
    out_.append(" \"");
    out_.append(value);
    out_.append(suffix);
    out_.append("\"");
    out_.append(kEol);
  }
  void Block(int indent, std::string_view key, int64_t number, bool trailing_blank = false) {
    out_.append(static_cast<size_t>(indent), ' ');
    out_.append(key);
    out_.push_back(' ');
    Number(number);
    out_.append(trailing_blank ? " { " : " {");
    out_.append(kEol);
  }
  void Indent(int indent) { out_.append(static_cast<size_t>(indent), ' '); }
  void Number(int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }
  // printf's %.6f (and %8.6f for the values from 0 to 1 the materials hold, which never need
  // the width's padding; a negative or wide value is padded in front as printf pads).
  void Fixed(double v, int width = 0) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    const int len = static_cast<int>(r.ptr - buf);
    if (len < width) out_.append(static_cast<size_t>(width - len), ' ');
    out_.append(buf, r.ptr);
  }
  void Triple(int indent, float x, float y, float z) {
    Indent(indent);
    Fixed(x);
    out_.push_back(' ');
    Fixed(y);
    out_.push_back(' ');
    Fixed(z);
    out_.append(kEol);
  }
  void Ints(int indent, int64_t a, int64_t b, int64_t c) {
    Indent(indent);
    Number(a);
    out_.push_back(' ');
    Number(b);
    out_.push_back(' ');
    Number(c);
    out_.append(kEol);
  }
  void Colour(int indent, std::string_view key, float r, float g, float b) {
    Indent(indent);
    out_.append(key);
    out_.push_back(' ');
    Fixed(r, 8);
    out_.push_back(' ');
    Fixed(g, 8);
    out_.push_back(' ');
    Fixed(b, 8);
    out_.append(kEol);
  }
  void Value(int indent, std::string_view key, double v) {
    Indent(indent);
    out_.append(key);
    out_.push_back(' ');
    Fixed(v, 8);
    out_.append(kEol);
  }

 private:
  std::string& out_;
};

// Index of each distinct normal in order of first occurrence, normals matched by exact equality
// of their three components (so 0 and -0 match, a NaN matches nothing).
class TNormalIndex {
 public:
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), -1);
    normals_.clear();
  }
  void Reserve(size_t n) {
    size_t want = 1024;
    while (want < n * 2) want *= 2;
    if (slots_.size() < want) slots_.assign(want, -1);
  }
  const std::vector<TVector3>& Normals() const { return normals_; }

  int32_t Find(const TVector3& v) {
    if (v.X != v.X || v.Y != v.Y || v.Z != v.Z) return Add(v);
    if (normals_.size() * 2 >= slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(v) & mask;; i = (i + 1) & mask) {
      const int32_t at = slots_[i];
      if (at < 0) {
        slots_[i] = static_cast<int32_t>(normals_.size());
        normals_.push_back(v);
        return slots_[i];
      }
      const TVector3& n = normals_[static_cast<size_t>(at)];
      if (n.X == v.X && n.Y == v.Y && n.Z == v.Z) return at;
    }
  }

 private:
  static uint32_t Bits(float f) { return f == 0 ? 0u : std::bit_cast<uint32_t>(f); }
  static size_t Hash(const TVector3& v) {
    uint64_t h = Bits(v.X) * 0x9E3779B97F4A7C15ull;
    h ^= Bits(v.Y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= Bits(v.Z) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 29));
  }
  int32_t Add(const TVector3& v) {
    normals_.push_back(v);
    return static_cast<int32_t>(normals_.size() - 1);
  }
  void Grow() {
    std::vector<int32_t> old(slots_.size() * 2, -1);
    slots_.swap(old);
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < normals_.size(); ++k) {
      const TVector3& v = normals_[k];
      if (v.X != v.X || v.Y != v.Y || v.Z != v.Z) continue;
      size_t i = Hash(v) & mask;
      while (slots_[i] >= 0) i = (i + 1) & mask;
      slots_[i] = static_cast<int32_t>(k);
    }
  }

  std::vector<int32_t> slots_ = std::vector<int32_t>(1024, -1);
  std::vector<TVector3> normals_;
};

// The number of each vertex of a shell's vertex list, 0, 1, ... in list order.
class TVertexIndex {
 public:
  void Build(const TVertex* first, size_t count) {
    size_t want = 1024;
    while (want < count * 2) want *= 2;
    keys_.assign(want, nullptr);
    values_.assign(want, 0);
    int32_t n = 0;
    for (const TVertex* v = first; v; v = v->Next) {
      const size_t mask = keys_.size() - 1;
      size_t i = Hash(v) & mask;
      while (keys_[i] && keys_[i] != v) i = (i + 1) & mask;
      if (!keys_[i]) {
        keys_[i] = v;
        values_[i] = n;
      }
      ++n;
      if (static_cast<size_t>(n) * 2 >= keys_.size()) Rehash();
    }
  }
  // -1 when the vertex is not in the list.
  int32_t Find(const TVertex* v) const {
    if (!v) return -1;
    const size_t mask = keys_.size() - 1;
    for (size_t i = Hash(v) & mask; keys_[i]; i = (i + 1) & mask)
      if (keys_[i] == v) return values_[i];
    return -1;
  }

 private:
  static size_t Hash(const TVertex* v) {
    uint64_t h = reinterpret_cast<uintptr_t>(v) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 20 ^ h);
  }
  void Rehash() {
    std::vector<const TVertex*> keys(keys_.size() * 2, nullptr);
    std::vector<int32_t> values(keys.size(), 0);
    const size_t mask = keys.size() - 1;
    for (size_t k = 0; k < keys_.size(); ++k) {
      if (!keys_[k]) continue;
      size_t i = Hash(keys_[k]) & mask;
      while (keys[i]) i = (i + 1) & mask;
      keys[i] = keys_[k];
      values[i] = values_[k];
    }
    keys_.swap(keys);
    values_.swap(values);
  }

  std::vector<const TVertex*> keys_ = std::vector<const TVertex*>(1024, nullptr);
  std::vector<int32_t> values_ = std::vector<int32_t>(1024, 0);
};

TStatus Damaged(const std::string& what) {
  return TStatus::Error(TStatusCode::BadData, "The scene cannot be exported: " + what + ".");
}

struct TExportShell {
  int32_t File = 0, Shell = 0;
  const TShell* Record = nullptr;
  const TExportNode* Node = nullptr;
  std::vector<int32_t> Used;  // material indices the shell uses, ascending
};

}  // namespace

std::string CleanExportName(std::string_view name) {
  size_t a = 0, b = name.size();
  while (a < b && static_cast<unsigned char>(name[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(name[b - 1]) <= ' ') --b;
  std::string r(name.substr(a, b - a));
  for (char& c : r) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '"' || c == '\'' || c == '[') c = '_';
  }
  return r;
}

std::vector<TExportNode> AssignExportNames(const TVirtualTree& tree) {
  std::vector<TExportNode> nodes;
  std::unordered_map<std::string, size_t> first;  // lower-case name -> position
  std::vector<int64_t> counters;
  const TVTNode* node = tree.Children.empty() ? nullptr : tree.Children.front();
  for (; node; node = node->NextNode()) {
    std::string name = CleanExportName(node->Name);
    for (;;) {
      auto it = first.find(LowerAscii(name));
      if (it == first.end()) break;
      const size_t p = it->second;
      name += ':';
      name += std::to_string(counters[p]);
      ++counters[p];
    }
    first.emplace(LowerAscii(name), nodes.size());
    counters.push_back(1);
    nodes.push_back({node, std::move(name), node->FileIndex, node->ShellIndex});
  }
  return nodes;
}

std::string NodeColorScript(const std::vector<int32_t>& last_shader) {
  std::string s = "var fNodeColorEndArray = new Array();\r\n";
  for (size_t i = 0; i < last_shader.size(); ++i)
    s += "fNodeColorEndArray[" + std::to_string(i) + "] = " + std::to_string(last_shader[i]) +
         ";\r\n";
  s += "\r\n\r\n";
  return s;
}

TStatus WriteIDTF(const TSceneState& scene, const TIdtfOptions& options, std::string& idtf,
                  TIdtfReport& report) {
  idtf.clear();
  report = TIdtfReport{};
  report.Nodes = AssignExportNames(scene.ElementTree);

  // The shells in file and shell order, each with its node and its materials.
  std::vector<TExportShell> shells;
  const int file_count = std::min<int>(scene.FileCount, static_cast<int>(scene.Files.size()) - 1);
  int64_t total = 0;
  for (int f = 1; f <= file_count; ++f) {
    const TFileSet& file = scene.Files[f];
    total += std::max(file.FacetTotal, 0);
    const int shell_count =
        std::min<int>(file.ShellCount, static_cast<int>(file.Shells.size()) - 1);
    for (int s = 1; s <= shell_count; ++s) shells.push_back({f, s, &file.Shells[s], nullptr, {}});
  }
  std::unordered_map<int64_t, const TExportNode*> shell_nodes;
  for (const TExportNode& n : report.Nodes) {
    if (n.ShellIndex < 1) continue;
    shell_nodes.emplace(
        static_cast<int64_t>(n.FileIndex) << 32 | static_cast<uint32_t>(n.ShellIndex), &n);
  }
  for (TExportShell& ref : shells) {
    auto it =
        shell_nodes.find(static_cast<int64_t>(ref.File) << 32 | static_cast<uint32_t>(ref.Shell));
    if (it == shell_nodes.end())
      return Damaged("shell " + std::to_string(ref.Shell) + " of file " + std::to_string(ref.File) +
                     " is not in the element tree");
    ref.Node = it->second;
  }
  for (const TExportNode& n : report.Nodes) {
    if (n.ShellIndex < 1) continue;
    if (n.FileIndex < 1 || n.FileIndex > file_count ||
        n.ShellIndex > std::min<int>(scene.Files[n.FileIndex].ShellCount,
                                     static_cast<int>(scene.Files[n.FileIndex].Shells.size()) - 1))
      return Damaged("the element tree names a shell that does not exist");
  }

  // The materials of each shell, and the running shader number behind each.
  const int material_count =
      std::min<int>(scene.MaterialCount, static_cast<int>(scene.Materials.size()) - 1);
  std::vector<int32_t> mark(static_cast<size_t>(std::max(material_count, 0)) + 1, 0);
  int32_t running = -1;
  for (TExportShell& ref : shells) {
    for (const TFacet* f = ref.Record->Facets; f; f = f->Next) {
      if (f->Material < 1 || f->Material > material_count) {
        report.LastShader.push_back(running);
        report.ScriptPrefix = NodeColorScript(report.LastShader);
        return Damaged("a facet of " + ref.Node->Name + " has no material of the material table");
      }
      mark[static_cast<size_t>(f->Material)] = 1;
    }
    for (int m = 1; m <= material_count; ++m) {
      if (mark[static_cast<size_t>(m)]) ref.Used.push_back(m);
      mark[static_cast<size_t>(m)] = 0;
    }
    running += static_cast<int32_t>(ref.Used.size());
    report.LastShader.push_back(running);
  }
  report.ScriptPrefix = NodeColorScript(report.LastShader);

  std::string text;
  TIdtfText out(text);
  out.Line(0, "FILE_FORMAT \"IDTF\"");
  out.Line(0, "FORMAT_VERSION 100");
  out.Empty();

  // Node blocks.
  std::unordered_map<const TVTNode*, const std::string*> names;
  for (const TExportNode& n : report.Nodes) names.emplace(n.Node, &n.Name);
  for (const TExportNode& n : report.Nodes) {
    const bool model = n.ShellIndex >= 1;
    const TVTNode* parent = n.Node->Parent;
    auto pit = names.find(parent);
    const bool file_node = pit == names.end();
    out.Line(0, model ? "NODE \"MODEL\" {" : "NODE \"GROUP\" {");
    out.Quoted(2, "NODE_NAME", n.Name);
    out.Line(2, "PARENT_LIST {");
    out.Int(4, "PARENT_COUNT", 1);
    out.Block(4, "PARENT", 0, model);
    out.Quoted(model ? 6 : 4, "PARENT_NAME", file_node ? std::string_view("<NULL>") : *pit->second);
    out.Line(6, "PARENT_TM {");
    out.Line(8, "1.000000 0.000000 0.000000 0.000000");
    out.Line(8, "0.000000 1.000000 0.000000 0.000000");
    out.Line(8, "0.000000 0.000000 1.000000 0.000000");
    out.Line(8, "0.000000 0.000000 0.000000 1.000000");
    out.Line(6, "}");
    out.Line(4, "}");
    out.Line(2, "}");
    if (model) {
      out.Quoted(2, "RESOURCE_NAME", n.Name, "_Res");
      const TShell& shell = scene.Files[n.FileIndex].Shells[n.ShellIndex];
      out.Line(2, shell.Selected ? "MODEL_VISIBILITY \"BOTH\"" : "MODEL_VISIBILITY \"FRONT\"");
    }
    out.Line(0, "}");
    out.Empty();
  }

  // Model resources.
  TNormalIndex normal_index;
  TVertexIndex vertex_index;
  std::vector<int32_t> corner_normals;
  std::vector<int32_t> corner_vertices;
  std::vector<int32_t> shading(static_cast<size_t>(std::max(material_count, 0)) + 1, -1);
  double threshold = 5.0;
  int64_t written = 0;
  for (const TExportShell& ref : shells) {
    const TShell& shell = *ref.Record;
    size_t facets = 0, vertices = 0;
    for (const TFacet* f = shell.Facets; f; f = f->Next) ++facets;
    for (const TVertex* v = shell.Vertices; v; v = v->Next) ++vertices;
    vertex_index.Build(shell.Vertices, vertices);
    normal_index.Clear();
    normal_index.Reserve(facets);
    corner_normals.resize(facets * 3);
    corner_vertices.resize(facets * 3);
    size_t k = 0;
    for (const TFacet* f = shell.Facets; f; f = f->Next, k += 3) {
      for (int c = 0; c < 3; ++c) {
        const int32_t at = vertex_index.Find(f->Vertex[c]);
        if (at < 0)
          return Damaged("a facet of " + ref.Node->Name + " has a corner outside its shell");
        corner_vertices[k + static_cast<size_t>(c)] = at;
      }
      if (f->NormalKind == kFacetFlat) {
        const int32_t n = normal_index.Find(f->Normal);
        corner_normals[k] = corner_normals[k + 1] = corner_normals[k + 2] = n;
      } else {
        for (int c = 0; c < 3; ++c)
          corner_normals[k + static_cast<size_t>(c)] = normal_index.Find(CornerNormalOf(*f, c));
      }
    }
    for (size_t i = 0; i < ref.Used.size(); ++i)
      shading[static_cast<size_t>(ref.Used[i])] = static_cast<int32_t>(i);

    out.Line(0, "RESOURCE_LIST \"MODEL\" {");
    out.Int(2, "RESOURCE_COUNT", 1);
    out.Block(2, "RESOURCE", 0);
    out.Quoted(4, "RESOURCE_NAME", ref.Node->Name, "_Res");
    out.Line(4, "MODEL_TYPE \"MESH\"");
    out.Line(4, "MESH {");
    out.Int(6, "FACE_COUNT", static_cast<int64_t>(facets));
    out.Int(6, "MODEL_POSITION_COUNT", static_cast<int64_t>(vertices));
    out.Int(6, "MODEL_NORMAL_COUNT", static_cast<int64_t>(normal_index.Normals().size()));
    out.Int(6, "MODEL_DIFFUSE_COLOR_COUNT", 0);
    out.Int(6, "MODEL_SPECULAR_COLOR_COUNT", 0);
    out.Int(6, "MODEL_TEXTURE_COORD_COUNT", 0);
    out.Int(6, "MODEL_BONE_COUNT", 0);
    out.Int(6, "MODEL_SHADING_COUNT", static_cast<int64_t>(ref.Used.size()));
    out.Line(6, "MODEL_SHADING_DESCRIPTION_LIST {");
    for (size_t i = 0; i < ref.Used.size(); ++i) {
      out.Block(8, "SHADING_DESCRIPTION", static_cast<int64_t>(i));
      out.Int(10, "TEXTURE_LAYER_COUNT", 0);
      out.Int(10, "SHADER_ID", static_cast<int64_t>(i));
      out.Line(8, "}");
    }
    out.Line(6, "}");
    out.Line(6, "MESH_FACE_POSITION_LIST {");
    for (size_t i = 0; i < facets; ++i) {
      if (total > 0 &&
          static_cast<double>(written) / static_cast<double>(total) * 100.0 > threshold) {
        if (options.ProgressStep) options.ProgressStep();
        threshold += 5.0;
      }
      ++written;
      out.Ints(8, corner_vertices[i * 3], corner_vertices[i * 3 + 1], corner_vertices[i * 3 + 2]);
    }
    out.Line(6, "}");
    out.Line(6, "MESH_FACE_NORMAL_LIST {");
    for (size_t i = 0; i < facets; ++i)
      out.Ints(8, corner_normals[i * 3], corner_normals[i * 3 + 1], corner_normals[i * 3 + 2]);
    out.Line(6, "}");
    out.Line(6, "MESH_FACE_SHADING_LIST {");
    for (const TFacet* f = shell.Facets; f; f = f->Next) {
      out.Indent(8);
      out.Number(shading[static_cast<size_t>(f->Material)]);
      out.Empty();
    }
    out.Line(6, "}");
    out.Line(6, "MODEL_POSITION_LIST {");
    for (const TVertex* v = shell.Vertices; v; v = v->Next) out.Triple(8, v->X, v->Y, v->Z);
    out.Line(6, "}");
    out.Line(6, "MODEL_NORMAL_LIST {");
    for (const TVector3& n : normal_index.Normals()) out.Triple(8, n.X, n.Y, n.Z);
    out.Line(6, "}");
    out.Line(4, "}");
    out.Line(2, "}");
    out.Line(0, "}");
  }
  out.Empty();
  report.FacetsWritten = written;

  size_t entries = 0;
  for (const TExportShell& ref : shells) entries += ref.Used.size();

  out.Line(0, "RESOURCE_LIST \"SHADER\" {");
  out.Int(2, "RESOURCE_COUNT", static_cast<int64_t>(entries));
  for (size_t k = 0; k < entries; ++k) {
    out.Block(2, "RESOURCE", static_cast<int64_t>(k));
    out.Quoted(4, "RESOURCE_NAME", "Shader" + std::to_string(k));
    out.Quoted(4, "SHADER_MATERIAL_NAME", "Material" + std::to_string(k));
    out.Int(4, "SHADER_ACTIVE_TEXTURE_COUNT", 0);
    out.Line(2, "}");
  }
  out.Line(0, "}");
  out.Empty();

  out.Line(0, "RESOURCE_LIST \"MATERIAL\" {");
  out.Int(2, "RESOURCE_COUNT", static_cast<int64_t>(entries));
  size_t k = 0;
  for (const TExportShell& ref : shells) {
    for (int32_t m : ref.Used) {
      const TSceneMaterial& mat = scene.Materials[static_cast<size_t>(m)];
      out.Block(2, "RESOURCE", static_cast<int64_t>(k));
      out.Quoted(4, "RESOURCE_NAME", "Material" + std::to_string(k));
      out.Colour(4, "MATERIAL_AMBIENT", mat.Red, mat.Green, mat.Blue);
      out.Colour(4, "MATERIAL_DIFFUSE", mat.Red, mat.Green, mat.Blue);
      out.Colour(4, "MATERIAL_SPECULAR", 0, 0, 0);
      out.Colour(4, "MATERIAL_EMISSIVE", 0, 0, 0);
      out.Value(4, "MATERIAL_REFLECTIVITY", 0.3);
      out.Value(4, "MATERIAL_OPACITY", 1.0);
      out.Line(2, "}");
      ++k;
    }
  }
  out.Line(0, "}");
  out.Empty();

  k = 0;
  for (const TExportShell& ref : shells) {
    out.Line(0, "MODIFIER \"SHADING\" {");
    out.Quoted(2, "MODIFIER_NAME", ref.Node->Name);
    out.Line(2, "PARAMETERS {");
    out.Int(4, "SHADER_LIST_COUNT", static_cast<int64_t>(ref.Used.size()));
    out.Line(4, "SHADER_LIST_LIST {");
    for (size_t i = 0; i < ref.Used.size(); ++i, ++k) {
      out.Block(6, "SHADER_LIST", static_cast<int64_t>(i));
      out.Int(8, "SHADER_COUNT", 1);
      out.Line(8, "SHADER_NAME_LIST {");
      out.Quoted(10, "SHADER 0 NAME:", "Shader" + std::to_string(k));
      out.Line(8, "}");
      out.Line(6, "}");
    }
    out.Line(4, "}");
    out.Line(2, "}");
    out.Line(0, "}");
    out.Empty();
  }

  idtf.swap(text);
  return TStatus::Success();
}

}  // namespace vx
