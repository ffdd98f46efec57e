// The IDTF text of the 3D-PDF: a two-shell scene against its text line by line, the export
// names, the edge cases of the numbering of normals and materials, and the view cameras.
#include "publish/pdf3d/idtf_writer.h"

#include "model/constants.h"
#include "publish/pdf3d/pdf_camera.h"
#include "publish/pdf3d_fixtures.h"
#include "support/fixture_seeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace vx::test {
namespace {

std::string Crlf(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t a = 0;
  for (size_t b; (b = text.find("\r\n", a)) != std::string::npos; a = b + 2)
    lines.push_back(text.substr(a, b - a));
  if (a < text.size()) lines.push_back(text.substr(a) + " <no CR LF>");
  return lines;
}

std::string WriteScene(TIdtfReport* report_out = nullptr) {
  std::string text;
  TIdtfReport report;
  const TStatus status = WriteIDTF(g.Scene, {}, text, report);
  EXPECT_TRUE(status.Ok()) << status.Message;
  if (report_out) *report_out = report;
  return text;
}

// Two shells: a flat triangle of material 2, and in an assembly a selected shell of two
// facets, one with corner normals (material 1) and one flat (material 2).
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

constexpr char kTwoShellsIdtf[] = R"(FILE_FORMAT "IDTF"
FORMAT_VERSION 100

NODE "GROUP" {
  NODE_NAME "two.stl"
  PARENT_LIST {
    PARENT_COUNT 1
    PARENT 0 {
    PARENT_NAME "<NULL>"
      PARENT_TM {
        1.000000 0.000000 0.000000 0.000000
        0.000000 1.000000 0.000000 0.000000
        0.000000 0.000000 1.000000 0.000000
        0.000000 0.000000 0.000000 1.000000
      }
    }
  }
}

NODE "MODEL" {
  NODE_NAME "Bracket"
  PARENT_LIST {
    PARENT_COUNT 1
    PARENT 0 { 
      PARENT_NAME "two.stl"
      PARENT_TM {
        1.000000 0.000000 0.000000 0.000000
        0.000000 1.000000 0.000000 0.000000
        0.000000 0.000000 1.000000 0.000000
        0.000000 0.000000 0.000000 1.000000
      }
    }
  }
  RESOURCE_NAME "Bracket_Res"
  MODEL_VISIBILITY "FRONT"
}

NODE "GROUP" {
  NODE_NAME "Asm"
  PARENT_LIST {
    PARENT_COUNT 1
    PARENT 0 {
    PARENT_NAME "two.stl"
      PARENT_TM {
        1.000000 0.000000 0.000000 0.000000
        0.000000 1.000000 0.000000 0.000000
        0.000000 0.000000 1.000000 0.000000
        0.000000 0.000000 0.000000 1.000000
      }
    }
  }
}

NODE "MODEL" {
  NODE_NAME "Ø-Pin"
  PARENT_LIST {
    PARENT_COUNT 1
    PARENT 0 { 
      PARENT_NAME "Asm"
      PARENT_TM {
        1.000000 0.000000 0.000000 0.000000
        0.000000 1.000000 0.000000 0.000000
        0.000000 0.000000 1.000000 0.000000
        0.000000 0.000000 0.000000 1.000000
      }
    }
  }
  RESOURCE_NAME "Ø-Pin_Res"
  MODEL_VISIBILITY "BOTH"
}

RESOURCE_LIST "MODEL" {
  RESOURCE_COUNT 1
  RESOURCE 0 {
    RESOURCE_NAME "Bracket_Res"
    MODEL_TYPE "MESH"
    MESH {
      FACE_COUNT 1
      MODEL_POSITION_COUNT 3
      MODEL_NORMAL_COUNT 1
      MODEL_DIFFUSE_COLOR_COUNT 0
      MODEL_SPECULAR_COLOR_COUNT 0
      MODEL_TEXTURE_COORD_COUNT 0
      MODEL_BONE_COUNT 0
      MODEL_SHADING_COUNT 1
      MODEL_SHADING_DESCRIPTION_LIST {
        SHADING_DESCRIPTION 0 {
          TEXTURE_LAYER_COUNT 0
          SHADER_ID 0
        }
      }
      MESH_FACE_POSITION_LIST {
        0 1 2
      }
      MESH_FACE_NORMAL_LIST {
        0 0 0
      }
      MESH_FACE_SHADING_LIST {
        0
      }
      MODEL_POSITION_LIST {
        0.000000 0.000000 0.000000
        1.000000 0.000000 0.000000
        0.000000 1.000000 0.000000
      }
      MODEL_NORMAL_LIST {
        0.000000 0.000000 1.000000
      }
    }
  }
}
RESOURCE_LIST "MODEL" {
  RESOURCE_COUNT 1
  RESOURCE 0 {
    RESOURCE_NAME "Ø-Pin_Res"
    MODEL_TYPE "MESH"
    MESH {
      FACE_COUNT 2
      MODEL_POSITION_COUNT 4
      MODEL_NORMAL_COUNT 2
      MODEL_DIFFUSE_COLOR_COUNT 0
      MODEL_SPECULAR_COLOR_COUNT 0
      MODEL_TEXTURE_COORD_COUNT 0
      MODEL_BONE_COUNT 0
      MODEL_SHADING_COUNT 2
      MODEL_SHADING_DESCRIPTION_LIST {
        SHADING_DESCRIPTION 0 {
          TEXTURE_LAYER_COUNT 0
          SHADER_ID 0
        }
        SHADING_DESCRIPTION 1 {
          TEXTURE_LAYER_COUNT 0
          SHADER_ID 1
        }
      }
      MESH_FACE_POSITION_LIST {
        0 1 2
        0 2 3
      }
      MESH_FACE_NORMAL_LIST {
        0 0 1
        0 0 0
      }
      MESH_FACE_SHADING_LIST {
        0
        1
      }
      MODEL_POSITION_LIST {
        0.000000 0.000000 1.000000
        1.000000 0.000000 1.000000
        1.000000 1.000000 1.000000
        0.000000 1.000000 1.000000
      }
      MODEL_NORMAL_LIST {
        0.000000 0.000000 1.000000
        0.600000 0.000000 0.800000
      }
    }
  }
}

RESOURCE_LIST "SHADER" {
  RESOURCE_COUNT 3
  RESOURCE 0 {
    RESOURCE_NAME "Shader0"
    SHADER_MATERIAL_NAME "Material0"
    SHADER_ACTIVE_TEXTURE_COUNT 0
  }
  RESOURCE 1 {
    RESOURCE_NAME "Shader1"
    SHADER_MATERIAL_NAME "Material1"
    SHADER_ACTIVE_TEXTURE_COUNT 0
  }
  RESOURCE 2 {
    RESOURCE_NAME "Shader2"
    SHADER_MATERIAL_NAME "Material2"
    SHADER_ACTIVE_TEXTURE_COUNT 0
  }
}

RESOURCE_LIST "MATERIAL" {
  RESOURCE_COUNT 3
  RESOURCE 0 {
    RESOURCE_NAME "Material0"
    MATERIAL_AMBIENT 1.000000 0.000000 0.000000
    MATERIAL_DIFFUSE 1.000000 0.000000 0.000000
    MATERIAL_SPECULAR 0.000000 0.000000 0.000000
    MATERIAL_EMISSIVE 0.000000 0.000000 0.000000
    MATERIAL_REFLECTIVITY 0.300000
    MATERIAL_OPACITY 1.000000
  }
  RESOURCE 1 {
    RESOURCE_NAME "Material1"
    MATERIAL_AMBIENT 0.500000 0.250000 1.000000
    MATERIAL_DIFFUSE 0.500000 0.250000 1.000000
    MATERIAL_SPECULAR 0.000000 0.000000 0.000000
    MATERIAL_EMISSIVE 0.000000 0.000000 0.000000
    MATERIAL_REFLECTIVITY 0.300000
    MATERIAL_OPACITY 1.000000
  }
  RESOURCE 2 {
    RESOURCE_NAME "Material2"
    MATERIAL_AMBIENT 1.000000 0.000000 0.000000
    MATERIAL_DIFFUSE 1.000000 0.000000 0.000000
    MATERIAL_SPECULAR 0.000000 0.000000 0.000000
    MATERIAL_EMISSIVE 0.000000 0.000000 0.000000
    MATERIAL_REFLECTIVITY 0.300000
    MATERIAL_OPACITY 1.000000
  }
}

MODIFIER "SHADING" {
  MODIFIER_NAME "Bracket"
  PARAMETERS {
    SHADER_LIST_COUNT 1
    SHADER_LIST_LIST {
      SHADER_LIST 0 {
        SHADER_COUNT 1
        SHADER_NAME_LIST {
          SHADER 0 NAME: "Shader0"
        }
      }
    }
  }
}

MODIFIER "SHADING" {
  MODIFIER_NAME "Ø-Pin"
  PARAMETERS {
    SHADER_LIST_COUNT 2
    SHADER_LIST_LIST {
      SHADER_LIST 0 {
        SHADER_COUNT 1
        SHADER_NAME_LIST {
          SHADER 0 NAME: "Shader1"
        }
      }
      SHADER_LIST 1 {
        SHADER_COUNT 1
        SHADER_NAME_LIST {
          SHADER 0 NAME: "Shader2"
        }
      }
    }
  }
}

)";

