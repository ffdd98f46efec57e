#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

class Intake : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    file_ = test::NewTestFile();
    InitVertexHash();
  }
  void TearDown() override {
    FreeVertexHash();
    ResetProgramState();
  }
  static TImportFacet Facet(TVector3 a, TVector3 b, TVector3 c) {
    TImportFacet f;
    f.Vertex1 = a;
    f.Vertex2 = b;
    f.Vertex3 = c;
    return f;
  }
  int RawFacetCount() const {
    int n = 0;
    for (TFacet* f = g.Scene.Files[file_].RawFacets; f; f = f->Next) ++n;
    return n;
  }
  int file_ = 0;
};

TEST_F(Intake, AcceptsAndRejects) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    TImportFacet facet;
    bool accepted;
  } rows[] = {
      {"plain", Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), true},
      {"a coordinate of 1e9 is accepted", Facet({1e9f, 0, 0}, {0, 1, 0}, {0, 0, 1}), true},
      {"1.0000001e9 rejects the facet", Facet({1.0000001e9f, 0, 0}, {0, 1, 0}, {0, 0, 1}), false},
      {"-1.0000001e9 rejects the facet", Facet({0, -1.0000001e9f, 0}, {0, 1, 0}, {0, 0, 1}), false},
      {"NaN is rejected", Facet({nan, 0, 0}, {1, 0, 0}, {0, 1, 0}), false},
      {"infinity is rejected", Facet({0, 0, 0}, {inf, 0, 0}, {0, 1, 0}), false},
      {"collinear corners", Facet({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), false},
      {"corners that round together", Facet({0, 0, 0}, {4e-8f, 0, 0}, {0, 1, 0}), false},
      {"tiny but non-zero cross product", Facet({0, 0, 0}, {1e-7f, 0, 0}, {0, 1e-7f, 0}), true},
  };
  const TVector3 none{};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(AddTriangle(kFacetFlat, r.facet, none, none, none, 1), r.accepted);
  }
  EXPECT_EQ(RawFacetCount(), 3);
  // On the 1e-7 grid the smallest cross product (1e-14) is above the normalisation limit.
  EXPECT_EQ(g.Scene.Files[file_].RawFacetsTail->Normal.Z, 1.0f);
}

TEST_F(Intake, RoundsWeldsAndStoresKinds) {
  const TVector3 n{0, 0, 1};
  ASSERT_TRUE(AddTriangle(kFacetImportNormals, Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), n, n, n, 4));
  // 1.00000003 rounds onto the 1e-7 grid point 1.0: the corner welds to (1, 0, 0).
  ASSERT_TRUE(AddTriangle(kFacetCornerNormals, Facet({1.00000003f, 0, 0}, {1, 1, 0}, {0, 1, 0}),
                          {0, 0, 2}, {0, 3, 0}, {4, 0, 0}, 5));
  const TFacet* f1 = g.Scene.Files[file_].RawFacets;
  const TFacet* f2 = f1->Next;
  EXPECT_EQ(f1->NormalKind, kFacetCornerNormals);  // kind 3 is stored as 2
  EXPECT_EQ(CornerNormalOf(*f1, 1).Z, 1.0f);
  EXPECT_EQ(f1->Material, 4);
  EXPECT_EQ(f2->Vertex[0], f1->Vertex[1]);
  EXPECT_EQ(f2->Vertex[2], f1->Vertex[2]);
  EXPECT_EQ(CornerNormalOf(*f2, 0).Z, 1.0f);  // corner normals are normalised
  EXPECT_EQ(CornerNormalOf(*f2, 1).Y, 1.0f);
  EXPECT_EQ(CornerNormalOf(*f2, 2).X, 1.0f);
  int vertices = 0;
  for (TVertex* v = g.Scene.Files[file_].RawVertices; v; v = v->Next) ++vertices;
  EXPECT_EQ(vertices, 4);
  EXPECT_TRUE(g.Load.FacetsAdded);
  EXPECT_TRUE(g.Scene.Data3DLoaded);
}

