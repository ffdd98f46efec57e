#include "fuzz/fuzz_load.h"

#include "display/camera.h"
#include "elements/element_services.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/parallel.h"
#include "model/services.h"
#include "publish/writers.h"
#include "support/scene_check.h"
#include "support/service_doubles.h"
#include "support/temp_dir.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <sstream>
#include <string_view>

namespace vx::fuzz {

namespace {

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The folder of this process's input files, made at the first input and removed at exit. The
// files of one input are removed before the next is written, so no input sees another's files.
class TInputFolder {
 public:
  explicit TInputFolder(const char* name = "vx_fuzz") : dir_(test::ProcessTempPath(name)) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TInputFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes the files (the first one after `offset` zero bytes); the path of the first.
  std::string Write(const std::vector<TInputFile>& files, int64_t offset) {
    Clear();
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string path = (dir_ / files[i].Name).string();
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) {
        std::fprintf(stderr, "vx fuzz: cannot write %s\n", path.c_str());
        std::abort();
      }
      if (i == 0 && offset > 0) {
        static const std::string zeros(static_cast<size_t>(offset), '\0');
        std::fwrite(zeros.data(), 1, zeros.size(), f);
      }
      std::fwrite(files[i].Bytes.data(), 1, files[i].Bytes.size(), f);
      std::fclose(f);
      written_.push_back(path);
    }
    return written_.front();
  }

  void Clear() {
    std::error_code ec;
    for (const std::string& path : written_) std::filesystem::remove(path, ec);
    written_.clear();
  }

  // A further file of this input (removed with the input's files).
  std::string Path(const std::string& name) {
    written_.push_back((dir_ / name).string());
    return written_.back();
  }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> written_;
};

// The scripted hooks with a user who presses Esc once, `esc_after` into the load (never when
// zero).
class TFuzzHooks : public TScriptedHooks {
 public:
  explicit TFuzzHooks(int esc_after_ms)
      : esc_at_(std::chrono::steady_clock::now() + std::chrono::milliseconds(esc_after_ms)),
        esc_pending_(esc_after_ms > 0) {}

  bool EscPressedSinceLastQuery() override {
    if (esc_pending_ && std::chrono::steady_clock::now() >= esc_at_) {
      esc_pending_ = false;
      return true;
    }
    return TScriptedHooks::EscPressedSinceLastQuery();
  }

 private:
  std::chrono::steady_clock::time_point esc_at_;
  bool esc_pending_;
};

[[noreturn]] void Broken(const char* file_name, const char* what,
                         const std::vector<std::string>& problems) {
  std::fprintf(stderr, "vx fuzz: %s (%s):\n", what, file_name);
  for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
  std::abort();
}

// The services a load calls after its reader, bound as the program binds them: the display's
// fitting and pick slots, the element list with its sort on load, the custom views, the tools and
// the annotations. What needs the window or OpenGL (painting, the window's controls) stays a
// double.
void BindAfterLoadServices() {
  test::BindServiceDoubles();
  TSceneServices doubles;
  doubles = Services();
  InitDisplayServices();
  InitElementServices();
  InitAnnotationServices();
  InitToolServices();
  Services().PaintFrame = doubles.PaintFrame;
  Services().InitFrameContext = doubles.InitFrameContext;
}

// A fresh program state with the after-load services bound, the target's readers bound and the
// hooks given; the workers are one thread, so a run does not depend on the machine.
void StartFresh(const TTarget& target, TUiHooks* hooks) {
  ResetProgramState(true);
  ResetLoadTypeReaders();
  g.Startup.SilentMode = target.Silent;
  BindAfterLoadServices();
  if (target.Bind) target.Bind();
  SetUiHooks(hooks);
  SetParallelWorkers(1);
}

bool Verbose() {
  static const bool verbose = [] {
    const char* v = std::getenv("VX_FUZZ_VERBOSE");
    return v && *v && *v != '0';
  }();
  return verbose;
}

// The outcome of a load and the messages it showed, for looking into an input.
void Describe(const TScriptedHooks& hooks) {
  std::fprintf(stderr, "vx fuzz: %d files kept, %d facets in file 1%s\n", g.Scene.FileCount,
               g.Scene.FileCount > 0 ? g.Scene.Files[1].FacetTotal : 0,
               g.Scene.Data2DLoaded ? ", a 2D drawing" : "");
  for (const TScriptedHooks::Message& m : hooks.Messages)
    std::fprintf(stderr, "  message: %s\n", m.Text.c_str());
}

