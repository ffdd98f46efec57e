/*
 * Builds small DXF texts from group code and value lines, feeds them to the 3D reader and checks
 * the facets, materials and messages that result. Most tests hand the text straight to the reader
 * from memory, while others go through LoadFile to cover the choice of reader and the questions
 * put to the user. The string helpers nest: face records go into a polyface, a polyface into a
 * block, and a block is drawn by inserts. Program state is global, so tests with several rows
 * reset it before each one.
 */
#include "import_support.h"

#include "import/common/text_input.h"
#include "import/dxf/dxf_reader.h"
#include "import/loader.h"
#include "model/byte_source.h"
#include "model/constants.h"
#include "support/scene_check.h"

#include <cmath>

namespace vx::test {
namespace {

class DxfReader : public ImportTest {
 protected:
  // Bypasses LoadFile, so a test sees the reader's own result. NewTarget comes first because the
  // reader adds its facets to the current target file.
  void Read(const std::string& text) {
    NewTarget();
    TMemorySource src(text.data(), text.size());
    ImportDXF3DFrom(src);
  }
};

std::string Face(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                 const char* colour = nullptr, const char* name = "3DFACE") {
  std::string s = std::string("0\n") + name + "\n8\n0\n";
  if (colour) s += std::string("62\n") + colour + "\n";
  const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
  // Corner k uses codes 1k, 2k and 3k for x, y and z, so corner 2 is written as 12, 22 and 32.
  // Code 62 appears only when a colour is given; without it the colour goes by layer.
  for (int k = 0; k < 4; ++k) {
    s += "1" + std::to_string(k) + "\n" + std::to_string(xs[k]) + "\n";
    s += "2" + std::to_string(k) + "\n" + std::to_string(ys[k]) + "\n";
    s += "3" + std::to_string(k) + "\n0\n";
  }
  return s;
}

// A polyface mesh of the unit square as two faces, with the given face records.
std::string Polyface(const std::string& records, int flags = 64) {
  // The flags decide how the records are understood: 64 makes a polyface, while the tests pass 8
  // and 16 to get polylines whose records must draw nothing. The four positions come before the
  // records, which refer to them by number from 1.
  std::string s = "0\nPOLYLINE\n8\n0\n66\n1\n70\n" + std::to_string(flags) + "\n";
  const int pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& p : pts)
    s += "0\nVERTEX\n8\n0\n10\n" + std::to_string(p[0]) + "\n20\n" + std::to_string(p[1]) +
         "\n30\n0\n70\n192\n";
  return s + records + "0\nSEQEND\n";
}

std::string FaceRecord(const std::vector<int>& refs) {
  std::string s = "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n";
  // Reference k goes to code 71 + k, which suits the up to four corners of a face. A negative
  // reference still names its position: 1 2 -3 4 draws the same two triangles as 1 2 3 4.
  for (size_t k = 0; k < refs.size(); ++k)
    s += "7" + std::to_string(k + 1) + "\n" + std::to_string(refs[k]) + "\n";
  return s;
}

const std::string kEnd = "0\nEOF\n";

TEST_F(DxfReader, LoadsPackagedSamples) {
  struct Row {
    const char* file;
    int triangles;
  };
  // Counted with awk: PinkEgg has 288 quads, whose fans give 528 triangles of non-zero area;
  // lineTest has two 3DFACE, a quad and a triangle; wuson is one polyface mesh in a block placed
  // once, 3732 triangle face records (its group 72).
  const Row rows[] = {
      {"DXF/PinkEggFromLW.dxf", 528}, {"DXF/lineTest.dxf", 3}, {"DXF/wuson.dxf", 3732}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // Without the reset the second sample would not be alone in the scene, and the checks on file
    // 1 and on the counts would fail.
    ResetProgramState();
    g.Load.LoadFileName = kSamples + row.file;
    g.Load.OpenDialogFilterIndex = kFilterDxf3D;
    LoadFile();
    ASSERT_EQ(g.Scene.FileCount, 1) << MessagesText();
    EXPECT_EQ(CountFacets(1), row.triangles);
    EXPECT_EQ(g.Scene.Files[1].SourceKind, 2);
    EXPECT_EQ(g.Scene.MaterialCount, 1);
    EXPECT_SCENE_SOUND(0);
  }
}

TEST_F(DxfReader, FileWithoutFacesOffersThe2DImport) {
  g.Load.LoadFileName =
      WriteFile("lines.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n11\n1\n" + kEnd);
  g.Load.OpenDialogFilterIndex = kFilterDxf3D;
  // Queued before LoadFile, since the question comes up while loading. Declining must leave
  // neither a file nor a material behind.
  hooks.Answers.push_back(mrNo);
  LoadFile();
  EXPECT_EQ(g.Scene.FileCount, 0);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text,
            "No Facets found in File: " + g.Load.LoadFileName + "\r\nLoad DXF-File as 2D-File?");
  EXPECT_EQ(g.Scene.MaterialCount, 0);
}

