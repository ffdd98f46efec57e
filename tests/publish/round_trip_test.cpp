// A model loaded, saved as a scene file and loaded again comes back as it was loaded: every
// count, every neighbour link and every bad, feature and crease edge, over repeated round trips.
// The meshes that show it are those whose links depend on the order of the facets: edges shared
// by three or more facets (which pair in list order) and facets whose edges run against their
// neighbour's.
#include "import/loader.h"
#include "publish/publish_support.h"
#include "support/require.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {
namespace {

class RoundTrip : public PublishTest {
 protected:
  // Loads `path`, then saves and loads the scene file `rounds` times: the mesh must come back
  // equal each time.
  void ExpectRoundTripsKeepTheMesh(const std::string& path, int rounds = 2) {
    ResetProgramState();
    hooks.Messages.clear();
    ASSERT_EQ(Load(path), 1) << MessagesText();
    const std::vector<std::string> loaded = MeshTopology(1);
    ASSERT_GT(loaded.size(), 1u);
    for (int round = 1; round <= rounds; ++round) {
      SCOPED_TRACE("round trip " + std::to_string(round));
      const std::string saved = Path("round" + std::to_string(round) + ".vxl");
      ASSERT_TRUE(WriteSceneToFile(saved, false, true)) << MessagesText();
      ResetProgramState();
      ASSERT_EQ(Load(saved), 1) << MessagesText();
      const std::vector<std::string> back = MeshTopology(1);
      EXPECT_SCENE_SOUND(1);
      ASSERT_EQ(back.size(), loaded.size()) << Diff(loaded, back);
      EXPECT_EQ(back, loaded) << Diff(loaded, back);
      if (back != loaded) return;
    }
  }

  static std::string Diff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 8; ++i) {
      const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
      if (x == y) continue;
      out += "loaded: " + x + "\n  back: " + y + "\n";
      ++shown;
    }
    return out;
  }
};

// A VRML model of `shells` named groups, each of random triangles over a small lattice of
// points, so that many edges are shared by three or more triangles, in both directions.
std::string RandomVrml(unsigned seed, int shells) {
  std::mt19937 random(seed);
  std::ostringstream out;
  out << "#VRML V2.0 utf8\n";
  for (int s = 0; s < shells; ++s) {
    out << "DEF part" << s << " Transform { children [ Shape { geometry IndexedFaceSet {\n"
        << "  coord Coordinate { point [";
    const int side = 3;
    for (int i = 0; i < side * side * 2; ++i)
      out << (i ? ", " : " ") << (i % side) + 4 * s << " " << (i / side) % side << " "
          << i / (side * side);
    out << " ] }\n  coordIndex [";
    const int triangles = 20 + static_cast<int>(random() % 120);
    std::uniform_int_distribution<int> point(0, side * side * 2 - 1);
    for (int t = 0; t < triangles; ++t) {
      int a = point(random), b = point(random), c = point(random);
      while (b == a) b = point(random);
      while (c == a || c == b) c = point(random);
      out << " " << a << " " << b << " " << c << " -1";
    }
    out << " ]\n} } ] }\n";
  }
  return out.str();
}

TEST_F(RoundTrip, GeneratedShellsWithSharedAndOpposedEdgesComeBackAsLoaded) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string path = Path("random" + std::to_string(seed) + ".wrl");
    std::ofstream(path) << RandomVrml(seed, 1 + static_cast<int>(seed % 4));
    ExpectRoundTripsKeepTheMesh(path, 3);
    if (HasFatalFailure()) return;
  }
}

// The same for the models of the reader tests' formats as the packaged samples hold them.
TEST_F(RoundTrip, SampleModelsComeBackAsLoaded) {
  const std::string root = "/usr/share/assimp/models/";
  const std::vector<std::string> samples = {
      "STL/Spider_ascii.stl", "STL/Wuson.stl",           "STL/sphereWithHole.stl",
      "OBJ/spider.obj",       "XGL/Wuson.zgl",           "XGL/sample_official.xgl",
      "3DS/fels.3ds",         "3DS/test1.3ds",           "DXF/PinkEggFromLW.dxf",
      "WRL/Wuson.wrl",        "WRL/MotionCaptureROM.WRL"};
  int loaded = 0;
  for (const std::string& name : samples) {
    const std::string path = root + name;
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(name);
    ++loaded;
    ExpectRoundTripsKeepTheMesh(path);
  }
  if (loaded == 0) VX_MISSING("the packaged sample models (assimp-testmodels) in " << root);
}

}  // namespace
}  // namespace vx::test
