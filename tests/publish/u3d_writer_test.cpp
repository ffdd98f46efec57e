// The U3D stream of the 3D-PDF, read back by the tests' own reader (publish/u3d_reader.h): its
// blocks, sizes and padding, the nodes with their names and parents, the shaders and materials
// in their order, and every base mesh against the shell it was made from; and the faults of the
// IDTF text that the conversion refuses.
#include "publish/pdf3d/u3d_writer.h"

#include "model/facet_fields.h"
#include "publish/pdf3d/idtf_writer.h"
#include "publish/pdf3d_fixtures.h"
#include "publish/u3d_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace vx::test {
namespace {

using namespace u3dread;

std::vector<uint8_t> Convert(const std::string& idtf) {
  std::vector<uint8_t> u3d;
  const TStatus status = ConvertIDTFToU3D(idtf, u3d);
  EXPECT_TRUE(status.Ok()) << status.Message;
  return u3d;
}

std::string SceneIdtf() {
  std::string text;
  TIdtfReport report;
  EXPECT_TRUE(WriteIDTF(g.Scene, {}, text, report).Ok());
  return text;
}

TFile ReadBack(const std::vector<uint8_t>& u3d) {
  TFile file;
  std::string error;
  EXPECT_TRUE(Read(u3d, file, error)) << error;
  return file;
}

void BuildTwoShells() {
  TFixtureFacet smooth;
  smooth.Corners = {TVector3{0, 0, 1}, TVector3{1, 0, 1}, TVector3{1, 1, 1}};
  smooth.Material = 1;
  smooth.CornerNormals = {{0, 0, 1}, {0, 0, 1}, {0.6f, 0, 0.8f}};
  TFixtureShell bracket{"Bracket", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2)}};
  TFixtureShell pin{"\xC3\x98-Pin", "Asm+:+", {smooth, Flat({0, 0, 1}, {1, 1, 1}, {0, 1, 1}, 2)}};
  pin.Selected = true;
  BuildFixtureScene("two.stl", {bracket, pin}, {{0.5f, 0.25f, 1}, {1, 0, 0}});
}

TEST(U3dWriter, BlocksAreSizedPaddedAndInTheirOrder) {
  BuildTwoShells();
  const std::vector<uint8_t> u3d = Convert(SceneIdtf());
  const TFile file = ReadBack(u3d);
  ASSERT_FALSE(file.Blocks.empty());
  EXPECT_EQ(file.FileSize, u3d.size());
  EXPECT_EQ(file.Encoding, 106u);  // UTF-8
  EXPECT_EQ(file.Profile, 0u);
  std::vector<uint32_t> types;
  for (const TBlock& b : file.Blocks) types.push_back(b.Type);
  const std::vector<uint32_t> want = {0x00443355,                          // file header
                                      0xFFFFFF54, 0xFFFFFF54, 0xFFFFFF54,  // materials 0..2
                                      0xFFFFFF53, 0xFFFFFF53, 0xFFFFFF53,  // shaders 0..2
                                      0xFFFFFF14, 0xFFFFFF14,              // the two meshes' chains
                                      0xFFFFFF14, 0xFFFFFF14, 0xFFFFFF14,
                                      0xFFFFFF14,               // the four nodes' chains
                                      0xFFFFFF3B, 0xFFFFFF3B};  // the two base meshes
  EXPECT_EQ(types, want);
  // The declarations end where the first base mesh starts.
  EXPECT_EQ(file.DeclarationSize, file.Blocks[13].Offset);
  for (const TBlock& b : file.Blocks) EXPECT_EQ(b.Offset % 4, 0u);
}