// Corners are rounded to the 1e-7 grid in extended precision; values from 1 up take a short
// way. Every float of [1, 2) (the narrowest spacing the short way takes), powers of two and their
// neighbours, the ends near 1e9 and 2e9, and random values of every magnitude must round as the
// extended-precision rule does.
TEST(IntakeRounding, EveryCornerRoundsAsTheExtendedPrecisionRule) {
  auto reference = [](float c, float& out) {
    if (!(std::fabs(c) <= 2e9f)) return false;
    const long double q = std::llrint(static_cast<long double>(c) / 1e-7L);
    const float r = static_cast<float>(q * 1e-7L);
    if (r > 1e9f || r < -1e9f) return false;
    out = r;
    return true;
  };
  std::vector<float> values;
  for (float c = 1.0f; c < 2.0f; c = std::nextafter(c, 3.0f)) values.push_back(c);
  for (float p = 1.0f / 1024; p <= 4e9f; p *= 2)
    for (float c : {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e10f)}) values.push_back(c);
  for (float c : {1e9f, std::nextafter(1e9f, 0.0f), std::nextafter(1e9f, 2e9f), 2e9f,
                  std::nextafter(2e9f, 3e9f), 0.0f, -0.0f, 0.99999994f, 1e-7f, 5e-8f, 1.5e-7f})
    values.push_back(c);
  std::mt19937 rng(11);
  for (int i = 0; i < 300000; ++i) {
    uint32_t bits = rng() & 0x7fffffffu;
    float c;
    std::memcpy(&c, &bits, 4);
    if (std::isfinite(c) && std::fabs(c) < 3e9f) values.push_back(c);
  }
  const size_t plain = values.size();
  for (size_t i = 0; i < plain; i += 7) values.push_back(-values[i]);
  values.push_back(std::numeric_limits<float>::quiet_NaN());
  values.push_back(std::numeric_limits<float>::infinity());
  const TVector3 far{0.5f, 0.25f, 3.0f}, other{2.0f, 7.0f, 0.125f};
  size_t checked = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const float c = values[i];
    TImportFacet f;
    f.Vertex1 = {c, c, c};
    f.Vertex2 = far;
    f.Vertex3 = other;
    TPreparedTriangle t;
    PrepareTriangle(f, t);
    float want = 0;
    if (!reference(c, want)) {
      ASSERT_FALSE(t.Accepted) << c;
      continue;
    }
    TVector3 corners[3] = {{want, want, want}, far, other};
    TVector3 n;
    VectorCross(corners[1] - corners[0], corners[2] - corners[0], n);
    if (n.X == 0 && n.Y == 0 && n.Z == 0) continue;  // refused for having no area
    ASSERT_TRUE(t.Accepted) << c;
    ASSERT_EQ(std::memcmp(&t.Corner[0].X, &want, 4), 0) << c << " became " << t.Corner[0].X;
    ++checked;
  }
  EXPECT_GT(checked, 8000000u);  // all of [1, 2) among them
}

TEST_F(Intake, PolygonFan) {
  const TVector3 square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  int added = -1;
  EXPECT_TRUE(AddPolygon(kFacetFlat, square, {}, 1, added));
  EXPECT_EQ(added, 2);
  EXPECT_FALSE(AddPolygon(kFacetFlat, std::span(square, 2), {}, 1, added));
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(AddPolygon(kFacetFlat, std::span(square, 3), {}, 1, added));
  EXPECT_EQ(added, 1);
}

TEST_F(Intake, EscAsksAndCancels) {
  TScriptedHooks hooks;
  SetUiHooks(&hooks);
  hooks.EscPresses = 1;
  hooks.Answers.push_back(mrNo);
  const TVector3 none{};
  EXPECT_TRUE(AddTriangle(kFacetFlat, Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), none, none, none, 1));
  EXPECT_FALSE(g.Load.LoadCancelled);
  hooks.EscPresses = 1;
  hooks.Answers.push_back(mrYes);
  // The facet at hand is still taken; the reader stops at its next check.
  EXPECT_TRUE(AddTriangle(kFacetFlat, Facet({0, 0, 1}, {1, 0, 1}, {0, 1, 1}), none, none, none, 1));
  EXPECT_TRUE(g.Load.LoadCancelled);
  ASSERT_EQ(hooks.Messages.size(), 2u);
  EXPECT_EQ(hooks.Messages[0].Text, "Cancel loading?");
  SetUiHooks(nullptr);
}