// A sanitizer's report from the CAD import program, quoted in a failed load's message, that
// points into this project's code. A crash inside OpenCASCADE ends only the import program and
// the load fails, as it should; a fault of the import layer itself, which runs there too, is a
// finding. A leak counts as the layer's (OpenCASCADE's own are suppressed, tests/lsan.supp), a
// runtime error by its source file, an address report by its first frame outside the
// sanitizer's own code.
bool SanitizerReportInOwnCode(const std::string& text) {
  if (text.find("ERROR: LeakSanitizer") != std::string::npos) return true;
  const size_t runtime_error = text.find(": runtime error:");
  if (runtime_error != std::string::npos) {
    const size_t line = text.rfind('\n', runtime_error);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    return text.substr(from, runtime_error - from).find("/opencascade/") == std::string::npos;
  }
  if (text.find("ERROR: AddressSanitizer") == std::string::npos) return false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line[at] != '#') continue;
    if (line.find("sanitizer") != std::string::npos || line.find("__asan") != std::string::npos ||
        line.find("__interceptor") != std::string::npos)
      continue;
    return line.find("libTK") == std::string::npos &&
           line.find("/opencascade/") == std::string::npos;
  }
  return false;
}

// Only the import program's own failure message quotes a report; any other message may quote
// the input, which can hold any words.
bool SanitizerFaultInOwnCode(const std::string& text) {
  const size_t quoted = text.find("The CAD import stopped unexpectedly while reading this file (");
  if (quoted == std::string::npos) return false;
  const size_t report = text.find("\n", quoted);
  if (report == std::string::npos) return false;
  return SanitizerReportInOwnCode(text.substr(report + 1));
}

// Every file's mesh as MeshTopology gives it.
std::vector<std::vector<std::string>> SceneMeshes() {
  std::vector<std::vector<std::string>> meshes;
  for (int f = 1; f <= g.Scene.FileCount; ++f) meshes.push_back(test::MeshTopology(f));
  return meshes;
}

// Saves the kept scene as a scene file and loads that into a fresh scene, which must hold the
// same meshes.
void ExpectRoundTrip(const TTarget& target, TInputFolder& folder) {
  const std::vector<std::vector<std::string>> loaded = SceneMeshes();
  const std::string saved = folder.Path("round_trip.vxl");
  TWriteRequest request;
  request.Writer = TWriterId::SceneFile;
  request.Source = TWriteSource::Scene;
  request.Targets = {saved};
  request.Options.Include3D = true;
  request.Options.Viewer = CurrentViewerStart();
  TWriteReport report;
  const TStatus status = RunWriter(g.Scene, request, report);
  if (!status.Ok())
    Broken(target.FileName, "the scene file of a kept load was not written",
           {status.Message, report.Detail});
  TFuzzHooks hooks(0);
  StartFresh(target, &hooks);
  g.Load.LoadFileList = {saved};
  OpenFile(false);
  const std::vector<std::vector<std::string>> back = SceneMeshes();
  if (back == loaded) return;
  std::vector<std::string> problems;
  if (back.size() != loaded.size())
    problems.push_back(std::to_string(loaded.size()) + " files loaded, " +
                       std::to_string(back.size()) + " came back");
  for (size_t f = 0; f < std::min(back.size(), loaded.size()) && problems.size() < 12; ++f)
    for (size_t i = 0; i < std::max(back[f].size(), loaded[f].size()) && problems.size() < 12;
         ++i) {
      const std::string a = i < loaded[f].size() ? loaded[f][i] : "(none)";
      const std::string b = i < back[f].size() ? back[f][i] : "(none)";
      if (a != b) problems.push_back("file " + std::to_string(f + 1) + ": " + a + " / " + b);
    }
  for (const TScriptedHooks::Message& m : hooks.Messages) problems.push_back("message: " + m.Text);
  Broken(target.FileName, "the round trip through the scene file changed the mesh", problems);
}

}  // namespace

