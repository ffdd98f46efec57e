// A reader of U3D streams for the tests, made from the format's standard on its own (its own
// bit reader and arithmetic decoder, nothing of the program's writer): the blocks with their
// sizes and padding, the file header, the modifier chains with the node, shading and CLOD mesh
// declaration blocks, the shaders, the materials and the base meshes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test::u3dread {

struct TBlock {
  uint32_t Type = 0;
  std::vector<uint8_t> Data, Meta;
  size_t Offset = 0;  // where the block starts
};

struct TParent {
  std::string Name;
  std::array<float, 16> Matrix{};
};

struct TNode {
  uint32_t Type = 0;  // the block type
  std::string Name;
  std::vector<TParent> Parents;
  std::string Resource;
  uint32_t Visibility = 0;
};

struct TShading {
  std::string Name;
  uint32_t ChainIndex = 0, Attributes = 0;
  std::vector<std::vector<std::string>> Lists;
};

struct TMeshDeclaration {
  std::string Name;
  uint32_t Attributes = 0, Faces = 0, Positions = 0, Normals = 0, Diffuse = 0, Specular = 0,
           TexCoords = 0;
  std::vector<uint32_t> OriginalShading;
  uint32_t MinResolution = 0, MaxResolution = 0;
  std::array<float, 5> InverseQuant{};
  uint32_t Bones = 0;
};

struct TBaseMesh {
  std::string Name;
  uint32_t Chain = 0;
  std::vector<float> Positions, Normals;                      // three per entry
  std::vector<uint32_t> Shading, FacePositions, FaceNormals;  // one, three, three per face
};

struct TChain {
  std::string Name;
  uint32_t Type = 0;
  std::vector<TBlock> Blocks;
};

struct TMaterial {
  std::string Name;
  uint32_t Attributes = 0;
  std::array<float, 14> Values{};  // ambient, diffuse, specular, emissive, reflectivity, opacity
};

struct TShader {
  std::string Name;
  uint32_t Attributes = 0, AlphaFunction = 0, BlendFunction = 0, Passes = 0, Channels = 0;
  std::string Material;
};

struct TFile {
  std::vector<TBlock> Blocks;  // every top-level block in file order
  uint32_t Profile = 0, DeclarationSize = 0, Encoding = 0;
  uint64_t FileSize = 0;
  std::vector<TChain> Chains;
  std::vector<TNode> Nodes;  // in file order
  std::vector<TShading> Shadings;
  std::vector<TMeshDeclaration> Meshes;
  std::vector<TBaseMesh> BaseMeshes;
  std::vector<TMaterial> Materials;
  std::vector<TShader> Shaders;
};

// Reads the whole stream; every fault (a size beyond the data, padding that is not zero, a
// block type it does not know) goes to `error` and ends the read with false.
bool Read(const std::vector<uint8_t>& bytes, TFile& file, std::string& error);

}  // namespace vx::test::u3dread