TEST_F(Intake, ImportColours) {
  const int a = GetImportColorIndex(-0.1f, 0.5f, 0.5f);
  EXPECT_EQ(g.Load.ImportColors[a - 1].Red, 0.7f);
  EXPECT_EQ(g.Load.ImportColors[a - 1].Green, 0.825f);
  EXPECT_EQ(g.Load.ImportColors[a - 1].Blue, 0.825f);
  EXPECT_EQ(GetImportColorIndex(0.7f, 0.825f, 0.825f), a);
  const int b = GetImportColorIndex(0.2f, 0.3f, 0.4f);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(GetImportColorIndex(0.2f, 0.3f, std::nextafter(0.4f, 1.0f)), b + 1);  // last bit counts
  EXPECT_EQ(GetImportColorIndex(0.2f, 0.3f, 0.4f), b);
  g.Scene.MaterialCount = 0;
  MergeImportColors();
  EXPECT_EQ(g.Scene.MaterialCount, 3);
  EXPECT_EQ(g.Scene.Materials[2].Red, 0.2f);
  EXPECT_TRUE(g.Load.ImportColors.empty());
}

TEST_F(Intake, GroupsBecomeShells) {
  struct Row {
    const char* name;
    std::vector<std::string> groups;
    std::vector<std::pair<std::string, std::string>> shells;  // name, path
  } rows[] = {
      {"common top level stripped",
       {"-:-asm-:-x-:-a", "-:-asm-:-y-:-b"},
       {{"a", "x-:-"}, {"b", "y-:-"}}},
      {"all common levels stripped",
       {"-:-asm-:-sub-:-a", "-:-asm-:-sub-:-b"},
       {{"a", ""}, {"b", ""}}},
  };
  const TVector3 none{};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    file_ = test::NewTestFile();
    InitVertexHash();
    ResetImportGroups();
    float z = 0;
    for (const std::string& name : r.groups) {
      BeginImportGroup(name);
      AddColoredTriangle(kFacetFlat, Facet({0, 0, z}, {1, 0, z}, {0, 1, z}), none, none, none,
                         {1, 0, 0});
      EndImportGroup();
      z += 1;
    }
    BuildShellsFromGroups();
    FreeVertexHash();
    BuildMesh(file_);
    EXPECT_SCENE_SOUND(file_);
    const TFileSet& fs = g.Scene.Files[file_];
    ASSERT_EQ(fs.ShellCount, static_cast<int>(r.shells.size()));  // "All Facets" got nothing
    for (size_t i = 0; i < r.shells.size(); ++i) {
      EXPECT_EQ(fs.Shells[i + 1].Name, r.shells[i].first);
      EXPECT_EQ(fs.Shells[i + 1].Path, r.shells[i].second);
    }
    EXPECT_TRUE(g.Load.ShellsPrebuilt);
    EXPECT_TRUE(g.Load.ImportGroupNames.empty());
  }
}

TEST_F(Intake, FacetsOutsideGroupsGoToAllFacets) {
  const TVector3 none{};
  ResetImportGroups();
  const TVector3 red{1, 0, 0};
  AddColoredTriangle(kFacetFlat, Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), none, none, none, red);
  BeginImportGroup("part");
  AddColoredTriangle(kFacetFlat, Facet({0, 0, 1}, {1, 0, 1}, {0, 1, 1}), none, none, none, red);
  EndImportGroup();
  BeginImportGroup("empty");  // all its facets are rejected: no shell
  AddColoredTriangle(kFacetFlat, Facet({0, 0, 2}, {1, 1, 2}, {2, 2, 2}), none, none, none, red);
  EndImportGroup();
  AddColoredTriangle(kFacetFlat, Facet({0, 0, 3}, {1, 0, 3}, {0, 1, 3}), none, none, none, red);
  BuildShellsFromGroups();
  const TFileSet& fs = g.Scene.Files[file_];
  ASSERT_EQ(fs.ShellCount, 2);
  EXPECT_EQ(fs.Shells[1].Name, "All Facets");
  EXPECT_EQ(fs.Shells[1].FacetCount, 2);
  EXPECT_EQ(fs.Shells[2].Name, "part");
  EXPECT_EQ(fs.Shells[2].FacetCount, 1);
  EXPECT_TRUE(g.Load.KeepShellOrder);
}

