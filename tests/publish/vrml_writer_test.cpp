// The VRML 2.0 writer: its text against a golden file, the colour list of one file and of the
// whole scene, names as DEF names, and the file read back by the program's own reader and by
// Coin.
#include "publish/vrml/vrml_writer.h"

#include "model/facet_fields.h"
#include "model/materials.h"
#include "publish/export_fixtures.h"
#include "publish/export_support.h"
#include "publish/publish_support.h"
#include "publish/save_commands.h"
#include "support/require.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace vx::test {
namespace {

// One file "seven faces.v1" with one transparent shell of seven faces in an assembly, coloured
// with materials 3 and 5 of five, one face in a material the table lacks, one face with corner
// normals of its own.
void SevenFaces() {
  for (int m = 1; m <= 5; ++m) AddMaterial(0.2f * static_cast<float>(m), 0.5f, 1 - 0.1f * m);
  const int f = BuildTestMesh(Fan(7), "seven faces.v1");
  TShell& shell = g.Scene.Files[f].Shells[1];
  shell.Name = " fan{a} ";
  shell.Path = "asm[1]-:-";
  shell.Transparent = 1;
  PaintShell(shell, [](int i) { return i == 6 ? 0 : (i % 2 ? 5 : 3); });
  TFacet* third = shell.Facets->Next->Next;
  third->NormalKind = kFacetCornerNormals;
  SetCornerNormals(*third, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  g.Scene.Data3DLoaded = true;
}

TWriteOptions Smooth() {
  TWriteOptions o;
  o.Smooth = true;
  o.ShellTransparency = 0.55f;
  return o;
}

TEST_F(PublishTest, VrmlOfASevenFaceShellIsTheGoldenFile) {
  SevenFaces();
  TStatus status;
  TWriteReport report;
  const std::string text =
      WriteInMemory(ExportRequest(TWriterId::Vrml2, Path("seven.wrl"), Smooth()), status, report);
  ASSERT_TRUE(status.Ok()) << status.Message;
  ExpectGolden("seven_faces.wrl", text);
  // The face whose material the table lacks has a grey colour of its own, at the list's end.
  EXPECT_NE(text.find("    1.000000 0.500000  0.500000\r\n    0.800000 0.800000  0.800000\r\n  ]"),
            std::string::npos);
  EXPECT_NE(text.find("0, 1, 0, 1, 0, 1, \r\n2, \r\n"), std::string::npos);
  EXPECT_TRUE(report.Warnings.empty());
}

// The colour list: for one file the materials it uses, for the whole scene every material; each
// face refers to its material's place in the list.
TEST_F(PublishTest, VrmlColoursAreListedAndReferredToByPlace) {
  for (int m = 1; m <= 5; ++m) AddMaterial(0.1f * static_cast<float>(m), 0, 0);
  BuildTestMesh(Octahedron(), "one");
  PaintShell(g.Scene.Files[1].Shells[1], [](int i) { return i % 2 ? 5 : 3; });
  BuildTestMesh(Box({2, 2, 2}, {3, 3, 3}), "two");
  PaintShell(g.Scene.Files[2].Shells[1], [](int) { return 1; });
  g.Scene.Data3DLoaded = true;
  struct Case {
    bool WholeScene;
    std::vector<std::string> Colours;
    std::string FirstIndices;
  };
  for (const Case& c : {Case{false,
                             {"0.300000 0.000000  0.000000", "0.500000 0.000000  0.000000"},
                             "0, 1, 0, 1, 0, 1, "},
                        Case{true,
                             {"0.100000 0.000000  0.000000", "0.200000 0.000000  0.000000",
                              "0.300000 0.000000  0.000000", "0.400000 0.000000  0.000000",
                              "0.500000 0.000000  0.000000"},
                             "2, 4, 2, 4, 2, 4, "}}) {
    SCOPED_TRACE(c.WholeScene ? "whole scene" : "one file");
    TStatus status;
    TWriteReport report;
    const std::string text = WriteInMemory(
        ExportRequest(TWriterId::Vrml2, Path("c.wrl"), {}, c.WholeScene), status, report);
    ASSERT_TRUE(status.Ok());
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> colours, indices;
    bool in_colours = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "  color [")
        in_colours = true;
      else if (line == "  ]")
        in_colours = false;
      else if (in_colours)
        colours.push_back(line.substr(4));
      if (line == "            colorIndex [" && std::getline(in, line)) indices.push_back(line);
    }
    EXPECT_EQ(colours, c.Colours);
    ASSERT_EQ(indices.size(), c.WholeScene ? 2u : 1u);
    EXPECT_EQ(indices[0], "              " + c.FirstIndices + "\r");
    if (c.WholeScene) {
      EXPECT_EQ(indices[1], "              0, 0, 0, 0, 0, 0, \r");
    }
  }
}

