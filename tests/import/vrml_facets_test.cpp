#include "import/vrml/vrml_facets.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "support/fixture_seeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vx {
namespace {

struct TCollectedTriangle {
  uint8_t Kind;
  TVector3 V[3];
  TVector3 N[3];
  TVector3 Colour;
  int Group;  // index into TCollected::Groups, -1 before any group
};

struct TCollected {
  bool Ok = false;
  float Extent = 0;
  std::vector<TCollectedTriangle> Triangles;
  std::vector<std::string> Groups;
  std::vector<bool> GroupLod;
  TVrmlProblems Problems;
};

class VrmlFacets : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TCollected Import(const std::string& text, const char* name = "part.wrl") {
    TCollected out;
    TVrmlReaderState st;
    out.Extent = 0.001f;
    const TVrmlFacetProc facet = [&](uint8_t kind, const TImportFacet& f, const TVector3& n1,
                                     const TVector3& n2, const TVector3& n3, const TVector3& c) {
      out.Triangles.push_back({kind,
                               {f.Vertex1, f.Vertex2, f.Vertex3},
                               {n1, n2, n3},
                               c,
                               static_cast<int>(out.Groups.size()) - 1});
      return false;
    };
    const TVrmlGroupProc group = [&](const std::string& path, bool lod) {
      out.Groups.push_back(path);
      out.GroupLod.push_back(lod);
    };
    test::KeepSeed(name, text);
    TMemorySource src(text.data(), text.size());
    out.Ok = ImportVRML(st, name, &src, out.Extent, facet, 0, group, {}, {}, "Error",
                        " does not exist! Continue loading?");
    out.Problems = st.Problems;
    return out;
  }
  TScriptedHooks hooks_;
};

void ExpectNear(const TVector3& a, const TVector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.X, b.X, tol);
  EXPECT_NEAR(a.Y, b.Y, tol);
  EXPECT_NEAR(a.Z, b.Z, tol);
}

const char kSquare2[] =
    "#VRML V2.0 utf8\n"
    "Shape {\n"
    "  geometry IndexedFaceSet {\n"
    "    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
    "    coordIndex [ 0 1 2 3 -1 ]\n"
    "  }\n"
    "}\n";