TEST(U3dWriter, NodesKeepTheirNamesParentsAndShading) {
  BuildTwoShells();
  const TFile file = ReadBack(Convert(SceneIdtf()));
  ASSERT_EQ(file.Nodes.size(), 4u);
  struct TWant {
    uint32_t Type;
    const char* Name;
    const char* Parent;
    const char* Resource;
    uint32_t Visibility;
  };
  const TWant want[] = {{0xFFFFFF21, "two.stl", "", "", 0},
                        {0xFFFFFF22, "Bracket", "two.stl", "Bracket_Res", 1},
                        {0xFFFFFF21, "Asm", "two.stl", "", 0},
                        {0xFFFFFF22, "\xC3\x98-Pin", "Asm", "\xC3\x98-Pin_Res", 3}};
  for (size_t i = 0; i < 4; ++i) {
    const TNode& n = file.Nodes[i];
    EXPECT_EQ(n.Type, want[i].Type) << i;
    EXPECT_EQ(n.Name, want[i].Name) << i;
    ASSERT_EQ(n.Parents.size(), 1u) << i;
    EXPECT_EQ(n.Parents[0].Name, want[i].Parent) << i;
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(n.Parents[0].Matrix, identity) << i;
    EXPECT_EQ(n.Resource, want[i].Resource) << i;
    if (n.Type == 0xFFFFFF22) {
      EXPECT_EQ(n.Visibility, want[i].Visibility) << i;
    }
  }
  // Chains: the meshes' (model resource chains), then one per node, named as the node.
  ASSERT_EQ(file.Chains.size(), 6u);
  EXPECT_EQ(file.Chains[0].Name, "Bracket_Res");
  EXPECT_EQ(file.Chains[0].Type, 1u);
  EXPECT_EQ(file.Chains[5].Name, "\xC3\x98-Pin");
  EXPECT_EQ(file.Chains[5].Type, 0u);
  ASSERT_EQ(file.Chains[5].Blocks.size(), 2u);  // the model node and its shading
  ASSERT_EQ(file.Shadings.size(), 2u);
  EXPECT_EQ(file.Shadings[1].Name, "\xC3\x98-Pin");
  EXPECT_EQ(file.Shadings[1].Lists,
            (std::vector<std::vector<std::string>>{{"Shader1"}, {"Shader2"}}));
  EXPECT_EQ(file.Chains[2].Blocks.size(), 1u);  // a group node has no shading
}

TEST(U3dWriter, MaterialsAndShadersKeepTheirOrder) {
  BuildTwoShells();
  const TFile file = ReadBack(Convert(SceneIdtf()));
  ASSERT_EQ(file.Materials.size(), 3u);
  ASSERT_EQ(file.Shaders.size(), 3u);
  const float colours[3][3] = {{1, 0, 0}, {0.5f, 0.25f, 1}, {1, 0, 0}};
  for (size_t k = 0; k < 3; ++k) {
    const TMaterial& m = file.Materials[k];
    EXPECT_EQ(m.Name, "Material" + std::to_string(k));
    EXPECT_EQ(m.Attributes, 0x3Fu);
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(m.Values[static_cast<size_t>(c)], colours[k][c]);      // ambient
      EXPECT_FLOAT_EQ(m.Values[static_cast<size_t>(3 + c)], colours[k][c]);  // diffuse
      EXPECT_EQ(m.Values[static_cast<size_t>(6 + c)], 0);                    // specular
    }
    EXPECT_FLOAT_EQ(m.Values[12], 0.3f);
    EXPECT_FLOAT_EQ(m.Values[13], 1);
    EXPECT_EQ(file.Shaders[k].Name, "Shader" + std::to_string(k));
    EXPECT_EQ(file.Shaders[k].Material, "Material" + std::to_string(k));
    EXPECT_EQ(file.Shaders[k].Attributes, 1u);  // lit
    EXPECT_EQ(file.Shaders[k].Channels, 0u);
  }
}

// A coordinate as the text carries it: six decimals.
float AsText(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
  return std::strtof(buf, nullptr);
}

