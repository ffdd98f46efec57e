/*
 * Checks the VRML and Inventor reader from input text through to the finished scene. A test feeds
 * text from memory or files from a temporary folder to the reader, then builds the mesh if the
 * read reported no failure, and inspects the global scene, the load flags and the messages caught
 * by scripted UI hooks. Expected figures for the large sample models come from a small counter
 * that works on the raw text and shares no code with the reader. Because the reader works on
 * global state, a test that loads more than once resets that state before each further load, and
 * clears the recorded messages where it checks them.
 */
#include "import/vrml/vrml_reader.h"
#include "import/common/intake.h"
#include "import/vrml/vrml_tree.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "support/fixture_seeds.h"
#include "support/mesh_fixtures.h"
#include "support/require.h"
#include "support/scene_check.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

// Fixture that owns the scripted UI hooks and a temporary folder made on demand. Load and LoadFile
// differ only in where the text comes from; both return the number of the new file record, which
// the tests use to index g.Scene.Files.
class VrmlReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // The hooks are reached through a global pointer to this fixture's member. They stay installed
    // when a test calls ResetProgramState again halfway, which is why such tests clear
    // hooks_.Messages themselves.
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    // hooks_ dies with the fixture, so the global pointer has to be dropped here or it would
    // dangle into the next test.
    SetUiHooks(nullptr);
    ResetProgramState();
    // The fixture files are handed over as seeds before the folder is deleted; the other order
    // would leave nothing to keep. dir_ is empty when the test wrote no files, and then both steps
    // are skipped.
    if (!dir_.empty()) test::KeepFixturesAsSeeds(dir_.string());
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Loads text named `path` into a new file record and builds its mesh as the loader does.
  int Load(const std::string& text, const std::string& path = "part.wrl",
           int kind = kVrmlKindVRML) {
    test::KeepSeed(fs::path(path).filename().string(), text);
    // The record takes the path's stem as its name, so "motor_a.wrl" gives a file named "motor_a".
    // Tests of name clean-up depend on this.
    const int file = test::NewTestFile(fs::path(path).stem().string().c_str());
    TMemorySource src(text.data(), text.size());
    // Cleared first so that Finish sees the outcome of this read and not that of an earlier one.
    g.Load.LoadSucceeded = false;
    ReadVRMLFrom(src, path, kind);
    Finish(file);
    return file;
  }
  int LoadFile(const fs::path& path) {
    const int file = test::NewTestFile(path.stem().string().c_str());
    g.Load.LoadSucceeded = false;
    ReadVRML(path.string());
    Finish(file);
    return file;
  }
  void Finish(int file) {
    // Both flags are needed: a rejected file still ends with LoadSucceeded true, as
    // FailuresAndWarnings expects, and only LoadFailureReported tells that there is nothing to
    // build.
    if (g.Load.LoadSucceeded && !g.Load.LoadFailureReported) BuildMesh(file);
  }
  fs::path TempDir() {
    // The folder is created at the first call and reused afterwards. It is named after the running
    // test, so the first call must come from inside a test. Deleting the path beforehand clears
    // leftovers of a run that ended before TearDown.
    if (dir_.empty()) {
      dir_ = test::ProcessTempPath(std::string("vx_vrml_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
      fs::remove_all(dir_);
      fs::create_directories(dir_);
    }
    return dir_;
  }
  void Write(const fs::path& rel, const std::string& text) {
    const fs::path p = TempDir() / rel;
    // rel may contain subfolders, as in "sub/wheel.wrl", and an output stream does not create
    // missing directories.
    fs::create_directories(p.parent_path());
    // Binary mode keeps line ends as given. The stream is a temporary, so the file is flushed and
    // closed at the end of this statement and can be loaded at once.
    std::ofstream(p, std::ios::binary) << text;
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : hooks_.Messages) out.push_back(m.Text);
    return out;
  }
  bool HasMessageContaining(const std::string& part) const {
    for (const auto& m : hooks_.Messages)
      if (m.Text.find(part) != std::string::npos) return true;
    return false;
  }
  std::multiset<std::string> ShellNames(int file) const {
    // A multiset makes comparisons independent of shell order while still noticing a name that
    // occurs twice.
    std::multiset<std::string> out;
    // Shells are numbered from 1, so the loop runs up to and including ShellCount.
    for (int s = 1; s <= g.Scene.Files[file].ShellCount; ++s)
      out.insert(g.Scene.Files[file].Shells[s].Name);
    return out;
  }
  TScriptedHooks hooks_;
  fs::path dir_;
};

