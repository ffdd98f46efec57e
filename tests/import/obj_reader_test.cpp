#include "import_support.h"

#include "import/common/intake.h"
#include "import/common/polygon_split.h"
#include "import/common/text_input.h"
#include "import/loader.h"
#include "import/obj/obj_reader.h"
#include "model/byte_source.h"
#include "model/facet_fields.h"
#include "model/mesh_build.h"
#include "support/scene_check.h"

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace vx::test {
namespace {

class ObjReader : public ImportTest {
 protected:
  void Read(const std::string& text, const std::string& folder = "") {
    NewTarget();
    TMemorySource src(text.data(), text.size());
    ImportOBJFrom(src, folder.empty() ? Dir() : folder);
  }
  const TFacet* First() const { return g.Scene.Files[1].RawFacets; }
};

// Triangles and materials counted by hand (and with awk over the f and usemtl lines).
TEST_F(ObjReader, LoadsPackagedSamplesWithCheckedCounts) {
  struct Row {
    const char* file;
    int triangles;
    int materials;
  };
  const Row rows[] = {
      {"OBJ/box.obj", 12, 1},  // 6 quads; "usemtl Default" has no library
      {"OBJ/box_without_lineending.obj", 12, 1},
      {"OBJ/cube_usemtl.obj", 12, 11},  // two "mtl3" switches match nothing
      // 1368 and 2710 faces, less 56 and 4 whose corners are collinear (zero area).
      {"OBJ/spider.obj", 1312, 19},  // 19 switches, all defined in spider.mtl
      {"OBJ/WusonOBJ.obj", 3732, 1},
      {"OBJ/regr01.obj", 2706, 38},
      {"OBJ/concave_polygon.obj", 64, 1},  // one face of 66 corners around a hole
      {"OBJ/box_mat_with_spaces.obj", 12, 1},
      {"OBJ/empty_mat.obj", 256, 1},  // "Ks 0": one value is a grey
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetProgramState();
    hooks.Messages.clear();
    g.Load.LoadFileName = kSamples + row.file;
    LoadFile();
    ASSERT_EQ(g.Scene.FileCount, 1) << MessagesText();
    EXPECT_EQ(g.Scene.Files[1].ShellCount, 1);
    EXPECT_EQ(g.Scene.Files[1].Shells[1].Name, "All Facets");
    EXPECT_EQ(CountFacets(1), row.triangles);
    EXPECT_EQ(g.Scene.MaterialCount, row.materials);
    EXPECT_EQ(g.Scene.Files[1].SourceKind, 5);
    EXPECT_EQ(g.Load.LoadFlags, 17);
    EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    EXPECT_SCENE_SOUND(0);
  }
}

TEST_F(ObjReader, MapLinesMakeLightGreyAndSwitchesAppendMaterials) {
  g.Load.LoadFileName = kSamples + "OBJ/spider.obj";
  LoadFile();
  ASSERT_EQ(g.Scene.MaterialCount, 19);
  for (int m = 1; m <= g.Scene.MaterialCount; ++m) {
    EXPECT_FLOAT_EQ(g.Scene.Materials[m].Red, 0.8f);  // every material has a map_Kd line after Kd
    EXPECT_FLOAT_EQ(g.Scene.Materials[m].Blue, 0.8f);
  }
}

TEST_F(ObjReader, RefusesUtf16Text) {
  g.Load.LoadFileName = kSamples + "OBJ/box_UTF16BE.obj";
  LoadFile();
  EXPECT_EQ(g.Scene.FileCount, 0);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, kUtf16Message);
  EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
}

TEST_F(ObjReader, BadNumberEndsTheLoadWithItsText) {
  g.Load.LoadFileName = kSamples + "OBJ/number_formats.obj";  // holds "3.1+e2"
  LoadFile();
  EXPECT_EQ(g.Scene.FileCount, 0);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_NE(hooks.Messages[0].Text.find("\"3.1+e2\" is not a valid number"), std::string::npos);
  EXPECT_EQ(g.Scene.MaterialCount, 0);
}

TEST_F(ObjReader, FaceTokens) {
  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0.5 1\nvn 0 0 1\n";
  struct Row {
    const char* name;
    std::string text;
    int facets;
    uint8_t kind;
    int skipped_messages;
  };
  const Row rows[] = {
      {"quad fan", square + "f 1 2 3 4\n", 2, kFacetFlat, 0},
      {"negative numbers", square + "f -4 -3 -2 -1\n", 2, kFacetFlat, 0},
      {"vertex//normal", square + "f 1//1 2//1 3//2\n", 1, kFacetForcedSmooth, 0},
      {"vertex/texture only", square + "f 1/1 2/1 3/1\n", 1, kFacetFlat, 0},
      {"vertex/texture/normal", square + "vt 0 0\nf 1/1/1 2/1/1 3/1/2\n", 1, kFacetForcedSmooth, 0},
      {"last corner without normal", square + "f 1//1 2//1 3\n", 1, kFacetFlat, 0},
      {"continued line", square + "f 1 2 \\\n 3 4\n", 2, kFacetFlat, 0},
      {"tab separated", "v\t0 0 0\nv 1\t0 0\nv 1 1 0\nf\t1\t2\t3\n", 1, kFacetFlat, 0},
      {"index zero skipped", square + "f 0 1 2\nf 1 2 3\n", 1, kFacetFlat, 1},
      {"index past the end skipped", square + "f 1 2 9\n", 0, 0, 1},
      {"normal past the end skipped", square + "f 1//7 2//7 3//7\n", 0, 0, 1},
      {"face before its vertices skipped", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 1 1 0\n", 0, 0, 1},
      {"comments and other lines", square + "# f 1 2 3\ng grp\no obj\ns 1\nl 1 2\nf 1 2 3\n", 1,
       kFacetFlat, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    hooks.Messages.clear();
    Read(row.text);
    EXPECT_TRUE(g.Load.LoadSucceeded);
    EXPECT_EQ(CountFacets(1), row.facets);
    if (row.facets > 0) {
      EXPECT_EQ(First()->NormalKind, row.kind);
    }
    EXPECT_EQ(static_cast<int>(hooks.Messages.size()), row.skipped_messages) << MessagesText();
  }
}

TEST_F(ObjReader, QuadIsTheFanOfItsFirstCornerAndNormalsAreQuantised) {
  Read("v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nvn 0 0.5 1\nf 1//1 2//1 3//1 4//1\n");
  const auto t = FacetCorners(1);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0][1].X, 2.0f);
  EXPECT_EQ(t[0][2].Y, 1.0f);  // (1, 2, 3)
  EXPECT_EQ(t[1][1].X, 2.0f);
  EXPECT_EQ(t[1][2].X, 0.0f);  // (1, 3, 4)
  // (0, 0.5, 1) becomes (0, 64/127, 1) before the intake makes it a unit vector.
  const double y = 64.0 / 127.0, len = std::sqrt(y * y + 1);
  EXPECT_NEAR(CornerNormalOf(*First(), 0).Y, y / len, 1e-6);
  EXPECT_NEAR(CornerNormalOf(*First(), 0).Z, 1 / len, 1e-6);
}

// Shoelace area of a plane polygon given as (x, y) pairs.
double PolygonArea(const std::vector<std::pair<double, double>>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& [x1, y1] = p[i];
    const auto& [x2, y2] = p[(i + 1) % p.size()];
    a += x1 * y2 - x2 * y1;
  }
  return std::fabs(a) / 2;
}