// Every shell's base mesh gives back its positions (in vertex list order), normals, corners and
// the shading of each face, each coordinate to the six decimals of the text.
void ExpectMeshesAreTheShells(const TFile& file) {
  std::vector<const TShell*> shells;
  for (int f = 1; f <= g.Scene.FileCount; ++f)
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
      shells.push_back(&g.Scene.Files[f].Shells[s]);
  ASSERT_EQ(file.Meshes.size(), shells.size());
  size_t base = 0;
  for (size_t i = 0; i < shells.size(); ++i) {
    const TShell& shell = *shells[i];
    const TMeshDeclaration& d = file.Meshes[i];
    EXPECT_EQ(d.Faces, static_cast<uint32_t>(shell.FacetCount)) << i;
    EXPECT_EQ(d.Positions, static_cast<uint32_t>(shell.VertexCount)) << i;
    EXPECT_EQ(d.MinResolution, d.Positions) << i;
    EXPECT_EQ(d.MaxResolution, d.Positions) << i;
    if (shell.VertexCount == 0) continue;
    ASSERT_LT(base, file.BaseMeshes.size());
    const TBaseMesh& m = file.BaseMeshes[base++];
    EXPECT_EQ(m.Name, d.Name);
    std::map<const TVertex*, uint32_t> number;
    uint32_t n = 0;
    for (const TVertex* v = shell.Vertices; v; v = v->Next, ++n) {
      number[v] = n;
      ASSERT_LT(n * 3 + 2, m.Positions.size());
      EXPECT_EQ(m.Positions[n * 3], AsText(v->X));
      EXPECT_EQ(m.Positions[n * 3 + 1], AsText(v->Y));
      EXPECT_EQ(m.Positions[n * 3 + 2], AsText(v->Z));
    }
    // Materials of the shell in index order give the shading numbers.
    std::map<int, uint32_t> shading;
    for (const TFacet* f = shell.Facets; f; f = f->Next) shading[f->Material] = 0;
    uint32_t k = 0;
    for (auto& [material, id] : shading) id = k++;
    size_t face = 0;
    for (const TFacet* f = shell.Facets; f; f = f->Next, ++face) {
      ASSERT_LT(face, m.Shading.size());
      EXPECT_EQ(m.Shading[face], shading[f->Material]) << "face " << face;
      for (int c = 0; c < 3; ++c) {
        const size_t at = face * 3 + static_cast<size_t>(c);
        EXPECT_EQ(m.FacePositions[at], number[f->Vertex[c]]) << "face " << face;
        const TVector3& want = CornerNormalOf(*f, c);
        const uint32_t ni = m.FaceNormals[at];
        ASSERT_LT(ni * 3 + 2, m.Normals.size());
        EXPECT_EQ(m.Normals[ni * 3], AsText(want.X)) << "face " << face;
        EXPECT_EQ(m.Normals[ni * 3 + 1], AsText(want.Y)) << "face " << face;
        EXPECT_EQ(m.Normals[ni * 3 + 2], AsText(want.Z)) << "face " << face;
      }
    }
    EXPECT_EQ(face, m.Shading.size());
  }
  EXPECT_EQ(base, file.BaseMeshes.size());
}

TEST(U3dWriter, BaseMeshesGiveBackTheShells) {
  BuildTwoShells();
  ExpectMeshesAreTheShells(ReadBack(Convert(SceneIdtf())));
}

// A larger mesh: indices beyond the static contexts' range, many shading numbers (the dynamic
// context escapes and halves its counts), positions that the text rounds to six decimals.
TEST(U3dWriter, ALargeMeshOfManyMaterialsComesBack) {
  std::vector<std::array<float, 3>> materials;
  for (int m = 0; m < 40; ++m) materials.push_back({m / 40.0f, 0.5f, 1 - m / 40.0f});
  std::vector<TFixtureFacet> facets;
  const int n = 150;  // 150 x 150 grid: 22,500 positions, 44,402 faces
  auto p = [&](int i, int j) {
    return TVector3{static_cast<float>(i) * 0.25f, static_cast<float>(j) * 0.5f,
                    static_cast<float>((i * j) % 7)};
  };
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      const int mat = 1 + (i * 7 + j * 3) % 40;
      TFixtureFacet a = Flat(p(i, j), p(i + 1, j), p(i + 1, j + 1), mat, {0, 0, 1});
      TFixtureFacet b;
      b.Corners = {p(i, j), p(i + 1, j + 1), p(i, j + 1)};
      b.Material = 1 + (mat % 3);
      b.CornerNormals = {{0, 0.6f, 0.8f}, {0.6f, 0, 0.8f}, {static_cast<float>(i) / n, 0, 1}};
      facets.push_back(a);
      facets.push_back(b);
    }
  BuildFixtureScene("grid", {{"Grid", "", facets}}, materials);
  const TFile file = ReadBack(Convert(SceneIdtf()));
  ExpectMeshesAreTheShells(file);
}

TEST(U3dWriter, AnEmptyShellGivesADeclarationWithoutBaseMesh) {
  BuildFixtureScene("f", {{"Empty", "", {}}, {"One", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}}},
                    {{1, 1, 1}});
  const TFile file = ReadBack(Convert(SceneIdtf()));
  ASSERT_EQ(file.Meshes.size(), 2u);
  EXPECT_EQ(file.Meshes[0].Faces, 0u);
  EXPECT_EQ(file.BaseMeshes.size(), 1u);
  EXPECT_EQ(file.Shadings[0].Lists.size(), 0u);
  ExpectMeshesAreTheShells(file);
}

TEST(U3dWriter, AnEmptySceneIsAHeaderAlone) {
  BuildFixtureScene("f", {}, {});
  const TFile file = ReadBack(Convert(SceneIdtf()));
  ASSERT_EQ(file.Blocks.size(), 2u);  // the header and the file node's chain
  EXPECT_EQ(file.DeclarationSize, file.FileSize);
}

// ---- Faults of the text ----------------------------------------------------------------

// A small valid text to break in one place at a time.
std::string SmallIdtf() {
  BuildFixtureScene("f", {{"S", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}}}, {{1, 1, 1}});
  return SceneIdtf();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct TFaultCase {
  const char* Name;
  std::string (*Break)(const std::string&);
  const char* Message;  // a part of the status message
};

