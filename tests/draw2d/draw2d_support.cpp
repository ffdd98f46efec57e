#include "draw2d_support.h"

#include "model/globals.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vx::test {

namespace {

// The files and folders this process wrote, removed when it ends.
struct TWritten {
  std::vector<std::filesystem::path> Paths;
  ~TWritten() {
    std::error_code ignored;
    for (const auto& p : Paths) std::filesystem::remove_all(p, ignored);
  }
};

TWritten& Written() {
  static TWritten written;
  return written;
}

}  // namespace

std::string Write2DFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = ProcessTempPath(name);
  std::ofstream(path, std::ios::binary) << text;
  Written().Paths.push_back(path);
  return path.string();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Run(const std::string& command) { return std::system(command.c_str()); }

bool HaveEzdxf() {
  static const bool have = Run("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0;
  return have;
}

bool HaveHp2xx() {
  static const bool have = Run("command -v hp2xx >/dev/null 2>&1") == 0;
  return have;
}

const std::string& DxfFixtureFolder() {
  static const std::string folder = [] {
    if (!HaveEzdxf()) return std::string();
    const std::filesystem::path dir = ProcessTempPath("vx_dxf2d_fixtures");
    std::filesystem::create_directories(dir);
    Written().Paths.push_back(dir);
    const std::string command = "/usr/bin/python3 " + std::string(VX_SOURCE_ROOT) +
                                "/tests/draw2d/dxf_fixtures.py " + dir.string();
    if (Run(command) != 0) return std::string();
    return dir.string();
  }();
  return folder;
}

std::vector<int> KindCounts(const TGeometry2D& d) {
  return {d.GetPolylineCount2D(), d.GetSplineCount2D(), d.GetArcCount2D(), d.GetSolidCount2D(),
          d.GetAreaCount2D(),     d.GetPointCount2D(),  d.GetTextCount2D()};
}

void LoadOldDrawing() {
  g.Scene.Drawing2D = std::make_unique<TGeometry2D>();
  TGeometry2D& d = *g.Scene.Drawing2D;
  d.AddLayer2D("Old", 1);
  const TVector3 pts[2] = {{0, 0, 0}, {1, 1, 0}};
  d.AddPolyline2D(2, pts, 0, nullptr, 0, 0, 0, "Old", 0);
  d.AddPolyline2D(2, pts, 0, nullptr, 0, 0, 0, "Old", 0);
  g.Scene.Data2DLoaded = true;
  g.Scene.Colors2D.assign(2, TSceneMaterial());
  g.Scene.Colors2D[1].Red = 0.5f;
}

bool OldDrawingKept() {
  const TGeometry2D* d = g.Scene.Drawing2D.get();
  return d && g.Scene.Data2DLoaded && d->GetPolylineCount2D() == 2 && d->GetLayerCount2D() == 1 &&
         d->Layers[0].Name == "Old" && g.Scene.Colors2D.size() == 2 &&
         g.Scene.Colors2D[1].Red == 0.5f;
}

}  // namespace vx::test