// ---- Line reader -------------------------------------------------------------------------------

struct TextCase {
  explicit TextCase(std::string t)
      : text(std::move(t)), source(text.data(), text.size()), lines(source) {
    g.Mesh.OperationFailed = false;
  }
  std::string text;
  TMemorySource source;
  TLineReaderBinding lines;
};

TEST(LineReader, CleanedLines) {
  ResetProgramState();
  TextCase t("  a   b ,5 \r\nnext\r\n");
  std::string line;
  t.lines.ReadTextLine(false, line);
  EXPECT_EQ(line, "a b .5");
  t.lines.ReadTextLine(true, line);  // the LF of CR LF ends nothing
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(g.Mesh.OperationFailed);

  TextCase u("a\n\nb");
  u.lines.ReadTextLine(true, line);
  EXPECT_EQ(line, "a");
  u.lines.ReadTextLine(true, line);
  EXPECT_EQ(line, "");  // LF LF gives an empty exact line
  u.lines.ReadTextLine(true, line);
  EXPECT_EQ(line, "b");                 // the last line without a line end is returned...
  EXPECT_TRUE(g.Mesh.OperationFailed);  // ...and marks the end
  EXPECT_TRUE(u.lines.LineReaderEOF());
}

TEST(LineReader, KeywordLines) {
  struct Row {
    const char* text;
    const char* keyword;
    float x, y, z;
    bool failed;
  } rows[] = {
      {"facet normal 0 0 1\n", "facet normal", 0, 0, 1, false},
      {"outer loop\n", "outer loop", 0, -9, -9, false},  // "loop" parsed as 0 first
      {"  vertex 1 2 3\n", "vertex", 1, 2, 3, false},
      {"vertex 1.5e2 -2.5 .25\n", "vertex", 150, -2.5f, 0.25f, false},
      {"vertex 1 -2,5 3\n", "vertex", 1, -9, -9, true},  // no comma conversion in keyword lines
      {"facet normal nan nan nan\n", "facet normal", 1, 1, 1, false},
      {"vertex\t1\t2\t3\n", "vertex\t1\t2\t3", -9, -9, -9, false},
      {"vertex 1 x 3\n", "vertex", 1, -9, -9, true},
      {"solid name with blanks\n", "solid", -9, -9, -9, false},
      {"vertex 1 2 3", "vertex", 1, 2, 3, true},  // no line end: the end of the file was reached
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    ResetProgramState();
    TextCase t(r.text);
    std::string kw;
    float x = -9, y = -9, z = -9;
    t.lines.ReadKeywordLine(kw, x, y, z);
    EXPECT_EQ(kw, r.keyword);
    if (!r.failed) {
      EXPECT_EQ(x, r.x);
      EXPECT_EQ(y, r.y);
      EXPECT_EQ(z, r.z);
    } else {
      EXPECT_EQ(x, r.x);
    }
    EXPECT_EQ(g.Mesh.OperationFailed, r.failed);
  }
}

TEST(ParseFloatTest, LocaleIndependentAndStrict) {
  struct Row {
    const char* text;
    bool ok;
    float value;
  } rows[] = {{"1.5", true, 1.5f}, {"-2", true, -2},  {"+3", true, 3},     {"1e3", true, 1000},
              {".5", true, 0.5f},  {"nan", false, 0}, {"inf", false, 0},   {"-inf", false, 0},
              {"", false, 0},      {"1,5", false, 1}, {"12abc", false, 12}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    float v = -1;
    EXPECT_EQ(ParseFloat(r.text, v), r.ok);
    EXPECT_EQ(v, r.value);
  }
}

}  // namespace
}  // namespace vx