TEST(IdtfWriter, TwoShellsGiveTheirTextLineByLine) {
  BuildTwoShells();
  TIdtfReport report;
  const std::string text = WriteScene(&report);
  KeepSeed("two.idtf", text);
  const std::vector<std::string> got = Lines(text);
  const std::vector<std::string> want = Lines(Crlf(kTwoShellsIdtf));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(report.ScriptPrefix,
            "var fNodeColorEndArray = new Array();\r\nfNodeColorEndArray[0] = 0;\r\n"
            "fNodeColorEndArray[1] = 2;\r\n\r\n\r\n");
  EXPECT_EQ(report.FacetsWritten, 3);
  ASSERT_EQ(report.Nodes.size(), 4u);
  EXPECT_EQ(report.Nodes[3].Name, "\xC3\x98-Pin");
  EXPECT_EQ(report.Nodes[3].ShellIndex, 2);
}

struct TNameCase {
  std::vector<std::string> Names;
  std::vector<std::string> Exported;
};

class ExportNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(ExportNames, AreCleanedAndMadeUnique) {
  std::vector<TFixtureShell> shells;
  for (const std::string& n : GetParam().Names) shells.push_back({n, "", {}});
  BuildFixtureScene("f", shells, {});
  const std::vector<TExportNode> nodes = AssignExportNames(g.Scene.ElementTree);
  std::vector<std::string> got;
  for (size_t i = 1; i < nodes.size(); ++i) got.push_back(nodes[i].Name);  // [0]: the file
  EXPECT_EQ(got, GetParam().Exported);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportNames,
    ::testing::Values(
        TNameCase{{"Part", "Part", "Part", "part"}, {"Part", "Part:1", "Part:2", "part:3"}},
        TNameCase{{"   ", "  "}, {"", ":1"}},
        TNameCase{{"a\"b", "it's", "x[1]", "t\tab", "del\x7f"},
                  {"a_b", "it_s", "x_1]", "t_ab", "del_"}},
        TNameCase{{"  padded \r\n"}, {"padded"}},
        // The longer name is checked again: "A:1" is taken, so the second "A" goes on to "A:1:1".
        TNameCase{{"A", "A:1", "A"}, {"A", "A:1", "A:1:1"}},
        TNameCase{{"f"}, {"f:1"}},  // the file node named f comes first
        TNameCase{{"\xC3\x98", "\xC3\x98"}, {"\xC3\x98", "\xC3\x98:1"}}));