std::vector<TInputFile> SplitInput(const std::string& main_name, const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string_view mark(kSideFileMark);
  std::vector<TInputFile> files;
  size_t end = in.find(mark);
  files.push_back({main_name, std::string(in.substr(0, end))});
  while (end != std::string_view::npos) {
    const size_t name_at = end + mark.size();
    const size_t eol = in.find('\n', name_at);
    const std::string_view name =
        in.substr(name_at, eol == std::string_view::npos ? std::string_view::npos : eol - name_at);
    const size_t body_at = eol == std::string_view::npos ? in.size() : eol + 1;
    end = in.find(mark, body_at);
    const std::string_view body =
        in.substr(body_at, end == std::string_view::npos ? std::string_view::npos : end - body_at);
    if (!ValidName(name) || name == main_name) continue;
    TInputFile* same = nullptr;
    for (TInputFile& f : files)
      if (f.Name == name) same = &f;
    if (same)
      same->Bytes = std::string(body);
    else if (files.size() <= kMaxSideFiles)
      files.push_back({std::string(name), std::string(body)});
  }
  return files;
}

int LoadInput(const TTarget& target, const uint8_t* data, size_t size) {
  if (target.Head != THead::Any) {
    const bool binary = IsBinaryHead(std::span<const uint8_t>(data, size < 255 ? size : 255));
    if (binary != (target.Head == THead::Binary)) return -1;
  }
  static TInputFolder folder;
  const std::vector<TInputFile> files =
      target.SideFiles
          ? SplitInput(target.FileName, data, size)
          : std::vector<TInputFile>{
                {target.FileName, std::string(reinterpret_cast<const char*>(data), size)}};
  const std::string path = folder.Write(files, target.Offset);

  TFuzzHooks hooks(target.EscAfterMs);
  StartFresh(target, &hooks);
  const test::TSceneSnapshot before = test::TakeSceneSnapshot();
  g.Load.LoadFileList = {path};
  g.Load.OpenDialogFilterIndex = target.Filter;
  OpenFile(false);
  const bool kept = g.Scene.FileCount > 0;
  if (Verbose()) Describe(hooks);
  for (const TScriptedHooks::Message& m : hooks.Messages)
    if (SanitizerFaultInOwnCode(m.Text))
      Broken(target.FileName, "the CAD import program reports a fault in this project's code",
             {m.Text});
  if (kept) {
    std::vector<std::string> problems = test::CheckSceneInvariants(0);
    for (std::string& p : test::CheckNodesAccounted()) problems.push_back(std::move(p));
    if (!problems.empty()) Broken(target.FileName, "a kept load left a broken scene", problems);
    if (target.RoundTrip) ExpectRoundTrip(target, folder);
  } else if (g.Scene.Data2DLoaded && !before.Data2DLoaded) {
    // A scene file of a 2D drawing alone keeps the drawing and no file.
    const std::vector<std::string> problems = test::CheckSceneUnchanged(before, true);
    if (!problems.empty()) Broken(target.FileName, "a load that kept a drawing", problems);
  } else {
    std::vector<std::string> problems = test::CheckSceneUnchanged(before);
    if (hooks.Messages.empty()) problems.push_back("no message says why nothing was kept");
    if (!problems.empty()) Broken(target.FileName, "a load that kept nothing", problems);
  }
  SetUiHooks(nullptr);
  ResetProgramState(true);
  ResetLoadTypeReaders();
  folder.Clear();
  return 0;
}

void WorkOnLoadedScene(const char* file_name, const std::string& model, void (*work)(void*),
                       void* context) {
  static TInputFolder folder("vx_fuzz_scene");
  const TTarget target{.FileName = file_name};
  const std::string path = folder.Write({{file_name, model}}, 0);
  TFuzzHooks hooks(0);
  StartFresh(target, &hooks);
  g.Load.LoadFileList = {path};
  OpenFile(false);
  if (g.Scene.FileCount == 0) Broken(file_name, "the model of the target did not load", {});
  work(context);
  std::vector<std::string> problems = test::CheckSceneInvariants(0);
  for (std::string& p : test::CheckNodesAccounted()) problems.push_back(std::move(p));
  if (!problems.empty()) Broken(file_name, "the input left a broken scene", problems);
  SetUiHooks(nullptr);
  ResetProgramState(true);
  ResetLoadTypeReaders();
  folder.Clear();
}

}  // namespace vx::fuzz
