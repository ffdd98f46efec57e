// The IDTF text read back into records: the nodes, the mesh model resources, the shaders, the
// materials and the shading modifiers, each list in the order of the text. Every count and
// index of the text is checked against its list, and every name against the blocks it names.
#pragma once

#include "model/status.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::idtf {

struct TParent {
  std::string Name;                // empty for the world (the text's "<NULL>")
  std::array<float, 16> Matrix{};  // as the text lists it, row by row
};

enum class TNodeKind : uint8_t { Group, Model };

struct TNode {
  TNodeKind Kind = TNodeKind::Group;
  std::string Name;
  std::vector<TParent> Parents;
  std::string Resource;     // model nodes: the model resource shown
  uint32_t Visibility = 1;  // 0 none, 1 front, 2 back, 3 both
};

struct TMesh {
  std::string Name;
  uint32_t FaceCount = 0, PositionCount = 0, NormalCount = 0;
  std::vector<uint32_t> ShaderIds;                   // per shading description: its SHADER_ID
  std::vector<uint32_t> FacePositions, FaceNormals;  // three per face
  std::vector<uint32_t> FaceShading;                 // one per face: a shading description
  std::vector<float> Positions, Normals;             // three per entry
};

struct TShader {
  std::string Name;
  std::string Material;
};

struct TMaterial {
  std::string Name;
  std::array<float, 3> Ambient{}, Diffuse{}, Specular{}, Emissive{};
  float Reflectivity = 0, Opacity = 1;
};

struct TShading {
  std::string Name;                             // the node it shades
  std::vector<std::vector<std::string>> Lists;  // per shader list, its shader names
};

struct TScene {
  std::vector<TNode> Nodes;
  std::vector<TMesh> Meshes;
  std::vector<TShader> Shaders;
  std::vector<TMaterial> Materials;
  std::vector<TShading> Shadings;
};

// Reads the text; a fault gives BadData with a message naming the line.
TStatus Parse(std::string_view text, TScene& scene);

}  // namespace vx::idtf