TEST(IdtfWriter, AnEmptyShellHasEmptyListsAndRepeatsTheScriptEntry) {
  BuildFixtureScene("f",
                    {{"A", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1)}},
                     {"Empty", "", {}},
                     {"B", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1)}}},
                    {{1, 1, 1}});
  TIdtfReport report;
  const std::string text = WriteScene(&report);
  EXPECT_NE(text.find("      FACE_COUNT 0\r\n      MODEL_POSITION_COUNT 0\r\n"
                      "      MODEL_NORMAL_COUNT 0\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("      MODEL_SHADING_COUNT 0\r\n      MODEL_SHADING_DESCRIPTION_LIST {\r\n"
                      "      }\r\n      MESH_FACE_POSITION_LIST {\r\n      }\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("  MODIFIER_NAME \"Empty\"\r\n  PARAMETERS {\r\n    SHADER_LIST_COUNT 0\r\n"
                      "    SHADER_LIST_LIST {\r\n    }\r\n"),
            std::string::npos);
  EXPECT_EQ(report.LastShader, (std::vector<int32_t>{0, 0, 1}));
}

TEST(IdtfWriter, AnEmptyFirstShellStartsTheScriptAtMinusOne) {
  BuildFixtureScene("f", {{"Empty", "", {}}}, {{1, 1, 1}});
  TIdtfReport report;
  const std::string text = WriteScene(&report);
  EXPECT_EQ(report.ScriptPrefix,
            "var fNodeColorEndArray = new Array();\r\nfNodeColorEndArray[0] = -1;\r\n\r\n\r\n");
  EXPECT_NE(text.find("RESOURCE_LIST \"SHADER\" {\r\n  RESOURCE_COUNT 0\r\n}\r\n"),
            std::string::npos);
}

