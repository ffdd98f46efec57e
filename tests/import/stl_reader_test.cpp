#include "import/stl/stl_reader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/scene_free.h"
#include "support/fixture_seeds.h"
#include "support/mesh_fixtures.h"
#include "support/require.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- Fixture builders
// ----------------------------------------------------------------------------

void PutFloat(Bytes& b, float f) {
  uint8_t t[4];
  std::memcpy(t, &f, 4);
  b.insert(b.end(), t, t + 4);
}

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Tri {
  float v[9];
  uint16_t attr = 0;
};

// A binary STL block: 80-byte header (optionally "COLOR=" r g b), count, records.
Bytes StlBlock(const std::vector<Tri>& tris, int32_t count, const uint8_t* colour = nullptr) {
  Bytes b(80, ' ');
  if (colour) {
    std::memcpy(b.data() + 10, "COLOR=", 6);
    std::memcpy(b.data() + 16, colour, 3);
  }
  PutU32(b, static_cast<uint32_t>(count));
  for (const Tri& t : tris) {
    for (int i = 0; i < 3; ++i) PutFloat(b, 0);
    for (float f : t.v) PutFloat(b, f);
    b.push_back(static_cast<uint8_t>(t.attr));
    b.push_back(static_cast<uint8_t>(t.attr >> 8));
  }
  return b;
}

std::vector<Tri> Strip(int n, float z = 0) {
  std::vector<Tri> out;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    out.push_back({{x, 0, z, x + 1, 0, z, x, 1, z}});
  }
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Loads bytes through one reader into a new file record; builds the mesh when it succeeded.
template <class Reader>
int LoadBytes(const Bytes& data, Reader reader, const char* name = "part") {
  // Bytes of this family are seeds of each of its readers (gzip data only of the gzip reader).
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (data.size() >= 2 && data[0] == 0x1f && data[1] == 0x8b) {
    test::KeepSeed("part.slp.gz", bytes);
  } else {
    test::KeepSeed("part.stl", bytes);
    test::KeepSeed("part.slp", bytes);
  }
  const int file = test::NewTestFile(name);
  TMemorySource src(data.data(), data.size());
  g.Load.LoadSucceeded = false;
  reader(src);
  if (g.Load.LoadSucceeded) BuildMesh(file);
  return file;
}

class StlReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : hooks_.Messages) out.push_back(m.Text);
    return out;
  }
  TScriptedHooks hooks_;
};

const char kLengthMismatch[] = "File length does not match No. of Facets!";
const char kLoadError[] = "Error while loading File!";

// The reason a length message gives after its first line, or "" for no message.
std::string LengthMismatchReason(const std::vector<TScriptedHooks::Message>& messages) {
  for (const auto& m : messages)
    if (m.Text.rfind(kLengthMismatch, 0) == 0) {
      const size_t line = m.Text.find("\r\n");
      return line == std::string::npos ? "(no reason)" : m.Text.substr(line + 2);
    }
  return "";
}