class IdtfFaults : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(IdtfFaults, GiveAnErrorAndNoStream) {
  const std::string text = GetParam().Break(SmallIdtf());
  std::vector<uint8_t> u3d{1, 2, 3};
  const TStatus status = ConvertIDTFToU3D(text, u3d);
  EXPECT_EQ(status.Code, TStatusCode::BadData);
  EXPECT_NE(status.Message.find(GetParam().Message), std::string::npos) << status.Message;
  EXPECT_NE(status.Message.find("(line "), std::string::npos) << status.Message;
  EXPECT_TRUE(u3d.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, IdtfFaults,
    ::testing::Values(
        TFaultCase{"MissingBrace",
                   [](const std::string& idtf) { return idtf.substr(0, idtf.rfind('}')); },
                   "\"}\" is missing"},
        TFaultCase{"MissingInnerBrace",
                   [](const std::string& idtf) {
                     return Replace(idtf,
                                    "      MESH_FACE_POSITION_LIST {\r\n        0 1 2\r\n      }",
                                    "      MESH_FACE_POSITION_LIST {\r\n        0 1 2\r\n");
                   },
                   "\"}\" expected"},
        TFaultCase{
            "FaceCountTooSmall",
            [](const std::string& idtf) { return Replace(idtf, "FACE_COUNT 1", "FACE_COUNT 0"); },
            "a count does not match"},
        TFaultCase{
            "FaceCountTooLarge",
            [](const std::string& idtf) { return Replace(idtf, "FACE_COUNT 1", "FACE_COUNT 2"); },
            "expected"},
        TFaultCase{"HugeCount",
                   [](const std::string& idtf) {
                     return Replace(idtf, "MODEL_POSITION_COUNT 3",
                                    "MODEL_POSITION_COUNT 4000000000");
                   },
                   "more than the text can hold"},
        TFaultCase{"PositionIndexOutOfRange",
                   [](const std::string& idtf) {
                     return Replace(idtf, "        0 1 2\r\n", "        0 1 3\r\n");
                   },
                   "the position 3 is outside"},
        TFaultCase{"NormalIndexOutOfRange",
                   [](const std::string& idtf) {
                     return Replace(idtf, "        0 0 0\r\n", "        0 0 1\r\n");
                   },
                   "the normal 1 is outside"},
        TFaultCase{"ShadingOutOfRange",
                   [](const std::string& idtf) {
                     return Replace(idtf, "MESH_FACE_SHADING_LIST {\r\n        0",
                                    "MESH_FACE_SHADING_LIST {\r\n        5");
                   },
                   "the shading 5 is outside"},
        TFaultCase{"ResourceCountWrong",
                   [](const std::string& idtf) {
                     return Replace(idtf, "RESOURCE_LIST \"MATERIAL\" {\r\n  RESOURCE_COUNT 1",
                                    "RESOURCE_LIST \"MATERIAL\" {\r\n  RESOURCE_COUNT 2");
                   },
                   "\"RESOURCE\" expected"},
        TFaultCase{"MissingShader",
                   [](const std::string& idtf) {
                     return Replace(idtf, "NAME: \"Shader0\"", "NAME: \"Shader9\"");
                   },
                   "missing shader \"Shader9\""},
        TFaultCase{"MissingParent",
                   [](const std::string& idtf) {
                     return Replace(idtf, "PARENT_NAME \"f\"", "PARENT_NAME \"g\"");
                   },
                   "names the parent \"g\""},
        TFaultCase{"MissingModel",
                   [](const std::string& idtf) {
                     return Replace(idtf, "  RESOURCE_NAME \"S_Res\"\r\n  MODEL",
                                    "  RESOURCE_NAME \"T_Res\"\r\n  MODEL");
                   },
                   "missing model \"T_Res\""},
        TFaultCase{"NotANumber",
                   [](const std::string& idtf) {
                     return Replace(idtf, "1.000000 0.000000 0.000000\r\n", "1.0x0 0 0\r\n");
                   },
                   "a number expected"},
        TFaultCase{"UnclosedName",
                   [](const std::string& idtf) {
                     return Replace(idtf, "NODE_NAME \"S\"", "NODE_NAME \"S");
                   },
                   "no closing quote"},
        TFaultCase{"NotIdtf", [](const std::string&) { return std::string("solid x\r\n"); },
                   "\"FILE_FORMAT\" expected"},
        TFaultCase{"Empty", [](const std::string&) { return std::string(); }, "ends early"}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace vx::test
