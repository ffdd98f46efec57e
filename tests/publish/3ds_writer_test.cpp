// The 3DS writer: every chunk length checked by a walker of the file, the chunk trees of the
// writer's cases against golden dumps (material passes, split shells, name clashes, smoothing
// groups or none), and the file read by the program's 3DS reader and by assimp.
#include "publish/3ds/3ds_writer.h"

#include "import/3ds/3ds_reader.h"
#include "model/materials.h"
#include "publish/export_fixtures.h"
#include "publish/publish_support.h"
#include "publish/save_commands.h"
#include "support/require.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace vx::test {
namespace {

// ---- A walker of the chunk file -----------------------------------------------------------------

// Reads the file's chunk tree, checking that every chunk lies inside its parent, that the
// children of a chunk fill it exactly and that every chunk of fixed layout has the length its
// content needs; the tree is dumped as text, one chunk a line (lists of up to `listed` entries
// written out, longer ones as counts).
class TChunkWalker {
 public:
  TChunkWalker(const std::string& bytes, size_t listed) : b_(bytes), listed_(listed) {}

  std::string Dump() {
    Walk(0, b_.size(), 0, 0);
    EXPECT_TRUE(errors_.empty()) << errors_;
    return out_.str();
  }
  std::string Errors() const { return errors_; }
  // Object names and face counts (4000 chunks in order), and the face total.
  std::vector<std::pair<std::string, int>> Objects;
  int Faces = 0;
  std::map<std::string, std::array<int, 3>> MaterialColours;  // name -> diffuse colour

