#include "import/xgl/xgl_reader.h"
#include "import_support.h"

#include "model/byte_source.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vx {
namespace {

const std::string kModels = "/usr/share/assimp/models/XGL/";

class XglReaderTest : public test::ImportTest {
 protected:
  // Also run between the rows of a table: every row starts with no messages.
  void SetUp() override {
    hooks = TScriptedHooks();
    ImportTest::SetUp();
    NewTarget();
  }
  void Load(const std::string& text, bool zgl = false) {
    TMemorySource src(text.data(), text.size());
    ReadXGLFrom(src, zgl);
  }
  TFileSet& File() { return g.Scene.Files[1]; }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> r;
    for (const auto& m : hooks.Messages) r.push_back(m.Text);
    return r;
  }
  bool Shown(const std::string& text) const {
    for (const auto& m : hooks.Messages)
      if (m.Text == text) return true;
    return false;
  }
};

std::string Compress(const std::string& text) {
  uLongf n = compressBound(text.size());
  std::string out(n, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                      reinterpret_cast<const Bytef*>(text.data()), text.size(), 9),
            Z_OK);
  out.resize(n);
  return out;
}

std::string Inflate(const std::vector<uint8_t>& data) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  std::string out;
  char buf[65536];
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

// ---- An independent count of what a sample holds --------------------------------------------

