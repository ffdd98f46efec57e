#include "publish/pdf3d/idtf_parser.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace vx::idtf {

namespace {

// Counts above this are refused before anything is reserved for them: the text would need
// more than this many lines to hold them.
constexpr uint64_t kMaxCount = 1u << 28;

struct TFault {
  std::string Message;
};

class TReader {
 public:
  explicit TReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw TFault{"The 3D data cannot be converted: " + what + " (line " + std::to_string(line_) +
                 ")."};
  }

  bool AtEnd() {
    Skip();
    return p_ == end_;
  }

  // The next word (up to a blank) or quoted text; quoted sets `quoted`.
  std::string_view Token(bool* quoted = nullptr) {
    Skip();
    if (p_ == end_) Fail("the text ends early, a \"}\" is missing");
    if (*p_ == '"') {
      const char* a = ++p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\n') ++p_;
      if (p_ == end_ || *p_ != '"') Fail("a name has no closing quote");
      std::string_view s(a, static_cast<size_t>(p_ - a));
      ++p_;
      if (quoted) *quoted = true;
      return s;
    }
    const char* a = p_;
    while (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') ++p_;
    if (quoted) *quoted = false;
    return {a, static_cast<size_t>(p_ - a)};
  }

  std::string_view Peek() {
    const char* p = p_;
    const int line = line_;
    std::string_view t = Token();
    p_ = p;
    line_ = line;
    return t;
  }

  void Expect(std::string_view word) {
    bool quoted = false;
    const std::string_view t = Token(&quoted);
    if (quoted || t != word) {
      if (word == "}")
        Fail("\"}\" expected, found \"" + std::string(t) + "\" (a count does not match its list)");
      Fail("\"" + std::string(word) + "\" expected, found \"" + std::string(t) + "\"");
    }
  }

  std::string Quoted() {
    bool quoted = false;
    const std::string_view t = Token(&quoted);
    if (!quoted) Fail("a quoted name expected, found \"" + std::string(t) + "\"");
    if (t.size() > 0xFFFF) Fail("a name is longer than 65535 bytes");
    return std::string(t);
  }

  uint64_t Unsigned() {
    const std::string_view t = Token();
    uint64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
      Fail("a whole number expected, found \"" + std::string(t) + "\"");
    return v;
  }
  int64_t Signed() {
    const std::string_view t = Token();
    int64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
      Fail("a whole number expected, found \"" + std::string(t) + "\"");
    return v;
  }
  // A count of entries that take `numbers` numbers each: refused when the rest of the text
  // could not hold them (every number takes at least two characters).
  uint32_t Count(uint64_t numbers = 0) {
    const uint64_t v = Unsigned();
    const uint64_t rest = static_cast<uint64_t>(end_ - p_);
    if (v > kMaxCount || v * numbers * 2 > rest)
      Fail("a count of " + std::to_string(v) + " is more than the text can hold");
    return static_cast<uint32_t>(v);
  }
  uint32_t Index(uint32_t limit, const char* what) {
    const uint64_t v = Unsigned();
    if (v >= limit)
      Fail(std::string(what) + " " + std::to_string(v) + " is outside its list of " +
           std::to_string(limit));
    return static_cast<uint32_t>(v);
  }
  float Real() {
    const std::string_view t = Token();
    float v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if ((r.ec != std::errc() && r.ec != std::errc::result_out_of_range) ||
        r.ptr != t.data() + t.size())
      Fail("a number expected, found \"" + std::string(t) + "\"");
    return v;
  }
  // The numbered entry `n` of a list: "KEY n {".
  void Entry(std::string_view key, uint32_t n) {
    Expect(key);
    const int64_t v = Signed();
    if (v != static_cast<int64_t>(n))
      Fail(std::string(key) + " " + std::to_string(n) + " expected, found " + std::to_string(v));
    Expect("{");
  }
  int Line() const { return line_; }

 private:
  void Skip() {
    while (p_ != end_ && static_cast<unsigned char>(*p_) <= ' ') {
      if (*p_ == '\n') ++line_;
      ++p_;
    }
  }

  const char* p_;
  const char* end_;
  int line_ = 1;
};

void ParseNode(TReader& in, TScene& scene) {
  TNode node;
  const std::string kind = in.Quoted();
  if (kind == "GROUP")
    node.Kind = TNodeKind::Group;
  else if (kind == "MODEL")
    node.Kind = TNodeKind::Model;
  else
    in.Fail("nodes of the kind \"" + kind + "\" are not converted");
  in.Expect("{");
  in.Expect("NODE_NAME");
  node.Name = in.Quoted();
  in.Expect("PARENT_LIST");
  in.Expect("{");
  in.Expect("PARENT_COUNT");
  const uint32_t parents = in.Count();
  for (uint32_t i = 0; i < parents; ++i) {
    in.Entry("PARENT", i);
    TParent parent;
    in.Expect("PARENT_NAME");
    parent.Name = in.Quoted();
    if (parent.Name == "<NULL>") parent.Name.clear();
    in.Expect("PARENT_TM");
    in.Expect("{");
    for (float& m : parent.Matrix) m = in.Real();
    in.Expect("}");
    in.Expect("}");
    node.Parents.push_back(std::move(parent));
  }
  in.Expect("}");
  if (node.Kind == TNodeKind::Model) {
    in.Expect("RESOURCE_NAME");
    node.Resource = in.Quoted();
    if (in.Peek() == "MODEL_VISIBILITY") {
      in.Expect("MODEL_VISIBILITY");
      const std::string v = in.Quoted();
      if (v == "NONE")
        node.Visibility = 0;
      else if (v == "FRONT")
        node.Visibility = 1;
      else if (v == "BACK")
        node.Visibility = 2;
      else if (v == "BOTH")
        node.Visibility = 3;
      else
        in.Fail("the visibility \"" + v + "\" is unknown");
    }
  }
  in.Expect("}");
  scene.Nodes.push_back(std::move(node));
}

void ParseMesh(TReader& in, TMesh& mesh) {
  in.Expect("MODEL_TYPE");
  if (in.Quoted() != "MESH") in.Fail("only models of the type \"MESH\" are converted");
  in.Expect("MESH");
  in.Expect("{");
  in.Expect("FACE_COUNT");
  mesh.FaceCount = in.Count(7);
  in.Expect("MODEL_POSITION_COUNT");
  mesh.PositionCount = in.Count(3);
  in.Expect("MODEL_NORMAL_COUNT");
  mesh.NormalCount = in.Count(3);
  for (const char* key : {"MODEL_DIFFUSE_COLOR_COUNT", "MODEL_SPECULAR_COLOR_COUNT",
                          "MODEL_TEXTURE_COORD_COUNT", "MODEL_BONE_COUNT"}) {
    in.Expect(key);
    if (in.Count() != 0) in.Fail(std::string(key) + " other than 0 is not converted");
  }
  in.Expect("MODEL_SHADING_COUNT");
  const uint32_t shadings = in.Count();
  in.Expect("MODEL_SHADING_DESCRIPTION_LIST");
  in.Expect("{");
  for (uint32_t i = 0; i < shadings; ++i) {
    in.Entry("SHADING_DESCRIPTION", i);
    in.Expect("TEXTURE_LAYER_COUNT");
    if (in.Count() != 0) in.Fail("texture layers are not converted");
    in.Expect("SHADER_ID");
    mesh.ShaderIds.push_back(static_cast<uint32_t>(in.Count()));
    in.Expect("}");
  }
  in.Expect("}");
  const size_t faces = mesh.FaceCount;
  in.Expect("MESH_FACE_POSITION_LIST");
  in.Expect("{");
  mesh.FacePositions.resize(faces * 3);
  for (uint32_t& v : mesh.FacePositions) v = in.Index(mesh.PositionCount, "the position");
  in.Expect("}");
  if (mesh.NormalCount > 0 || faces == 0) {
    in.Expect("MESH_FACE_NORMAL_LIST");
    in.Expect("{");
    mesh.FaceNormals.resize(faces * 3);
    for (uint32_t& v : mesh.FaceNormals) v = in.Index(mesh.NormalCount, "the normal");
    in.Expect("}");
  } else {
    in.Fail("a mesh without normals is not converted");
  }
  if (shadings > 0 || faces == 0) {
    in.Expect("MESH_FACE_SHADING_LIST");
    in.Expect("{");
    mesh.FaceShading.resize(faces);
    for (uint32_t& v : mesh.FaceShading) v = in.Index(shadings, "the shading");
    in.Expect("}");
  } else {
    in.Fail("a mesh with faces has no shading");
  }
  in.Expect("MODEL_POSITION_LIST");
  in.Expect("{");
  mesh.Positions.resize(static_cast<size_t>(mesh.PositionCount) * 3);
  for (float& v : mesh.Positions) v = in.Real();
  in.Expect("}");
  in.Expect("MODEL_NORMAL_LIST");
  in.Expect("{");
  mesh.Normals.resize(static_cast<size_t>(mesh.NormalCount) * 3);
  for (float& v : mesh.Normals) v = in.Real();
  in.Expect("}");
  in.Expect("}");
}

void ParseColour(TReader& in, const char* key, std::array<float, 3>& c) {
  in.Expect(key);
  for (float& v : c) v = in.Real();
}

void ParseResources(TReader& in, TScene& scene) {
  const std::string kind = in.Quoted();
  if (kind != "MODEL" && kind != "SHADER" && kind != "MATERIAL")
    in.Fail("resources of the kind \"" + kind + "\" are not converted");
  in.Expect("{");
  in.Expect("RESOURCE_COUNT");
  const uint32_t count = in.Count();
  for (uint32_t i = 0; i < count; ++i) {
    in.Entry("RESOURCE", i);
    in.Expect("RESOURCE_NAME");
    std::string name = in.Quoted();
    if (kind == "MODEL") {
      TMesh mesh;
      mesh.Name = std::move(name);
      ParseMesh(in, mesh);
      scene.Meshes.push_back(std::move(mesh));
    } else if (kind == "SHADER") {
      TShader shader;
      shader.Name = std::move(name);
      in.Expect("SHADER_MATERIAL_NAME");
      shader.Material = in.Quoted();
      in.Expect("SHADER_ACTIVE_TEXTURE_COUNT");
      if (in.Count() != 0) in.Fail("textures are not converted");
      scene.Shaders.push_back(std::move(shader));
    } else {
      TMaterial m;
      m.Name = std::move(name);
      ParseColour(in, "MATERIAL_AMBIENT", m.Ambient);
      ParseColour(in, "MATERIAL_DIFFUSE", m.Diffuse);
      ParseColour(in, "MATERIAL_SPECULAR", m.Specular);
      ParseColour(in, "MATERIAL_EMISSIVE", m.Emissive);
      in.Expect("MATERIAL_REFLECTIVITY");
      m.Reflectivity = in.Real();
      in.Expect("MATERIAL_OPACITY");
      m.Opacity = in.Real();
      scene.Materials.push_back(std::move(m));
    }
    in.Expect("}");
  }
  in.Expect("}");
}

void ParseModifier(TReader& in, TScene& scene) {
  if (in.Quoted() != "SHADING") in.Fail("only shading modifiers are converted");
  in.Expect("{");
  TShading shading;
  in.Expect("MODIFIER_NAME");
  shading.Name = in.Quoted();
  in.Expect("PARAMETERS");
  in.Expect("{");
  in.Expect("SHADER_LIST_COUNT");
  const uint32_t lists = in.Count();
  in.Expect("SHADER_LIST_LIST");
  in.Expect("{");
  for (uint32_t i = 0; i < lists; ++i) {
    in.Entry("SHADER_LIST", i);
    in.Expect("SHADER_COUNT");
    const uint32_t count = in.Count();
    in.Expect("SHADER_NAME_LIST");
    in.Expect("{");
    std::vector<std::string> names;
    for (uint32_t j = 0; j < count; ++j) {
      in.Expect("SHADER");
      if (in.Signed() != static_cast<int64_t>(j))
        in.Fail("SHADER " + std::to_string(j) + " expected");
      in.Expect("NAME:");
      names.push_back(in.Quoted());
    }
    in.Expect("}");
    in.Expect("}");
    shading.Lists.push_back(std::move(names));
  }
  in.Expect("}");
  in.Expect("}");
  in.Expect("}");
  scene.Shadings.push_back(std::move(shading));
}

// Every name the blocks use is defined, once, before the block that uses it where the stream
// needs that order (a parent before its child).
void CheckNames(TReader& in, const TScene& scene) {
  auto fail = [&](const std::string& what) { in.Fail(what); };
  std::unordered_set<std::string> nodes{""}, meshes, shaders, materials;
  for (const TMaterial& m : scene.Materials)
    if (!materials.insert(m.Name).second) fail("the material \"" + m.Name + "\" is defined twice");
  for (const TShader& s : scene.Shaders) {
    if (!shaders.insert(s.Name).second) fail("the shader \"" + s.Name + "\" is defined twice");
    if (!materials.count(s.Material))
      fail("the shader \"" + s.Name + "\" names the missing material \"" + s.Material + "\"");
  }
  for (const TMesh& m : scene.Meshes)
    if (!meshes.insert(m.Name).second) fail("the model \"" + m.Name + "\" is defined twice");
  std::unordered_map<std::string, const TNode*> by_name;
  for (const TNode& n : scene.Nodes) {
    for (const TParent& p : n.Parents)
      if (!nodes.count(p.Name))
        fail("the node \"" + n.Name + "\" names the parent \"" + p.Name +
             "\", which no node before it defines");
    if (n.Name.empty() || !nodes.insert(n.Name).second)
      fail("the node name \"" + n.Name + "\" is empty or used twice");
    if (n.Kind == TNodeKind::Model && !meshes.count(n.Resource))
      fail("the node \"" + n.Name + "\" shows the missing model \"" + n.Resource + "\"");
    by_name.emplace(n.Name, &n);
  }
  std::unordered_map<std::string, const TMesh*> mesh_by_name;
  for (const TMesh& m : scene.Meshes) mesh_by_name.emplace(m.Name, &m);
  std::unordered_set<std::string> shaded;
  for (const TShading& s : scene.Shadings) {
    auto it = by_name.find(s.Name);
    if (it == by_name.end() || it->second->Kind != TNodeKind::Model)
      fail("the shading \"" + s.Name + "\" names no model node");
    for (uint32_t id : mesh_by_name.at(it->second->Resource)->ShaderIds)
      if (id >= s.Lists.size())
        fail("the model of \"" + s.Name + "\" uses the shader list " + std::to_string(id) +
             ", which its shading does not have");
    if (!shaded.insert(s.Name).second) fail("the node \"" + s.Name + "\" is shaded twice");
    for (const auto& list : s.Lists)
      for (const std::string& name : list)
        if (!shaders.count(name))
          fail("the shading \"" + s.Name + "\" names the missing shader \"" + name + "\"");
  }
}

}  // namespace

TStatus Parse(std::string_view text, TScene& scene) {
  scene = TScene{};
  TReader in(text);
  try {
    in.Expect("FILE_FORMAT");
    if (in.Quoted() != "IDTF") in.Fail("the text is not IDTF");
    in.Expect("FORMAT_VERSION");
    in.Unsigned();
    while (!in.AtEnd()) {
      const std::string_view word = in.Token();
      if (word == "NODE")
        ParseNode(in, scene);
      else if (word == "RESOURCE_LIST")
        ParseResources(in, scene);
      else if (word == "MODIFIER")
        ParseModifier(in, scene);
      else
        in.Fail("\"" + std::string(word) + "\" is no block of the text");
    }
    CheckNames(in, scene);
  } catch (const TFault& fault) {
    scene = TScene{};
    return TStatus::Error(TStatusCode::BadData, fault.Message);
  }
  return TStatus::Success();
}

}  // namespace vx::idtf
