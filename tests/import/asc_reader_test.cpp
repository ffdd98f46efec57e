#include "import_support.h"

#include "import/asc/asc_reader.h"
#include "import/loader.h"
#include "model/byte_source.h"
#include "support/scene_check.h"

namespace vx::test {
namespace {

class AscReader : public ImportTest {
 protected:
  void Read(const std::string& text) {
    NewTarget();
    TMemorySource src(text.data(), text.size());
    ImportASCFrom(src);
  }
};

const std::string kBox =
    "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n"
    "\n"
    "Named object: \"Quad\"\n"
    "Tri-mesh, Vertices: 4     Faces: 2\n"
    "Vertex list:\n"
    "Vertex 0:  X:0     Y:0     Z:0\n"
    "Vertex 1:  X:1     Y:0     Z:0\n"
    "Vertex 2:  X:1     Y:1     Z:0     U:0.5     V:0.5\n"
    "Vertex 3:  X:0     Y:1     Z:0\n"
    "Face list:\n"
    "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:0\n"
    "Smoothing:  1\n"
    "Face 1:    A:0 B:2 C:3 AB:0 BC:1 CA:1\n";

TEST_F(AscReader, Scenes) {
  struct Row {
    const char* name;
    std::string text;
    int facets;
    int materials;
  };
  const Row rows[] = {
      {"one object, default colour", kBox, 2, 1},
      {"colour lines each append", "AMB_DIFF 1 0 0 x\n" + kBox + "AMB_DIFF 1 0 0 x\n", 2, 2},
      {"face out of range skipped", kBox + "Face 2:    A:0 B:1 C:4 AB:1 BC:1 CA:1\n", 2, 1},
      {"decimal comma",
       "Vertex 0: X:0,5 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\n"
       "Vertex 2: X:1 Y:1 Z:0\nFace 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n",
       1, 1},
      {"second object counts its vertices from 0",
       kBox + "Named object: \"Moved\"\nTri-mesh, Vertices: 3     Faces: 1\n"
              "Vertex 0:  X:5 Y:0 Z:0\nVertex 1:  X:6 Y:0 Z:0\nVertex 2:  X:6 Y:1 Z:0\n"
              "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\n",
       3, 1},
      {"empty file", "", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    Read(row.text);
    EXPECT_TRUE(g.Load.LoadSucceeded);
    EXPECT_EQ(CountFacets(1), row.facets);
    EXPECT_EQ(g.Scene.MaterialCount, row.materials);
  }
}

TEST_F(AscReader, SecondObjectUsesItsOwnVertices) {
  Read(kBox +
       "Named object: \"Moved\"\nTri-mesh, Vertices: 3     Faces: 1\n"
       "Vertex 0:  X:5 Y:0 Z:0\nVertex 1:  X:6 Y:0 Z:0\nVertex 2:  X:6 Y:1 Z:0\n"
       "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\n");
  const auto t = FacetCorners(1);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2][0].X, 5.0f);
  EXPECT_EQ(t[1][2].Y, 1.0f);  // the vertex without "U:" read z to the end of its line
}

TEST_F(AscReader, ColourNeedsAFourthWord) {
  Read("AMB_DIFF 0.1 0.2 0.3\nAMB_DIFF 0.1 0.2 0.3 1\n" + kBox);
  ASSERT_EQ(g.Scene.MaterialCount, 2);
  EXPECT_FLOAT_EQ(g.Scene.Materials[1].Red, 0.7f);  // exactly three numbers: the default colour
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Red, 0.1f);
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Blue, 0.3f);
  EXPECT_EQ(g.Scene.Files[1].RawFacets->Material, 2);
}

TEST_F(AscReader, BadNumbersAndUtf16EndTheRead) {
  const std::string rows[] = {
      "Vertex 0: X:abc Y:0 Z:0\n",
      "Face 0: A:x B:1 C:2\n",
      "AMB_DIFF a b c d\n",
      std::string("\xFE\xFF\0V\0e", 6),
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    ResetProgramState();
    hooks.Messages.clear();
    Read(text);
    EXPECT_FALSE(g.Load.LoadSucceeded);
    EXPECT_EQ(hooks.Messages.size(), 1u);
  }
}

TEST_F(AscReader, LoadedThroughTheDispatch) {
  g.Load.LoadFileName = WriteFile("quad.asc", kBox);
  LoadFile();
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(g.Scene.Files[1].Name, "quad");
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 1);
  EXPECT_EQ(g.Scene.Files[1].Shells[1].FacetCount, 2);
  EXPECT_SCENE_SOUND(0);
  EXPECT_EQ(hooks.ImportWindows.at(0).TypeLabel, "Import ASC - File");
}

TEST_F(AscReader, EveryPrefixEndsCleanly) {
  ExpectEveryPrefixEndsCleanly("part.asc", "AMB_DIFF 1 0 0 x\n" + kBox, 2);
}

}  // namespace
}  // namespace vx::test