// A triangle at height z as a VRML 2.0 shape.
std::string Tri2(float z, float x = 0) {
  // The corners are (x,0,z), (x+1,0,z) and (x,1,z). Two such triangles share no point when z
  // differs or x differs by more than 1, so Tri2(0) and Tri2(0, 5) form two separate pieces.
  std::ostringstream s;
  s << "Shape { geometry IndexedFaceSet {\n  coord Coordinate { point [ " << x << " 0 " << z << ", "
    << x + 1 << " 0 " << z << ", " << x << " 1 " << z << " ] }\n  coordIndex [ 0 1 2 -1 ]\n} }\n";
  return s.str();
}

// Must come first in the text, since the reader tells the format by it. It is a plain char array,
// so one side of each + has to be a std::string; that is why many uses wrap it.
const char kHeader2[] = "#VRML V2.0 utf8\n";

// ---- Samples, counted independently --------------------------------------------------------

struct TSampleCount {
  // Counted after triangles without area are dropped, to match the facets that reach the scene.
  int64_t Triangles = 0;
  int Components = 0;
  // Holds the text after the field name, not parsed numbers, so "1 0 0" and "1.0 0 0" would count
  // as two colours.
  std::set<std::string> Diffuse;
};

std::vector<double> Numbers(const std::string& s) {
  // Splits at blanks, commas, tabs and line ends. A token that does not start with a number is
  // stored as 0 and not skipped, so the positions of later values do not shift. "1,, 2" gives two
  // values, because runs of separators are passed over together.
  std::vector<double> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == ',' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t'))
      ++i;
    size_t j = i;
    while (j < s.size() &&
           !(s[j] == ' ' || s[j] == ',' || s[j] == '\n' || s[j] == '\r' || s[j] == '\t'))
      ++j;
    if (j > i) {
      double v = 0;
      std::from_chars(s.data() + i, s.data() + j, v);
      out.push_back(v);
    }
    i = j;
  }
  return out;
}

// The bracketed lists after every occurrence of `field` followed by '['.
std::vector<std::vector<double>> Lists(const std::string& text, const std::string& field) {
  std::vector<std::vector<double>> out;
  // The search resumes one character after the last hit, so a name without a bracket behind it is
  // passed over by the continue below and the scan still moves forward.
  for (size_t p = text.find(field); p != std::string::npos; p = text.find(field, p + 1)) {
    size_t q = p + field.size();
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
    if (q >= text.size() || text[q] != '[') continue;
    // If the closing bracket is absent, find returns npos and substr runs to the end of the text,
    // so the list holds whatever follows.
    const size_t e = text.find(']', q);
    out.push_back(Numbers(text.substr(q + 1, e - q - 1)));
  }
  return out;
}