// The count of a block against the bytes the file holds: a count is taken only where it fits the
// size; a negative or unknown one reads what the size holds; a further block is read only when
// its count fits the bytes left; every disagreement keeps what was read and says why.
TEST_F(StlReader, BinaryBlocksAndCounts) {
  struct Row {
    const char* name;
    Bytes data;
    int facets;
    const char* reason;  // the length message's second line; "" for no message
  } rows[] = {
      {"count matches", StlBlock(Strip(3), 3), 3, ""},
      {"count 0 reads the records present", StlBlock(Strip(4), 0), 4, ""},
      {"count -1 (0xFFFFFFFF) reads the records present", StlBlock(Strip(4), -1), 4, ""},
      {"count larger than the records: the file is cut short", StlBlock(Strip(2), 50), 2,
       "The header gives 50 facets, the file holds 2."},
      {"count 1,000,000 on three records", StlBlock(Strip(3), 1000000), 3,
       "The header gives 1000000 facets, the file holds 3."},
      {"6 extra bytes warn", StlBlock(Strip(2), 2) + Bytes(6, 0), 2, "6 bytes follow facet 2."},
      {"84 extra bytes warn", StlBlock(Strip(2), 2) + Bytes(84, 0), 2, "84 bytes follow facet 2."},
      {"5 extra bytes are tolerated", StlBlock(Strip(2), 2) + Bytes(5, 0), 2, ""},
      {"a second block follows", StlBlock(Strip(2), 2) + StlBlock(Strip(3, 5), 3), 5, ""},
      {"three blocks", StlBlock(Strip(2), 2) + StlBlock(Strip(3, 5), 3) + StlBlock(Strip(1, 9), 1),
       6, ""},
      {"a second block of count 0 reads the records present",
       StlBlock(Strip(2), 2) + StlBlock(Strip(3, 5), 0), 5, ""},
      {"a count below the records: the rest is no block of its own", StlBlock(Strip(6), 3), 3,
       "The 150 bytes after facet 3 are no further block of facets."},
      {"a second block whose count is too large is not read",
       StlBlock(Strip(2), 2) + StlBlock(Strip(3, 5), 4), 2,
       "The 234 bytes after facet 2 are no further block of facets."},
      {"a second block that leaves 6 bytes over is not read",
       StlBlock(Strip(2), 2) + StlBlock(Strip(3, 5), 3) + Bytes(6, 0), 2,
       "The 240 bytes after facet 2 are no further block of facets."},
      {"short last record",
       [] {
         Bytes b = StlBlock(Strip(3), 3);
         b.resize(b.size() - 20);
         return b;
       }(),
       2, "The header gives 3 facets, the file holds 2."},
      {"empty file", Bytes{}, 0, ""},
      {"header only: nothing is read and the length is reported", Bytes(84, 0), 0,
       "84 bytes follow facet 0."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    hooks_.Messages.clear();
    const int file = LoadBytes(r.data, ReadBinarySTLFrom);
    EXPECT_TRUE(g.Load.LoadSucceeded);
    EXPECT_EQ(g.Scene.Files[file].FacetTotal, r.facets);
    EXPECT_SCENE_SOUND(file);
    EXPECT_EQ(LengthMismatchReason(hooks_.Messages), r.reason);
    EXPECT_EQ(g.Scene.Files[file].SourceKind, 3);
    EXPECT_EQ(g.Scene.Files[file].SaveKind, 3);
    EXPECT_EQ(g.Scene.Files[file].DirectSave, 1);
  }
}

TEST_F(StlReader, ALoadAfterNewSceneReusesTheNodesItGaveBack) {
  // Load, New Scene, load the same file again: the second load finds its room in the nodes the
  // first one gave back, so the program's memory does not grow with every load.
  const Bytes data = StlBlock(Strip(100000), 100000);
  LoadBytes(data, ReadBinarySTLFrom);
  ASSERT_EQ(g.Scene.Files[1].FacetTotal, 100000);
  const size_t facets = gPools.Facets.CapacityCount();
  const size_t vertices = gPools.Vertices.CapacityCount();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClearScene();
    const int file = LoadBytes(data, ReadBinarySTLFrom);
    ASSERT_EQ(g.Scene.Files[file].FacetTotal, 100000);
    EXPECT_EQ(gPools.Facets.CapacityCount(), facets);
    EXPECT_EQ(gPools.Vertices.CapacityCount(), vertices);
  }
}

TEST_F(StlReader, EveryPrefixOfABinaryFileLoadsCleanly) {
  // Two blocks: a header and three records (bytes 0..234), a header and two records (..418).
  const Bytes full = StlBlock(Strip(3), 3) + StlBlock(Strip(2, 4), 2);
  ASSERT_EQ(full.size(), 418u);
  for (size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE(n);
    ResetProgramState();
    hooks_.Messages.clear();
    Bytes prefix(full.begin(),
                 full.begin() + static_cast<long>(n));  // exact size: ASan sees over-reads
    const int file = LoadBytes(prefix, ReadBinarySTLFrom);
    ASSERT_TRUE(g.Load.LoadSucceeded);
    // The direct rule: the first block reads the whole records present (up to its count) and
    // says so when they are fewer; the second is read only when it is whole. Anything else the
    // file holds beyond 5 bytes is reported.
    const int64_t len = static_cast<int64_t>(n);
    int records = 0;
    bool mismatch = len > 5;
    if (len > 84) {
      records = static_cast<int>(std::min<int64_t>((len - 84) / 50, 3));
      mismatch = (len - 84) / 50 < 3;
      if (records == 3) {
        mismatch = len - 234 > 5 && len != 418;
        if (len == 418) records = 5;
      }
    }
    EXPECT_EQ(g.Scene.Files[file].FacetTotal, records);
    EXPECT_EQ(!LengthMismatchReason(hooks_.Messages).empty(), mismatch);
    EXPECT_EQ(hooks_.Messages.size(), mismatch ? 1u : 0u);
    EXPECT_SCENE_SOUND(file);
  }
}