// A quad gives two triangles, or one if its last two corners coincide. A face with a missing
// corner or a bad reference is dropped whole. The last row ends without kEnd, and the face still
// open at that point must be kept.
TEST_F(DxfReader, Faces) {
  struct Row {
    const char* name;
    std::string text;
    int facets;
  };
  const Row rows[] = {
      {"quad", Face(0, 0, 1, 0, 1, 1, 0, 1) + kEnd, 2},
      {"fourth corner repeats the third", Face(0, 0, 1, 0, 1, 1, 1, 1) + kEnd, 1},
      {"lower-case names", Face(0, 0, 1, 0, 1, 1, 0, 1, nullptr, "3dface") + kEnd, 2},
      {"missing corner drops the face",
       "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n" + kEnd, 0},
      {"concave quad cut inside", Face(0, 0, 2, 1, 4, 0, 2, 4) + kEnd, 2},
      {"polyface 1 2 -3 4", Polyface(FaceRecord({1, 2, -3, 4})) + kEnd, 2},
      {"polyface triangle", Polyface(FaceRecord({1, 2, 3})) + kEnd, 1},
      {"polyface with two references", Polyface(FaceRecord({1, 2})) + kEnd, 0},
      {"polyface reference 0 is absent", Polyface(FaceRecord({1, 0, 3})) + kEnd, 0},
      {"polyface reference past the positions", Polyface(FaceRecord({1, 2, 9})) + kEnd, 0},
      {"3D polyline", Polyface(FaceRecord({1, 2, 3}), 8) + kEnd, 0},
      {"polygon mesh", Polyface(FaceRecord({1, 2, 3}), 16) + kEnd, 0},
      {"no end of file marker", Face(0, 0, 1, 0, 1, 1, 0, 1), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    Read(row.text);
    // Success means the text could be read, not that it held faces: the rows expecting 0 facets
    // succeed too.
    EXPECT_TRUE(g.Load.LoadSucceeded);
    EXPECT_EQ(CountFacets(1), row.facets);
  }
}

// The quad is dented at (2,1). Cut from (2,1) to (2,4) it gives two triangles of area 3 each. The
// other diagonal, (0,0) to (4,0), would give 2 and 8, a total of 10, and still pass a test that
// only counts facets.
TEST_F(DxfReader, ConcaveQuadKeepsItsArea) {
  Read(Face(0, 0, 2, 1, 4, 0, 2, 4) + kEnd);  // dart: area 4*4/2 - 4*1/2 = 6
  EXPECT_NEAR(TotalArea(1), 6.0, 1e-5);
}

TEST_F(DxfReader, ColoursBecomeOneMaterialEach) {
  Read(Face(0, 0, 1, 0, 1, 1, 1, 1, "1") + Face(2, 0, 3, 0, 3, 1, 3, 1, "1") +
       Face(4, 0, 5, 0, 5, 1, 5, 1) + Face(6, 0, 7, 0, 7, 1, 7, 1, "300") +
       Face(8, 0, 9, 0, 9, 1, 9, 1, "-5") + kEnd);
  ASSERT_EQ(g.Scene.MaterialCount, 3);  // red; by layer (also for 300); colour 5 (layer off)
  EXPECT_FLOAT_EQ(g.Scene.Materials[1].Red, 1.0f);
  EXPECT_FLOAT_EQ(g.Scene.Materials[1].Green, 0.0f);
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Red, 0.7f);
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Green, 0.825f);
  EXPECT_FLOAT_EQ(g.Scene.Materials[3].Blue, 1.0f);  // colour 5 is blue
  std::vector<int> used;
  for (const TFacet* f = g.Scene.Files[1].RawFacets; f; f = f->Next) used.push_back(f->Material);
  // Materials are numbered by first use and the facet list keeps file order. 300 is outside the
  // palette and shares the by-layer material, while -5 uses the colour of 5.
  EXPECT_EQ(used, (std::vector<int>{1, 1, 2, 2, 3}));
}

