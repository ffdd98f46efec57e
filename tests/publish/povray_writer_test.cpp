// The POV-Ray include and Moray UDO writers: golden files, the identifiers of any file name, the
// UDO file's edges and its vertex limit read back, and POV-Ray rendering a scene that includes
// the file.
#include "publish/povray/povray_writer.h"

#include "model/facet_fields.h"
#include "model/materials.h"
#include "publish/export_fixtures.h"
#include "publish/publish_support.h"
#include "publish/save_commands.h"
#include "support/require.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace vx::test {
namespace {

// Two facets of one shell, red and grey: the first with three corner normals of its own, the
// second with three equal corner normals.
void TwoFacets() {
  AddMaterial(1, 0, 0);
  AddMaterial(0.5f, 0.5f, 0.5f);
  BuildTestMesh({{TVector3{0, 0, 0}, TVector3{1, 0, 0}, TVector3{0, 1, 0}},
                 {TVector3{1, 0, 0}, TVector3{1, 1, 0.5f}, TVector3{0, 1, 0}}},
                "wheel");
  TShell& shell = g.Scene.Files[1].Shells[1];
  PaintShell(shell, [](int i) { return i + 1; });
  TFacet* first = shell.Facets;
  first->NormalKind = kFacetCornerNormals;
  SetCornerNormals(*first, {0, 0, 1}, {0.6f, 0, 0.8f}, {0, -0.6f, 0.8f});
  TFacet* second = first->Next;
  second->NormalKind = kFacetCornerNormals;
  SetCornerNormals(*second, {0, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, {0, 0.5f, 0.5f});
  g.Scene.Data3DLoaded = true;
}

std::string Include(const std::string& path, bool colours, bool smooth) {
  TWriteOptions o;
  o.Coloured = colours;
  o.Smooth = smooth;
  TStatus status;
  TWriteReport report;
  const std::string text =
      WriteInMemory(ExportRequest(TWriterId::PovRayMoray, path, o), status, report);
  EXPECT_TRUE(status.Ok()) << status.Message;
  return text;
}

TEST_F(PublishTest, PovIncludeOfTwoFacetsIsTheGoldenFile) {
  TwoFacets();
  ExpectGolden("two_facets_colour_smooth.inc", Include("/models/wheel.inc", true, true));
  ExpectGolden("two_facets_plain.inc", Include("/models/wheel.inc", false, false));
  // Colours without smooth information: the material lines and flat triangles only.
  const std::string flat = Include("/models/wheel.inc", true, false);
  EXPECT_EQ(flat.find("smooth_triangle"), std::string::npos);
  EXPECT_NE(flat.find("}}}\r\n#end\r\n#declare vxl_wheel = union\r\n{\r\n   triangle {"),
            std::string::npos);
}

TEST(PovIdentifiers, KeepLettersDigitsAndUnderscores) {
  struct Case {
    const char* Path;
    const char* Prefix;
  };
  for (const Case& c : {Case{"/d/wheel.inc", "vxl_wheel"}, Case{"wheel.inc", "vxl_wheel"},
                        Case{"/d/a.b.c.inc", "vxl_a"}, Case{"/d/my part-2.inc", "vxl_my_part_2"},
                        Case{"/d/Geh\xC3\xA4use_1.inc", "vxl_Geh_use_1"},
                        Case{"/d/x+y(z).inc", "vxl_x_y_z_"}, Case{"/d/\xFF.inc", "vxl__"}}) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(PovIdentifierPrefix(c.Path), c.Prefix);
  }
}

// The UDO file read back: its vertices and edges.
struct TUdo {
  std::string IncludeFile, Name;
  std::vector<std::string> Vertices;
  std::vector<std::pair<int, int>> Edges;
  int VertexCount = -1, EdgeCount = -1;
  bool Ended = false;
};

TUdo ParseUdo(const std::string& text) {
  TUdo u;
  std::istringstream in(text);
  std::string line;
  auto next = [&]() {
    if (!std::getline(in, line)) return false;
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "a line without CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  next();
  u.IncludeFile = line;
  next();
  u.Name = line;
  next();
  EXPECT_EQ(line, "");
  next();
  EXPECT_EQ(line, "[" + u.Name.substr(6, u.Name.size() - 7) + ":Vertices]");
  next();
  u.VertexCount = std::stoi(line);
  for (int i = 0; i < u.VertexCount && next(); ++i) u.Vertices.push_back(line);
  next();
  EXPECT_EQ(line, "");
  next();
  EXPECT_EQ(line, "[" + u.Name.substr(6, u.Name.size() - 7) + ":Edges]");
  next();
  u.EdgeCount = std::stoi(line);
  for (int i = 0; i < u.EdgeCount && next(); ++i) {
    std::istringstream e(line);
    int a = -1, b = -1;
    e >> a >> b;
    u.Edges.emplace_back(a, b);
  }
  next();
  EXPECT_EQ(line, "");
  u.Ended = next() && line == "[End]" && !next();
  return u;
}

std::string Udo(const std::string& inc, float wire_angle, TWriteReport& report) {
  TWriteOptions o;
  o.WithSecondFile = true;
  o.WireAngle = wire_angle;
  TWriteRequest request = ExportRequest(TWriterId::PovRayMoray, inc, o);
  request.Targets.push_back(inc.substr(0, inc.size() - 4) + ".udo");
  TStatus status;
  std::vector<std::string> further;
  WriteInMemory(request, status, report, &further);
  EXPECT_TRUE(status.Ok()) << status.Message;
  return further.empty() ? std::string() : further[0];
}

// A cube's UDO file: its eight corners and twelve edges, not the diagonals of its sides.
TEST_F(PublishTest, UdoOfACubeIsTheGoldenFileWithItsTwelveEdges) {
  BuildTestMesh(Box({0, 0, 0}, {1, 1, 1}), "cube");
  TWriteReport report;
  const std::string text = Udo("/models/cube.inc", 20, report);
  ExpectGolden("cube.udo", text);
  const TUdo u = ParseUdo(text);
  EXPECT_TRUE(u.Ended);
  EXPECT_EQ(u.IncludeFile, "IncludeFile '/models/cube.inc'");
  EXPECT_EQ(u.Name, "Name 'vxl_cube'");
  ASSERT_EQ(u.VertexCount, 8);
  ASSERT_EQ(u.EdgeCount, 12);
  std::set<std::pair<int, int>> distinct;
  for (auto [a, b] : u.Edges) {
    ASSERT_TRUE(a >= 0 && a < 8 && b >= 0 && b < 8);
    // An edge of the cube joins two corners that differ in one coordinate.
    int differ = 0;
    for (int k = 0; k < 3; ++k) {
      std::istringstream pa(u.Vertices[a]), pb(u.Vertices[b]);
      double va[3], vb[3];
      pa >> va[0] >> va[1] >> va[2];
      pb >> vb[0] >> vb[1] >> vb[2];
      differ += va[k] != vb[k];
    }
    EXPECT_EQ(differ, 1) << a << " " << b;
    distinct.insert({std::min(a, b), std::max(a, b)});
  }
  EXPECT_EQ(distinct.size(), 12u) << "each edge once";
  EXPECT_TRUE(report.Warnings.empty());
}

// A closed mesh whose facets all meet at less than the wire angle: no vertices, no edges, and
// every section of the file.
TEST_F(PublishTest, UdoOfASmoothClosedMeshHasNoEdges) {
  BuildTestMesh(Octahedron(), "round");
  TWriteReport report;
  const TUdo u = ParseUdo(Udo("/m/round.inc", 80, report));
  EXPECT_EQ(u.VertexCount, 0);
  EXPECT_EQ(u.EdgeCount, 0);
  EXPECT_TRUE(u.Ended);
}

// 40,000 vertices on open edges: the first 32751 are listed, and only edges between them; the
// report says how many edges were left out.
TEST_F(PublishTest, UdoListsAtMost32751VerticesAndSaysWhatItLeftOut) {
  BuildTestMesh(Strip(39998), "strip");  // its 40,000 boundary edges and vertices
  TWriteReport report;
  const TUdo u = ParseUdo(Udo("/m/strip.inc", 20, report));
  EXPECT_TRUE(u.Ended);
  EXPECT_EQ(u.VertexCount, 32751);
  EXPECT_EQ(u.Vertices.size(), 32751u);
  EXPECT_EQ(u.Edges.size(), static_cast<size_t>(u.EdgeCount));
  for (auto [a, b] : u.Edges) ASSERT_TRUE(a <= 32750 && b <= 32750) << a << " " << b;
  EXPECT_GT(u.EdgeCount, 32000);
  EXPECT_LT(u.EdgeCount, 40000);
  ASSERT_EQ(report.Warnings.size(), 1u);
  EXPECT_EQ(report.Warnings[0],
            "A UDO-File holds at most 32751 vertices: " + std::to_string(40000 - u.EdgeCount) +
                " edges beyond them were left out.");
}

// ---- POV-Ray
// -------------------------------------------------------------------------------------

// The colour of the pixel at (x, y) of a binary PPM file (comment lines allowed in its header).
std::array<int, 3> PpmPixel(const std::string& path, int x, int y) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  int fields[3], got = 0;
  while (got < 3 && in) {
    in >> std::ws;
    if (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      continue;
    }
    in >> fields[got++];
  }
  in.get();
  std::vector<unsigned char> data(static_cast<size_t>(fields[0] * fields[1] * 3));
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (magic != "P6" || !in) return {-1, -1, -1};
  const size_t at = static_cast<size_t>((y * fields[0] + x) * 3);
  return {data[at], data[at + 1], data[at + 2]};
}

// POV-Ray renders a 32 x 32 scene that includes the file: the model's colour in the middle,
// the black background at the corners. POV-Ray opens only file names of ASCII characters, so a
// name beyond ASCII is included through a link of a plain name.
TEST_F(PublishTest, PovRayRendersASceneThatIncludesTheFile) {
  if (!HaveTool("povray")) VX_MISSING("povray is not installed");
  AddMaterial(1, 0, 0);
  const int f = BuildTestMesh(Box({-1, -1, -1}, {1, 1, 1}), "box");
  PaintShell(g.Scene.Files[f].Shells[1], [](int) { return 1; });
  g.Scene.Data3DLoaded = true;
  const std::string long_name =
      "Geh\xC3\xA4use - linke H\xC3\xA4lfte f\xC3\xBCr den Pr\xC3\xBC"
      "fstand - Teil 0001 xyz";
  size_t characters = 0;
  for (char c : long_name + ".inc") characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  ASSERT_EQ(characters, 60u);
  for (const std::string& name : {std::string("box"), long_name}) {
    SCOPED_TRACE(name);
    TWriteRequest request = MakeSaveRequest(1, TWriterId::PovRayMoray, Path(name + ".inc"));
    request.Options.Coloured = true;
    request.Options.Smooth = true;
    TWriteReport report;
    ASSERT_TRUE(RunWriter(g.Scene, request, report).Ok());
    const std::string included = Path("included.inc");
    std::filesystem::remove(included);
    std::filesystem::create_symlink(Path(name + ".inc"), included);
    std::ofstream(Path("scene.pov"))
        << "#version 3.7;\n"
           "global_settings { assumed_gamma 1.0 }\n"
           "background { color rgb <0, 0, 0> }\n"
           "#default { finish { ambient 1 diffuse 0 } }\n"
           "camera { orthographic location <0, 0, 10> look_at <0, 0, 0> right x * 4 up y * 4 }\n"
           "#include \"included.inc\"\n"
           "object { "
        << PovIdentifierPrefix(request.Target()) << " }\n";
    const TToolRun run = RunTool("cd " + ShellQuote(Path("")) +
                                 " && HOME=. povray +Iscene.pov +Oout.ppm +FP +W32 +H32 -D -V");
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output.find("Parse Error"), std::string::npos) << run.Output;
    const auto centre = PpmPixel(Path("out.ppm"), 16, 16);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 30);
    EXPECT_EQ(PpmPixel(Path("out.ppm"), 0, 0), (std::array<int, 3>{0, 0, 0}));
    std::filesystem::remove(Path("out.ppm"));
  }
}

}  // namespace
}  // namespace vx::test