 private:
  uint16_t U16(size_t at) const {
    return static_cast<uint16_t>(static_cast<uint8_t>(b_[at]) | static_cast<uint8_t>(b_[at + 1])
                                                                    << 8);
  }
  uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
  float F32(size_t at) const {
    const uint32_t u = U32(at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  std::string CString(size_t at, size_t end) const {
    const size_t z = b_.find('\0', at);
    if (z == std::string::npos || z >= end) return "<unterminated>";
    return b_.substr(at, z - at);
  }
  void Error(const std::string& e) { errors_ += e + "\n"; }
  std::ostream& Line(int depth) { return out_ << std::string(static_cast<size_t>(depth) * 2, ' '); }

  // The chunks in [at, end); `faces` is the face count of the enclosing face list.
  void Walk(size_t at, size_t end, int depth, int faces) {
    while (at < end) {
      if (end - at < 6) {
        Error("a chunk header cut off at " + std::to_string(at));
        return;
      }
      const uint16_t tag = U16(at);
      const uint32_t len = U32(at + 2);
      char head[24];
      std::snprintf(head, sizeof head, "%04X %u", tag, len);
      if (len < 6 || len > end - at) {
        Error(std::string(head) + " does not fit its parent at " + std::to_string(at));
        return;
      }
      const size_t data = at + 6, stop = at + len;
      Chunk(tag, len, data, stop, depth, faces, head);
      at = stop;
    }
  }

  void Fixed(const char* head, uint32_t len, uint32_t want) {
    if (len != want)
      Error(std::string(head) + " should be " + std::to_string(want) + " bytes long");
  }

  void Chunk(uint16_t tag, uint32_t len, size_t data, size_t stop, int depth, int faces,
             const char* head) {
    std::ostream& o = Line(depth) << head;
    switch (tag) {
      case 0x4D4D:
      case 0x3D3D:
      case 0xAFFF:
      case 0x4100:
        o << "\n";
        Walk(data, stop, depth + 1, faces);
        return;
      case 0xA010:
      case 0xA020:
      case 0xA030:
      case 0xA040:
      case 0xA041:
      case 0xA050:
        o << "\n";
        current_colour_ = tag;
        Walk(data, stop, depth + 1, faces);
        return;
      case 0x0002:
      case 0x3D3E:
        Fixed(head, len, 10);
        o << " " << U32(data) << "\n";
        return;
      case 0x0100:
        Fixed(head, len, 10);
        o << " " << F32(data) << "\n";
        return;
      case 0xA000:
        Fixed(head, len, 17);
        material_ = CString(data, stop);
        o << " " << material_ << "\n";
        return;
      case 0x0011:
        Fixed(head, len, 9);
        o << " " << int(uint8_t(b_[data])) << " " << int(uint8_t(b_[data + 1])) << " "
          << int(uint8_t(b_[data + 2])) << "\n";
        if (current_colour_ == 0xA020)
          MaterialColours[material_] = {uint8_t(b_[data]), uint8_t(b_[data + 1]),
                                        uint8_t(b_[data + 2])};
        return;
      case 0x0030:
        Fixed(head, len, 8);
        o << " " << U16(data) << "\n";
        return;
      case 0xA081:
        Fixed(head, len, 6);
        o << "\n";
        return;
      case 0xA100:
        Fixed(head, len, 8);
        o << " " << U16(data) << "\n";
        return;
      case 0x4000: {
        const std::string name = CString(data, stop);
        if (name.size() > 10) Error("object name longer than 10 bytes: " + name);
        o << " " << name << "\n";
        Objects.push_back({name, 0});
        Walk(data + name.size() + 1, stop, depth + 1, faces);
        return;
      }
      case 0x4110: {
        const uint16_t n = U16(data);
        Fixed(head, len, 8 + 12u * n);
        o << " points " << n << "\n";
        if (n <= listed_)
          for (uint16_t i = 0; i < n; ++i)
            Line(depth + 1) << F32(data + 2 + 12 * i) << " " << F32(data + 6 + 12 * i) << " "
                            << F32(data + 10 + 12 * i) << "\n";
        return;
      }
      case 0x4160: {
        Fixed(head, len, 54);
        o << " axes";
        for (int i = 0; i < 12; ++i) o << " " << F32(data + 4 * i);
        o << "\n";
        return;
      }
      case 0x4120: {
        const uint16_t n = U16(data);
        if (8 + 8u * n > len) {
          Error(std::string(head) + " too short for its faces");
          return;
        }
        o << " faces " << n << "\n";
        Faces += n;
        if (!Objects.empty()) Objects.back().second += n;
        if (n <= listed_)
          for (uint16_t i = 0; i < n; ++i)
            Line(depth + 1) << U16(data + 2 + 8 * i) << " " << U16(data + 4 + 8 * i) << " "
                            << U16(data + 6 + 8 * i) << " flags " << U16(data + 8 + 8 * i) << "\n";
        Walk(data + 2 + 8u * n, stop, depth + 1, n);
        return;
      }
      case 0x4130: {
        const std::string name = CString(data, stop);
        if (name.size() + 1 + 2 > len - 6u) {
          Error(std::string(head) + " too short");
          return;
        }
        const uint16_t k = U16(data + name.size() + 1);
        Fixed(head, len, static_cast<uint32_t>(6 + name.size() + 1 + 2 + 2u * k));
        o << " " << name << " " << k;
        if (k <= listed_)
          for (uint16_t i = 0; i < k; ++i) o << " " << U16(data + name.size() + 3 + 2 * i);
        o << "\n";
        return;
      }
      case 0x4150: {
        Fixed(head, len, 6 + 4u * static_cast<uint32_t>(faces));
        o << " smoothing";
        std::set<uint32_t> masks;
        for (int i = 0; i < faces; ++i) masks.insert(U32(data + 4 * i));
        if (static_cast<size_t>(faces) <= listed_)
          for (int i = 0; i < faces; ++i) o << " " << std::hex << U32(data + 4 * i) << std::dec;
        else
          o << " masks " << masks.size();
        o << "\n";
        return;
      }
      default:
        Error(std::string("unexpected chunk ") + head);
        o << "\n";
    }
  }

  const std::string& b_;
  size_t listed_;
  std::ostringstream out_;
  std::string errors_;
  std::string material_;
  uint16_t current_colour_ = 0;
};

std::string Write3DS(const TWriteOptions& options, TStatus& status) {
  TWriteReport report;
  return WriteInMemory(ExportRequest(TWriterId::Studio3ds, "/m/part.3ds", options), status, report);
}

std::vector<TTriangle> Lifted(std::vector<TTriangle> t, float dz) {
  for (auto& tri : t)
    for (auto& p : tri) p.Z += dz;
  return t;
}

// A shell without facets added to file 1.
void AddEmptyShell(const char* name) {
  TFileSet& f = g.Scene.Files[1];
  ++f.ShellCount;
  if (static_cast<int>(f.Shells.size()) <= f.ShellCount) f.Shells.resize(f.ShellCount + 1);
  f.Shells[f.ShellCount] = TShell();
  f.Shells[f.ShellCount].Name = name;
}

// One file of the given meshes, each a shell, named in order.
void NamedShells(const std::vector<std::pair<std::vector<TTriangle>, std::string>>& shells) {
  std::vector<TTriangle> all;
  for (const auto& [t, name] : shells) all.insert(all.end(), t.begin(), t.end());
  BuildTestMesh(all, "part");
  TFileSet& f = g.Scene.Files[1];
  ASSERT_EQ(f.ShellCount, static_cast<int>(shells.size()));
  for (int s = 1; s <= f.ShellCount; ++s) f.Shells[s].Name = shells[s - 1].second;
  g.Scene.Data3DLoaded = true;
}

TEST_F(PublishTest, ThreeDsMaterialsComeInTwoPasses) {
  AddMaterial(0.1f, 0.2f, 0.3f);
  AddMaterial(1, 0.5f, 0.25f);  // 2
  AddMaterial(0, 0, 1);
  AddMaterial(0, 1, 0);
  AddMaterial(0.502f, 0.498f, 1.5f);  // 5: rounded to the nearest byte, |c| above 1 is 255
  NamedShells({{Octahedron({0, 0, 0}), "Frame"}, {Box({3, 3, 3}, {4, 4, 4}), "Glass"}});
  PaintShell(g.Scene.Files[1].Shells[1], [](int i) { return i % 2 ? 5 : 2; });
  PaintShell(g.Scene.Files[1].Shells[2], [](int) { return 2; });
  g.Scene.Files[1].Shells[2].Transparent = 1;
  AddEmptyShell("Nothing");  // gives no object
  TWriteOptions o;
  o.TransparencyPercent = 40;
  TStatus status;
  const std::string bytes = Write3DS(o, status);
  ASSERT_TRUE(status.Ok());
  TChunkWalker walker(bytes, 12);
  ExpectGolden("passes.3ds.txt", walker.Dump());
  EXPECT_EQ(walker.Objects,
            (std::vector<std::pair<std::string, int>>{{"Frame", 8}, {"Glass", 12}}));
}

TEST_F(PublishTest, ThreeDsSplitsBigShellsAndNamesTheParts) {
  AddMaterial(1, 0, 0);
  NamedShells({{Grid(250, 140, 0), "Housing"},          // 70,000 facets: cut at 65,500 facets
               {Grid(250, 140, 5), "LongPartName"},     // the same, a long name
               {Lifted(Strip(70000), 10), "Ribbon"}});  // 70,002 vertices: cut at 65,500 of them
  TStatus status;
  const std::string bytes = Write3DS({}, status);
  ASSERT_TRUE(status.Ok());
  TChunkWalker walker(bytes, 0);
  ExpectGolden("splits.3ds.txt", walker.Dump());
  EXPECT_EQ(walker.Objects, (std::vector<std::pair<std::string, int>>{{"Housing:1", 65500},
                                                                      {"Housing:2", 4500},
                                                                      {"LongPart:1", 65500},
                                                                      {"LongPart:2", 4500},
                                                                      {"Ribbon:1", 65498},
                                                                      {"Ribbon:2", 4502}}));
  EXPECT_EQ(walker.Faces, 210000);
}

TEST_F(PublishTest, ThreeDsObjectNamesAreUniqueInAnyLetterCase) {
  AddMaterial(1, 0, 0);
  std::vector<std::pair<std::vector<TTriangle>, std::string>> shells;
  const char* names[] = {
      "Bolt", "Bolt", "bolt", "", "ABCDEFGHIJKL", "ABCDEFGHIJ", "Geh\xC3\xA4useteil"};
  for (int i = 0; i < 7; ++i)
    shells.push_back({Octahedron({3.0f * static_cast<float>(i), 0, 0}), names[i]});
  NamedShells(shells);
  TStatus status;
  const std::string bytes = Write3DS({}, status);
  ASSERT_TRUE(status.Ok());
  TChunkWalker walker(bytes, 0);
  ExpectGolden("name_clashes.3ds.txt", walker.Dump());
  std::vector<std::string> objects;
  for (const auto& o : walker.Objects) objects.push_back(o.first);
  EXPECT_EQ(objects, (std::vector<std::string>{"Bolt", "Bolt:1", "bolt:2", "Shell 4", "ABCDEFGHIJ",
                                               "ABCDEFGH:1", "Geh\xC3\xA4usete"}));
}

// Smoothing groups are made only with the setting on and an angle above 0: a cube's six sides
// then take groups that differ across every edge.
TEST_F(PublishTest, ThreeDsSmoothingGroupsOnlyWhenAskedFor) {
  AddMaterial(1, 0, 0);
  NamedShells({{Box({0, 0, 0}, {1, 1, 1}), "Cube"}});
  struct Case {
    const char* Golden;
    bool Groups;
    float Angle;
  };
  for (const Case& c : {Case{"no_smoothing.3ds.txt", false, 30}, Case{nullptr, true, 0},
                        Case{"smoothing.3ds.txt", true, 30}}) {
    SCOPED_TRACE(std::to_string(c.Groups) + " " + std::to_string(c.Angle));
    TWriteOptions o;
    o.SmoothGroups = c.Groups;
    o.SmoothAngle = c.Angle;
    TStatus status;
    const std::string bytes = Write3DS(o, status);
    ASSERT_TRUE(status.Ok());
    TChunkWalker walker(bytes, 12);
    const std::string dump = walker.Dump();
    if (c.Golden) ExpectGolden(c.Golden, dump);
    EXPECT_EQ(dump.find("4150") != std::string::npos, c.Groups && c.Angle > 0);
  }
}

// The smoothing group of bit 31 is written as that bit: 32 regions, each touching every
// earlier one across sharp edges, take the bits 0 to 31 in turn.
TEST_F(PublishTest, ThreeDsSmoothingGroupOfBit31IsWritten) {
  AddMaterial(1, 0, 0);
  const int file = NewTestFile("groups");
  TFileSet& f = g.Scene.Files[file];
  f.ShellCount = 1;
  f.Shells.resize(2);
  TShell& shell = f.Shells[1];
  shell.Name = "Regions";
  // Region r: a chain of 31 facets with the normal of direction r; facet j of region r (j < r)
  // touches facet r - 1 of region j across its third edge.
  constexpr int kRegions = 32, kChain = 31;
  std::vector<std::vector<TFacet*>> region(kRegions);
  TFacet* tail = nullptr;
  for (int r = 0; r < kRegions; ++r) {
    const float a = 0.05f * static_cast<float>(r);  // 0.05 radians apart: about 2.9 degrees
    const TVector3 normal{std::sin(a), 0, std::cos(a)};
    for (int j = 0; j < kChain; ++j) {
      TFacet* t = gPools.Facets.Alloc();
      t->NormalKind = kFacetFlat;
      t->Material = 1;
      t->Normal = normal;
      for (int k = 0; k < 3; ++k) {
        TVertex* v = gPools.Vertices.Alloc();
        v->X = static_cast<float>(r);
        v->Y = static_cast<float>(j);
        v->Z = static_cast<float>(k);
        if (shell.VerticesTail)
          shell.VerticesTail->Next = v;
        else
          shell.Vertices = v;
        shell.VerticesTail = v;
        t->Vertex[k] = v;
      }
      (tail ? tail->Next : shell.Facets) = t;
      tail = t;
      region[static_cast<size_t>(r)].push_back(t);
    }
    for (int j = 0; j + 1 < kChain; ++j) {
      region[static_cast<size_t>(r)][static_cast<size_t>(j)]->Neighbour[1] =
          region[static_cast<size_t>(r)][static_cast<size_t>(j) + 1];
      region[static_cast<size_t>(r)][static_cast<size_t>(j) + 1]->Neighbour[0] =
          region[static_cast<size_t>(r)][static_cast<size_t>(j)];
    }
  }
  for (int r = 0; r < kRegions; ++r)
    for (int j = 0; j < r; ++j) {
      TFacet* a = region[static_cast<size_t>(r)][static_cast<size_t>(j)];
      TFacet* b = region[static_cast<size_t>(j)][static_cast<size_t>(r) - 1];
      a->Neighbour[2] = b;
      b->Neighbour[2] = a;
    }
  shell.FacetsTail = tail;
  shell.FacetCount = f.FacetTotal = kRegions * kChain;
  shell.VertexCount = f.VertexTotal = 3 * kRegions * kChain;
  g.Scene.Data3DLoaded = true;

  TWriteOptions o;
  o.SmoothGroups = true;
  o.SmoothAngle = 1;  // the chains are smooth, every link between regions is sharp
  TStatus status;
  const std::string bytes = Write3DS(o, status);
  ASSERT_TRUE(status.Ok());
  // The smoothing masks are the last 4 bytes per face of the file.
  const size_t faces = kRegions * kChain;
  ASSERT_GT(bytes.size(), 4 * faces);
  const size_t first = bytes.size() - 4 * faces;
  for (int r = 0; r < kRegions; ++r)
    for (int j = 0; j < kChain; ++j) {
      uint32_t mask;
      std::memcpy(&mask, bytes.data() + first + 4 * (static_cast<size_t>(r) * kChain + j), 4);
      ASSERT_EQ(mask, 1u << r) << "region " << r << ", facet " << j;
    }
}

// ---- Other readers ------------------------------------------------------------------------------

// The sample of the readers: named shells, materials of both passes, a split shell.
void ReaderSample() {
  AddMaterial(1, 0, 0);
  AddMaterial(0, 0.5f, 1);
  AddMaterial(0.25f, 0.75f, 0.125f);
  NamedShells({{Octahedron({0, 0, 0}), "Bolt"},
               {Box({3, 3, 3}, {4, 5, 6}), "bolt"},
               {Grid(200, 170, 9), "Plate"}});  // 68,000 facets: two objects
  TFileSet& f = g.Scene.Files[1];
  PaintShell(f.Shells[1], [](int i) { return i < 4 ? 1 : 2; });
  PaintShell(f.Shells[2], [](int) { return 3; });
  f.Shells[2].Transparent = 1;
  PaintShell(f.Shells[3], [](int) { return 2; });
}

// The program's 3DS reader reads the objects back as shells with their names, facets and
// colours.
TEST_F(PublishTest, ThreeDsReadsBackThroughTheProgramsReader) {
  ReaderSample();
  const std::string path = Path("sample.3ds");
  ASSERT_TRUE(SaveFileByType(MakeSaveRequest(1, TWriterId::Studio3ds, path), false).Ok())
      << MessagesText();
  ResetProgramState();
  ASSERT_EQ(Load(path), 1) << MessagesText();
  const TFileSet& f = g.Scene.Files[1];
  std::map<std::string, std::pair<int, std::set<std::string>>> shells;
  for (int s = 1; s <= f.ShellCount; ++s) {
    auto& entry = shells[f.Shells[s].Name];
    entry.first += f.Shells[s].FacetCount;
    for (const TFacet* t = f.Shells[s].Facets; t; t = t->Next) {
      const TSceneMaterial& m = g.Scene.Materials[t->Material];
      char c[48];
      std::snprintf(c, sizeof c, "%d %d %d", int(std::lround(m.Red * 255)),
                    int(std::lround(m.Green * 255)), int(std::lround(m.Blue * 255)));
      entry.second.insert(c);
    }
  }
  using TShellRead = std::pair<int, std::set<std::string>>;
  const std::map<std::string, TShellRead> expected = {{"Bolt", {8, {"255 0 0", "0 128 255"}}},
                                                      {"bolt:1", {12, {"64 191 32"}}},
                                                      {"Plate:1", {65500, {"0 128 255"}}},
                                                      {"Plate:2", {2500, {"0 128 255"}}}};
  EXPECT_EQ(shells, expected);
  EXPECT_EQ(f.FacetTotal, 8 + 12 + 68000);
}

// assimp reads the same file with the same face total and material names. (It names the
// objects of a file without a key framer section "3DSMesh_0", "3DSMesh_1"...: the object names
// are compared with the program's own reader above.)
TEST_F(PublishTest, ThreeDsIsReadByAssimpWithTheSameFacesAndMaterials) {
  if (!HaveTool("assimp")) VX_MISSING("assimp-utils is not installed");
  ReaderSample();
  const std::string path = Path("sample.3ds");
  TWriteReport report;
  ASSERT_TRUE(RunWriter(g.Scene, MakeSaveRequest(1, TWriterId::Studio3ds, path), report).Ok());
  const TToolRun run = RunTool("assimp info " + ShellQuote(path));
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_NE(run.Output.find("\nFaces:              68020\n"), std::string::npos) << run.Output;
  std::set<std::string> materials;
  for (size_t at = run.Output.find("Named Materials:"); at != std::string::npos;) {
    at = run.Output.find("\n    '", at);
    if (at == std::string::npos) break;
    const size_t end = run.Output.find('\'', at + 6);
    materials.insert(run.Output.substr(at + 6, end - at - 6));
    at = end;
  }
  EXPECT_EQ(materials, (std::set<std::string>{"000000001S", "000000002S", "000000003T"}))
      << run.Output;
  // Its meshes (one per object and material) hold the objects' faces.
  int meshes = 0;
  for (size_t at = 0; (at = run.Output.find(" / 0 / ", at)) != std::string::npos; ++at) ++meshes;
  EXPECT_EQ(meshes, 5) << run.Output;
}

}  // namespace
}  // namespace vx::test
