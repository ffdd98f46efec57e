// Repair benchmark: loads FILE through the real loader, then runs what "Search Near + Orient"
// runs on it (the stitching of near open edges with the automatic tolerance, each shell on its
// own, the re-weld of the shells' vertices, and the orientation), and prints
//   FILE: facets=N open_before=A open_after=B reversed=C stitch_ms=D orient_ms=E rss_mb=F
// (open edges before and after, facets whose orientation changed, the peak resident size),
// then the same repair by admesh as a whole process, reading included (run first, while this
// process is small), with its own report:
//   FILE: admesh_ms=G admesh_rss_mb=H edges_fixed=I facets_added=J facets_reversed=K
// (-1 throughout when admesh cannot be run), or "FILE: error: MESSAGE" (exit status 1).
#include "bench_hooks.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "tools/repair_mesh.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

int Fail(const char* file, const std::string& message) {
  std::printf("%s: error: %s\n", file, message.c_str());
  return 1;
}

int OpenEdges(int file) {
  int open = 0;
  const vx::TFileSet& fs = vx::FileAt(file);
  for (int s = 1; s <= fs.ShellCount; ++s)
    for (const vx::TFacet* f = fs.Shells[s].Facets; f; f = f->Next)
      for (const vx::TFacet* n : f->Neighbour) open += n ? 0 : 1;
  return open;
}

// The first number after `label` in admesh's report (after its colon); -1 when absent.
double ReportValue(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return -1;
  const size_t colon = report.find(':', at);
  return colon == std::string::npos ? -1 : std::atof(report.c_str() + colon + 1);
}

struct TPeerRun {
  double Ms = -1, RssMb = -1;
  std::string Report;
};

// `admesh FILE` with its output in `report_path`, timed, its peak resident size from wait4.
TPeerRun RunAdmesh(const std::string& file, const std::string& report_path) {
  TPeerRun run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, report_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char> program(std::begin("admesh"), std::end("admesh"));
  std::vector<char> arg(file.begin(), file.end());
  arg.push_back('\0');
  char* argv[] = {program.data(), arg.data(), nullptr};
  const TClock::time_point start = TClock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "admesh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return run;
  run.Ms = MsSince(start);
  run.RssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::ifstream in(report_path);
  std::stringstream text;
  text << in.rdbuf();
  run.Report = text.str();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const char* file_name = argv[1];
  // The peer runs first, while this process is small: a spawned child's peak resident size
  // starts from its parent's.
  const std::string report_path = std::string(file_name) + ".admesh.txt";
  const TPeerRun peer = RunAdmesh(file_name, report_path);
  std::remove(report_path.c_str());
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  vx::g.Settings.Units = 1;
  vx::g.Settings.DrawStrips = false;  // the repair tool draws without strips
  const int file = vx::LoadSingleFile(file_name);
  if (file <= 0) {
    vx::SetUiHooks(nullptr);
    return Fail(file_name,
                hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message);
  }
  const vx::TFileSet& fs = vx::FileAt(file);
  const int facets = fs.FacetTotal;
  const int open_before = OpenEdges(file);

  const TClock::time_point stitch_start = TClock::now();
  if (!vx::StitchNearbyVertices(file, true)) return Fail(file_name, "the stitching was cancelled");
  vx::ReweldShellsSeparately(file);
  const double stitch_ms = MsSince(stitch_start);

  // Which facets the orientation turns: the facets stay where they are, so their normals before
  // and after tell.
  std::vector<std::pair<const vx::TFacet*, vx::TVector3>> normals;
  normals.reserve(static_cast<size_t>(facets));
  for (int s = 1; s <= fs.ShellCount; ++s)
    for (const vx::TFacet* f = fs.Shells[s].Facets; f; f = f->Next)
      normals.emplace_back(f, f->Normal);
  const TClock::time_point orient_start = TClock::now();
  vx::AutoOrientFacets(file);
  const double orient_ms = MsSince(orient_start);
  int reversed = 0;
  for (const auto& [f, n] : normals)
    if (f->Normal.X * n.X + f->Normal.Y * n.Y + f->Normal.Z * n.Z < 0) ++reversed;
  const int open_after = OpenEdges(file);
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  vx::SetUiHooks(nullptr);
  std::printf(
      "%s: facets=%d open_before=%d open_after=%d reversed=%d stitch_ms=%.1f orient_ms=%.1f "
      "rss_mb=%.0f\n",
      file_name, facets, open_before, open_after, reversed, stitch_ms, orient_ms,
      static_cast<double>(self.ru_maxrss) / 1024.0);
  std::fflush(stdout);

  const bool ran = peer.Ms >= 0;
  std::printf(
      "%s: admesh_ms=%.1f admesh_rss_mb=%.0f edges_fixed=%.0f facets_added=%.0f "
      "facets_reversed=%.0f\n",
      file_name, peer.Ms, peer.RssMb, ran ? ReportValue(peer.Report, "Edges fixed") : -1,
      ran ? ReportValue(peer.Report, "Facets added") : -1,
      ran ? ReportValue(peer.Report, "Facets reversed") : -1);
  return 0;
}