TEST_F(DxfReader, PaletteRules) {
  struct Row {
    int index;
    uint8_t r, g, b;
  };
  // Fractions are cut off, not rounded: 255 / 2 = 127.5 stands as 127 in entry 11, and 255 / 4 =
  // 63.75 as 63 in entry 20.
  const Row rows[] = {{1, 255, 0, 0},     {5, 0, 0, 255},      {7, 255, 255, 255},
                      {10, 255, 0, 0},    {11, 255, 127, 127}, {20, 255, 63, 0},
                      {23, 165, 103, 82}, {50, 255, 255, 0},   {250, 51, 51, 51}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(AciColors[row.index].R, row.r);
    EXPECT_EQ(AciColors[row.index].G, row.g);
    EXPECT_EQ(AciColors[row.index].B, row.b);
  }
}

// `bx` is the base point, the spot of the block that lands on the insert position. With 1, a
// square from 0 to 1 inserted at 0 covers -1 to 0.
std::string Block(const std::string& name, const std::string& body, float bx = 0) {
  return "0\nBLOCK\n2\n" + name + "\n70\n64\n10\n" + std::to_string(bx) + "\n20\n0\n30\n0\n" +
         body + "0\nENDBLK\n8\n0\n";
}

// Codes left out of `groups` take their defaults: position 0, scale 1, no rotation, a single copy.
std::string Insert(const std::string& name, const std::string& groups) {
  return "0\nINSERT\n8\n0\n2\n" + name + "\n" + groups;
}