TEST(IdtfWriter, TwoShellsOfOneMaterialListItTwice) {
  BuildFixtureScene("f",
                    {{"A", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2)}},
                     {"B", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2)}}},
                    {{0, 1, 0}, {0.25f, 0.5f, 0.75f}});
  const std::string text = WriteScene();
  for (const char* name : {"Material0", "Material1"}) {
    const size_t at = text.find(std::string("    RESOURCE_NAME \"") + name +
                                "\"\r\n"
                                "    MATERIAL_AMBIENT 0.250000 0.500000 0.750000\r\n");
    EXPECT_NE(at, std::string::npos) << name;
  }
  EXPECT_NE(text.find("SHADER 0 NAME: \"Shader1\""), std::string::npos);
  EXPECT_EQ(text.find("Material2"), std::string::npos);
}

// Normal indices: a flat facet repeats its one index; equal normals share one index (0 and -0
// are equal); normals one bit apart do not.
TEST(IdtfWriter, NormalsAreNumberedByExactEquality) {
  const float one = 1.0f;
  const float next = std::nextafter(one, 2.0f);
  TFixtureFacet a;
  a.Corners = {TVector3{0, 0, 0}, TVector3{1, 0, 0}, TVector3{0, 1, 0}};
  a.CornerNormals = {{0, 0, one}, {0, 0, next}, {-0.0f, 0, one}};
  TFixtureFacet b = Flat({0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 1, {0, 0, next});
  BuildFixtureScene("f", {{"S", "", {a, b}}}, {{1, 1, 1}});
  const std::string text = WriteScene();
  EXPECT_NE(text.find("      MODEL_NORMAL_COUNT 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("MESH_FACE_NORMAL_LIST {\r\n        0 1 0\r\n        1 1 1\r\n      }"),
            std::string::npos);
}

TEST(IdtfWriter, HiddenShellsAreExportedLikeTheOthers) {
  TFixtureShell hidden{"Hidden", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}};
  hidden.Visible = false;
  BuildFixtureScene("f", {hidden}, {{1, 1, 1}});
  const std::string text = WriteScene();
  EXPECT_NE(text.find("NODE_NAME \"Hidden\""), std::string::npos);
  EXPECT_NE(text.find("RESOURCE_NAME \"Hidden_Res\"\r\n    MODEL_TYPE \"MESH\""),
            std::string::npos);
}

TEST(IdtfWriter, TwoFilesNameTheirOwnFileNodesAsParents) {
  BuildFixtureScene("one", {{"S", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}}}, {{1, 1, 1}});
  AddFixtureFile("two", {{"S", "A+:+B-:-", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}}});
  TIdtfReport report;
  const std::string text = WriteScene(&report);
  std::vector<std::string> names;
  for (const TExportNode& n : report.Nodes) names.push_back(n.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"one", "S", "two", "A", "B", "S:1"}));
  // Only file nodes name <NULL>; B's parent is A, the second S's is B.
  size_t nulls = 0;
  for (size_t at = 0; (at = text.find("\"<NULL>\"", at)) != std::string::npos; ++at) ++nulls;
  EXPECT_EQ(nulls, 2u);
  EXPECT_NE(text.find("NODE_NAME \"B\"\r\n  PARENT_LIST {\r\n    PARENT_COUNT 1\r\n"
                      "    PARENT 0 {\r\n    PARENT_NAME \"A\"\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("NODE_NAME \"S:1\"\r\n  PARENT_LIST {\r\n    PARENT_COUNT 1\r\n"
                      "    PARENT 0 { \r\n      PARENT_NAME \"B\"\r\n"),
            std::string::npos);
  EXPECT_EQ(report.LastShader, (std::vector<int32_t>{0, 1}));
}

