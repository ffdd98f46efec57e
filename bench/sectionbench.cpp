// Section and move benchmark: loads FILE through the real loader, then times the section update
// of the filled section (the cut, the contours and the caps of every shell) at 9 positions along
// each axis (10 % .. 90 % of the box), and the move of the whole file by a small step, 15 times.
// One line is printed, with the medians:
//   FILE: section_ms=X contours=N closed=N move_ms=Y
// (contours and closed: the contours of the cut at the middle of the box along z), or
// "FILE: error: MESSAGE" (exit status 1).
#include "bench_hooks.h"
#include "display/camera.h"
#include "display/gl_library.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "tools/section_cut.h"
#include "tools/transforms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPositionsPerAxis = 9;
constexpr int kMoves = 15;

using TClock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

int Fail(const char* file, const std::string& message) {
  std::printf("%s: error: %s\n", file, message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const char* file_name = argv[1];
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  if (!vx::EnsureOpenGLLoaded()) return Fail(file_name, "no GLU library: " + vx::OpenGLLoadError());
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const int file = vx::LoadSingleFile(file_name);
  if (file <= 0) {
    vx::SetUiHooks(nullptr);
    return Fail(file_name,
                hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message);
  }
  vx::TVector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  const vx::TShellList shells = vx::ShellsOfFile(file);
  vx::GetSelectionBounds(shells, lo, hi);
  const float los[3] = {lo.X, lo.Y, lo.Z}, his[3] = {hi.X, hi.Y, hi.Z};

  std::vector<double> section_ms;
  int contours = 0, closed = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 1; i <= kPositionsPerAxis; ++i) {
      vx::TSectionCut cut;
      cut.Plane[0] = cut.Plane[1] = cut.Plane[2] = 0;
      cut.Plane[axis] = 1;
      const float position = los[axis] + (his[axis] - los[axis]) * i / (kPositionsPerAxis + 1);
      cut.Plane[3] = -position;
      const TClock::time_point start = TClock::now();
      vx::FreeShellSectionData(file, 0);
      vx::BuildSectionContours(file, 0, cut);
      section_ms.push_back(MsSince(start));
      if (axis == 2 && i == (kPositionsPerAxis + 1) / 2) {
        for (const vx::TShellRef& r : shells)
          vx::ForEachSectionContour(vx::ShellAt(r.File, r.Shell).SectionContours,
                                    [&](const std::vector<vx::TVector3>&, bool is_closed) {
                                      ++contours;
                                      if (is_closed) ++closed;
                                    });
      }
    }
  }
  vx::FreeShellSectionData(file, 0);

  std::vector<double> move_ms;
  for (int i = 0; i < kMoves; ++i) {
    const float step = (i % 2 == 0 ? 1 : -1) * 0.01f * (his[0] - los[0]);
    const TClock::time_point start = TClock::now();
    vx::MoveSelection(shells, {step, 0, 0});
    move_ms.push_back(MsSince(start));
  }
  vx::SetUiHooks(nullptr);
  std::printf("%s: section_ms=%.2f contours=%d closed=%d move_ms=%.2f\n", file_name,
              Median(section_ms), contours, closed, Median(move_ms));
  return 0;
}