// Triangles a fan over each face gives, dropping those without area; connected pieces by
// edges matched pairwise in facet order (per face set, by exact coordinates); distinct diffuse
// colours as written.
TSampleCount CountSample(const std::string& text) {
  TSampleCount c;
  const auto points = Lists(text, "point");
  const auto faces = Lists(text, "coordIndex");
  // The n-th coordinate list is taken to belong to the n-th index list. This holds only if each
  // face set writes its own points and no other node has a point list.
  EXPECT_EQ(points.size(), faces.size());
  // Union-find over triangle numbers: parent[x] == x marks the root of a connected piece. find
  // shortens the path as it returns, and is a std::function because a lambda declared with auto
  // could not call itself by name here.
  std::vector<int> parent;
  std::function<int(int)> find = [&](int x) {
    return parent[x] == x ? x : parent[x] = find(parent[x]);
  };
  // The key starts with the face set's number k, so edges at the same place in two face sets do
  // not join them. The value lists the triangles still waiting for a partner on that edge.
  std::map<std::tuple<size_t, float, float, float, float, float, float>, std::vector<int>> edges;
  for (size_t k = 0; k < faces.size() && k < points.size(); ++k) {
    const auto& p = points[k];
    auto at = [&](int i) {
      // Corner i occupies three consecutive values, so corner 2 reads entries 6 to 8; i must lie
      // within the list. Narrowing to float makes points equal here when they are equal in single
      // precision.
      return std::array<float, 3>{float(p[3 * i]), float(p[3 * i + 1]), float(p[3 * i + 2])};
    };
    std::vector<int> face;
    auto flush = [&] {
      // Fans from the first corner: 0 1 2 3 gives triangles 0 1 2 and 0 2 3, which share edge 0-2
      // and so form one piece. With fewer than three corners the loop does not run, so an empty
      // face is harmless.
      for (size_t i = 1; i + 1 < face.size(); ++i) {
        const auto a = at(face[0]), b = at(face[i]), d = at(face[i + 1]);
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double vx = d[0] - a[0], vy = d[1] - a[1], vz = d[2] - a[2];
        // The three terms are the cross product of two sides; all zero means the corners are
        // collinear or coincide. Such a triangle gets no number, so it cannot link its neighbours
        // either.
        if (uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0) continue;
        const int id = int(parent.size());
        parent.push_back(id);
        ++c.Triangles;
        const std::array<float, 3> corner[3] = {a, b, d};
        for (int e = 0; e < 3; ++e) {
          auto u = corner[e], w = corner[(e + 1) % 3];
          // Neighbouring triangles usually run along a shared edge in opposite directions.
          // Ordering the ends gives both directions the same key.
          if (w < u) std::swap(u, w);
          // An edge links with the oldest unmatched edge of the same place; both are then
          // used up, so a third facet on an edge waits for a fourth.
          auto& waiting = edges[std::make_tuple(k, u[0], u[1], u[2], w[0], w[1], w[2])];
          if (waiting.empty()) {
            waiting.push_back(id);
          } else {
            // Joins the roots, not the triangles themselves, so whole pieces merge even when both
            // sides already have several members.
            parent[find(id)] = find(waiting.front());
            waiting.erase(waiting.begin());
          }
        }
      }
      face.clear();
    };
    for (double v : faces[k]) {
      if (v < 0)
        flush();
      else
        face.push_back(int(v));
    }
    // Picks up a last face that has no closing -1. After a normal list the face is already empty
    // and this adds nothing.
    flush();
  }
  // One root remains per piece: parents {0, 0, 2} count as two components.
  for (size_t i = 0; i < parent.size(); ++i) c.Components += find(int(i)) == int(i);
  // The offset 12 is the length of "diffuseColor". The value runs to the end of its line, so
  // anything else on that line becomes part of the colour's text.
  for (size_t p = text.find("diffuseColor"); p != std::string::npos;
       p = text.find("diffuseColor", p + 1))
    c.Diffuse.insert(text.substr(p + 12, text.find('\n', p) - p - 12));
  return c;
}