// Walks the tags of the document and counts, per MESH, the faces whose three PREF corners give a
// triangle of non-zero area, and the DIFF colours. Enough for the samples, which define their
// points in the mesh and refer to them from the faces.
struct TSampleCount {
  std::vector<int> FacesPerMesh;
  int Materials = 0;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TSampleCount CountSample(const std::string& doc) {
  TSampleCount r;
  std::map<int, std::array<double, 3>> points;
  std::vector<int> face;
  std::string open;
  size_t pos = 0;
  while ((pos = doc.find('<', pos)) != std::string::npos) {
    const size_t end = doc.find('>', pos);
    std::string tag = doc.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    const size_t next = doc.find('<', pos);
    const std::string text = doc.substr(pos, next - pos);
    const bool closing = !tag.empty() && tag[0] == '/';
    std::string name = Lower(
        tag.substr(closing ? 1 : 0, tag.find_first_of(" />", closing ? 1 : 0) - (closing ? 1 : 0)));
    if (closing) {
      if (name == "f" && face.size() == 3) {
        const auto& a = points[face[0]];
        const auto& b = points[face[1]];
        const auto& c = points[face[2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        if (n[0] != 0 || n[1] != 0 || n[2] != 0) ++r.FacesPerMesh.back();
      }
      continue;
    }
    if (name == "mesh") {
      r.FacesPerMesh.push_back(0);
      points.clear();
    } else if (name == "f") {
      face.clear();
    } else if (name == "diff") {
      ++r.Materials;
    } else if (name == "p") {
      const size_t q = Lower(tag).find("id=\"");
      if (q != std::string::npos) {
        const int id = std::atoi(tag.c_str() + q + 4);
        std::array<double, 3> p{};
        std::sscanf(text.c_str(), "%lf,%lf,%lf", &p[0], &p[1], &p[2]);
        // The reader keeps single precision.
        for (double& x : p) x = static_cast<float>(x);
        points[id] = p;
      }
    } else if (name == "pref") {
      face.push_back(std::atoi(text.c_str()));
    }
  }
  return r;
}

int64_t FacetTotal() {
  int64_t n = 0;
  for (int s = 1; s <= g.Scene.Files[1].ShellCount; ++s) n += g.Scene.Files[1].Shells[s].FacetCount;
  return n;
}

TEST_F(XglReaderTest, PackagedSamplesLoadWithIndependentCounts) {
  const char* const samples[] = {
      "sample_official.xgl", "cubes_with_alpha.zgl",           "Wuson.zgl",    "Spider_ascii.zgl",
      "BCN_Epileptic.zgl",   "sphere_with_mat_gloss_10pc.zgl", "wuson_dxf.zgl"};
  for (const char* name : samples) {
    SCOPED_TRACE(name);
    SetUp();
    const std::string path = kModels + name;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    const bool zgl = std::string(name).ends_with(".zgl");
    const std::string doc = zgl ? Inflate(bytes) : std::string(bytes.begin(), bytes.end());
    const TSampleCount expect = CountSample(doc);
    ImportXGL(path);
    EXPECT_TRUE(hooks.Messages.empty()) << hooks.Messages[0].Text;
    EXPECT_TRUE(g.Load.LoadSucceeded);
    EXPECT_EQ(g.Scene.MaterialCount, expect.Materials + (expect.Materials == 0 ? 1 : 0));
    if (std::string(name) == "sample_official.xgl") {
      // One mesh with an id, placed by two objects.
      ASSERT_EQ(expect.FacesPerMesh.size(), 1u);
      ASSERT_EQ(File().ShellCount, 2);
      EXPECT_EQ(File().Shells[1].FacetCount, expect.FacesPerMesh[0]);
      EXPECT_EQ(File().Shells[2].FacetCount, expect.FacesPerMesh[0]);
    } else {
      int shells = 0;
      int64_t faces = 0;
      for (int n : expect.FacesPerMesh) {
        if (n > 0) ++shells;
        faces += n;
      }
      EXPECT_EQ(File().ShellCount, shells);
      EXPECT_EQ(FacetTotal(), faces);
    }
    EXPECT_SCENE_SOUND(1);
    TearDown();
  }
}

TEST_F(XglReaderTest, MeshReferencedTwiceIsPlacedTwiceInWorldCoordinates) {
  ImportXGL(kModels + "sample_official.xgl");
  ASSERT_EQ(File().ShellCount, 2);
  const TShell& a = File().Shells[1];
  const TShell& b = File().Shells[2];
  EXPECT_EQ(a.Name, "Mesh 1");
  EXPECT_EQ(b.Name, "Mesh 2");
  EXPECT_TRUE(a.Visible && b.Visible);
  // The mesh spans (-1,-0.5,0)..(0,0.5,1); the objects move it by (0,0.9,0) and (-0.9,0,0).
  EXPECT_NEAR(a.BoxMin.X, -1.0, 1e-6);
  EXPECT_NEAR(a.BoxMin.Y, 0.4, 1e-6);
  EXPECT_NEAR(a.BoxMax.Y, 1.4, 1e-6);
  EXPECT_NEAR(b.BoxMin.X, -1.9, 1e-6);
  EXPECT_NEAR(b.BoxMax.X, -0.9, 1e-6);
  EXPECT_NEAR(b.BoxMin.Y, -0.5, 1e-6);
  EXPECT_NE(a.Vertices, b.Vertices);
  EXPECT_EQ(File().Shells[1].Facets->Material, 1);
  EXPECT_SCENE_SOUND(1);
}

// ---- Small documents -------------------------------------------------------------------------

std::string Tri(const std::string& extra = "") {
  return "<F>" + extra +
         "<FV1><P>0,0,0</P></FV1><FV2><P>1,0,0</P></FV2><FV3><P>0,1,0</P></FV3></F>";
}

struct TDocCase {
  const char* name;
  std::string doc;
  int shells;
  int facets;
};

TEST_F(XglReaderTest, StructureTable) {
  const TDocCase cases[] = {
      {"mesh without id in world", "<WORLD><MESH>" + Tri() + "</MESH></WORLD>", 1, 1},
      {"tags in any case, attribute ID", "<world><Mesh ID=\"4\">" + Tri() + "</Mesh></world>", 1,
       1},
      {"empty-element tags change nothing",
       "<WORLD><MESH/><MESH><F><FV2><P>1,0,0</P></FV2><FV3><P>0,1,0</P></FV3><FV1/><P>0,0,0</P></F>"
       "</MESH></WORLD>",
       0, 0},
      {"outermost mesh is node 0 and never placed", "<MESH>" + Tri() + "</MESH>", 0, 0},
      {"two meshes with ids, none referenced: both shown",
       "<WORLD><MESH ID=\"1\">" + Tri() + "</MESH><MESH ID=\"2\">" + Tri() + Tri() +
           "</MESH></WORLD>",
       2, 3},
      {"one reference to the first of two meshes with ids",
       "<WORLD><MESH ID=\"1\">" + Tri() + "</MESH><MESH ID=\"2\">" + Tri() + Tri() +
           "</MESH><OBJECT><MESHREF>1</MESHREF></OBJECT></WORLD>",
       1, 1},
      {"face with a missing corner is dropped",
       "<WORLD><MESH>" + Tri() +
           "<F><FV1><P>5,5,5</P></FV1><FV2><P>6,5,5</P></FV2></F></MESH></WORLD>",
       1, 1},
      {"P with semicolons or four numbers gives no corner",
       "<WORLD><MESH><F><FV1><P>0;0;0</P></FV1><FV2><P>1,0,0</P></FV2><FV3><P>0,1,0,7</P></FV3></F>"
       "</MESH></WORLD>",
       0, 0},
      {"object with id: its mesh without id is shown where it is defined",
       "<WORLD><OBJECT ID=\"3\"><MESH>" + Tri() + "</MESH></OBJECT></WORLD>", 1, 1},
      {"empty document", "", 0, 0},
  };
  for (const TDocCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.doc);
    EXPECT_EQ(File().ShellCount, c.shells);
    EXPECT_EQ(FacetTotal(), c.facets);
    EXPECT_EQ(g.Load.LoadSucceeded, c.shells > 0);
    EXPECT_EQ(g.Load.FacetsAdded, c.shells > 0);
    EXPECT_TRUE(hooks.Messages.empty()) << hooks.Messages[0].Text;
    EXPECT_SCENE_SOUND(1);
    TearDown();
  }
}

TEST_F(XglReaderTest, IdsAreScopedToTheirElement) {
  Load(
      "<WORLD><OBJECT><MESH><P ID=\"5\">1,2,3</P><F><FV1><PREF>5</PREF></FV1>"
      "<FV2><P>4,2,3</P></FV2><FV3><P>1,9,3</P></FV3></F></MESH></OBJECT>"
      "<OBJECT><MESH><F><FV1><PREF>5</PREF></FV1><FV2><P>4,2,3</P></FV2><FV3><P>1,9,3</P></FV3>"
      "</F></MESH></OBJECT></WORLD>");
  // The second mesh cannot see point 5, so its face lacks a corner.
  ASSERT_EQ(File().ShellCount, 1);
  const TFacet* f = File().Shells[1].Facets;
  ASSERT_NE(f, nullptr);
  EXPECT_FLOAT_EQ(f->Vertex[0]->X, 1);
  EXPECT_FLOAT_EQ(f->Vertex[0]->Y, 2);
  EXPECT_FLOAT_EQ(f->Vertex[0]->Z, 3);
  EXPECT_TRUE(Shown(kXglUndefinedIdMessage));
  EXPECT_EQ(hooks.Messages.size(), 1u);
}

TEST_F(XglReaderTest, MaterialsAndNormals) {
  Load(
      "<WORLD><MAT ID=\"7\"><DIFF>0.1,0.2,0.3</DIFF></MAT><MAT "
      "ID=\"8\"><DIFF>0.1,0.2,0.3</DIFF></MAT>"
      "<OBJECT><MESH>"
      "<F><MATREF>8</MATREF><FV1><P>0,0,0</P><N>0,0,1</N></FV1><FV2><P>1,0,0</P><N>0,0,1</N></FV2>"
      "<FV3><P>0,1,0</P><N>0,0,1</N></FV3></F>"
      "<F><FV1><P>0,0,1</P><N>0,0,1</N></FV1><FV2><P>1,0,1</P></FV2><FV3><P>0,1,1</P></FV3></F>"
      "<F><MATREF>99</MATREF><FV1><P>0,0,2</P></FV1><FV2><P>1,0,2</P></FV2><FV3><P>0,1,2</P></"
      "FV3></F>"
      "</MESH></OBJECT></WORLD>");
  // Two MAT with the same colour give two materials.
  ASSERT_EQ(g.Scene.MaterialCount, 2);
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Green, 0.2f);
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Alpha, 1.0f);
  ASSERT_EQ(File().ShellCount, 1);
  const TFacet* f = File().Shells[1].Facets;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NormalKind, kFacetForcedSmooth);
  EXPECT_EQ(f->Material, 2);
  f = f->Next;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NormalKind, kFacetFlat);  // one corner without normal
  EXPECT_EQ(f->Material, 2);             // the last MATREF holds
  f = f->Next;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Material, 1);  // unknown id
  EXPECT_TRUE(Shown(kXglUndefinedIdMessage));
}

