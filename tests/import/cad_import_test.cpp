// STEP and IGES files written by OpenCASCADE, loaded the way File > Load loads them.
#include "import_support.h"
#include "support/cad_fixtures.h"
#include "support/scene_check.h"

#include "import/cad/cad_frames.h"
#include "import/cad/cad_reader.h"
#include "import/loader.h"
#include "model/element_tree.h"
#include "model/materials.h"
#include "model/mesh_build.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace vx::test {
namespace {

struct TBox {
  float Min[3] = {1e30f, 1e30f, 1e30f};
  float Max[3] = {-1e30f, -1e30f, -1e30f};
};

TBox ShellBox(const TShell& shell) {
  TBox b;
  for (const TFacet* f = shell.Facets; f; f = f->Next)
    for (const TVertex* v : f->Vertex) {
      const float p[3] = {v->X, v->Y, v->Z};
      for (int k = 0; k < 3; ++k) {
        b.Min[k] = std::min(b.Min[k], p[k]);
        b.Max[k] = std::max(b.Max[k], p[k]);
      }
    }
  return b;
}

// The colours of a shell's facets, as "r g b" texts.
std::vector<std::string> ShellColours(const TShell& shell) {
  std::vector<std::string> out;
  for (const TFacet* f = shell.Facets; f; f = f->Next) {
    const TSceneMaterial& m = g.Scene.Materials[f->Material];
    std::ostringstream s;
    s << m.Red << " " << m.Green << " " << m.Blue;
    if (std::find(out.begin(), out.end(), s.str()) == out.end()) out.push_back(s.str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Shell names with their paths, "path|name", in shell order.
std::vector<std::string> ShellNames(int file) {
  std::vector<std::string> out;
  const TFileSet& f = g.Scene.Files[file];
  for (int s = 1; s <= f.ShellCount; ++s) out.push_back(f.Shells[s].Path + "|" + f.Shells[s].Name);
  return out;
}

const TShell* FindShell(int file, const std::string& path_and_name) {
  const TFileSet& f = g.Scene.Files[file];
  for (int s = 1; s <= f.ShellCount; ++s)
    if (f.Shells[s].Path + "|" + f.Shells[s].Name == path_and_name) return &f.Shells[s];
  return nullptr;
}

void ExpectBox(const TShell* shell, std::array<float, 6> expected) {
  ASSERT_NE(shell, nullptr);
  const TBox b = ShellBox(*shell);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(b.Min[k], expected[k], 1e-3) << "min " << k;
    EXPECT_NEAR(b.Max[k], expected[k + 3], 1e-3) << "max " << k;
  }
}

class CadImport : public ImportTest {
 protected:
  std::string Fixture(TCadFixture fixture, TCadFormat format, const std::string& name) {
    const std::string path = Dir() + name;
    WriteCadFixture(fixture, format, path);
    return path;
  }
  // Loads through File > Load's path: the open dialog answered with `path`, the faceter options
  // answered with Read.
  int Load(const std::string& path) {
    hooks.DialogAnswers.push_back({{path}, 1});
    OpenFile(true);
    return g.Scene.FileCount;
  }
};

const char* const kRed = "1 0 0";
const char* const kBlue = "0 0 1";
const char* const kNoColour = "0.7 0.825 0.825";

TEST_F(CadImport, StepAssemblyGivesOneElementPerPlacedPartWithItsPathColourAndPlace) {
  for (TCadFormat format : {TCadFormat::StepAP214, TCadFormat::StepAP203}) {
    SCOPED_TRACE(format == TCadFormat::StepAP214 ? "AP214" : "AP203");
    ResetProgramState();
    const std::string path = Fixture(TCadFixture::kAssembly, format, "car.stp");
    ASSERT_EQ(Load(path), 1) << MessagesText();
    EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    EXPECT_EQ(ShellNames(1),
              (std::vector<std::string>{"Frame:1-:-|Bolt:1", "Frame:1-:-|Bolt:2",
                                        "Frame:2-:-|Bolt:1", "Frame:2-:-|Bolt:2", "|Pin"}));
    ExpectBox(FindShell(1, "Frame:1-:-|Bolt:1"), {0, 0, 0, 10, 20, 30});
    ExpectBox(FindShell(1, "Frame:1-:-|Bolt:2"), {100, 0, 0, 110, 20, 30});
    ExpectBox(FindShell(1, "Frame:2-:-|Bolt:1"), {0, 0, 200, 10, 20, 230});
    ExpectBox(FindShell(1, "Frame:2-:-|Bolt:2"), {100, 0, 200, 110, 20, 230});
    ExpectBox(FindShell(1, "|Pin"), {-5, 95, 0, 5, 105, 40});
    EXPECT_EQ(ShellColours(*FindShell(1, "Frame:2-:-|Bolt:2")), std::vector<std::string>{kRed});
    EXPECT_EQ(ShellColours(*FindShell(1, "|Pin")), std::vector<std::string>{kBlue});
    EXPECT_EQ(g.Scene.Files[1].FacetTotal, MeshedTriangleCount(path, 0.025, 15));
    EXPECT_EQ(g.Scene.Files[1].SourceKind, 2);
    EXPECT_EQ(g.Scene.Files[1].SaveKind, 2);
    EXPECT_SCENE_SOUND(1);
  }
}

// An import that needs more memory than the import program may take ends there with a message:
// never as a model with some of its faces missing. The limit is lowered for the test; the
// surfaces at the smallest chord height would need gigabytes.
TEST_F(CadImport, AnImportBeyondItsMemoryLimitFailsAndKeepsTheScene) {
  const std::string path = Fixture(TCadFixture::kSurfaces, TCadFormat::Iges, "waves.igs");
  g.Load.CADMemoryLimitMB = 700;
  hooks.FaceterAnswers.push_back(
      {mrOk, false, [](TFaceterOptionsView& v) { v.ChordEdit = "0.00001"; }});
  const TSceneSnapshot before = TakeSceneSnapshot();
  EXPECT_EQ(Load(path), 0);
  EXPECT_EQ(MessagesText(),
            "Import Error!\r\nThe file needs more memory than the import may use (700 MB): try "
            "a larger chord height.\n");
  for (const std::string& change : CheckSceneUnchanged(before)) ADD_FAILURE() << change;
  // With the usual limit (which sanitizer builds' shadow memory cannot reach), the same file at a
  // coarser chord loads.
  g.Load.CADMemoryLimitMB = kCADImportMemoryLimitMB;
  hooks.Messages.clear();
  hooks.FaceterAnswers.push_back(
      {mrOk, false, [](TFaceterOptionsView& v) { v.ChordEdit = "0.1"; }});
  ASSERT_EQ(Load(path), 1) << MessagesText();
  EXPECT_EQ(g.Scene.Files[1].FacetTotal, MeshedTriangleCount(path, 0.1, 15));
}

TEST_F(CadImport, TheElementTreeShowsTheAssemblyLevels) {
  const std::string path = Fixture(TCadFixture::kAssembly, TCadFormat::StepAP214, "car.step");
  ASSERT_EQ(Load(path), 1) << MessagesText();
  TVirtualTree tree;
  TVTNode* file = tree.AddChild(1, 0, g.Scene.Files[1].Name, true, nullptr);
  for (int s = 1; s <= g.Scene.Files[1].ShellCount; ++s)
    tree.AddPath(1, s, g.Scene.Files[1].Shells[s].Name, g.Scene.Files[1].Shells[s].Path, file);
  EXPECT_EQ(file->Name, "car");
  ASSERT_EQ(file->ChildCount(), 3);
  EXPECT_EQ(file->Children[0]->Name, "Frame:1");
  EXPECT_TRUE(file->Children[0]->IsAssembly);
  ASSERT_EQ(file->Children[0]->ChildCount(), 2);
  EXPECT_EQ(file->Children[0]->Children[1]->Name, "Bolt:2");
  EXPECT_EQ(file->Children[1]->Name, "Frame:2");
  EXPECT_EQ(file->Children[2]->Name, "Pin");
  EXPECT_FALSE(file->Children[2]->IsAssembly);
}

TEST_F(CadImport, EveryFixtureLoadsWithItsNamesColoursAndOpenCascadesFacetCount) {
  struct Row {
    TCadFixture fixture;
    TCadFormat format;
    const char* file;
    std::vector<std::string> shells;   // "path|name"
    std::vector<std::string> colours;  // of the first shell
    bool all_colours = true;           // no other colour (else: these among others)
  };
  const Row rows[] = {
      {TCadFixture::kSolid, TCadFormat::StepAP214, "block.stp", {"|Block"}, {"0 1 0"}},
      {TCadFixture::kSolid, TCadFormat::StepAP203, "block203.stp", {"|Block"}, {"0 1 0"}},
      {TCadFixture::kSolid, TCadFormat::Iges, "block.igs", {"|Block"}, {"0 1 0"}},
      {TCadFixture::kSurfaces, TCadFormat::StepAP214, "skin.stp", {"|Skin"}, {kNoColour}},
      {TCadFixture::kSurfaces, TCadFormat::Iges, "skin.igs", {"|Skin"}, {kNoColour}},
      // IGES keeps no assembly structure: the parts come as one body of the file's name. (One
      // face of the 27 comes back from OpenCASCADE's IGES round trip without its colour.)
      {TCadFixture::kAssembly, TCadFormat::Iges, "car.igs", {"|Car"}, {"0 0 1", "1 0 0"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetProgramState();
    hooks.Messages.clear();
    const std::string path = Fixture(row.fixture, row.format, row.file);
    ASSERT_EQ(Load(path), 1) << MessagesText();
    EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    EXPECT_EQ(ShellNames(1), row.shells);
    const std::vector<std::string> colours = ShellColours(g.Scene.Files[1].Shells[1]);
    if (row.all_colours)
      EXPECT_EQ(colours, row.colours);
    else
      EXPECT_TRUE(
          std::includes(colours.begin(), colours.end(), row.colours.begin(), row.colours.end()));
    EXPECT_EQ(g.Scene.Files[1].FacetTotal, MeshedTriangleCount(path, 0.025, 15));
    EXPECT_SCENE_SOUND(1);
  }
}

TEST_F(CadImport, IgesAssemblyKeepsEveryPlacement) {
  const std::string path = Fixture(TCadFixture::kAssembly, TCadFormat::Iges, "car.igs");
  ASSERT_EQ(Load(path), 1) << MessagesText();
  ExpectBox(FindShell(1, "|Car"), {-5, 0, 0, 110, 105, 230});
}

// The fuzz regression case whose name property holds no text (tests/data/fuzz/iges/).
TEST_F(CadImport, AnIgesFileWithANameWithoutTextLoadsWithoutNamesAndSaysSo) {
  const std::filesystem::path source =
      std::filesystem::path(VX_SOURCE_ROOT) / "tests" / "data/fuzz/iges/name_property_without_text";
  std::ifstream in(source, std::ios::binary);
  ASSERT_TRUE(in) << source;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(Load(WriteFile("damaged_name.igs", text)), 1) << MessagesText();
  EXPECT_GT(g.Scene.Files[1].FacetTotal, 0);
  ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
  EXPECT_EQ(hooks.Messages[0].Text,
            "Some names in the IGES file are damaged: its parts come without names.");
  EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Warning);
  EXPECT_SCENE_SOUND(1);
}

TEST_F(CadImport, AFileOfCurvesOnlyHasNoFacets) {
  for (TCadFormat format : {TCadFormat::StepAP214, TCadFormat::Iges}) {
    SCOPED_TRACE(format == TCadFormat::Iges ? "IGES" : "STEP");
    ResetProgramState();
    hooks.Messages.clear();
    const std::string path = Fixture(TCadFixture::kCurves, format,
                                     format == TCadFormat::Iges ? "wires.igs" : "wires.stp");
    EXPECT_EQ(Load(path), 0);
    ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
    EXPECT_EQ(hooks.Messages[0].Text, "No Facets found in File: " + path);
  }
}

TEST_F(CadImport, AFileInInchesComesInMillimetres) {
  for (TCadFormat format : {TCadFormat::StepAP214, TCadFormat::Iges}) {
    SCOPED_TRACE(format == TCadFormat::Iges ? "IGES" : "STEP");
    ResetProgramState();
    const std::string path = Fixture(TCadFixture::kInchBox, format,
                                     format == TCadFormat::Iges ? "cube.igs" : "cube.stp");
    ASSERT_EQ(Load(path), 1) << MessagesText();
    ExpectBox(&g.Scene.Files[1].Shells[1], {0, 0, 0, 25.4f, 25.4f, 25.4f});
    EXPECT_EQ(g.Load.CADUnitString, "mm");
    EXPECT_EQ(g.Load.CADUnitScale, 1.0f);
  }
}

TEST_F(CadImport, TheImportWindowShowsTheKindTheFileAndTheCounts) {
  const std::string path = Fixture(TCadFixture::kAssembly, TCadFormat::StepAP214, "car.stp");
  ASSERT_EQ(Load(path), 1);
  ASSERT_EQ(hooks.CADImportWindows.size(), 1u);
  EXPECT_EQ(hooks.CADImportWindows[0].Label1, "Import STEP - File");
  EXPECT_EQ(hooks.CADImportWindows[0].LA_FileName, "car.stp");
  ASSERT_FALSE(hooks.CADWindowUpdates.empty());
  // Surface counts while faceting (4 box placements... the two parts hold 9 faces), the
  // triangle count at the end, the last part's name.
  bool surfaces = false;
  for (const auto& v : hooks.CADWindowUpdates)
    surfaces = surfaces || v.label_message.rfind("Surface: ", 0) == 0;
  EXPECT_TRUE(surfaces);
  // How far the faceting got when the window last heard of it depends on the machine's speed.
  const std::string& last = hooks.CADWindowUpdates.back().label_message;
  EXPECT_EQ(last.rfind("Surface: ", 0), 0u) << last;
  EXPECT_TRUE(last.ends_with(" of 9")) << last;
  EXPECT_EQ(hooks.CADWindowUpdates.back().Label5, std::to_string(g.Scene.Files[1].FacetTotal));
  EXPECT_EQ(hooks.CADWindowUpdates.back().LabelName, "Pin");
  EXPECT_EQ(hooks.StatusTexts.front(), "Loading STEP File");
  EXPECT_EQ(hooks.StatusTexts.back(), "");
}

// Each file that gives nothing to show gives one message and leaves the scene as it was.
TEST_F(CadImport, ADamagedFileGivesAMessageAndChangesNothing) {
  const std::string good = Fixture(TCadFixture::kAssembly, TCadFormat::StepAP214, "good.stp");
  std::ifstream in(good, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t data = text.find("DATA;");
  ASSERT_NE(data, std::string::npos);
  // An entity that others refer to, taken out.
  std::string missing = text;
  const size_t point = missing.find("CARTESIAN_POINT");
  ASSERT_NE(point, std::string::npos);
  const size_t line = missing.rfind('\n', point) + 1;
  missing.erase(line, missing.find('\n', point) + 1 - line);
  const std::string igs = Fixture(TCadFixture::kSolid, TCadFormat::Iges, "good.igs");
  std::ifstream in_igs(igs, std::ios::binary);
  const std::string igs_text((std::istreambuf_iterator<char>(in_igs)),
                             std::istreambuf_iterator<char>());
  const std::string unreadable = "The file is not a readable STEP file.";
  const std::string damaged =
      "The STEP file is damaged: some of its entities are missing or invalid.";
  struct Row {
    const char* name;
    std::string content;
    std::string message;  // after "Import Error!\r\n"
  };
  const Row rows[] = {
      {"truncated.stp", text.substr(0, text.size() / 2), unreadable},
      {"truncated_header.stp", text.substr(0, data / 2), unreadable},
      {"garbage.stp", text.substr(0, data + 5) + "\n#1=garbage((((;\n\x01\x02 junk\n", unreadable},
      // The point of the origin that every placement of the assembly uses: nothing is left.
      {"missing_entity.stp", missing, damaged},
      {"not_step.stp", "hello\n", unreadable},
      {"empty.step", "", unreadable},
      {"truncated.igs", igs_text.substr(0, igs_text.size() / 2),
       "Nothing in the file could be translated."},
      {"garbage.igs", std::string(400, 'x'), "The file is not a readable IGES file."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    AddMaterial(0.5f, 0.5f, 0.5f);
    const int materials = g.Scene.MaterialCount;
    hooks.Messages.clear();
    const std::string path = WriteFile(row.name, row.content);
    EXPECT_EQ(Load(path), 0);
    EXPECT_EQ(g.Scene.FileCount, 0);
    EXPECT_EQ(g.Scene.MaterialCount, materials);
    ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
    EXPECT_EQ(hooks.Messages[0].Text, "Import Error!\r\n" + row.message);
    EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Error);
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

// The record "#N = KIND(...);" of entity #N (without its end of line).
std::string Record(const std::string& text, const std::string& id) {
  const size_t at = text.find("\n" + id + " = ");
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find(";\n", at) + 1 - (at + 1));
}

// The references #N of a record, in order.
std::vector<std::string> References(const std::string& record) {
  std::vector<std::string> out;
  for (size_t at = record.find('#', 1); at != std::string::npos; at = record.find('#', at + 1)) {
    size_t end = at + 1;
    while (end < record.size() && std::isdigit(static_cast<unsigned char>(record[end]))) ++end;
    out.push_back(record.substr(at, end - at));
  }
  return out;
}

std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

int ShellFacets(const TShell* shell) { return shell ? shell->FacetCount : -1; }

// A file with damaged entities loads what can be read without them and says so once; the rest
// comes as from the sound file.
TEST_F(CadImport, DamagedEntitiesAreSkippedAndTheRestLoadsWithOneWarning) {
  const std::string boxes = Fixture(TCadFixture::kBoxes, TCadFormat::StepAP214, "boxes.stp");
  const std::string text = ReadText(boxes);
  ASSERT_EQ(Load(boxes), 1) << MessagesText();
  EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
  ASSERT_EQ(ShellNames(1), (std::vector<std::string>{"|Small", "|Middle", "|Large"}));
  const int small = ShellFacets(FindShell(1, "|Small"));
  const int large = ShellFacets(FindShell(1, "|Large"));
  EXPECT_EQ(g.Scene.Files[1].FacetTotal, MeshedTriangleCount(boxes, 0.025, 15));

  // The entities of the middle box: its solid, the solid's shell, the shell's first face, and
  // the point of one of its vertices.
  std::vector<std::string> solids;
  for (size_t at = text.find("MANIFOLD_SOLID_BREP"); at != std::string::npos;
       at = text.find("MANIFOLD_SOLID_BREP", at + 1))
    solids.push_back(
        text.substr(text.rfind('\n', at) + 1,
                    text.find(' ', text.rfind('\n', at) + 1) - text.rfind('\n', at) - 1));
  ASSERT_EQ(solids.size(), 3u);
  const std::string solid = Record(text, solids[1]);
  const std::string shell = Record(text, References(solid)[0]);
  const std::string face = Record(text, References(shell)[0]);
  ASSERT_NE(face.find("ADVANCED_FACE"), std::string::npos) << face;
  const std::string bound = References(face)[0];
  // The middle box's records follow its solid's.
  const size_t vertex = text.find("VERTEX_POINT('',", text.find("\n" + solids[1] + " = "));
  ASSERT_NE(vertex, std::string::npos);
  const std::string point = References(text.substr(vertex, text.find(';', vertex) - vertex))[0];
  const std::string point_record = Record(text, point);
  ASSERT_NE(point_record.find("CARTESIAN_POINT"), std::string::npos) << point_record;

  // The assembly with an approval of an item it does not hold, and an oriented edge whose edge
  // is the oriented edge itself.
  const std::string car203 =
      ReadText(Fixture(TCadFixture::kAssembly, TCadFormat::StepAP203, "c.stp"));
  std::string approval = car203;
  const size_t items = approval.find(",(", approval.find("CC_DESIGN_APPROVAL("));
  ASSERT_NE(items, std::string::npos);
  approval.insert(items + 2, "#999999,");
  const std::string car =
      ReadText(Fixture(TCadFixture::kAssembly, TCadFormat::StepAP214, "c2.stp"));
  std::string cycle = car;
  const size_t edge = cycle.find("ORIENTED_EDGE('',*,*,#");
  ASSERT_NE(edge, std::string::npos);
  const size_t edge_line = cycle.rfind('\n', edge) + 1;
  const std::string edge_id = cycle.substr(edge_line, cycle.find(' ', edge_line) - edge_line);
  const size_t edge_ref = edge + std::strlen("ORIENTED_EDGE('',*,*,");
  cycle.replace(edge_ref, cycle.find(',', edge_ref) - edge_ref, edge_id);

  struct Row {
    const char* name;
    std::string content;
    std::vector<std::string> shells;
    int middle_facets;  // -1: no middle box
    int total;          // facets of the file; 0: not checked
  };
  const Row rows[] = {
      // The face refers to a face bound that is missing: the box loses that face.
      {"face_of_a_missing_bound.stp",
       ReplaceOnce(text, face, ReplaceOnce(face, bound, "#999999")),
       {"|Small", "|Middle", "|Large"},
       10,
       0},
      // The shell refers to a face that is missing: the box goes, the other two stay.
      {"shell_of_a_missing_face.stp",
       ReplaceOnce(text, shell, ReplaceOnce(shell, "('',(", "('',(#999999,")),
       {"|Small", "|Large"},
       -1,
       0},
      // A point whose coordinates are no numbers: the faces at that corner go.
      {"point_without_coordinates.stp",
       ReplaceOnce(text, point_record, point + " = CARTESIAN_POINT('',(#1,#2,#3));"),
       {"|Small", "|Middle", "|Large"},
       6,
       0},
      // An approval (of nothing drawn) refers to an item that is missing: all of it loads.
      {"approval_of_a_missing_item.stp",
       approval,
       {"Frame:1-:-|Bolt:1", "Frame:1-:-|Bolt:2", "Frame:2-:-|Bolt:1", "Frame:2-:-|Bolt:2", "|Pin"},
       -1,
       0},
      {"edge_of_itself.stp",
       cycle,
       {"Frame:1-:-|Bolt:1", "Frame:1-:-|Bolt:2", "Frame:2-:-|Bolt:1", "Frame:2-:-|Bolt:2", "|Pin"},
       -1,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    hooks.Messages.clear();
    ASSERT_EQ(Load(WriteFile(row.name, row.content)), 1) << MessagesText();
    ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
    EXPECT_EQ(hooks.Messages[0].Text,
              "Some entities of the STEP file are damaged and were skipped.");
    EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Warning);
    EXPECT_EQ(ShellNames(1), row.shells);
    if (row.shells[0] == "|Small") {
      // The sound boxes come whole, where they stood.
      EXPECT_EQ(ShellFacets(FindShell(1, "|Small")), small);
      EXPECT_EQ(ShellFacets(FindShell(1, "|Large")), large);
      ExpectBox(FindShell(1, "|Large"), {200, 0, 0, 230, 30, 30});
      EXPECT_EQ(ShellFacets(FindShell(1, "|Middle")), row.middle_facets);
    }
    EXPECT_SCENE_SOUND(1);
  }
}

// Wireframe and surfaces without a solid, in the committee draft's schema of the automotive
// design protocol: the faces load, the curves give nothing; a layer that names a missing
// entity is skipped with the warning.
TEST_F(CadImport, AWireframeAndSurfaceFileLoadsItsFaces) {
  const std::string sheets = Fixture(TCadFixture::kSheets, TCadFormat::StepAP214, "sheets.stp");
  std::string text = ReadText(sheets);
  const size_t schema = text.find("FILE_SCHEMA(('");
  ASSERT_NE(schema, std::string::npos);
  text.replace(schema, text.find(';', schema) - schema,
               "FILE_SCHEMA(('AUTOMOTIVE_DESIGN_CC2 { 1 2 10303 214 -1 1 5 4 }'))");
  const size_t protocol = text.find("APPLICATION_PROTOCOL_DEFINITION(");
  ASSERT_NE(protocol, std::string::npos);
  text.replace(protocol, text.find(';', protocol) - protocol,
               "APPLICATION_PROTOCOL_DEFINITION('committee draft','automotive_design',1997,#2)");
  ASSERT_NE(Record(text, "#2").find("APPLICATION_CONTEXT"), std::string::npos);
  const size_t face = text.find("ADVANCED_FACE");
  ASSERT_NE(face, std::string::npos);
  const std::string face_id =
      text.substr(text.rfind('\n', face) + 1,
                  text.find(' ', text.rfind('\n', face) + 1) - text.rfind('\n', face) - 1);
  std::string layered = text;
  layered.insert(
      layered.rfind("ENDSEC;"),
      "#99990 = PRESENTATION_LAYER_ASSIGNMENT('Surfaces','',(" + face_id + ",#99999));\n");
  struct Row {
    const char* name;
    std::string content;
    std::vector<std::string> messages;
  };
  const Row rows[] = {
      {"sheets_cc2.stp", text, {}},
      {"sheets_cc2_layer.stp",
       layered,
       {"Some entities of the STEP file are damaged and were skipped."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    hooks.Messages.clear();
    const std::string path = WriteFile(row.name, row.content);
    ASSERT_EQ(Load(path), 1) << MessagesText();
    std::vector<std::string> messages;
    for (const auto& m : hooks.Messages) messages.push_back(m.Text);
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(ShellNames(1), std::vector<std::string>{"|Hood"});
    EXPECT_EQ(g.Scene.Files[1].FacetTotal, MeshedTriangleCount(sheets, 0.025, 15));
    const TBox box = ShellBox(*FindShell(1, "|Hood"));  // a faceted circle lies within r 10
    EXPECT_NEAR(box.Min[2], 0, 1e-3);
    EXPECT_NEAR(box.Max[2], 30, 1e-3);
    EXPECT_NEAR(box.Max[0], 10, 0.1);
    EXPECT_SCENE_SOUND(1);
  }
}

// Fuzz regression cases (tests/data/fuzz/) that crash OpenCASCADE itself: the crash ends the CAD
// import program, and the load fails with a message, leaving a scene that already holds a file
// as it was.
TEST_F(CadImport, AFileThatCrashesOpenCascadeFailsTheLoadAndKeepsTheScene) {
  const std::filesystem::path data = std::filesystem::path(VX_SOURCE_ROOT) / "tests" / "data/fuzz";
  struct Row {
    const char* input;  // under tests/data/fuzz/
    const char* file;   // loaded as
  };
  const Row rows[] = {
      {"iges/curve_on_surface_whose_surface_gives_no_face", "surface.igs"},
      {"iges/b_spline_surface_whose_arrays_were_not_read", "spline.igs"},
      {"step/record_that_makes_no_entity", "record.stp"},
  };
  const std::string good = Fixture(TCadFixture::kSolid, TCadFormat::StepAP214, "block.stp");
  const std::string head =
      "Import Error!\r\nThe CAD import stopped unexpectedly while reading this file (";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    ResetProgramState();
    ASSERT_EQ(Load(good), 1) << MessagesText();
    hooks.Messages.clear();
    const TSceneSnapshot before = TakeSceneSnapshot();
    std::ifstream in(data / row.input, std::ios::binary);
    ASSERT_TRUE(in) << row.input;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Load(WriteFile(row.file, bytes)), 1);
    ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
    const std::string& message = hooks.Messages[0].Text;
    EXPECT_EQ(message.rfind(head, 0), 0u) << message;
    EXPECT_NE(message.find("). The file may be damaged."), std::string::npos) << message;
    EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_TRUE(CheckSceneUnchanged(before).empty());
    EXPECT_SCENE_SOUND(0);
  }
}

// The user presses Esc as soon as faceting starts and answers Yes.
class EscWhenFacetingHooks : public TScriptedHooks {
 public:
  bool pending = false;
  void CADImportWindowChanged(const TCADImportWindowView& view) override {
    TScriptedHooks::CADImportWindowChanged(view);
    if (view.label_message.rfind("Surface: ", 0) == 0 && !asked) pending = asked = true;
  }
  bool EscPressedSinceLastQuery() override {
    const bool p = pending;
    pending = false;
    return p;
  }

 private:
  bool asked = false;
};

TEST_F(CadImport, CancelWhileFacetingStopsAndChangesNothing) {
  const std::string path = Dir() + "grid.stp";
  WriteBsplineAssembly(40, path);
  EscWhenFacetingHooks esc;
  SetUiHooks(&esc);
  esc.FaceterAnswers.push_back(
      {mrOk, false, [](TFaceterOptionsView& v) { v.ChordEdit = "0.002"; }});
  esc.DialogAnswers.push_back({{path}, 1});
  OpenFile(true);
  SetUiHooks(&hooks);
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(g.Scene.MaterialCount, 0);
  ASSERT_EQ(esc.Messages.size(), 1u);
  EXPECT_EQ(esc.Messages[0].Text, "Cancel loading?");
  EXPECT_EQ(g.Load.ImportFacetCount, 0);  // stopped before any facet was handed over
}

TEST_F(CadImport, FacetingFollowsTheChordHeight) {
  const std::string path = Fixture(TCadFixture::kSolid, TCadFormat::StepAP214, "block.stp");
  for (const char* chord : {"0.025", "0.25", "1"}) {
    SCOPED_TRACE(chord);
    ResetProgramState();
    hooks.FaceterAnswers.push_back(
        {mrOk, false, [chord](TFaceterOptionsView& v) { v.ChordEdit = chord; }});
    ASSERT_EQ(Load(path), 1);
    EXPECT_EQ(g.Scene.Files[1].FacetTotal, MeshedTriangleCount(path, std::stod(chord), 15));
  }
}

TEST_F(CadImport, MaximalEdgeLengthIsKept) {
  const std::string path = Fixture(TCadFixture::kSolid, TCadFormat::StepAP214, "block.stp");
  hooks.FaceterAnswers.push_back({mrOk, false, [](TFaceterOptionsView& v) { v.EdgeEdit = "4"; }});
  ASSERT_EQ(Load(path), 1) << MessagesText();
  const TFileSet& f = g.Scene.Files[1];
  EXPECT_GT(f.FacetTotal, MeshedTriangleCount(path, 0.025, 15));
  double longest = 0;
  for (int s = 1; s <= f.ShellCount; ++s)
    for (const TFacet* fc = f.Shells[s].Facets; fc; fc = fc->Next)
      for (int k = 0; k < 3; ++k) {
        const TVertex* a = fc->Vertex[k];
        const TVertex* b = fc->Vertex[(k + 1) % 3];
        longest = std::max<double>(longest, std::hypot(a->X - b->X, a->Y - b->Y, a->Z - b->Z));
      }
  EXPECT_LE(longest, 4.0 + 1e-4);
  // Faces meeting at an edge are split alike: the solid stays closed.
  EXPECT_EQ(f.BadEdgeTotal, 0);
}

TEST_F(CadImport, CancelInTheFaceterOptionsLoadsNothingAndEndsTheSelection) {
  const std::string a = Fixture(TCadFixture::kSolid, TCadFormat::StepAP214, "a.stp");
  const std::string b = Fixture(TCadFixture::kSolid, TCadFormat::StepAP214, "b.stp");
  hooks.FaceterAnswers.push_back({mrCancel, false, {}});
  hooks.DialogAnswers.push_back({{a, b}, 1});
  OpenFile(true);
  EXPECT_EQ(g.Scene.FileCount, 0);
  EXPECT_EQ(hooks.FaceterRequests.size(), 1u);
  EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
  EXPECT_TRUE(hooks.CADImportWindows.empty());
}

TEST_F(CadImport, ReadAllUsesTheFirstValuesForTheSelectionAndAsksAgainNextTime) {
  const std::string a = Fixture(TCadFixture::kSolid, TCadFormat::Iges, "a.igs");
  const std::string b = Fixture(TCadFixture::kSolid, TCadFormat::Iges, "b.igs");
  const std::string c = Fixture(TCadFixture::kSolid, TCadFormat::Iges, "c.igs");
  hooks.FaceterAnswers.push_back({mrOk, true, [](TFaceterOptionsView& v) { v.ChordEdit = "0,5"; }});
  hooks.DialogAnswers.push_back({{a, b, c}, 1});
  OpenFile(true);
  EXPECT_EQ(g.Scene.FileCount, 3);
  EXPECT_EQ(hooks.FaceterRequests.size(), 1u);
  const int coarse = MeshedTriangleCount(a, 0.5, 15);
  for (int f = 1; f <= 3; ++f) EXPECT_EQ(g.Scene.Files[f].FacetTotal, coarse);
  EXPECT_EQ(g.Load.ReadAllParams.ChordHeight, 0.5f);
  hooks.DialogAnswers.push_back({{a}, 1});
  OpenFile(true);
  EXPECT_EQ(hooks.FaceterRequests.size(), 2u);
  EXPECT_EQ(hooks.FaceterRequests[1].ChordEdit, "0.025");
}

TEST_F(CadImport, TheOfferedValuesFollowUnitsAndTheBrepSettings) {
  const std::string path = Fixture(TCadFixture::kSolid, TCadFormat::StepAP214, "block.stp");
  g.Settings.Units = 2;
  g.Settings.STEP_CreateBreps = true;
  hooks.FaceterAnswers.push_back(
      {mrOk, false, [](TFaceterOptionsView& v) { v.ChordEdit = "0.01"; }});
  ASSERT_EQ(Load(path), 1);
  ASSERT_EQ(hooks.FaceterRequests.size(), 1u);
  const TFaceterOptionsView& shown = hooks.FaceterRequests[0];
  EXPECT_EQ(shown.Caption, "Faceter Options for: block");
  EXPECT_EQ(shown.ChordEdit, "0.001");
  EXPECT_EQ(shown.AngleEdit, "15.00");
  EXPECT_EQ(shown.EdgeEdit, "0.000");
  EXPECT_EQ(shown.AspectEdit, "0.000");
  EXPECT_FALSE(shown.ReadBlankedCB);
  EXPECT_TRUE(shown.CreateBrepsCB);
  EXPECT_FLOAT_EQ(g.Load.FacetParams.Values.ChordHeight, 0.254f);
  EXPECT_EQ(g.Load.FacetParams.Values.CreateBreps, 1);
}

TEST_F(CadImport, SilentModeUsesTheDefaults) {
  const std::string path = Fixture(TCadFixture::kSolid, TCadFormat::StepAP214, "block.stp");
  g.Startup.SilentMode = true;
  ASSERT_EQ(Load(path), 1);
  EXPECT_TRUE(hooks.FaceterRequests.empty());
  EXPECT_EQ(g.Load.FacetParams.Values.ChordHeight, 0.025f);
  EXPECT_EQ(g.Load.FacetParams.Values.AngleTolerance, 15.0f);
}

TEST_F(CadImport, LooseFacesAreSewnWhenBrepsAreCreated) {
  const std::string path = Fixture(TCadFixture::kSolid, TCadFormat::Iges, "block.igs");
  ASSERT_EQ(Load(path), 1);
  const int loose_edges = g.Scene.Files[1].BadEdgeTotal;
  ResetProgramState();
  hooks.FaceterAnswers.push_back(
      {mrOk, false, [](TFaceterOptionsView& v) { v.CreateBrepsCB = true; }});
  ASSERT_EQ(Load(path), 1);
  EXPECT_GT(loose_edges, 0);  // the faces of an IGES file are meshed apart
  EXPECT_EQ(g.Scene.Files[1].BadEdgeTotal, 0);
  EXPECT_EQ(ShellColours(g.Scene.Files[1].Shells[1]), std::vector<std::string>{"0 1 0"});
}

TEST_F(CadImport, FormatsWithoutAReaderSaySoAndLoadNothing) {
  struct Row {
    const char* file;
    const char* format;
  };
  const Row rows[] = {
      {"a.vda", "VDA-FS"}, {"b.sat", "SAT"}, {"c.x_t", "Parasolid"}, {"d.x_b", "Parasolid"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    hooks.Messages.clear();
    const std::string path = WriteFile(row.file, "data");
    EXPECT_EQ(Load(path), 0);
    ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
    EXPECT_EQ(
        hooks.Messages[0].Text,
        std::string(row.format) + " Files cannot be read by this build of Vexlora:\r\n" + path);
    EXPECT_TRUE(hooks.FaceterRequests.empty());
  }
}

TEST_F(CadImport, LoadSingleFileTakesTheCommandLineAndDropRoad) {
  const std::string path = Fixture(TCadFixture::kAssembly, TCadFormat::StepAP214, "car.stp");
  EXPECT_EQ(LoadSingleFile(path), 1);
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 5);
}

}  // namespace
}  // namespace vx::test