TEST_F(VrmlFacets, PlainShapesInEveryDialect) {
  struct Case {
    const char* name;
    std::string text;
    size_t triangles;
    uint8_t kind;
    std::vector<TVector3> colours;  // per triangle
  } cases[] = {
      {"VRML 2.0 quad, default colour",
       kSquare2,
       2,
       1,
       {{0.7f, 0.825f, 0.825f}, {0.7f, 0.825f, 0.825f}}},
      {"VRML 1.0 with normals and material indices",
       "#VRML V1.0 ascii\n"
       "Separator {\n"
       "  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
       "  Normal { vector [ 0 0 1, 0 0 1, 0 0 1, 0 0 1 ] }\n"
       "  Material { diffuseColor [ 1 0 0, 0 1 0 ] }\n"
       "  MaterialBinding { value PER_FACE_INDEXED }\n"
       "  IndexedFaceSet {\n"
       "    coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ]\n"
       "    materialIndex [ 1, 0 ]\n"
       "  }\n"
       "}\n",
       2,
       4,
       {{0, 1, 0}, {1, 0, 0}}},
      {"Inventor with a material",
       "#Inventor V2.1 ascii\n\n"
       "Separator {\n"
       "  Material {\n    diffuseColor 0.2 0.4 0.6\n  }\n"
       "  Coordinate3 {\n    point [ 0 0 0, 1 0 0, 0 1 0 ]\n  }\n"
       "  IndexedFaceSet {\n    coordIndex [ 0, 1, 2, -1 ]\n  }\n"
       "}\n",
       1,
       1,
       {{0.2f, 0.4f, 0.6f}}},
      {"colorPerVertex FALSE: indices count triangles",
       "#VRML V2.0 utf8\n"
       "Shape {\n"
       "  geometry IndexedFaceSet {\n"
       "    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
       "    color Color { color [ 1 0 0, 0 0 1 ] }\n"
       "    coordIndex [ 0 1 2 3 -1 ]\n"
       "    colorIndex [ 1 0 ]\n"
       "    colorPerVertex FALSE\n"
       "  }\n"
       "}\n",
       2,
       1,
       {{0, 0, 1}, {1, 0, 0}}},
      {"colour per vertex: mean of the corners, missing ones black",
       "#VRML V2.0 utf8\n"
       "Shape {\n"
       "  geometry IndexedFaceSet {\n"
       "    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
       "    color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] }\n"
       "    coordIndex [ 0 1 2 -1 0 2 3 -1 ]\n"
       "  }\n"
       "}\n",
       2,
       1,
       {{1 / 3.f, 1 / 3.f, 1 / 3.f}, {1 / 3.f, 0, 1 / 3.f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCollected r = Import(c.text);
    EXPECT_TRUE(r.Ok);
    ASSERT_EQ(r.Triangles.size(), c.triangles);
    EXPECT_TRUE(r.Groups.empty());  // the file's own name is never announced alone
    for (size_t i = 0; i < c.triangles; ++i) {
      EXPECT_EQ(r.Triangles[i].Kind, c.kind);
      ExpectNear(r.Triangles[i].Colour, c.colours[i]);
      ExpectNear(r.Triangles[i].N[1], {0, 0, 1});
    }
  }
  // The quad is cut along its first diagonal.
  const TCollected r = Import(kSquare2);
  ExpectNear(r.Triangles[1].V[0], {0, 0, 0});
  ExpectNear(r.Triangles[1].V[1], {1, 1, 0});
  ExpectNear(r.Triangles[1].V[2], {0, 1, 0});
}

// "colorPerVertex FALSE" makes the colorIndex list per-face once the face set's text holds the
// phrase: when it is appended, or when a coordIndex list joins the lines of that text; the fields
// may stand in any order.
TEST_F(VrmlFacets, ColorPerVertexFalseWhereverThePhraseStands) {
  const TVector3 per_face[2] = {{0, 0, 1}, {1, 0, 0}};
  const TVector3 per_vertex[2] = {{1 / 3.f, 0, 1 / 3.f}, {1 / 3.f, 0, 0}};
  struct Row {
    const char* name;
    const char* body;  // the face set's fields
    bool per_face;
  } rows[] = {
      {"one line, before the lists: read once the face set closes",
       "colorPerVertex FALSE\ncolorIndex [ 1 0 ]\ncoordIndex [ 0 1 2 3 -1 ]\n", true},
      {"one line, between the lists",
       "coordIndex [ 0 1 2 3 -1 ]\ncolorPerVertex FALSE\ncolorIndex [ 1 0 ]\n", true},
      {"one line, after the lists",
       "colorIndex [ 1 0 ]\ncoordIndex [ 0 1 2 3 -1 ]\n"
       "colorPerVertex FALSE\n",
       true},
      {"split over two lines before coordIndex, colorIndex first: the join completes it",
       "colorIndex [ 1 0 ]\ncolorPerVertex\nFALSE\ncoordIndex [ 0 1 2 3 -1 ]\n", true},
      {"split with CR LF: the join leaves the CR between the words",
       "colorIndex [ 1 0 ]\r\ncolorPerVertex\r\nFALSE\r\ncoordIndex [ 0 1 2 3 -1 ]\r\n", false},
      {"split over two lines after the lists: no join follows",
       "colorIndex [ 1 0 ]\ncoordIndex [ 0 1 2 3 -1 ]\ncolorPerVertex\nFALSE\n", false},
      {"split before coordIndex, colorIndex after it: found before colorIndex is read",
       "colorPerVertex\nFALSE\ncoordIndex [ 0 1 2 3 -1 ]\ncolorIndex [ 1 0 ]\n", true},
      {"colorPerVertex TRUE stays per corner",
       "colorPerVertex TRUE\ncolorIndex [ 1 0 ]\ncoordIndex [ 0 1 2 3 -1 ]\n", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string text = std::string("#VRML V2.0 utf8\nShape {\ngeometry IndexedFaceSet {\n") +
                             "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n" +
                             "color Color { color [ 1 0 0, 0 0 1 ] }\n" + r.body + "}\n}\n";
    const TCollected c = Import(text);
    ASSERT_EQ(c.Triangles.size(), 2u);
    for (int t = 0; t < 2; ++t)
      ExpectNear(c.Triangles[t].Colour, (r.per_face ? per_face : per_vertex)[t]);
  }
}

TEST_F(VrmlFacets, Transforms) {
  struct Case {
    const char* name;
    std::string text;
    TVector3 first_corner;  // where (1, 0, 0) ends up
  } cases[] = {
      {"Translation then Rotation as siblings: move, then turn about the origin",
       "#VRML V1.0 ascii\n"
       "Separator {\n"
       "  Translation { translation 1 0 0 }\n"
       "  Rotation { rotation 0 0 1 1.5707963 }\n"
       "  Coordinate3 { point [ 1 0 0, 2 0 0, 1 1 0 ] }\n"
       "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n"
       "}\n",
       {0, 2, 0}},
      {"a sibling Transform does not act on the next shape",
       "#VRML V2.0 utf8\n"
       "Transform { translation 5 0 0 children [ ] }\n"
       "Shape { geometry IndexedFaceSet {\n"
       "  coord Coordinate { point [ 1 0 0, 2 0 0, 1 1 0 ] }\n"
       "  coordIndex [ 0 1 2 -1 ]\n"
       "} }\n",
       {1, 0, 0}},
      {"nested transforms: the inner one applies first",
       "#VRML V2.0 utf8\n"
       "Transform {\n  scale 2 2 2\n  children [\n"
       "    Transform {\n      translation 1 0 0\n      children [\n"
       "        Shape { geometry IndexedFaceSet {\n"
       "          coord Coordinate { point [ 1 0 0, 2 0 0, 1 1 0 ] }\n"
       "          coordIndex [ 0 1 2 -1 ]\n"
       "        } }\n"
       "      ]\n    }\n  ]\n}\n",
       {4, 0, 0}},
      {"a non-unit rotation axis only turns",
       "#VRML V2.0 utf8\n"
       "Transform {\n  rotation 0 0 3 3.14159265\n  children [\n"
       "    Shape { geometry IndexedFaceSet {\n"
       "      coord Coordinate { point [ 1 0 0, 2 0 0, 1 1 0 ] }\n"
       "      coordIndex [ 0 1 2 -1 ]\n"
       "    } }\n"
       "  ]\n}\n",
       {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCollected r = Import(c.text);
    ASSERT_EQ(r.Triangles.size(), 1u);
    ExpectNear(r.Triangles[0].V[0], c.first_corner);
  }
}

TEST_F(VrmlFacets, PolygonsAreTriangulatedInTheirPlane) {
  // A concave arrow in the plane x = 2: a fan from corner 0 would cover area outside it.
  const std::string text =
      "#VRML V2.0 utf8\n"
      "Shape { geometry IndexedFaceSet {\n"
      "  coord Coordinate { point [ 2 0 0, 2 4 2, 2 0 4, 2 1 2, 2 0.5 1 ] }\n"
      "  coordIndex [ 0 1 2 3 4 -1 ]\n"
      "} }\n";
  const TCollected r = Import(text);
  ASSERT_EQ(r.Triangles.size(), 3u);
  double area = 0;
  for (const auto& t : r.Triangles) {
    const double uy = t.V[1].Y - t.V[0].Y, uz = t.V[1].Z - t.V[0].Z;
    const double vy = t.V[2].Y - t.V[0].Y, vz = t.V[2].Z - t.V[0].Z;
    area += (uy * vz - uz * vy) / 2;  // signed: every triangle keeps the polygon's winding
  }
  // Shoelace area of the outline in (y, z).
  const double y[] = {0, 4, 0, 1, 0.5}, z[] = {0, 2, 4, 2, 1};
  double shoelace = 0;
  for (int i = 0; i < 5; ++i) shoelace += y[i] * z[(i + 1) % 5] - y[(i + 1) % 5] * z[i];
  EXPECT_NEAR(area, shoelace / 2, 1e-5);
}

TEST_F(VrmlFacets, DefUseAndLod) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<float> z;  // Z of the first corner of each triangle
  } cases[] = {
      {"coordinates shared through USE",
       "#VRML V2.0 utf8\n"
       "Shape { geometry IndexedFaceSet {\n"
       "  coord DEF C Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
       "  coordIndex [ 0 1 2 -1 ]\n"
       "} }\n"
       "Transform { translation 0 0 5 children [\n"
       "  Shape { geometry IndexedFaceSet {\n"
       "    coord USE C\n"
       "    coordIndex [ 0 1 2 -1 ]\n"
       "  } }\n"
       "] }\n",
       {0, 5}},
      {"USE of a DEF'd Separator copies its geometry",
       "#VRML V1.0 ascii\n"
       "DEF Part Separator {\n"
       "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
       "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n"
       "}\n"
       "Separator {\n"
       "  Translation { translation 0 0 5 }\n"
       "  USE Part\n"
       "}\n",
       {0, 5}},
      {"a Separator that uses itself is copied once",
       "#VRML V1.0 ascii\n"
       "DEF Loop Separator {\n"
       "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
       "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n"
       "  Separator {\n    Translation { translation 0 0 5 }\n    USE Loop\n  }\n"
       "}\n",
       {0, 5}},
      {"VRML 1.0 LOD keeps the richest level",
       "#VRML V1.0 ascii\n"
       "LOD {\n"
       "  range [ 10 ]\n"
       "  Separator {\n"
       "    Coordinate3 { point [ 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] }\n"
       "    IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n"
       "  }\n"
       "  Separator {\n"
       "    Coordinate3 { point [ 0 0 2, 1 0 2, 0 1 2 ] }\n"
       "    IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n"
       "  }\n"
       "}\n",
       {1, 1}},
      {"VRML 2.0 LOD draws one level, not all of them",
       "#VRML V2.0 utf8\n"
       "LOD {\n"
       "  range [ 10 ]\n"
       "  level [\n"
       "    Shape { geometry IndexedFaceSet {\n"
       "      coord Coordinate { point [ 0 0 2, 1 0 2, 0 1 2 ] }\n"
       "      coordIndex [ 0 1 2 -1 ]\n"
       "    } }\n"
       "    Shape { geometry IndexedFaceSet {\n"
       "      coord Coordinate { point [ 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] }\n"
       "      coordIndex [ 0 1 2 3 -1 ]\n"
       "    } }\n"
       "  ]\n"
       "}\n",
       {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCollected r = Import(c.text);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Problems.UnknownUses, 0);
    ASSERT_EQ(r.Triangles.size(), c.z.size());
    for (size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(r.Triangles[i].V[0].Z, c.z[i], 1e-5);
  }
}

TEST_F(VrmlFacets, GroupPaths) {
  const std::string text =
      "#VRML V2.0 utf8\n"
      "DEF Model=Motor Group { children [\n"
      "  Shape { geometry IndexedFaceSet {\n"
      "    coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
      "    coordIndex [ 0 1 2 -1 ]\n"
      "  } }\n"
      "  DEF Shell=Rotor Group { children [\n"
      "    Shape { geometry IndexedFaceSet {\n"
      "      coord Coordinate { point [ 0 0 1, 1 0 1, 0 1 1 ] }\n"
      "      coordIndex [ 0 1 2 -1 ]\n"
      "    } }\n"
      "  ] }\n"
      "] }\n";
  const TCollected r = Import(text, "/some/folder/part.back.wrl");
  ASSERT_EQ(r.Groups.size(), 2u);
  EXPECT_EQ(r.Groups[0], "part-:-Motor");
  EXPECT_EQ(r.Groups[1], "part-:-Motor-:-Rotor");
  ASSERT_EQ(r.Triangles.size(), 2u);
  EXPECT_EQ(r.Triangles[0].Group, 0);
  EXPECT_EQ(r.Triangles[1].Group, 1);
}

TEST_F(VrmlFacets, Scaling) {
  struct Case {
    const char* name;
    std::string text;
    float x_of_corner_1;
    float extent;
  } cases[] = {
      {"a model within 0.0004 units is scaled by 1000",
       "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
       "  coord Coordinate { point [ 0 0 0, 0.0004 0 0, 0 0.0004 0 ] }\n"
       "  coordIndex [ 0 1 2 -1 ]\n} }\n",
       0.4f, 0.4f},
      {"a scale field makes the model be measured after its transforms",
       "#VRML V2.0 utf8\nTransform {\n  scale 0.0001 0.0001 0.0001\n  children [\n"
       "    Shape { geometry IndexedFaceSet {\n"
       "      coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
       "      coordIndex [ 0 1 2 -1 ]\n    } }\n  ]\n}\n",
       0.1f, 0.1f},
      {"an ordinary model keeps its size", kSquare2, 1.0f, 1.0f},
      {"at most 10^15",
       "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n"
       "  coord Coordinate { point [ 0 0 0, 1e-20 0 0, 0 1e-20 0 ] }\n"
       "  coordIndex [ 0 1 2 -1 ]\n} }\n",
       1e-5f, 1e-5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCollected r = Import(c.text);
    ASSERT_FALSE(r.Triangles.empty());
    EXPECT_NEAR(r.Triangles[0].V[1].X, c.x_of_corner_1, c.x_of_corner_1 * 1e-4);
    EXPECT_NEAR(r.Extent, c.extent, c.extent * 1e-4);
  }
}

TEST_F(VrmlFacets, BadIndicesAreSkippedAndCounted) {
  const std::string text =
      "#VRML V2.0 utf8\n"
      "Shape { geometry IndexedFaceSet {\n"
      "  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
      "  normal Normal { vector [ 0 1 0 ] }\n"
      "  color Color { color [ 1 0 0 ] }\n"
      "  coordIndex [ 0 1 2 -1 0 1 9 -1 0 1 2 3 99 -1 1e30 1 2 -1 ]\n"
      "  normalIndex [ -5 0 7 -1 ]\n"
      "  colorIndex [ 5 0 ]\n"
      "  colorPerVertex FALSE\n"
      "} }\n";
  const TCollected r = Import(text);
  EXPECT_TRUE(r.Ok);
  ASSERT_EQ(r.Triangles.size(), 1u);  // only (0, 1, 2) is whole
  EXPECT_EQ(r.Problems.BadCorners, 2);
  EXPECT_EQ(r.Problems.BadPolygons, 1);
  // Normal indices outside the list (-5, 7) keep the start value; index 0 is taken.
  EXPECT_EQ(r.Triangles[0].Kind, 4);
  ExpectNear(r.Triangles[0].N[0], {0, 0, 1});
  ExpectNear(r.Triangles[0].N[1], {0, 1, 0});
  ExpectNear(r.Triangles[0].N[2], {0, 0, 1});
  // A colour index beyond the colour list gives black.
  ExpectNear(r.Triangles[0].Colour, {0, 0, 0});
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Random files of nested blocks with coordinates, normals, colours, materials, transforms, DEF
// and USE at every level.
class TRandomVrml {
 public:
  explicit TRandomVrml(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::string File() {
    std::string s = "#VRML V1.0 ascii\n";
    Block(s, 0);
    return s;
  }

 private:
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Pick(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  std::string Num() { return std::to_string(Pick(21) - 10) + "." + std::to_string(Pick(10)); }
  std::string Triples(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Num() + " " + Num() + " " + Num() + (i + 1 < n ? ", " : "");
    return s;
  }
  void Block(std::string& s, int depth) {
    const int items = 1 + Pick(6);
    for (int i = 0; i < items; ++i) {
      switch (Pick(depth < 5 ? 13 : 9)) {
        case 0:
          s += "Coordinate3 { point [ " + Triples(3 + Pick(4)) + " ] }\n";
          break;
        case 1:
          // Names repeat, so that nearer and farther DEFs of one name compete.
          s += "DEF C" + std::to_string(1 + Pick(4)) + " Coordinate3 {\n  point [ " + Triples(4) +
               " ]\n}\n";
          break;
        case 2:
          s += "Normal { vector [ " + Triples(2 + Pick(4)) + " ] }\n";
          break;
        case 3:
          s += "Translation { translation " + Num() + " " + Num() + " " + Num() + " }\n";
          break;
        case 4:
          s += "Rotation { rotation 0 0 1 " + Num() + " }\n";
          break;
        case 5:
          s += "Transform {\n  translation " + Num() + " 0 0\n  scale 2 1 1\n}\n";
          break;
        case 6:
          s += "IndexedFaceSet {\n  coordIndex [ 0, 1, 2, -1, 2, 3, 0, 1, -1, 0, 2, 3, -1 ]\n}\n";
          break;
        case 7:
          s += "Shape { geometry IndexedFaceSet {\n  coord USE C" + std::to_string(1 + Pick(4)) +
               "\n  color Color { color [ " + Triples(3) + " ] }\n  coordIndex [ 0 1 2 -1 ]\n} }\n";
          break;
        case 8:
          if (Pick(2))
            s += "Material { diffuseColor 0." + std::to_string(Pick(10)) + " 0.5 0.5 }\n";
          else
            s += "Shape {\n  appearance Appearance { material Material { diffuseColor 0.1 0." +
                 std::to_string(Pick(10)) +
                 " 0.2 } }\n  geometry IndexedFaceSet {\n    coord USE C" +
                 std::to_string(1 + Pick(4)) + "\n    coordIndex [ 0 1 2 -1 ]\n  }\n}\n";
          break;
        case 9:
          s += "Separator {\n";
          Block(s, depth + 1);
          s += "}\n";
          break;
        case 10:
          // Sometimes under a coordinate's name: a match that is no coordinate closes its branch.
          s += Pick(3) == 0 ? "DEF C" + std::to_string(1 + Pick(4)) + " Separator {\n"
                            : "DEF S" + std::to_string(++seps_) + " Separator {\n";
          Block(s, depth + 1);
          s += "}\n";
          break;
        case 11:
          s += "Separator {\n  Translation { translation 0 0 1 }\n  USE S" +
               std::to_string(1 + Pick(seps_ + 1)) + "\n}\n";
          break;
        case 12:
          s += "Transform {\n  rotation 1 0 0 0.5\n  children [\n";
          Block(s, depth + 1);
          s += "  ]\n}\n";
          break;
      }
    }
  }
  uint32_t state_;
  int seps_ = 0;
};

TEST(VrmlSearches, IndexedSearchesMatchTheDirectRules) {
  int64_t compared = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const std::string text = TRandomVrml(seed).File();
    std::vector<std::vector<float>> runs[2];
    for (int direct = 0; direct < 2; ++direct) {
      TVrmlReaderState st;
      ResetVRMLReaderState(st);
      TMemorySource src(text.data(), text.size());
      std::unique_ptr<TNode> root = ParseVRMLSource(st, src, "random.wrl", {});
      ASSERT_FALSE(st.ErrorFlag);
      st.DirectSearches = direct == 1;
      st.InlineSeen = seed % 2 == 0;  // the material search reaches the root with inline files
      auto& out = runs[direct];
      const TVrmlFacetProc facet = [&](uint8_t kind, const TImportFacet& f, const TVector3& n1,
                                       const TVector3& n2, const TVector3& n3, const TVector3& c) {
        out.push_back({float(kind), f.Vertex1.X, f.Vertex1.Y, f.Vertex1.Z, f.Vertex2.X, f.Vertex2.Y,
                       f.Vertex2.Z, f.Vertex3.X, f.Vertex3.Y, f.Vertex3.Z, n1.X,        n1.Y,
                       n1.Z,        n2.X,        n2.Y,        n2.Z,        n3.X,        n3.Y,
                       n3.Z,        c.X,         c.Y,         c.Z});
        return false;
      };
      GenerateVRMLFacets(st, *root, facet, {}, 1.0f, true);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
      // Exact: the same lists and the same matrix products in the same order.
      ASSERT_EQ(
          std::memcmp(runs[0][i].data(), runs[1][i].data(), runs[0][i].size() * sizeof(float)), 0)
          << "triangle " << i;
    }
    compared += static_cast<int64_t>(runs[0].size());
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace vx