TEST(IdtfWriter, ProgressStepsEveryFivePercent) {
  std::vector<TFixtureFacet> facets;
  for (int i = 0; i < 100; ++i)
    facets.push_back(Flat({0, 0, static_cast<float>(i)}, {1, 0, 0}, {0, 1, 0}));
  BuildFixtureScene("f", {{"S", "", facets}}, {{1, 1, 1}});
  int steps = 0;
  TIdtfOptions options;
  options.ProgressStep = [&] { ++steps; };
  std::string text;
  TIdtfReport report;
  ASSERT_TRUE(WriteIDTF(g.Scene, options, text, report).Ok());
  EXPECT_EQ(steps, 19);  // past 5, 10, ... 95 percent; never at 100
}

TEST(IdtfWriter, AFacetOutsideItsShellOrTheMaterialTableIsRefused) {
  BuildFixtureScene("f", {{"S", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3)}}}, {{1, 1, 1}});
  std::string text;
  TIdtfReport report;
  TStatus status = WriteIDTF(g.Scene, {}, text, report);
  EXPECT_EQ(status.Code, TStatusCode::BadData);
  EXPECT_TRUE(text.empty());

  BuildFixtureScene("f", {{"S", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}}}, {{1, 1, 1}});
  TVertex stray;
  g.Scene.Files[1].Shells[1].Facets->Vertex[1] = &stray;
  status = WriteIDTF(g.Scene, {}, text, report);
  EXPECT_EQ(status.Code, TStatusCode::BadData);
  g.Scene.Files[1].Shells[1].Facets->Vertex[1] = nullptr;
}

// ---- Cameras ------------------------------------------------------------------------------

struct TCameraCase {
  const char* Name;
  TMatrix4 View;
  // Expected camera-to-world rows (x axis, y axis, z axis of the camera) and position, for the
  // target (1, 2, 3) and the eye offset (0, 0, -10).
  float Expect[16];
};

class CameraMatrix : public ::testing::TestWithParam<TCameraCase> {};

TEST_P(CameraMatrix, LooksAtTheTargetFromTheEyeOffset) {
  float m[16];
  ViewCameraMatrix(GetParam().View, {1, 2, 3}, {0, 0, -10}, m);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], GetParam().Expect[i], 1e-5) << "element " << i;
  EXPECT_NEAR(OrbitDistance(m, {1, 2, 3}), 10, 1e-4);
}