TEST_F(XglReaderTest, TransformRowsPlaceTheMesh) {
  struct {
    const char* name;
    const char* transform;
    TVector3 corner1;  // where (1,0,0) of the mesh ends up
  } cases[] = {
      {"scale 2, moved by 10",
       "<FORWARD>0,0,1</FORWARD><UP>0,1,0</UP><POSITION>10,0,0</POSITION><SCALE>2</SCALE>",
       {12, 0, 0}},
      {"forward along x turns the mesh",
       "<FORWARD>1,0,0</FORWARD><UP>0,1,0</UP><POSITION>0,0,0</POSITION>",
       {0, 0, -1}},
      {"missing position keeps the identity", "<FORWARD>1,0,0</FORWARD><UP>0,1,0</UP>", {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(std::string("<WORLD><OBJECT><TRANSFORM>") + c.transform + "</TRANSFORM><MESH>" + Tri() +
         "</MESH></OBJECT></WORLD>");
    ASSERT_EQ(File().ShellCount, 1);
    const TFacet* f = File().Shells[1].Facets;
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->Vertex[1]->X, c.corner1.X, 1e-6);
    EXPECT_NEAR(f->Vertex[1]->Y, c.corner1.Y, 1e-6);
    EXPECT_NEAR(f->Vertex[1]->Z, c.corner1.Z, 1e-6);
    // The facet normal follows the geometry.
    TVector3 e1{f->Vertex[1]->X - f->Vertex[0]->X, f->Vertex[1]->Y - f->Vertex[0]->Y,
                f->Vertex[1]->Z - f->Vertex[0]->Z};
    TVector3 e2{f->Vertex[2]->X - f->Vertex[0]->X, f->Vertex[2]->Y - f->Vertex[0]->Y,
                f->Vertex[2]->Z - f->Vertex[0]->Z};
    const double nx = e1.Y * e2.Z - e1.Z * e2.Y, ny = e1.Z * e2.X - e1.X * e2.Z,
                 nz = e1.X * e2.Y - e1.Y * e2.X;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    EXPECT_NEAR(f->Normal.X, nx / len, 1e-5);
    EXPECT_NEAR(f->Normal.Y, ny / len, 1e-5);
    EXPECT_NEAR(f->Normal.Z, nz / len, 1e-5);
    EXPECT_SCENE_SOUND(1);
    TearDown();
  }
}

TEST_F(XglReaderTest, SmallScaleKeepsTheNormalRotation) {
  // A uniform scale of 0.01 has a determinant of 1e-6; the normals must still turn with the mesh.
  Load(
      "<WORLD><OBJECT><TRANSFORM><FORWARD>1,0,0</FORWARD><UP>0,1,0</UP><POSITION>0,0,0</POSITION>"
      "<SCALE>0.01</SCALE></TRANSFORM><MESH>" +
      Tri() + "</MESH></OBJECT></WORLD>");
  ASSERT_EQ(File().ShellCount, 1);
  const TFacet* f = File().Shells[1].Facets;
  // The mesh faces +z; forward along x turns +z into +x.
  EXPECT_NEAR(f->Normal.X, 1, 1e-5);
  EXPECT_NEAR(f->Normal.Z, 0, 1e-5);
}

TEST_F(XglReaderTest, ReferencesMakePlacedCopies) {
  // Two MESHREFs: the shell serves the first, a copy named by its own index the second.
  Load("<WORLD><MESH ID=\"1\">" + Tri() + "</MESH><MESH ID=\"2\">" + Tri() +
       "</MESH>"
       "<OBJECT><TRANSFORM><FORWARD>0,0,1</FORWARD><UP>0,1,0</UP><POSITION>5,0,0</POSITION>"
       "</TRANSFORM><MESHREF>1</MESHREF></OBJECT>"
       "<OBJECT><TRANSFORM><FORWARD>0,0,1</FORWARD><UP>0,1,0</UP><POSITION>0,7,0</POSITION>"
       "</TRANSFORM><MESHREF>1</MESHREF></OBJECT></WORLD>");
  ASSERT_EQ(File().ShellCount, 2);
  EXPECT_EQ(File().Shells[1].Name, "Mesh 1");
  EXPECT_EQ(File().Shells[2].Name, "Mesh 3");  // mesh 2 was removed, the copy keeps number 3
  EXPECT_FLOAT_EQ(File().Shells[1].BoxMin.X, 5);
  EXPECT_FLOAT_EQ(File().Shells[2].BoxMin.Y, 7);
  EXPECT_SCENE_SOUND(1);
}

TEST_F(XglReaderTest, ObjectReferenceCopiesTheSubtreeWithItsTransform) {
  Load(
      "<WORLD><OBJECT ID=\"1\"><TRANSFORM><FORWARD>0,0,1</FORWARD><UP>0,1,0</UP>"
      "<POSITION>1,0,0</POSITION></TRANSFORM><MESH>" +
      Tri() +
      "</MESH></OBJECT>"
      "<OBJECT><TRANSFORM><FORWARD>0,0,1</FORWARD><UP>0,1,0</UP><POSITION>0,0,100</POSITION>"
      "</TRANSFORM><OBJECTREF>1</OBJECTREF></OBJECT></WORLD>");
  // The mesh without id is shown where it is defined and in the copy.
  ASSERT_EQ(File().ShellCount, 2);
  EXPECT_FLOAT_EQ(File().Shells[1].BoxMin.X, 1);
  EXPECT_FLOAT_EQ(File().Shells[1].BoxMin.Z, 0);
  EXPECT_FLOAT_EQ(File().Shells[2].BoxMin.X, 1);
  EXPECT_FLOAT_EQ(File().Shells[2].BoxMin.Z, 100);
  EXPECT_TRUE(hooks.Messages.empty());
  EXPECT_SCENE_SOUND(1);
}

TEST_F(XglReaderTest, IncludeIsReportedOnce) {
  Load("<WORLD><INCLUDE>a.xgl</INCLUDE><INCLUDESTATIC>b</INCLUDESTATIC><MESH>" + Tri() +
       "</MESH></WORLD>");
  EXPECT_EQ(File().ShellCount, 1);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, kXglIncludeMessage);
}