TEST_F(StlReader, BinaryColours) {
  const uint8_t grey[3] = {128, 128, 128};
  std::vector<Tri> tris = Strip(4);
  tris[0].attr = 0x8000;  // header colour
  tris[1].attr = 0x8000;
  tris[2].attr = 0x001F;  // pure red
  tris[3].attr = 0x7C00;  // pure blue
  const Bytes coloured = StlBlock(tris, 4, grey);

  int file = LoadBytes(coloured, ReadBinarySTLFrom);
  ASSERT_EQ(g.Scene.MaterialCount, 3);
  std::map<int, int> uses;
  for (int s = 1; s <= g.Scene.Files[file].ShellCount; ++s)
    for (TFacet* f = g.Scene.Files[file].Shells[s].Facets; f; f = f->Next) ++uses[f->Material];
  EXPECT_EQ(uses.size(), 3u);
  auto colour_of = [&](int material) {
    const auto& m = g.Scene.Materials[material];
    return std::make_tuple(m.Red, m.Green, m.Blue);
  };
  std::set<std::tuple<float, float, float>> colours;
  for (auto [m, n] : uses) colours.insert(colour_of(m));
  EXPECT_TRUE(colours.count({1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(colours.count({0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(colours.count({128 / 255.0f, 128 / 255.0f, 128 / 255.0f}));

  // Without the colour setting every facet gets the file colour.
  ResetProgramState();
  g.Settings.LoadColored = false;
  g.Settings.StlRandomColor = false;
  file = LoadBytes(coloured, ReadBinarySTLFrom);
  ASSERT_EQ(g.Scene.MaterialCount, 1);
  EXPECT_EQ(g.Scene.Materials[1].Red, 0.7f);
  EXPECT_EQ(g.Scene.Materials[1].Green, 0.825f);
}

TEST_F(StlReader, EachUncolouredSolidTakesTheNextPaletteColour) {
  const Bytes two = StlBlock(Strip(1), 1) + StlBlock(Strip(1, 3), 1);
  LoadBytes(two, ReadBinarySTLFrom);
  ASSERT_EQ(g.Scene.MaterialCount, 2);
  EXPECT_EQ(g.Scene.RandomColorIndex, 3);
  EXPECT_NE(g.Scene.Materials[1].Red, g.Scene.Materials[2].Red);
  EXPECT_EQ(g.Scene.Materials[1].Red, 181 / 255.0f);
}

TEST_F(StlReader, ColourTagAtTheEndOfTheHeaderIsNotReadPastIt) {
  Bytes b = StlBlock(Strip(1), 1);
  std::memcpy(b.data() + 74, "COLOR=", 6);  // its colour bytes would be the facet count
  LoadBytes(b, ReadBinarySTLFrom);
  EXPECT_EQ(g.Scene.MaterialCount, 1);  // treated as a file without header colour
}

TEST_F(StlReader, SingleShellRuleForNamesEndingInUnderscoreS) {
  std::vector<Tri> tris = Strip(1);
  Tri far{{10, 10, 10, 11, 10, 10, 10, 11, 10}};
  tris.push_back(far);
  const int file = LoadBytes(StlBlock(tris, 2), ReadBinarySTLFrom, "part_S");
  ASSERT_EQ(g.Scene.Files[file].ShellCount, 1);
  EXPECT_EQ(g.Scene.Files[file].Shells[1].Name, "All Facets");
  EXPECT_SCENE_SOUND(file);
  const int other = LoadBytes(StlBlock(tris, 2), ReadBinarySTLFrom, "parts");
  EXPECT_EQ(g.Scene.Files[other].ShellCount, 2);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const char kAsciiTwo[] =
    "solid demo\n"
    "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 "
    "1 0\n"
    "    endloop\n  endfacet\n"
    "  facet normal 0 0 1\r\n    outer loop\r\n      vertex 1 0 0\r\n      vertex 1 1 0\r\n      "
    "vertex 0 1 0\r\n"
    "    endloop\n  endfacet\n"
    "endsolid demo\n";

TEST_F(StlReader, AsciiFiles) {
  struct Row {
    const char* name;
    std::string text;
    bool succeeded;
    int facets;
  } rows[] = {
      {"two facets, mixed line ends", kAsciiTwo, true, 2},
      {"unreadable facet normal is tolerated",
       "solid x\nfacet normal a b c\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 "
       "0\nendloop\n",
       true, 1},
      {"cut off after the last keyword",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex", false, 0},
      {"garbage number inside a facet",
       "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 zz 0\nvertex 0 1 0\n",
       false, 0},
      {"garbage outside facets is skipped", "solid x\n@@@ 12 ?\nendsolid\n", true, 0},
      {"empty file", "", true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    hooks_.Messages.clear();
    const int file = LoadBytes(Text(r.text), ReadAsciiSTLFrom);
    EXPECT_EQ(g.Load.LoadSucceeded, r.succeeded);
    if (r.succeeded) {
      EXPECT_EQ(g.Scene.Files[file].FacetTotal, r.facets);
      EXPECT_TRUE(hooks_.Messages.empty());
    } else {
      ASSERT_EQ(hooks_.Messages.size(), 1u);
      EXPECT_EQ(hooks_.Messages[0].Text, kLoadError);
      EXPECT_EQ(g.Scene.RandomColorIndex, 1);  // the palette colour was given back
    }
  }
}

const char kSlp[] =
    "solid\nfacet\nnormal 0 0 1\nnormal 0 0 1\nnormal 0 0 1\nouter loop\n"
    "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
    "color 1 0 0\n"
    "facet\nnormal 0 0 1\nnormal 0 0 1\nnormal 0 0 1\nouter loop\n"
    "vertex 5 0 0\nvertex 6 0 0\nvertex 5 1 0\nendloop\nendfacet\nendsolid\n";

void ExpectSlpColours(int file) {
  ASSERT_EQ(g.Scene.Files[file].ShellCount, 2);
  std::vector<std::tuple<float, float, float>> colours;
  for (int s = 1; s <= 2; ++s) {
    const auto& m = g.Scene.Materials[g.Scene.Files[file].Shells[s].Facets->Material];
    colours.emplace_back(m.Red, m.Green, m.Blue);
  }
  EXPECT_EQ(colours[0], std::make_tuple(0.7f, 0.825f, 0.825f));  // before the first colour line
  EXPECT_EQ(colours[1], std::make_tuple(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(g.Scene.Files[file].Shells[1].Facets->NormalKind, kFacetCornerNormals);
}

TEST_F(StlReader, SlpColoursAndNormals) {
  const int file = LoadBytes(Text(kSlp), ReadSLPFrom);
  ASSERT_TRUE(g.Load.LoadSucceeded);
  EXPECT_EQ(g.Scene.Files[file].SourceKind, 2);
  EXPECT_EQ(g.Scene.Files[file].DirectSave, 0);
  ExpectSlpColours(file);
}

// gzip member with the given flags, name and comment, holding `text`.
Bytes Gzip(const std::string& text, uint8_t flags, const std::string& name = "", size_t extra = 0,
           bool break_data = false) {
  Bytes b = {0x1f, 0x8b, 8, flags, 0, 0, 0, 0, 0, 3};
  if (flags & 4) {
    b.push_back(static_cast<uint8_t>(extra));
    b.push_back(static_cast<uint8_t>(extra >> 8));
    b.insert(b.end(), extra, 'x');
  }
  if (flags & 8) {
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
  }
  if (flags & 16) {
    const std::string comment = "made by a test";
    b.insert(b.end(), comment.begin(), comment.end());
    b.push_back(0);
  }
  if (flags & 2) b.insert(b.end(), {0, 0});
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(compressBound(text.size()) + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (break_data) out.resize(out.size() / 2);
  b.insert(b.end(), out.begin(), out.end());
  PutU32(b, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                        static_cast<uInt>(text.size()))));
  PutU32(b, static_cast<uint32_t>(text.size()));
  return b;
}

TEST_F(StlReader, GzipSlpHeaders) {
  struct Row {
    const char* name;
    Bytes data;
    std::vector<int> answers;
    bool loaded;
    bool question;
  } rows[] = {
      {"plain member", Gzip(kSlp, 0), {}, true, false},
      {"name .slp, comment and header crc", Gzip(kSlp, 8 | 16 | 2, "part.slp"), {}, true, false},
      {"extra field longer than 255 bytes", Gzip(kSlp, 4 | 8, "part.slp", 300), {}, true, false},
      {"stored name PART.SLP asks; No loads it", Gzip(kSlp, 8, "PART.SLP"), {mrNo}, true, true},
      {"stored name PART.SLP asks; Yes cancels", Gzip(kSlp, 8, "PART.SLP"), {mrYes}, false, true},
      {"not gzip at all", Text(kSlp), {}, false, false},
      {"truncated header", Bytes{0x1f, 0x8b, 8}, {}, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    hooks_.Messages.clear();
    hooks_.Answers.assign(r.answers.begin(), r.answers.end());
    const int file = LoadBytes(r.data, [](TByteSource& s) { ReadSLPGzFrom(s); });
    EXPECT_TRUE(g.Load.LoadSucceeded);  // a bad header reads nothing; the dispatcher reports it
    EXPECT_EQ(g.Scene.Files[file].FacetTotal, r.loaded ? 2 : 0);
    if (r.loaded) ExpectSlpColours(file);
    EXPECT_EQ(!hooks_.Messages.empty(), r.question);
  }
}

TEST_F(StlReader, BrokenGzipDataIsAnError) {
  const int file = LoadBytes(Gzip(kSlp, 0, "", 0, true), [](TByteSource& s) { ReadSLPGzFrom(s); });
  EXPECT_FALSE(g.Load.LoadSucceeded);
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages.back().Text, kLoadError);
  (void)file;
}

// ---- The sample models of assimp-testmodels ----------------------------------------------------

const char kSamples[] = "/usr/share/assimp/models/STL/";

// Independent counts from the raw bytes: triangles kept after rounding to the 1e-7 grid, pieces
// connected through shared edges (the occurrences of one edge pair up in file order, so the third
// facet on an edge pairs with the fourth), and vertices per piece.
struct Expected {
  int facets = 0, shells = 0, vertices = 0;
};

Expected CountIndependently(const std::vector<std::array<std::array<float, 3>, 3>>& tris) {
  using P = std::tuple<float, float, float>;
  std::vector<std::array<P, 3>> kept;
  for (const auto& t : tris) {
    std::array<P, 3> c;
    for (int i = 0; i < 3; ++i) {
      float r[3];
      for (int k = 0; k < 3; ++k) r[k] = static_cast<float>(std::llrint(t[i][k] / 1e-7L) * 1e-7L);
      c[i] = {r[0], r[1], r[2]};
    }
    auto sub = [](const P& a, const P& b) {
      return std::array<double, 3>{std::get<0>(a) - std::get<0>(b), std::get<1>(a) - std::get<1>(b),
                                   std::get<2>(a) - std::get<2>(b)};
    };
    const auto e1 = sub(c[1], c[0]), e2 = sub(c[2], c[0]);
    const double cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2],
                 cz = e1[0] * e2[1] - e1[1] * e2[0];
    if (cx == 0 && cy == 0 && cz == 0) continue;
    kept.push_back(c);
  }
  std::vector<int> parent(kept.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> find = [&](int x) {
    return parent[x] == x ? x : parent[x] = find(parent[x]);
  };
  std::map<std::pair<P, P>, int> unpaired;
  for (size_t i = 0; i < kept.size(); ++i) {
    for (int j = 0; j < 3; ++j) {
      P a = kept[i][j], b = kept[i][(j + 1) % 3];
      if (b < a) std::swap(a, b);
      auto [it, fresh] = unpaired.emplace(std::make_pair(a, b), static_cast<int>(i));
      if (fresh) continue;
      parent[find(static_cast<int>(i))] = find(it->second);
      unpaired.erase(it);
    }
  }
  std::map<int, std::set<P>> piece_vertices;
  for (size_t i = 0; i < kept.size(); ++i)
    for (const P& p : kept[i]) piece_vertices[find(static_cast<int>(i))].insert(p);
  Expected e;
  e.facets = static_cast<int>(kept.size());
  e.shells = static_cast<int>(piece_vertices.size());
  for (const auto& [root, set] : piece_vertices) e.vertices += static_cast<int>(set.size());
  return e;
}

std::vector<std::array<std::array<float, 3>, 3>> BinaryTriangles(const Bytes& d) {
  std::vector<std::array<std::array<float, 3>, 3>> out;
  for (size_t at = 84; at + 50 <= d.size(); at += 50) {
    std::array<std::array<float, 3>, 3> t;
    for (int i = 0; i < 9; ++i) std::memcpy(&t[i / 3][i % 3], d.data() + at + 12 + 4 * i, 4);
    out.push_back(t);
  }
  return out;
}

std::vector<std::array<std::array<float, 3>, 3>> AsciiTriangles(const std::string& text) {
  std::vector<std::array<std::array<float, 3>, 3>> out;
  std::vector<std::array<float, 3>> corners;
  size_t at = 0;
  while ((at = text.find("vertex", at)) != std::string::npos) {
    at += 6;
    std::array<float, 3> p;
    const char* s = text.c_str() + at;
    char* end;
    for (float& v : p) {
      v = std::strtof(s, &end);
      s = end;
    }
    corners.push_back(p);
  }
  for (size_t i = 0; i + 3 <= corners.size(); i += 3)
    out.push_back({corners[i], corners[i + 1], corners[i + 2]});
  return out;
}

TEST_F(StlReader, SampleModelsLoadWithIndependentlyCheckedCounts) {
  if (!std::filesystem::exists(kSamples)) VX_MISSING("assimp-testmodels is not installed");
  struct Row {
    const char* file;
    bool binary;
  } rows[] = {{"Spider_binary.stl", true},
              {"Spider_ascii.stl", false},
              {"Wuson.stl", true},
              {"3DSMaxExport.STL", true},
              {"sphereWithHole.stl", false},
              {"triangle.stl", false},
              {"triangle_with_two_solids.stl", false},
              {"triangle_with_empty_solid.stl", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    ResetProgramState();
    hooks_.Messages.clear();
    Bytes data;
    ASSERT_TRUE(ReadWholeFile(std::string(kSamples) + r.file, data));
    const Expected e =
        r.binary ? CountIndependently(BinaryTriangles(data))
                 : CountIndependently(AsciiTriangles(std::string(data.begin(), data.end())));
    const int file =
        r.binary ? LoadBytes(data, ReadBinarySTLFrom) : LoadBytes(data, ReadAsciiSTLFrom);
    ASSERT_TRUE(g.Load.LoadSucceeded);
    EXPECT_TRUE(hooks_.Messages.empty());
    EXPECT_SCENE_SOUND(file);
    EXPECT_EQ(g.Scene.Files[file].FacetTotal, e.facets);
    EXPECT_EQ(g.Scene.Files[file].ShellCount, e.shells);
    EXPECT_EQ(g.Scene.Files[file].VertexTotal, e.vertices);
    EXPECT_GT(e.facets, 0);
  }
  // The two spiders are one model in two encodings: 1,368 records of which 56 are degenerate.
  ResetProgramState();
  Bytes a, b;
  ReadWholeFile(std::string(kSamples) + "Spider_ascii.stl", a);
  ReadWholeFile(std::string(kSamples) + "Spider_binary.stl", b);
  const int fa = LoadBytes(a, ReadAsciiSTLFrom);
  const int fb = LoadBytes(b, ReadBinarySTLFrom);
  EXPECT_EQ(g.Scene.Files[fa].FacetTotal, 1312);
  EXPECT_EQ(g.Scene.Files[fb].FacetTotal, 1312);
  EXPECT_EQ(g.Scene.Files[fa].VertexTotal, g.Scene.Files[fb].VertexTotal);
  EXPECT_EQ(g.Scene.Files[fa].ShellCount, g.Scene.Files[fb].ShellCount);
}

}  // namespace
}  // namespace vx
