#include "publish/pdf3d/u3d_writer.h"

#include "publish/pdf3d/idtf_parser.h"
#include "publish/pdf3d/u3d_bitstream.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vx {

namespace {

using u3d::TBitWriter;

// Block types.
constexpr uint32_t kFileHeader = 0x00443355;
constexpr uint32_t kModifierChain = 0xFFFFFF14;
constexpr uint32_t kGroupNode = 0xFFFFFF21;
constexpr uint32_t kModelNode = 0xFFFFFF22;
constexpr uint32_t kClodDeclaration = 0xFFFFFF31;
constexpr uint32_t kClodBaseMesh = 0xFFFFFF3B;
constexpr uint32_t kShadingModifier = 0xFFFFFF45;
constexpr uint32_t kLitTextureShader = 0xFFFFFF53;
constexpr uint32_t kMaterial = 0xFFFFFF54;

constexpr uint32_t kChainOfNode = 0;
constexpr uint32_t kChainOfModel = 1;
constexpr uint32_t kUtf8 = 106;  // the character encoding's MIB number

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Pad4(std::vector<uint8_t>& out) {
  while (out.size() % 4) out.push_back(0);
}

// Type, data size, meta data size (none), the data, zeros up to the next four bytes.
void AppendBlock(std::vector<uint8_t>& out, uint32_t type, const std::vector<uint8_t>& data) {
  PutU32(out, type);
  PutU32(out, static_cast<uint32_t>(data.size()));
  PutU32(out, 0);
  out.insert(out.end(), data.begin(), data.end());
  Pad4(out);
}

// A modifier chain: its name, type and attributes, zeros up to four bytes, the count, then the
// blocks of the chain as they stand.
void AppendChain(std::vector<uint8_t>& out, const std::string& name, uint32_t type,
                 const std::vector<std::vector<uint8_t>>& blocks) {
  TBitWriter head;
  head.String(name);
  head.U32(type);
  head.U32(0);  // no bounding sphere or box
  std::vector<uint8_t> data = head.Finish();
  Pad4(data);
  PutU32(data, static_cast<uint32_t>(blocks.size()));
  for (const auto& b : blocks) data.insert(data.end(), b.begin(), b.end());
  AppendBlock(out, kModifierChain, data);
}

std::vector<uint8_t> Block(uint32_t type, TBitWriter& w) {
  std::vector<uint8_t> b;
  AppendBlock(b, type, w.Finish());
  return b;
}

void Parents(TBitWriter& w, const idtf::TNode& node) {
  w.U32(static_cast<uint32_t>(node.Parents.size()));
  for (const idtf::TParent& p : node.Parents) {
    w.String(p.Name);
    for (float m : p.Matrix) w.F32(m);
  }
}

// The quantisation that resolution updates of a mesh would use: steps of 2^-16 of the largest
// coordinate (the base mesh carries every position, so no update is written).
float PositionStep(const idtf::TMesh& mesh) {
  float largest = 0;
  for (float v : mesh.Positions)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  return largest > 0 ? largest / 65536.0f : 1.0f;
}

std::vector<uint8_t> ClodDeclaration(const idtf::TMesh& mesh) {
  TBitWriter w;
  w.String(mesh.Name);
  w.U32(0);  // chain index
  w.U32(0);  // mesh attributes: normals included
  w.U32(mesh.FaceCount);
  w.U32(mesh.PositionCount);
  w.U32(mesh.NormalCount);
  w.U32(0);  // diffuse colours
  w.U32(0);  // specular colours
  w.U32(0);  // texture coordinates
  w.U32(static_cast<uint32_t>(mesh.ShaderIds.size()));
  for (size_t i = 0; i < mesh.ShaderIds.size(); ++i) {
    w.U32(0);                         // shading attributes: no colours per vertex
    w.U32(0);                         // texture layers
    w.U32(static_cast<uint32_t>(i));  // original shading number
  }
  w.U32(mesh.PositionCount);  // minimum resolution: the base mesh holds every position
  w.U32(mesh.PositionCount);  // final maximum resolution
  w.U32(1000);                // position quality factor
  w.U32(1000);                // normal quality factor
  w.U32(1000);                // texture coordinate quality factor
  w.F32(PositionStep(mesh));  // position inverse quantisation
  w.F32(1.0f / 65536);        // normal
  w.F32(1.0f / 65536);        // texture coordinate
  w.F32(1.0f / 256);          // diffuse colour
  w.F32(1.0f / 256);          // specular colour
  w.F32(0.9f);                // normal crease parameter
  w.F32(0.5f);                // normal update parameter
  w.F32(0.985f);              // normal tolerance parameter
  w.U32(0);                   // bones
  return Block(kClodDeclaration, w);
}

std::vector<uint8_t> ClodBaseMesh(const idtf::TMesh& mesh) {
  TBitWriter w;
  w.String(mesh.Name);
  w.U32(0);  // chain index
  w.U32(mesh.FaceCount);
  w.U32(mesh.PositionCount);
  w.U32(mesh.NormalCount);
  w.U32(0);
  w.U32(0);
  w.U32(0);
  for (float v : mesh.Positions) w.F32(v);
  for (float v : mesh.Normals) w.F32(v);
  const uint32_t positions = u3d::kStaticFull + mesh.PositionCount;
  const uint32_t normals = u3d::kStaticFull + mesh.NormalCount;
  for (size_t f = 0; f < mesh.FaceCount; ++f) {
    w.CompressedU32(u3d::kContextBaseShadingId, mesh.FaceShading[f]);
    for (size_t c = 0; c < 3; ++c) {
      w.CompressedU32(positions, mesh.FacePositions[f * 3 + c]);
      w.CompressedU32(normals, mesh.FaceNormals[f * 3 + c]);
    }
  }
  return Block(kClodBaseMesh, w);
}

std::vector<uint8_t> Material(const idtf::TMaterial& m) {
  TBitWriter w;
  w.String(m.Name);
  w.U32(0x3F);  // ambient, diffuse, specular, emissive, reflectivity and opacity given
  for (const auto* c : {&m.Ambient, &m.Diffuse, &m.Specular, &m.Emissive})
    for (float v : *c) w.F32(v);
  w.F32(m.Reflectivity);
  w.F32(m.Opacity);
  std::vector<uint8_t> b;
  AppendBlock(b, kMaterial, w.Finish());
  return b;
}

std::vector<uint8_t> Shader(const idtf::TShader& s) {
  TBitWriter w;
  w.String(s.Name);
  w.U32(1);       // lighting on
  w.F32(0);       // alpha test reference
  w.U32(0x0617);  // alpha test: always
  w.U32(0x0606);  // colour blend: alpha blend
  w.U32(1);       // render passes
  w.U32(0);       // texture channels
  w.U32(0);       // alpha texture channels
  w.String(s.Material);
  std::vector<uint8_t> b;
  AppendBlock(b, kLitTextureShader, w.Finish());
  return b;
}

std::vector<uint8_t> Shading(const idtf::TShading& s) {
  TBitWriter w;
  w.String(s.Name);
  w.U32(1);    // chain index: behind the node
  w.U32(0xF);  // shade meshes, lines, points and glyphs
  w.U32(static_cast<uint32_t>(s.Lists.size()));
  for (const auto& list : s.Lists) {
    w.U32(static_cast<uint32_t>(list.size()));
    for (const std::string& name : list) w.String(name);
  }
  return Block(kShadingModifier, w);
}

std::vector<uint8_t> Node(const idtf::TNode& n) {
  TBitWriter w;
  w.String(n.Name);
  Parents(w, n);
  if (n.Kind == idtf::TNodeKind::Model) {
    w.String(n.Resource);
    w.U32(n.Visibility);
    return Block(kModelNode, w);
  }
  return Block(kGroupNode, w);
}

}  // namespace