TEST_F(ObjReader, ConcaveFacesAreCutInsideTheirOutline) {
  struct Row {
    const char* name;
    std::vector<std::pair<double, double>> outline;
  };
  const Row rows[] = {
      // The reflex corner first: a fan from it would cover the notch.
      {"notch at the first corner", {{2, 2}, {0, 4}, {0, 0}, {4, 0}, {4, 4}}},
      {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}},
      {"comb",
       {{0, 0},
        {5, 0},
        {5, 3},
        {4, 3},
        {4, 1},
        {3, 1},
        {3, 3},
        {2, 3},
        {2, 1},
        {1, 1},
        {1, 3},
        {0, 3}}},
      {"clockwise star", {{0, 3}, {1, 1}, {3, 0}, {1, -1}, {0, -3}, {-1, -1}, {-3, 0}, {-1, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    // Written in the x-z plane so the face's own plane is not the one of the coordinates.
    std::string text;
    for (const auto& [x, y] : row.outline)
      text += "v " + std::to_string(x) + " 5 " + std::to_string(y) + "\n";
    text += "f";
    for (size_t i = 1; i <= row.outline.size(); ++i) text += " " + std::to_string(i);
    Read(text + "\n");
    EXPECT_EQ(CountFacets(1), static_cast<int>(row.outline.size()) - 2);
    EXPECT_NEAR(TotalArea(1), PolygonArea(row.outline), 1e-5);
  }
}

TEST_F(ObjReader, PackagedRingFaceCoversItsArea) {
  // The face runs round the outer edge, over a bridge to the inner edge and back: its shoelace
  // area is that of the ring.
  g.Load.LoadFileName = kSamples + "OBJ/concave_polygon.obj";
  LoadFile();
  ASSERT_EQ(g.Scene.FileCount, 1);
  std::vector<std::pair<double, double>> ring;
  std::vector<std::pair<double, double>> verts;
  FILE* f = std::fopen(g.Load.LoadFileName.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    double x, y, z;
    if (std::sscanf(line, "v %lf %lf %lf", &x, &y, &z) == 3) verts.push_back({y, z});
    if (line[0] == 'f') {
      for (char* tok = std::strtok(line + 1, " \r\n"); tok; tok = std::strtok(nullptr, " \r\n"))
        ring.push_back(verts[std::atoi(tok) - 1]);
    }
  }
  std::fclose(f);
  ASSERT_EQ(ring.size(), 66u);
  EXPECT_NEAR(TotalArea(1), PolygonArea(ring), 1e-4);
}

TEST_F(ObjReader, MaterialLibraries) {
  WriteFile("lib.mtl",
            "Kd 0.1 0.1 0.1\n"  // before any newmtl: no material to act on
            "newmtl red\nKd 1 0 0\n"
            "newmtl mapped\nKd 0 1 0\nmap_Kd tex.png\n"
            "newmtl grey\nKd 0.25\n");
  WriteFile("sub/Other.MTL", "newmtl blue\nKd 0 0 1\n");
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::array<float, 3>> colours;
    const char* message;  // start of the one message expected, or null
  };
  const Row rows[] = {
      {"switch appends the diffuse colour",
       "mtllib lib.mtl\n" + tri + "usemtl red\nf 1 2 3\n",
       {{1, 0, 0}},
       nullptr},
      {"map line gives light grey",
       "mtllib lib.mtl\nusemtl mapped\n" + tri + "f 1 2 3\n",
       {{0.8f, 0.8f, 0.8f}},
       nullptr},
      {"single value grey",
       "mtllib lib.mtl\nusemtl grey\n" + tri + "f 1 2 3\n",
       {{0.25f, 0.25f, 0.25f}},
       nullptr},
      {"same switch twice",
       "mtllib lib.mtl\nusemtl red\nusemtl red\n" + tri + "f 1 2 3\n",
       {{1, 0, 0}, {1, 0, 0}},
       nullptr},
      {"unknown name changes nothing",
       "mtllib lib.mtl\n" + tri + "usemtl nothing\nf 1 2 3\n",
       {{0.7f, 0.825f, 0.825f}},
       nullptr},
      {"leading dot and backslash, other case",
       "mtllib .\\sub\\other.mtl\nusemtl blue\n" + tri + "f 1 2 3\n",
       {{0, 0, 1}},
       nullptr},
      {"missing library",
       "mtllib none.mtl\n" + tri + "f 1 2 3\n",
       {{0.7f, 0.825f, 0.825f}},
       "Cannot find the Material File : "},
      {"path leaving the folder",
       "mtllib sub/../../lib.mtl\n" + tri + "f 1 2 3\n",
       {{0.7f, 0.825f, 0.825f}},
       "Cannot find the Material File : "},
      {"directory",
       "mtllib sub\n" + tri + "f 1 2 3\n",
       {{0.7f, 0.825f, 0.825f}},
       "Cannot find the Material File : "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    hooks.Messages.clear();
    Read(row.text);
    EXPECT_TRUE(g.Load.LoadSucceeded);
    EXPECT_EQ(CountFacets(1), 1);
    ASSERT_EQ(g.Scene.MaterialCount, static_cast<int>(row.colours.size()));
    for (int m = 1; m <= g.Scene.MaterialCount; ++m) {
      EXPECT_FLOAT_EQ(g.Scene.Materials[m].Red, row.colours[m - 1][0]);
      EXPECT_FLOAT_EQ(g.Scene.Materials[m].Green, row.colours[m - 1][1]);
      EXPECT_FLOAT_EQ(g.Scene.Materials[m].Blue, row.colours[m - 1][2]);
    }
    EXPECT_EQ(First()->Material, g.Scene.MaterialCount);
    if (row.message) {
      ASSERT_EQ(hooks.Messages.size(), 1u);
      EXPECT_EQ(hooks.Messages[0].Text.rfind(row.message, 0), 0u) << hooks.Messages[0].Text;
      EXPECT_EQ(hooks.Messages[0].Caption, "Load Model Material");
      EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Information);
    } else {
      EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    }
  }
}

TEST_F(ObjReader, MalformedInputEndsCleanly) {
  const char* rows[] = {
      "v 1 2\nf 1 1 1\n",       // too few numbers
      "v 0 0 0\nf 1 x 2\n",     // corner that is no number
      "v 0 0 0\nf 1//x 1 1\n",  // normal number that is no number
      "v nan 0 0\n",            // not a decimal number
      "f 99999999999999999999 1 2\n",
  };
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    ResetProgramState();
    hooks.Messages.clear();
    Read(text);
    EXPECT_FALSE(g.Load.LoadSucceeded);
    EXPECT_TRUE(g.Load.LoadFailureReported);
    EXPECT_EQ(hooks.Messages.size(), 1u);
  }
}