TEST_F(VrmlReader, SampleModels) {
  const fs::path folder = "/usr/share/assimp/models/WRL";
  if (!fs::exists(folder)) VX_MISSING("assimp-testmodels is not installed");
  for (const char* name : {"Wuson.wrl", "MotionCaptureROM.WRL"}) {
    SCOPED_TRACE(name);
    // SetUp runs once per test, not once per model, so the state and messages of the first model
    // have to be cleared here.
    ResetProgramState();
    hooks_.Messages.clear();
    std::ifstream in(folder / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    ASSERT_EQ(text.find("TextureCoordinate"), std::string::npos);  // every point list is geometry
    const TSampleCount expected = CountSample(text);
    // Guards against a counter that found nothing, in which case the comparisons below would prove
    // little.
    ASSERT_GT(expected.Triangles, 100);
    const int file = LoadFile(folder / name);
    ASSERT_TRUE(g.Load.LoadSucceeded);
    EXPECT_FALSE(g.Load.LoadFailureReported);
    EXPECT_TRUE(hooks_.Messages.empty())
        << (hooks_.Messages.empty() ? "" : hooks_.Messages[0].Text);
    EXPECT_EQ(g.Scene.Files[file].FacetTotal, expected.Triangles);
    // No named groups: shells come from connectivity.
    EXPECT_EQ(g.Scene.Files[file].ShellCount, expected.Components);
    // With no diffuse colour written, one material is still expected in the scene.
    EXPECT_EQ(g.Scene.MaterialCount, expected.Diffuse.empty() ? 1 : int(expected.Diffuse.size()));
    EXPECT_EQ(g.Scene.Files[file].SourceKind, 5);
    EXPECT_SCENE_SOUND(file);
  }
}

// ---- Shells from groups ----------------------------------------------------------------------

TEST_F(VrmlReader, ShellsFromGroups) {
  // Two triangles 5 apart along x. They become two shells under the connectivity split but stay
  // one shell inside a named group, which shows which rule was used.
  const std::string two_apart = Tri2(0) + Tri2(0, 5);
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    std::multiset<std::string> shells;  // empty names: shells of the connectivity split
    const char* file_name_after;
    int facets;
  } cases[] = {
      {"no groups: split by connectivity", "part", kHeader2 + two_apart, {"", ""}, "part", 2},
      {"a single named group is split by connectivity too",
       "part",
       kHeader2 + ("DEF Model=Only Group { children [\n" + two_apart + "] }\n"),
       {"", ""},
       "part",
       2},
      {"one shell per named group",
       "part",
       kHeader2 + ("DEF Model=A Group { children [\n" + two_apart + "] }\n") +
           "DEF Shell=B Group { children [\n" + Tri2(3) + "] }\n",
       {"A", "B"},
       "part",
       3},
      {"a name ending in _a is cut",
       "motor_a",
       kHeader2 + ("DEF Model=Engine_a Group { children [\n" + Tri2(0) + "] }\n") +
           "DEF Model=Piston_p:2 Group { children [\n" + Tri2(3) + "] }\n",
       {"Engine", "Piston:2"},
       "motor",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    const int file = Load(c.text, std::string(c.file) + ".wrl");
    ASSERT_TRUE(g.Load.LoadSucceeded);
    std::multiset<std::string> names = ShellNames(file);
    // An empty name in the expected set marks a connectivity split. Only the number of shells is
    // compared then, since those shells do carry names of their own.
    if (c.shells.count("")) {
      EXPECT_EQ(g.Scene.Files[file].ShellCount, int(c.shells.size()));
    } else {
      EXPECT_EQ(names, c.shells);
    }
    EXPECT_EQ(g.Scene.Files[file].Name, c.file_name_after);
    EXPECT_EQ(g.Scene.Files[file].FacetTotal, c.facets);
    EXPECT_SCENE_SOUND(file);
  }
}

TEST_F(VrmlReader, PartNameCleanUp) {
  // With lod set, the name is cleaned and gets a leading "-:-"; without it, "Bolt_PR2" passes
  // unchanged unless the file name ends in "_A". Endings are cut per path part and before an
  // instance number, so "Piston_p:2" becomes "Piston:2", and repeatedly, so "Cover_af3_af1"
  // becomes "Cover". A colon followed by letters is left alone, and "+:+" is turned into the "-:-"
  // separator.
  struct Case {
    const char* path;
    bool lod;
    const char* file_name;
    const char* group;
  } cases[] = {
      {"Engine_a-:-Piston_p:2", true, "x", "-:-Engine-:-Piston:2"},
      {"Bolt_PR2", true, "x", "-:-Bolt"},
      {"Cover_af3_af1", true, "x", "-:-Cover"},
      {"Part:abc", true, "x", "-:-Part:abc"},
      {" A +:+ B_p ", true, "x", "-:-A-:-B"},
      {"", true, "x", "-:-No Name"},
      {"", false, "x", "No Name"},
      {"Bolt_PR2", false, "x", "Bolt_PR2"},
      {"Bolt_PR2", false, "asm_A", "-:-Bolt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResetProgramState();
    test::NewTestFile(c.file_name);
    ResetImportGroups();
    StartImportGroup(c.path, c.lod);
    // Entry 0 exists before any group is started, so the group under test is entry 1.
    ASSERT_EQ(g.Load.ImportGroupNames.size(), 2u);
    EXPECT_EQ(g.Load.ImportGroupNames[1], c.group);
    EXPECT_EQ(g.Load.ImportGroupFirst[1], 1);
  }
}

// ---- Load state, scale and kinds -------------------------------------------------------------

TEST_F(VrmlReader, LoadStateAndScale) {
  const std::string iv =
      "#Inventor V2.1 ascii\nSeparator {\n  Coordinate3 { point [ 0 0 0, 0.5 0 0, 0 0.5 0 ] }\n"
      "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n}\n";
  const int file = Load(iv, "small.iv", kVrmlKindInventor);
  EXPECT_TRUE(g.Load.LoadSucceeded);
  EXPECT_FALSE(g.Load.LoadFailureReported);
  EXPECT_EQ(g.Scene.Files[file].FacetTotal, 1);
  EXPECT_EQ(g.Scene.Files[file].SourceKind, 5);
  EXPECT_EQ(g.Scene.Files[file].SaveKind, 2);
  EXPECT_EQ(g.Scene.Files[file].DirectSave, 0);
  EXPECT_EQ(g.Load.LoadFlags, 17);
  EXPECT_EQ(g.Load.ImportScaleFactor, 1000.0f);  // 0.5 units wide: scaled after loading
  ASSERT_FALSE(hooks_.StatusTexts.empty());
  EXPECT_EQ(hooks_.StatusTexts.front(), "Loading IV File");

  ResetProgramState();
  // This triangle is 1 unit wide and keeps factor 1, while the 0.5 unit one above gets 1000. The
  // two cases bracket the size at which scaling sets in.
  Load(std::string(kHeader2) + Tri2(0), "big.wrl");
  EXPECT_EQ(g.Load.ImportScaleFactor, 1.0f);
}

TEST_F(VrmlReader, FailuresAndWarnings) {
  // In the corner case the points are 0 to 2, so face 0 1 3 is the one counted in the warning; the
  // face with -7 is dropped without being counted. In the bad number case two of three faces
  // remain, as points 0, 1 and 4 lie on the x axis and span no area.
  struct Case {
    const char* name;
    std::string text;
    bool failure;
    std::vector<std::string> messages;  // each must appear in some message
    int facets;
  } cases[] = {
      {"binary Inventor",
       "#Inventor V2.1 binary\n\x01\x02",
       true,
       {"Sorry. This File is not supported."},
       0},
      {"not a VRML file",
       "solid x\nfacet normal 0 0 1\n",
       true,
       {"Sorry. This File is not supported."},
       0},
      {"deep nesting",
       std::string(kHeader2) + std::string(100000, '['),
       true,
       {"nested deeper than 512", "Sorry. This File is not supported."},
       0},
      {"corners beyond the point list",
       std::string(kHeader2) + "Shape { geometry IndexedFaceSet {\n"
                               "  coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                               "  coordIndex [ 0 1 2 -1 0 1 3 -1 2 1 -7 -1 ]\n} }\n",
       false,
       {"1 triangles with corner numbers beyond the point list."},
       1},
      {"unknown USE",
       std::string(kHeader2) +
           "DEF A Group { }\nShape { appearance USE Nothing\n geometry USE B }\n" + Tri2(0),
       false,
       {"USE of an unknown name \"Nothing\""},
       1},
      {"unterminated brackets keep what was read",
       std::string(kHeader2) + Tri2(0) +
           "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 1 2",
       false,
       {},
       1},
      {"bad numbers",
       std::string(kHeader2) +
           "Shape { geometry IndexedFaceSet {\n"
           "  coord Coordinate { point [ 0 -- 0, 1e 0 0, 0 1.2.3 0, e e e, 1e999 0 0 ] }\n"
           "  coordIndex [ 0 1 2 -1 0 1 4 -1 3 1 2 -1 ]\n} }\n",
       false,
       {},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    hooks_.Messages.clear();
    const int file = Load(c.text);
    // True for the failing cases too: this flag does not tell a rejected file from an accepted
    // one.
    EXPECT_TRUE(g.Load.LoadSucceeded);
    EXPECT_EQ(g.Load.LoadFailureReported, c.failure);
    for (const std::string& m : c.messages) EXPECT_TRUE(HasMessageContaining(m)) << m;
    // An empty list demands silence, whereas a filled one allows further messages besides those
    // listed.
    if (c.messages.empty()) {
      EXPECT_TRUE(hooks_.Messages.empty());
    }
    // After a failure Finish builds no mesh, so facets are checked only for loads that went
    // through.
    if (!c.failure) {
      EXPECT_EQ(g.Scene.Files[file].FacetTotal, c.facets);
      EXPECT_SCENE_SOUND(file);
    }
  }
}

TEST_F(VrmlReader, EscCancelsTheLoad) {
  // One scripted Esc press and one queued Yes. A confirmed cancel sets the failure flag as well,
  // which keeps Finish from building a mesh out of a partial read.
  hooks_.EscPresses = 1;
  hooks_.Answers.push_back(mrYes);
  Load(std::string(kHeader2) + Tri2(0) + Tri2(1));
  EXPECT_TRUE(g.Load.LoadCancelled);
  EXPECT_TRUE(g.Load.LoadFailureReported);
}

TEST_F(VrmlReader, EveryPrefixLoadsCleanly) {
  const std::string full =
      std::string(kHeader2) +
      "DEF Model=Body Group { children [\n"
      "  Transform { translation 1 2 3 rotation 0 1 0 0.5 scale 2 2 2 children [\n"
      "    Shape {\n"
      "      appearance Appearance { material DEF M Material { diffuseColor 1 0 0 } }\n"
      "      geometry IndexedFaceSet {\n"
      "        coord DEF C Coordinate { point [ 0 0 0, 2 0 0, 2 2 0, 1 1 0, 0 2 0 ] }\n"
      "        normal Normal { vector [ 0 0 1 ] }\n"
      "        color Color { color [ 1 0 0, 0 1 0 ] }\n"
      "        coordIndex [ 0 1 2 3 4 -1 0 1 3 -1 ]\n"
      "        normalIndex [ 0 0 0 -1 ]\n"
      "        colorIndex [ 1 0 ]\n"
      "        colorPerVertex FALSE\n"
      "      }\n"
      "    }\n"
      "  ] }\n"
      "  LOD { level [ Shape { appearance Appearance { material USE M }\n"
      "    geometry IndexedFaceSet {\n        coord USE C\n        coordIndex [ 0 1 2 -1 ]\n      "
      "} } ] }\n"
      "] }\n";
  // Runs up to and including the full length, so the last round loads the complete text. Round 0
  // passes an empty source, whose data pointer may be null.
  for (size_t n = 0; n <= full.size(); ++n) {
    ResetProgramState();
    hooks_.Messages.clear();
    // Load is bypassed because a std::string keeps a terminating zero behind its text, which would
    // hide a read one past the end.
    std::vector<char> prefix(full.begin(), full.begin() + long(n));  // exact size for ASan
    const int file = test::NewTestFile("part");
    TMemorySource src(prefix.data(), prefix.size());
    ReadVRMLFrom(src, "part.wrl");
    Finish(file);
    ASSERT_TRUE(g.Load.LoadSucceeded) << n;
    // Five is the facet count of the whole text, so a cut text must not yield more than that.
    EXPECT_LE(g.Scene.Files[file].FacetTotal, 5) << n;
    if (!g.Load.LoadFailureReported) {
      EXPECT_SCENE_SOUND(file);
    }
  }
  // No reset follows the last round, so its scene is still there. Each round starts from a reset
  // state, which makes its file record number 1.
  EXPECT_EQ(g.Scene.Files[1].FacetTotal, 5);  // the whole file: three from the polygon, one, one
}

// ---- Inline files ----------------------------------------------------------------------------

TEST_F(VrmlReader, InlinesResolveAgainstTheNamingFile) {
  // The wheel is included twice, so its shells are numbered. The body's url reaches the file as
  // two backslashes, an escaped single one, and must work as a folder separator.
  Write("main.wrl",
        std::string(kHeader2) +
            "Inline { url \"sub/wheel.wrl\" }\n"
            "Transform { translation 10 0 0 children [ Inline { url \"sub/wheel.wrl\" } ] }\n"
            "Inline { url \"sub\\\\body.wrl\" }\n");
  Write("sub/wheel.wrl", std::string(kHeader2) + Tri2(1));
  Write("sub/body.wrl", std::string(kHeader2) + Tri2(2) + "Inline { url \"axle.wrl\" }\n");
  Write("sub/axle.wrl", std::string(kHeader2) + Tri2(3));
  Write("axle.wrl", std::string(kHeader2) + Tri2(100));  // must not be found from sub/body.wrl
  const int file = LoadFile(TempDir() / "main.wrl");
  ASSERT_TRUE(g.Load.LoadSucceeded);
  EXPECT_FALSE(g.Load.LoadFailureReported);
  EXPECT_TRUE(hooks_.Messages.empty()) << (hooks_.Messages.empty() ? "" : hooks_.Messages[0].Text);
  EXPECT_EQ(g.Scene.Files[file].FacetTotal, 4);
  EXPECT_EQ(ShellNames(file), (std::multiset<std::string>{"wheel:1", "wheel:2", "body", "axle"}));
  for (int s = 1; s <= g.Scene.Files[file].ShellCount; ++s) {
    const TShell& sh = g.Scene.Files[file].Shells[s];
    // The decoy axle.wrl in the top folder lies at z 100, so a shell reaching above 50 would mean
    // the name was resolved against the wrong folder.
    EXPECT_LT(sh.BoxMax.Z, 50.0f);
    if (sh.Name == "axle") {
      EXPECT_EQ(sh.Path, "body-:-");
    }
    if (sh.Name == "wheel:2") {
      // The wheel starts at x 0, and the Transform around its second use moves it by 10.
      EXPECT_EQ(sh.BoxMin.X, 10.0f);
    }
  }
  EXPECT_SCENE_SOUND(file);
}

TEST_F(VrmlReader, InlineCyclesAndDepthAreRefused) {
  Write("a.wrl", std::string(kHeader2) + Tri2(1) + "Inline { url \"b.wrl\" }\n");
  Write("b.wrl", std::string(kHeader2) + Tri2(2) + "Inline { url \"a.wrl\" }\n");
  Write("self.wrl", std::string(kHeader2) + Tri2(3) + "Inline { url \"./self.wrl\" }\n");
  // Gives chain0 to chain25, longer than the depth limit, so loading stops at the limit and not at
  // the end of the chain.
  for (int i = 0; i < 25; ++i)
    Write("chain" + std::to_string(i) + ".wrl", std::string(kHeader2) + Tri2(float(i)) +
                                                    "Inline { url \"chain" + std::to_string(i + 1) +
                                                    ".wrl\" }\n");
  Write("chain25.wrl", std::string(kHeader2) + Tri2(25));
  struct Case {
    const char* file;
    int facets;
    const char* message;
  } cases[] = {
      {"a.wrl", 2, "Inline file \"a.wrl\" refused: it includes itself"},
      {"self.wrl", 1, "Inline file \"./self.wrl\" refused: it includes itself"},
      {"chain0.wrl", 1 + kVrmlMaxInlineDepth, "inline files refused: nested deeper than 16"},
  };
  // A refused inline only drops that file; the geometry read before it stays. Thus a.wrl yields
  // its own triangle and the one from b.wrl, and chain0.wrl yields its own plus one for each of
  // the 16 allowed levels. "./self.wrl" shows that the same file is recognised under another
  // spelling.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ResetProgramState();
    hooks_.Messages.clear();
    const int file = LoadFile(TempDir() / c.file);
    ASSERT_TRUE(g.Load.LoadSucceeded);
    EXPECT_FALSE(g.Load.LoadFailureReported);
    EXPECT_EQ(g.Scene.Files[file].FacetTotal, c.facets);
    EXPECT_TRUE(HasMessageContaining(c.message)) << c.message;
    EXPECT_SCENE_SOUND(file);
  }
}