// ---- Hostile input ---------------------------------------------------------------------------

struct THostileCase {
  const char* name;
  std::string doc;
  bool zgl;
  int shells;           // shells that survive
  std::string message;  // expected message (first line), empty for none
};

// The rows are made for each test of the table (some documents are built or compressed).
std::vector<THostileCase> HostileCases() {
  const std::string good = "<WORLD><MESH>" + Tri() + "</MESH></WORLD>";
  std::string broken_zlib = Compress(good + std::string(4000, ' '));
  broken_zlib[broken_zlib.size() / 2] ^= 0x5a;
  broken_zlib[broken_zlib.size() / 2 + 1] ^= 0xa5;
  const std::string truncated_zlib = Compress(good).substr(0, 20);
  std::string doubling = "<WORLD><OBJECT ID=\"0\"><MESH>" + Tri() + "</MESH></OBJECT>";
  for (int i = 1; i <= 24; ++i)
    doubling += "<OBJECT ID=\"" + std::to_string(i) + "\"><OBJECTREF>" + std::to_string(i - 1) +
                "</OBJECTREF><OBJECTREF>" + std::to_string(i - 1) + "</OBJECTREF></OBJECT>";
  doubling += "<OBJECT><OBJECTREF>24</OBJECTREF></OBJECT></WORLD>";
  return {
      {"huge ids are kept in a map",
       "<WORLD><MESH><P ID=\"2000000000\">0,0,0</P><P ID=\"2147483647\">1,0,0</P><P "
       "ID=\"0\">0,1,0</P>"
       "<F><FV1><PREF>2000000000</PREF></FV1><FV2><PREF>2147483647</PREF></FV2><FV3><PREF>0</PREF>"
       "</FV3></F></MESH></WORLD>",
       false, 1, ""},
      {"negative ids are never found",
       "<WORLD><MESH ID=\"-3\"><P ID=\"-5\">0,0,0</P><F><FV1><PREF>-5</PREF></FV1><FV2><P>1,0,0</P>"
       "</FV2><FV3><P>0,1,0</P></FV3></F>" +
           Tri() +
           "</MESH><OBJECT><MESHREF>-3</MESHREF></OBJECT>"
           "</WORLD>",
       false, 1, kXglUndefinedIdMessage},
      {"id beyond 32 bits is no id",
       "<WORLD><MESH><P ID=\"99999999999\">0,0,0</P>" + Tri() + "</MESH></WORLD>", false, 1, ""},
      {"object refers to itself",
       "<WORLD><OBJECT ID=\"1\"><MESH>" + Tri() +
           "</MESH><OBJECTREF>1</OBJECTREF></OBJECT>"
           "<OBJECT><OBJECTREF>1</OBJECTREF></OBJECT></WORLD>",
       false, 2, kXglCycleMessage},
      {"reference cycle through a sub-object",
       "<WORLD><OBJECT ID=\"1\"><MESH>" + Tri() +
           "</MESH><OBJECT ID=\"2\"><OBJECTREF>1</OBJECTREF>"
           "</OBJECT><OBJECT><OBJECTREF>2</OBJECTREF></OBJECT></OBJECT></WORLD>",
       false, 1, kXglCycleMessage},
      {"references to missing ids",
       "<WORLD><OBJECT><MESHREF>42</MESHREF><OBJECTREF>43</OBJECTREF></OBJECT><MESH>" + Tri() +
           "</MESH></WORLD>",
       false, 1, kXglUndefinedIdMessage},
      {"exponential references stop at the limit", doubling, false, -1, kXglLimitMessage},
      {"mismatched tag keeps what was read",
       "<WORLD><MESH>" + Tri() + "</MESH><OBJECT></MESH></WORLD>", false, 1, kXglBrokenMessage},
      {"document cut off", good.substr(0, good.size() - 9), false, 1, kXglBrokenMessage},
      {"broken zlib data", broken_zlib, true, -1, kXglBrokenMessage},
      {"truncated zlib stream", truncated_zlib, true, 0, kXglBrokenMessage},
      {"not zlib at all", good, true, 0, kXglBrokenMessage},
      {"junk behind the root is ignored", good + "<junk", false, 1, ""},
  };
}