TEST(VrmlNames, AreDefNames) {
  struct Case {
    const char* Name;
    const char* Def;
  };
  for (const Case& c :
       {Case{"{a}[b]\\c.d e", "(a)(b)/c_d_e"}, Case{"  trimmed \t", "trimmed"},
        Case{"a#b,c'd\"e", "a_b_c_d_e"}, Case{"-:-Body", "-:-Body"}, Case{"x\ty\x7f", "x_y_"},
        Case{"Geh\xC3\xA4use", "Geh\xC3\xA4use"}, Case{"Latin\xE4", "Latin_"}}) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(VrmlName(c.Name), c.Def);
  }
}

std::vector<std::string> ShellNames(int file) {
  std::vector<std::string> names;
  const TFileSet& f = g.Scene.Files[file];
  for (int s = 1; s <= f.ShellCount; ++s) names.push_back(f.Shells[s].Path + f.Shells[s].Name);
  std::sort(names.begin(), names.end());
  return names;
}

// Each shell's facet colours, by the shells' names.
std::vector<std::string> ShellColours(int file) {
  std::vector<std::string> out;
  const TFileSet& f = g.Scene.Files[file];
  for (int s = 1; s <= f.ShellCount; ++s) {
    std::ostringstream line;
    line << f.Shells[s].Path << f.Shells[s].Name << ':';
    for (const TFacet* t : ShellFacets(f.Shells[s])) {
      const TSceneMaterial& m = g.Scene.Materials[static_cast<size_t>(t->Material)];
      line << ' ' << std::lround(m.Red * 1000) << '/' << std::lround(m.Green * 1000) << '/'
           << std::lround(m.Blue * 1000);
    }
    out.push_back(line.str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The program's VRML reader reads the file back: a shell per shell group, with the same facets,
// vertices and facet colours; smooth or not.
TEST_F(PublishTest, VrmlReadsBackThroughTheProgramsReader) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "flat");
    ResetProgramState();
    BuildSampleScene();
    const int facets = g.Scene.Files[1].FacetTotal, vertices = g.Scene.Files[1].VertexTotal;
    const int shells = g.Scene.Files[1].ShellCount;
    const std::vector<std::string> names = ShellNames(1);
    const std::vector<std::string> colours = ShellColours(1);
    TWriteRequest request = MakeSaveRequest(1, TWriterId::Vrml2, Path("alpha.wrl"));
    request.Options.Smooth = smooth;
    TWriteReport report;
    ASSERT_TRUE(RunWriter(g.Scene, request, report).Ok());
    ResetProgramState();
    ASSERT_EQ(Load(Path("alpha.wrl")), 1) << MessagesText();
    EXPECT_EQ(g.Scene.Files[1].FacetTotal, facets);
    EXPECT_EQ(g.Scene.Files[1].VertexTotal, vertices);
    EXPECT_EQ(g.Scene.Files[1].ShellCount, shells);
    // The shells come back with their names and assembly paths, and their facets' colours.
    EXPECT_EQ(ShellNames(1), names);
    EXPECT_EQ(ShellColours(1), colours);
  }
}

// Coin, another reader of VRML 2.0, reads every file the writer makes and finds every triangle.
TEST_F(PublishTest, VrmlIsReadByCoinWithEveryTriangle) {
  BuildSampleScene();
  int total = 0;
  for (int f = 1; f <= g.Scene.FileCount; ++f) total += g.Scene.Files[f].FacetTotal;
  struct Case {
    const char* Name;
    int File;
    bool Smooth;
    int Triangles;
  };
  for (const Case& c : {Case{"scene.wrl", 0, false, total}, Case{"smooth.wrl", 0, true, total},
                        Case{"one file.wrl", 1, true, g.Scene.Files[1].FacetTotal}}) {
    SCOPED_TRACE(c.Name);
    TWriteRequest request = MakeSaveRequest(c.File, TWriterId::Vrml2, Path(c.Name));
    request.Options.Smooth = c.Smooth;
    TWriteReport report;
    ASSERT_TRUE(RunWriter(g.Scene, request, report).Ok());
    // Coin's own warnings and errors come on standard output; standard error is the sanitizers'.
    const TToolRun run =
        RunTool(ShellQuote(VX_COIN_TRIANGLES) + " " + ShellQuote(Path(c.Name)), false);
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output, "triangles=" + std::to_string(c.Triangles) + "\n");
  }
}

}  // namespace
}  // namespace vx::test