TEST_F(VrmlReader, MissingInlineAsks) {
  Write("main.wrl", std::string(kHeader2) + Tri2(1) + "Inline { url \"gone.wrl\" }\n" +
                        "Inline { url \"http://example.com/remote.wrl\" }\n" + Tri2(5));
  // Yes twice: the load goes on without them.
  hooks_.Answers = {mrYes, mrYes};
  int file = LoadFile(TempDir() / "main.wrl");
  EXPECT_FALSE(g.Load.LoadFailureReported);
  EXPECT_EQ(g.Scene.Files[file].FacetTotal, 2);
  const std::vector<std::string> asked = MessageTexts();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "gone.wrl does not exist! Continue loading?");
  EXPECT_EQ(asked[1], "http://example.com/remote.wrl does not exist! Continue loading?");
  EXPECT_EQ(hooks_.Messages[0].Caption, "Error");
  // The missing files name no group, so none is numbered or announced: the facets stay with the
  // file and are split by connectivity, as without the inlines.
  EXPECT_FALSE(g.Load.ShellsPrebuilt);
  EXPECT_EQ(ShellNames(file), (std::multiset<std::string>{"Shell 1", "Shell 2"}));
  // No: the load fails.
  ResetProgramState();
  hooks_.Messages.clear();
  // A single No is enough to end the load, and the general refusal is then the last message.
  hooks_.Answers = {mrNo};
  LoadFile(TempDir() / "main.wrl");
  EXPECT_TRUE(g.Load.LoadFailureReported);
  EXPECT_EQ(MessageTexts().back(), "Sorry. This File is not supported.");
  // A file that cannot be opened.
  ResetProgramState();
  hooks_.Messages.clear();
  LoadFile(TempDir() / "nothing-here.wrl");
  EXPECT_TRUE(g.Load.LoadFailureReported);
  // Two messages are expected: the specific one about opening the file, then the general refusal
  // that other failures also end with.
  ASSERT_EQ(MessageTexts().size(), 2u);
  EXPECT_EQ(MessageTexts().front(), "Cannot open File.");
  EXPECT_EQ(hooks_.Messages.front().Caption, "Error opening File");
  EXPECT_EQ(hooks_.Messages.front().Type, TMsgDlgType::Error);
  EXPECT_EQ(MessageTexts().back(), "Sorry. This File is not supported.");
}

}  // namespace
}  // namespace vx