// Each row a test of its own, so that the rows run side by side.
class XglHostileInput : public XglReaderTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(XglHostileInput, HostileInputTable) {
  const THostileCase c = HostileCases()[GetParam()];
  SCOPED_TRACE(c.name);
  Load(c.doc, c.zgl);
  if (c.shells >= 0) {
    EXPECT_EQ(File().ShellCount, c.shells);
  }
  if (c.message.empty()) {
    EXPECT_TRUE(hooks.Messages.empty()) << hooks.Messages[0].Text;
  } else {
    ASSERT_FALSE(hooks.Messages.empty());
    bool found = false;
    for (const auto& m : hooks.Messages) found |= m.Text.rfind(c.message, 0) == 0;
    EXPECT_TRUE(found) << hooks.Messages[0].Text;
  }
  EXPECT_SCENE_SOUND(1);
}

INSTANTIATE_TEST_SUITE_P(XglReaderTest, XglHostileInput,
                         ::testing::Range<size_t>(0, HostileCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& row) {
                           std::string name = HostileCases()[row.param].name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(XglReaderTest, CompressedFormReadsLikeThePlainOne) {
  const std::string doc = "<WORLD><MESH>" + Tri() + "</MESH><MESH>" + Tri() + "</MESH></WORLD>";
  Load(Compress(doc), true);
  EXPECT_EQ(File().ShellCount, 2);
  EXPECT_EQ(FacetTotal(), 2);
  EXPECT_TRUE(hooks.Messages.empty());
}

// Records, at every step of the progress bar, how many meshes the read has met.
class TProgressHooks : public TScriptedHooks {
 public:
  void ProgressStep() override {
    TScriptedHooks::ProgressStep();
    MeshesAtStep.push_back(g.Scene.Files[1].ShellCount);
  }
  std::vector<int> MeshesAtStep;
};

TEST_F(XglReaderTest, ProgressFollowsTheDocumentTextAlsoWhenCompressed) {
  // Ten meshes, a long comment that compresses to almost nothing, ten meshes: the bar stands
  // still over the first ten and moves over the last ten, in both forms alike.
  std::string doc = "<WORLD>";
  for (int i = 0; i < 10; ++i) doc += "<MESH>" + Tri() + "</MESH>";
  doc += "<!--" + std::string(200000, 'x') + "-->";
  for (int i = 0; i < 10; ++i) doc += "<MESH>" + Tri() + "</MESH>";
  doc += "</WORLD>";
  std::vector<int> steps[2];
  for (int zgl = 0; zgl < 2; ++zgl) {
    SCOPED_TRACE(zgl ? "ZGL" : "XGL");
    ResetProgramState();
    NewTarget();
    TProgressHooks progress;
    SetUiHooks(&progress);
    const std::string path = WriteFile(zgl ? "p.zgl" : "p.xgl", zgl ? Compress(doc) : doc);
    ImportXGL(path);
    SetUiHooks(&hooks);
    EXPECT_TRUE(progress.Messages.empty());
    EXPECT_EQ(File().ShellCount, 20);
    steps[zgl] = progress.MeshesAtStep;
    ASSERT_FALSE(steps[zgl].empty());
    EXPECT_GE(steps[zgl].front(), 10);
  }
  EXPECT_EQ(steps[1], steps[0]);
}

TEST_F(XglReaderTest, EveryPrefixOfTheTextEndsCleanly) {
  // A material, a mesh with point ids referred to by its faces, and an object placing a
  // reference to it.
  const std::string doc =
      "<WORLD>\n"
      "<MAT ID=\"1\"><DIFF>1,0,0</DIFF></MAT>\n"
      "<MESH ID=\"7\">\n"
      "<P ID=\"0\">0,0,0</P><P ID=\"1\">1,0,0</P><P ID=\"2\">0,1,0</P><P ID=\"3\">1,1,0</P>\n"
      "<F><MATREF>1</MATREF><FV1><PREF>0</PREF></FV1><FV2><PREF>1</PREF></FV2>"
      "<FV3><PREF>2</PREF></FV3></F>\n"
      "<F><FV1><PREF>1</PREF></FV1><FV2><PREF>3</PREF></FV2><FV3><PREF>2</PREF></FV3></F>\n"
      "</MESH>\n"
      "<OBJECT><TRANSFORM><FORWARD>0,0,1</FORWARD><UP>0,1,0</UP><POSITION>5,0,0</POSITION>"
      "</TRANSFORM><MESHREF>7</MESHREF></OBJECT>\n"
      "</WORLD>\n";
  ExpectEveryPrefixEndsCleanly("part.xgl", doc, 2);
}

}  // namespace
}  // namespace vx
