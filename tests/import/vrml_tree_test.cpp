#include "import/vrml/vrml_tree.h"
#include "import/vrml/vrml_numbers.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "support/fixture_seeds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vx {
namespace {

using Row = std::array<int32_t, 3>;

class VrmlTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
    ResetVRMLReaderState(st_);
  }
  void TearDown() override {
    root_.reset();
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TNode& Parse(const std::string& text, const char* name = "part.wrl") {
    root_.reset();
    ResetVRMLReaderState(st_);
    test::KeepSeed(name, text);
    TMemorySource src(text.data(), text.size());
    root_ = ParseVRMLSource(st_, src, name, {});
    return *root_;
  }
  // The first node in pre-order that satisfies `pred`, or null.
  static TNode* Find(TNode& n, const std::function<bool(const TNode&)>& pred) {
    if (pred(n)) return &n;
    for (auto& c : n.Children)
      if (TNode* r = Find(*c, pred)) return r;
    return nullptr;
  }
  static TNode* FindKind(TNode& n, uint8_t kind) {
    return Find(n, [&](const TNode& x) { return x.Kind == kind; });
  }
  TScriptedHooks hooks_;
  TVrmlReaderState st_;
  std::unique_ptr<TNode> root_;
};

TEST_F(VrmlTree, FaceRows) {
  struct Case {
    const char* name;
    const char* field;
    const char* values;
    std::vector<Row> rows;
    bool polygons;
  } cases[] = {
      {"triangle and quad",
       "coordIndex",
       "0 1 2 3 -1 4 5 6 -1",
       {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}},
       false},
      {"five corners", "coordIndex", "0 1 2 3 4 -1", {{0, 1, 2}, {3, -1, -1}, {4, -1, -1}}, true},
      {"last face without -1", "coordIndex", "0 1 2 -1 3, 4, 5", {{0, 1, 2}, {3, 4, 5}}, false},
      {"negative head skips three values", "coordIndex", "-1 0 1 2 3 4 -1", {{2, 3, 4}}, false},
      {"values are rounded", "coordIndex", "0.4 1.6 2 -1", {{0, 2, 2}}, false},
      {"vertex counts", "numVertices", "4 3", {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}, false},
      {"vertex counts below 3 are skipped", "numVertices", "2 3", {{0, 1, 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode& root = Parse(std::string("#VRML V1.0 ascii\nIndexedFaceSet {\n  ") + c.field + " [ " +
                        c.values + " ]\n}\n");
    TNode* f = FindKind(root, kVrmlFaceList);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Faces, c.rows);
    EXPECT_EQ(f->HasPolygons, c.polygons);
    EXPECT_EQ(f->Text, "");  // the number text is dropped once read
  }
}

TEST_F(VrmlTree, HeadersAndNumbers) {
  // A DEF name and its type on separate lines form one header; a comment stays out of it.
  TNode& root = Parse(
      "#VRML V1.0 ascii\n"
      "DEF Wheel\n  Separator {\n"
      "  # a comment line\n"
      "  Coordinate3 { point [ 1 2 3, 4 5 6 ] }\n"
      "  TextureCoordinate2 { point [ 0 0, 1 1 ] }\n"
      "  Coordinate3 { point [ 1e+2 3 4 ] }\n"
      "}\n");
  ASSERT_FALSE(st_.ErrorFlag);
  ASSERT_EQ(root.Children.size(), 1u);
  const TNode& sep = *root.Children[0];
  EXPECT_EQ(sep.Header, "DEF Wheel   Separator");
  ASSERT_EQ(sep.Children.size(), 3u);
  EXPECT_EQ(sep.Children[0]->Header, "Coordinate3");
  const TNode& pts = *sep.Children[0]->Children[0];
  EXPECT_EQ(pts.Kind, kVrmlPointList);
  ASSERT_EQ(pts.Points.size(), 2u);
  EXPECT_EQ(pts.Points[1].Z, 6.0f);
  // Texture coordinates are no point list.
  EXPECT_EQ(sep.Children[1]->Children[0]->Kind, kVrmlUntyped);
  // "1e+2" splits at the plus sign: the values shift.
  const TNode& shifted = *sep.Children[2]->Children[0];
  EXPECT_EQ(shifted.Kind, kVrmlPointList);
  ASSERT_EQ(shifted.Points.size(), 2u);
  EXPECT_EQ(shifted.Points[0].X, 1.0f);
  EXPECT_EQ(shifted.Points[0].Y, 2.0f);
  EXPECT_EQ(shifted.Points[0].Z, 3.0f);
  EXPECT_EQ(shifted.Points[1].X, 4.0f);
  // The raw point box covers every value read (the shifted triple ends in two zeros).
  EXPECT_EQ(st_.BoxMin.X, 1.0f);
  EXPECT_EQ(st_.BoxMin.Y, 0.0f);
  EXPECT_EQ(st_.BoxMax.Z, 6.0f);
}

TEST_F(VrmlTree, FirstLine) {
  struct Case {
    const char* name;
    const char* text;
    bool error;
  } cases[] = {
      {"VRML 2.0", "#VRML V2.0 utf8\nShape {}\n", false},
      {"Inventor", "#Inventor V2.1 ascii\nSeparator {}\n", false},
      {"binary Inventor", "#Inventor V2.1 binary\nSeparator {}\n", true},
      {"no hash", "VRML V2.0 utf8\nShape {}\n", true},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode& root = Parse(c.text);
    EXPECT_EQ(st_.ErrorFlag, c.error);
    if (c.error) {
      EXPECT_TRUE(root.Children.empty());
    }
  }
}

TEST_F(VrmlTree, NumberConversion) {
  struct Case {
    const char* run;
    bool valid;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},         {"-.5", true, -0.5},  {"2e3", true, 2000}, {"1e", false, 1},
      {"--", false, 0},           {"e5", false, 0},     {"", false, 0},      {"1.2.3", false, 1.2},
      {"1e999", false, HUGE_VAL}, {"1e-999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    double v = -7;
    EXPECT_EQ(ConvertVrmlRun(c.run, std::char_traits<char>::length(c.run), v), c.valid);
    EXPECT_EQ(v, c.value);
  }
  EXPECT_EQ(ToVrmlInt(3e10), INT32_MAX);
  EXPECT_EQ(ToVrmlInt(-3e10), INT32_MIN);
  EXPECT_EQ(ToVrmlInt(2.5), 2);
  EXPECT_EQ(ToVrmlFloat(1e300), HUGE_VALF);
}

TEST_F(VrmlTree, TransformsAndMaterials) {
  TNode& root = Parse(
      "#VRML V2.0 utf8\n"
      "Transform {\n  translation 1 2 3\n  rotation 0 0 1 1.5707963\n  scale 2 2 2\n  children [ "
      "]\n}\n"
      "DEF Look Appearance {\n  material Material { diffuseColor 1 0 0 specularColor 0 0 1 }\n}\n"
      "Shape {\n  appearance USE Look\n}\n");
  ASSERT_EQ(root.Children.size(), 3u);
  const TNode& t = *root.Children[0];
  ASSERT_TRUE(t.Matrix);
  EXPECT_TRUE(st_.ScaleSeen);
  // Scale, then rotation, then translation: (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0) -> (1, 4, 3).
  const TVector3 p = VrmlTransformPoint({1, 0, 0}, *t.Matrix);
  EXPECT_NEAR(p.X, 1, 1e-5);
  EXPECT_NEAR(p.Y, 4, 1e-5);
  EXPECT_NEAR(p.Z, 3, 1e-5);
  const TNode& look = *root.Children[1];
  EXPECT_EQ(look.Kind, kVrmlAppearance);
  ASSERT_EQ(look.Children.size(), 1u);
  ASSERT_TRUE(look.Children[0]->Material);
  EXPECT_EQ(look.Children[0]->Material->DiffuseColor.size(), 1u);
  EXPECT_EQ(look.Children[0]->Material->SpecularColor.size(), 1u);
  // The USE of the appearance appends a copy of its material to the node holding the USE.
  const TNode& shape = *root.Children[2];
  ASSERT_EQ(shape.Children.size(), 1u);
  EXPECT_EQ(shape.Children.back()->Kind, kVrmlMaterial);
  EXPECT_EQ(shape.Children.back()->Material->DiffuseColor[0].X, 1.0f);
}

TEST_F(VrmlTree, DefUseCopiesAreBounded) {
  // Each level uses the previous one twice: without a bound the copies double per level.
  std::string text = "#VRML V1.0 ascii\nDEF L0 Separator { Coordinate3 { point [ 0 0 0 ] } }\n";
  for (int i = 1; i <= 40; ++i)
    text += "DEF L" + std::to_string(i) + " Separator { Separator { USE L" + std::to_string(i - 1) +
            " } Separator { USE L" + std::to_string(i - 1) + " } }\n";
  Parse(text);
  EXPECT_GT(st_.Problems.RefusedCopies, 0);
  // The bound follows the bytes read: these 2 KB may not become millions of blocks.
  EXPECT_LE(st_.NodeCount, kVrmlCopyBase + kVrmlCopyNodesPerByte * int64_t(text.size()));
  // A part of 5000 points placed ten times fits (the copies are as large as the text, 16 times
  // over at most).
  std::string part = "#VRML V1.0 ascii\nDEF Part Separator { Coordinate3 { point [";
  for (int i = 0; i < 5000; ++i) part += " " + std::to_string(i) + " 0 0,";
  part += " ] } }\n";
  for (int i = 0; i < 10; ++i) part += "Separator { USE Part }\n";
  Parse(part);
  EXPECT_EQ(st_.Problems.RefusedCopies, 0);
  // Deep down, a copy costs its levels too: a hundred copies of 101 blocks 400 levels below
  // the top are few blocks but millions of levels to search through.
  std::string deep = "#VRML V1.0 ascii\nDEF P Separator {";
  for (int i = 0; i < 100; ++i) deep += " Separator { }";
  deep += " }\n";
  for (int i = 0; i < 400; ++i) deep += "Separator { ";
  for (int i = 0; i < 100; ++i) deep += "Separator { USE P } ";
  for (int i = 0; i < 400; ++i) deep += "} ";
  Parse(deep);
  EXPECT_GT(st_.Problems.RefusedCopies, 0);
  EXPECT_LE(st_.CopiedLevels, kVrmlCopyLevelBase + kVrmlCopyLevelsPerByte * int64_t(deep.size()));
  // A DEF that uses itself is copied once and ends.
  TNode& root = Parse("#VRML V1.0 ascii\nDEF A Separator { Separator { USE A } }\n");
  EXPECT_EQ(st_.Problems.RefusedCopies, 0);
  const TNode* holder = root.Children[0]->Children[0].get();
  ASSERT_EQ(holder->Children.size(), 1u);
  EXPECT_EQ(holder->Children[0]->Header, "DEF A Separator");
  // An unknown name is counted and skipped.
  Parse("#VRML V1.0 ascii\nDEF A Separator { }\nSeparator { USE Nowhere }\n");
  EXPECT_EQ(st_.Problems.UnknownUses, 1);
  EXPECT_EQ(st_.Problems.FirstUnknownUse, "Nowhere");
}

TEST_F(VrmlTree, HostileStructure) {
  struct Case {
    const char* name;
    std::string text;
    bool error;
  } cases[] = {
      {"deep nesting", "#VRML V2.0 utf8\n" + std::string(200000, '['), true},
      {"deep braces", "#VRML V2.0 utf8\n" + std::string(100000, '{') + std::string(100000, '}'),
       true},
      {"unterminated",
       "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 1 2", false},
      {"stray closing bracket", "#VRML V2.0 utf8\n}}}] Shape { }", false},
      {"comment to the end", "#VRML V2.0 utf8\n# only a comment", false},
      {"binary junk", std::string("#VRML\n\0\x01\xff{[\x80}\0]", 14), false},
      {"huge vertex counts",
       "#VRML V1.0 ascii\nIndexedFaceSet { numVertices [ 2000000000 2000000000 ] }\n", false},
      {"long line of children",
       "#VRML V2.0 utf8\n" +
           [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "a b c {} ";
             return s;
           }(),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parse(c.text);
    EXPECT_EQ(st_.ErrorFlag, c.error);
    if (c.error) {
      EXPECT_TRUE(st_.Problems.TooDeep);
    }
  }
}

}  // namespace
}  // namespace vx