// Worked out by hand: R turns x and z round; the inverse of a rotation is its transpose; the
// eye is (0, 0, -10) times that inverse, plus the target.
INSTANTIATE_TEST_SUITE_P(
    Views, CameraMatrix,
    ::testing::Values(
        TCameraCase{"Top", ViewMatrixTop, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, 13, 1}},
        TCameraCase{"Front", ViewMatrixFront, {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, -8, 3, 1}},
        TCameraCase{"Back", ViewMatrixBack, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, 12, 3, 1}},
        TCameraCase{"Right", ViewMatrixRight, {0, -1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 11, 2, 3, 1}},
        TCameraCase{"Left", ViewMatrixLeft, {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, -9, 2, 3, 1}},
        TCameraCase{
            "Bottom", ViewMatrixBottom, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 2, -7, 1}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PdfCamera, TheIsometricViewLooksDownTheDiagonal) {
  float m[16];
  ViewCameraMatrix(ViewMatrix3D, {0, 0, 0}, {0, 0, -10}, m);
  // view x R negates the first and last column; its inverse is its transpose, so the eye is
  // -10 times the view's third column with x and z negated: (-5.79, -5.79, 5.74).
  EXPECT_NEAR(m[12], -10 * 0.5792279f, 1e-4);
  EXPECT_NEAR(m[13], -10 * 0.5792279f, 1e-4);
  EXPECT_NEAR(m[14], 10 * 0.5735764f, 1e-4);
  EXPECT_NEAR(m[0], -0.7071067f, 1e-6);
  EXPECT_NEAR(m[1], 0.7071067f, 1e-6);
  EXPECT_NEAR(m[2], 0, 1e-6);
}

struct TBoxCase {
  const char* Name;
  TVector3 Min, Max;
  TVector3 Centre;
  float Size;
};

class CameraBox : public ::testing::TestWithParam<TBoxCase> {};

TEST_P(CameraBox, GivesAFiniteSize) {
  const TPdfCamera c = PdfCameraOfBox(GetParam().Min, GetParam().Max);
  EXPECT_NEAR(c.Centre.X, GetParam().Centre.X, 1e-5);
  EXPECT_NEAR(c.Centre.Y, GetParam().Centre.Y, 1e-5);
  EXPECT_NEAR(c.Centre.Z, GetParam().Centre.Z, 1e-5);
  EXPECT_NEAR(c.Size, GetParam().Size, 1e-4);
  EXPECT_TRUE(std::isfinite(c.OrthoScale) && c.OrthoScale > 0);
  EXPECT_NEAR(c.OrthoScale, 1 / c.Size, 1e-6);
  EXPECT_NEAR(c.Distance, c.Size / 2 / std::tan(15 * 3.14159265 / 180), 1e-3);
  EXPECT_EQ(c.EyeOffset.Z, -c.Distance);
}

const float kCubeSize = static_cast<float>(1.05 * std::sqrt(300.0));

INSTANTIATE_TEST_SUITE_P(
    Boxes, CameraBox,
    ::testing::Values(
        TBoxCase{"Unit", {0, 0, 0}, {3, 4, 0}, {1.5f, 2, 0}, 5.25f},
        TBoxCase{"Point", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, kCubeSize},
        TBoxCase{"Empty", {1e20f, 1e20f, 1e20f}, {-1e20f, -1e20f, -1e20f}, {0, 0, 0}, kCubeSize},
        TBoxCase{"Infinite", {-INFINITY, 0, 0}, {1, 1, 1}, {0, 0, 0}, kCubeSize}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PdfCamera, EveryShellHiddenTakesAllShells) {
  TFixtureShell a{"A", "", {Flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}};
  TFixtureShell b{"B", "", {Flat({10, 0, 0}, {11, 0, 0}, {10, 1, 0})}};
  a.Visible = b.Visible = false;
  BuildFixtureScene("f", {a, b}, {{1, 1, 1}});
  const TPdfCamera c = PdfSceneCamera();
  EXPECT_NEAR(c.Centre.X, 5.5f, 1e-5);
  EXPECT_NEAR(c.Size, 1.05f * std::sqrt(121.0f + 1.0f), 1e-4);
  EXPECT_TRUE(std::isfinite(c.OrthoScale));

  g.Scene.Files[1].Shells[2].Visible = 1;  // only B shown: its box alone
  EXPECT_NEAR(PdfSceneCamera().Centre.X, 10.5f, 1e-5);
}

}  // namespace
}  // namespace vx::test