// Triangle faces weld each OBJ vertex once and keep what it gave. The result must be that of
// handing every face to the polygon intake with its points: the same vertices in the same order,
// the same corners, normals and kinds. The text repeats positions under other numbers (-0 for 0
// too), refers back with negative numbers, mixes quads in, and has faces that the intake refuses (a
// corner beyond 1e9, no area), whose vertices must not count as welded.
TEST_F(ObjReader, TriangleFacesGiveTheFacetsOfThePlainIntake) {
  std::mt19937 rng(5);
  std::vector<TVector3> points;
  std::string text = "vn 0 0 1\nvn 0.5 0.5 0\n";
  for (int i = 0; i < 300; ++i) {
    TVector3 p{static_cast<float>(rng() % 7) * 0.25f, static_cast<float>(rng() % 5) - 2.0f,
               static_cast<float>(rng() % 3)};
    if (i % 50 == 7) p.X = 2e9f;  // refused corner
    std::string x = std::to_string(p.X), y = std::to_string(p.Y), z = std::to_string(p.Z);
    if (i % 3 == 0 && p.Y == 0) {
      y = "-0";
      p.Y = -0.0f;
    }
    text += "v " + x + " " + y + " " + z + "\n";
    points.push_back(p);
  }
  struct Face {
    std::vector<int> corners;  // 0-based
    bool normals;
  };
  std::vector<Face> faces;
  for (int i = 0; i < 2000; ++i) {
    Face f;
    const int n = rng() % 6 == 0 ? 4 : 3;
    for (int k = 0; k < n; ++k) f.corners.push_back(static_cast<int>(rng() % points.size()));
    if (i % 9 == 0) f.corners[1] = f.corners[0];  // no area
    f.normals = i % 5 == 0;
    std::string line = "f";
    for (int c : f.corners) {
      const std::string number =
          i % 4 == 0 ? std::to_string(c - static_cast<int>(points.size())) : std::to_string(c + 1);
      line += " " + number + (f.normals ? "//" + std::to_string(1 + c % 2) : "");
    }
    text += line + "\n";
    faces.push_back(f);
  }
  Read(text);
  ASSERT_TRUE(g.Load.LoadSucceeded) << MessagesText();
  const TFileSet read = std::move(g.Scene.Files[1]);

  NewTarget("plain");
  InitVertexHash();
  const TVector3 normal_of[2] = {{0, 0, 1},
                                 {static_cast<float>(std::nearbyint(127 * 0.5) / 127),
                                  static_cast<float>(std::nearbyint(127 * 0.5) / 127), 0}};
  for (const Face& f : faces) {
    std::vector<TVector3> p, n;
    for (int c : f.corners) {
      p.push_back(points[c]);
      n.push_back(f.normals ? normal_of[c % 2] : TVector3{});
    }
    int added = 0;
    AddFacePolygon(f.normals ? kFacetForcedSmooth : kFacetFlat, p, n, g.Scene.MaterialCount, added);
  }
  FreeVertexHash();
  const TFileSet& plain = g.Scene.Files[1];

  std::vector<const TVertex*> va, vb;
  for (const TVertex* v = read.RawVertices; v; v = v->Next) va.push_back(v);
  for (const TVertex* v = plain.RawVertices; v; v = v->Next) vb.push_back(v);
  ASSERT_EQ(va.size(), vb.size());
  std::map<const TVertex*, size_t> ia, ib;
  for (size_t i = 0; i < va.size(); ++i) {
    ia[va[i]] = ib[vb[i]] = i;
    ASSERT_EQ(std::memcmp(&va[i]->X, &vb[i]->X, 12), 0) << "vertex " << i;
  }
  const TFacet* a = read.RawFacets;
  const TFacet* b = plain.RawFacets;
  int count = 0;
  for (; a && b; a = a->Next, b = b->Next, ++count) {
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(ia[a->Vertex[c]], ib[b->Vertex[c]]) << "facet " << count;
      ASSERT_EQ(std::memcmp(&CornerNormalOf(*a, c), &CornerNormalOf(*b, c), 12), 0);
    }
    ASSERT_EQ(a->NormalKind, b->NormalKind);
    ASSERT_EQ(std::memcmp(&a->Normal, &b->Normal, 12), 0);
  }
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_GT(count, 1000);
}

TEST_F(ObjReader, CancelStopsAtTheNextLine) {
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int i = 0; i < 50; ++i) text += "f 1 2 3\n";
  hooks.EscPresses = 1;
  hooks.Answers.push_back(mrYes);
  Read(text);
  EXPECT_TRUE(g.Load.LoadCancelled);
  EXPECT_FALSE(g.Load.LoadSucceeded);
  EXPECT_EQ(CountFacets(1), 1);
}

TEST_F(ObjReader, EveryPrefixEndsCleanly) {
  // Positions, normals, a quad, a face with normals, negative numbers, a continued line and a
  // material switch without a library.
  const std::string obj =
      "# a small file\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1.5\n"
      "vn 0 0 1\nvn 0 -1 0\n"
      "usemtl none\n"
      "f 1 2 3 4\n"
      "f 1//2 2//2 \\\n 5//2\n"
      "f -5 -3 -1\n";
  ExpectEveryPrefixEndsCleanly("part.obj", obj, 4);
}

}  // namespace
}  // namespace vx::test
