#include "import_support.h"

#include "import/loader.h"
#include "model/services.h"
#include "support/fixture_seeds.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"
#include "support/temp_dir.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace vx::test {

void ImportTest::SetUp() {
  ResetProgramState();
  ResetLoadTypeReaders();
  BindServiceDoubles();
  SetUiHooks(&hooks);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = ProcessTempPath("vx_import_" + name).string() + "/";
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ImportTest::TearDown() {
  KeepFixturesAsSeeds(dir_);
  SetUiHooks(nullptr);
  ResetLoadTypeReaders();
  BindServiceDoubles();
  std::filesystem::remove_all(dir_);
  ResetProgramState();
}

void ImportTest::NewTarget(const std::string& name) {
  g.Scene.FileCount = 1;
  g.Scene.Files.resize(2);
  g.Scene.Files[1] = TFileSet();
  g.Scene.Files[1].Name = name;
  g.Load.LoadFileIndex = 1;
}

std::string ImportTest::WriteFile(const std::string& name, const std::string& text) {
  const std::string path = dir_ + name;
  KeepSeed(std::filesystem::path(name).filename().string(), text);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

std::string ImportTest::MessagesText() const {
  std::string all;
  for (const auto& m : hooks.Messages) all += m.Text + "\n";
  return all;
}

void ImportTest::ExpectEveryPrefixEndsCleanly(const std::string& name, const std::string& text,
                                              int facets) {
  for (size_t n = 0; n <= text.size(); ++n) {
    SCOPED_TRACE(n);
    ResetProgramState();
    hooks.Messages.clear();
    const TSceneSnapshot before = TakeSceneSnapshot();
    const int file = LoadSingleFile(WriteFile(name, text.substr(0, n)));
    if (file == 0) {
      EXPECT_LT(n, text.size()) << "the whole text loads nothing: " << MessagesText();
      for (const std::string& change : CheckSceneUnchanged(before)) ADD_FAILURE() << change;
      EXPECT_FALSE(hooks.Messages.empty());
      continue;
    }
    EXPECT_LE(g.Scene.Files[file].FacetTotal, facets);
    EXPECT_SCENE_SOUND(file);
    if (n == text.size()) {
      EXPECT_EQ(g.Scene.Files[file].FacetTotal, facets);
      EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    }
  }
}

namespace {

template <class Fn>
void EachFacet(int file_index, Fn&& fn) {
  const TFileSet& file = g.Scene.Files[file_index];
  for (const TFacet* f = file.RawFacets; f; f = f->Next) fn(*f);
  for (int s = 1; s <= file.ShellCount; ++s)
    for (const TFacet* f = file.Shells[s].Facets; f; f = f->Next) fn(*f);
}

}  // namespace

int CountFacets(int file_index) {
  int n = 0;
  EachFacet(file_index, [&](const TFacet&) { ++n; });
  return n;
}

double TotalArea(int file_index) {
  double area = 0;
  EachFacet(file_index, [&](const TFacet& f) {
    const TVertex& a = *f.Vertex[0];
    const TVertex& b = *f.Vertex[1];
    const TVertex& c = *f.Vertex[2];
    const double u[3] = {double(b.X) - a.X, double(b.Y) - a.Y, double(b.Z) - a.Z};
    const double v[3] = {double(c.X) - a.X, double(c.Y) - a.Y, double(c.Z) - a.Z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  });
  return area;
}

std::vector<std::array<TVector3, 3>> FacetCorners(int file_index) {
  std::vector<std::array<TVector3, 3>> out;
  EachFacet(file_index, [&](const TFacet& f) {
    std::array<TVector3, 3> t;
    for (int k = 0; k < 3; ++k) t[k] = {f.Vertex[k]->X, f.Vertex[k]->Y, f.Vertex[k]->Z};
    out.push_back(t);
  });
  return out;
}

}  // namespace vx::test
