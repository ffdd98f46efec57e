#include "publish/export_fixtures.h"

#include "publish/byte_sink.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace vx::test {

std::vector<TTriangle> Grid(int cols, int rows, float z, float step) {
  std::vector<TTriangle> t;
  t.reserve(static_cast<size_t>(2 * cols * rows));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const float x0 = static_cast<float>(x) * step, x1 = static_cast<float>(x + 1) * step;
      const float y0 = static_cast<float>(y) * step, y1 = static_cast<float>(y + 1) * step;
      t.push_back({TVector3{x0, y0, z}, TVector3{x1, y0, z}, TVector3{x1, y1, z}});
      t.push_back({TVector3{x0, y0, z}, TVector3{x1, y1, z}, TVector3{x0, y1, z}});
    }
  return t;
}

std::vector<TTriangle> Strip(int n) {
  std::vector<TTriangle> t;
  t.reserve(static_cast<size_t>(n));
  auto p = [](int i) { return TVector3{static_cast<float>(i / 2), static_cast<float>(i % 2), 0}; };
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0)
      t.push_back({p(i), p(i + 2), p(i + 1)});
    else
      t.push_back({p(i), p(i + 1), p(i + 2)});
  }
  return t;
}

std::vector<TTriangle> Fan(int n) {
  std::vector<TTriangle> t;
  const float step = 6.2831853f / 8;
  auto rim = [&](int i) {
    return TVector3{std::cos(step * static_cast<float>(i)), std::sin(step * static_cast<float>(i)),
                    0};
  };
  for (int i = 0; i < n; ++i) t.push_back({TVector3{0, 0, 0}, rim(i), rim(i + 1)});
  return t;
}

void PaintShell(TShell& shell, const std::function<int(int)>& material) {
  int i = 0;
  for (TFacet* f = shell.Facets; f; f = f->Next) f->Material = material(i++);
}

void ExpectGolden(const std::string& name, std::string_view actual) {
  const std::filesystem::path path =
      std::filesystem::path(VX_SOURCE_ROOT) / "tests" / "data" / "export" / name;
  const char* update = std::getenv("VX_UPDATE_GOLDEN");
  if (update && *update == '1') {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path << " is missing (VX_UPDATE_GOLDEN=1 writes it)";
  std::stringstream expected;
  expected << in.rdbuf();
  const std::string want = expected.str();
  if (want == actual) return;
  // The first line that differs, for the failure message.
  size_t at = 0;
  while (at < want.size() && at < actual.size() && want[at] == actual[at]) ++at;
  const size_t line_start = want.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = line_start == std::string::npos ? 0 : line_start + 1;
  ADD_FAILURE() << name << " differs at byte " << at
                << ":\n  expected: " << want.substr(from, want.find('\n', at) - from)
                << "\n  actual:   "
                << std::string(actual.substr(from, actual.find('\n', at) - from));
}

TWriteRequest ExportRequest(TWriterId id, const std::string& target, const TWriteOptions& options,
                            bool whole_scene) {
  TWriteRequest r;
  r.Writer = id;
  r.Source = whole_scene ? TWriteSource::Scene : TWriteSource::File;
  r.FileIndex = whole_scene ? 0 : 1;
  r.Targets = {target};
  r.Options = options;
  return r;
}

std::string WriteInMemory(const TWriteRequest& request, TStatus& status, TWriteReport& report,
                          std::vector<std::string>* further) {
  TMemorySink sink;
  std::vector<std::unique_ptr<TMemorySink>> others;
  TWriteRequest bound = request;
  bound.OpenFurther = [&others](const std::string&) -> TByteSink* {
    others.push_back(std::make_unique<TMemorySink>());
    return others.back().get();
  };
  status = RunWriter(g.Scene, bound, sink, report);
  if (further) {
    further->clear();
    for (const auto& o : others) further->emplace_back(o->Bytes().begin(), o->Bytes().end());
  }
  return std::string(sink.Bytes().begin(), sink.Bytes().end());
}

TToolRun RunTool(const std::string& command, bool with_errors) {
  TToolRun run;
  FILE* p = ::popen((command + (with_errors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!p) return run;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.Output.append(buf, n);
  const int status = ::pclose(p);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool HaveTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace vx::test