TStatus ConvertIDTFToU3D(std::string_view idtf, std::vector<uint8_t>& u3d) {
  u3d.clear();
  idtf::TScene scene;
  TStatus status = idtf::Parse(idtf, scene);
  if (!status.Ok()) return status;

  // Declarations: the materials and shaders first, so the palettes hold them in the order of
  // the text behind their default entries; then the meshes, then the nodes with their shading.
  std::vector<uint8_t> decl;
  for (const idtf::TMaterial& m : scene.Materials) {
    const auto b = Material(m);
    decl.insert(decl.end(), b.begin(), b.end());
  }
  for (const idtf::TShader& s : scene.Shaders) {
    const auto b = Shader(s);
    decl.insert(decl.end(), b.begin(), b.end());
  }
  for (const idtf::TMesh& m : scene.Meshes)
    AppendChain(decl, m.Name, kChainOfModel, {ClodDeclaration(m)});
  std::unordered_map<std::string, const idtf::TShading*> shading;
  for (const idtf::TShading& s : scene.Shadings) shading.emplace(s.Name, &s);
  for (const idtf::TNode& n : scene.Nodes) {
    std::vector<std::vector<uint8_t>> blocks{Node(n)};
    auto it = shading.find(n.Name);
    if (it != shading.end()) blocks.push_back(Shading(*it->second));
    AppendChain(decl, n.Name, kChainOfNode, blocks);
  }
  std::vector<uint8_t> cont;
  for (const idtf::TMesh& m : scene.Meshes) {
    if (m.PositionCount == 0) continue;  // an empty mesh has nothing to continue
    const auto b = ClodBaseMesh(m);
    cont.insert(cont.end(), b.begin(), b.end());
  }

  constexpr size_t kHeaderBlockSize = 12 + 24;
  const uint64_t declaration_size = kHeaderBlockSize + decl.size();
  const uint64_t file_size = declaration_size + cont.size();
  TBitWriter head;
  head.I16(0);  // major version
  head.I16(0);  // minor version
  head.U32(0);  // base profile
  head.U32(static_cast<uint32_t>(declaration_size));
  head.U64(file_size);
  head.U32(kUtf8);
  u3d.reserve(file_size);
  AppendBlock(u3d, kFileHeader, head.Finish());
  u3d.insert(u3d.end(), decl.begin(), decl.end());
  u3d.insert(u3d.end(), cont.begin(), cont.end());
  return TStatus::Success();
}

}  // namespace vx