TEST_F(DxfReader, BlocksAreDrawnWhereTheyAreInserted) {
  const std::string mesh = Polyface(FaceRecord({1, 2, 3, 4}));  // unit square, two triangles
  struct Row {
    const char* name;
    std::string text;
    int facets;
    float min_x, max_x, max_y;
  };
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n" + Block("SQ", mesh) + "0\nENDSEC\n";
  const std::string ents = "0\nSECTION\n2\nENTITIES\n";
  // Scale comes before rotation: the square grows to 2 x 2, then 90 degrees sends (x, y) to (-y,
  // x), so x runs from -2 to 0. In the array, 2 columns and 3 rows spaced 2 apart reach 2 + 1 = 3
  // and 4 + 1 = 5, with 6 squares of 2 triangles. LOOP inserts itself one unit further each time
  // and must stop after 16 levels: 32 triangles, x up to 16.
  const Row rows[] = {
      {"placed once", blocks + ents + Insert("SQ", "10\n5\n20\n0\n30\n0\n") + kEnd, 2, 5, 6, 1},
      {"placed twice", blocks + ents + Insert("SQ", "10\n0\n") + Insert("SQ", "10\n3\n") + kEnd, 4,
       0, 4, 1},
      {"scaled and turned", blocks + ents + Insert("SQ", "41\n2\n42\n2\n50\n90\n") + kEnd, 2, -2, 0,
       2},
      {"never placed", blocks + ents + Face(0, 0, 1, 0, 1, 1, 1, 1) + kEnd, 1, 0, 1, 1},
      {"base point",
       "0\nSECTION\n2\nBLOCKS\n" + Block("SQ", mesh, 1) + "0\nENDSEC\n" + ents +
           Insert("SQ", "10\n0\n") + kEnd,
       2, -1, 0, 1},
      {"nested",
       "0\nSECTION\n2\nBLOCKS\n" + Block("SQ", mesh) +
           Block("TWO", Insert("SQ", "10\n0\n") + Insert("SQ", "10\n2\n")) + "0\nENDSEC\n" + ents +
           Insert("TWO", "10\n10\n") + kEnd,
       4, 10, 13, 1},
      {"array of 2 x 3", blocks + ents + Insert("SQ", "70\n2\n71\n3\n44\n2\n45\n2\n") + kEnd, 12, 0,
       3, 5},
      {"self reference stops",
       "0\nSECTION\n2\nBLOCKS\n" + Block("LOOP", mesh + Insert("LOOP", "10\n1\n")) + "0\nENDSEC\n" +
           ents + Insert("LOOP", "") + kEnd,
       32, 0, 16, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    Read(row.text);
    EXPECT_TRUE(g.Load.LoadSucceeded);
    // Stops on a wrong count, as with no facets the limits below would keep their start values and
    // only add noise.
    ASSERT_EQ(CountFacets(1), row.facets);
    float lo = 1e9f, hi = -1e9f, top = -1e9f;
    for (const auto& t : FacetCorners(1))
      for (const auto& p : t) {
        lo = std::min(lo, p.X);
        hi = std::max(hi, p.X);
        top = std::max(top, p.Y);
      }
    EXPECT_NEAR(lo, row.min_x, 1e-5);
    EXPECT_NEAR(hi, row.max_x, 1e-5);
    EXPECT_NEAR(top, row.max_y, 1e-5);
  }
}

TEST_F(DxfReader, BadInput) {
  struct Row {
    const char* name;
    std::string text;
    const char* message;
  };
  // Names are compared in upper case, which is why "abc" is reported as "ABC". The UTF-16 text
  // needs its length of 6, since it contains zero bytes, and its literal is split so that the "0"
  // is not read as part of the \xFE escape.
  const Row rows[] = {
      {"coordinate no number", "0\n3DFACE\n10\nabc\n" + kEnd, "\"ABC\" is not a valid number"},
      {"colour no number", "0\n3DFACE\n62\n1.5x\n" + kEnd, "not a valid number"},
      {"utf-16",
       std::string("\xFF\xFE"
                   "0\0\n\0",
                   6),
       "UTF-16"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    hooks.Messages.clear();
    Read(row.text);
    EXPECT_FALSE(g.Load.LoadSucceeded);
    ASSERT_EQ(hooks.Messages.size(), 1u);
    EXPECT_NE(hooks.Messages[0].Text.find(row.message), std::string::npos)
        << hooks.Messages[0].Text;
    // A failed read must not leave facets in the target.
    EXPECT_EQ(CountFacets(1), 0);
  }
}

TEST_F(DxfReader, TruncatedInputNeverReadsPastItsEnd) {
  const std::string full = Polyface(FaceRecord({1, 2, 3, 4})) + Face(0, 0, 1, 0, 1, 1, 0, 1) + kEnd;
  for (size_t n = 0; n < full.size(); ++n) {
    ResetProgramState();
    hooks.Messages.clear();
    // A std::string has a terminator after its last character that would hide a read one byte too
    // far. Here such a read leaves the allocation, where a memory checker can see it.
    std::vector<char> exact(full.begin(), full.begin() + n);  // a buffer of exactly n bytes
    NewTarget();
    TMemorySource src(exact.data(), exact.size());
    ImportDXF3DFrom(src);
    // The whole text holds 2 + 2 triangles, so no prefix may give more. Success is not checked,
    // because a cut may fall inside a number.
    EXPECT_LE(CountFacets(1), 4);
  }
}

// Unlike the text above, this one has section lines and a colour, so cuts fall inside those too.
TEST_F(DxfReader, EveryPrefixEndsCleanly) {
  // A coloured 3DFACE and a polyface mesh of two faces.
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n" + Face(0, 0, 1, 0, 1, 1, 1, 1, "1") +
                          Polyface(FaceRecord({1, 2, 3, 4})) + "0\nENDSEC\n" + kEnd;
  ExpectEveryPrefixEndsCleanly("part.dxf", dxf, 3);
}

}  // namespace
}  // namespace vx::test
