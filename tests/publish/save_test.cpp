// The save commands, the dispatcher, the safe file replacement and the binary STL writer.
#include "import/loader.h"
#include "model/materials.h"
#include "publish/publish_support.h"
#include "publish/safe_file.h"
#include "publish/save_commands.h"
#include "publish/stl/stl_writer.h"
#include "publish/vxl/vxl_writer.h"
#include "support/mesh_fixtures.h"
#include "support/require.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace vx::test {
namespace {

int OneOctahedron(const char* name) {
  if (g.Scene.MaterialCount == 0) AddMaterial(0.5f, 0.5f, 0.5f);
  const int f = BuildTestMesh(Octahedron(), name);
  g.Scene.Data3DLoaded = true;
  return f;
}

TEST(SaveNames, ExtensionsAndBaseNames) {
  struct Case {
    const char* Typed;
    int Writer;
    const char* Path;
    const char* Base;
  };
  for (const Case& c : {Case{"/d/part.STL", 3, "/d/part.STL", "part"},
                        Case{"/d/part.stl", 2, "/d/part.stl.vxl", "part.stl"},
                        Case{"/d/part.vxl.vxl", 2, "/d/part.vxl.vxl", "part"},
                        Case{"/d/notes.txt", 2, "/d/notes.txt.vxl", "notes.txt"},
                        Case{"/d/scene.udo", 7, "/d/scene.inc", "scene"},
                        Case{"/d/scene", 7, "/d/scene.inc", "scene"}}) {
    SCOPED_TRACE(c.Typed);
    EXPECT_EQ(ForceSaveExtension(c.Typed, c.Writer), c.Path);
    EXPECT_EQ(SaveBaseName(c.Path), c.Base);
  }
}

TEST_F(PublishTest, SaveAsWritesTheChosenFormatAndRenamesTheFile) {
  const int f = OneOctahedron("first");
  OneOctahedron("second");
  g.Scene.Files[f].Modified = 1;
  // Entry 2 of the dialog is the native file (entry 1 the viewer program).
  hooks.SaveAnswers.push_back({Path("second"), 2});
  const TStatus status = SaveFileAs(f);
  ASSERT_EQ(hooks.SaveRequests.size(), 1u);
  const TSaveDialogRequest& r = hooks.SaveRequests[0];
  EXPECT_EQ(r.Title, "3D File Save as: first");
  // Every format this build writes, in the order of the writer numbers.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Viewer program", "*"},
      {"Vexlora Format *.vxl", "*.vxl"},
      {"Colored STL binary-Format *.stl", "*.stl"},
      {"STL binary-Format *.stl (without colors)", "*.stl"},
      {"VRML 2.0 *.wrl", "*.wrl"},
      {"3D-Studio *.3ds", "*.3ds"},
      {"POV-Ray (inc), Moray (udo)", "*.inc"}};
  ASSERT_EQ(r.Filters.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.Filters[i].Description, expected[i].first) << i;
    EXPECT_EQ(r.Filters[i].Patterns, expected[i].second) << i;
  }
  // The name of the other file: renamed with the first free suffix.
  EXPECT_NE(MessagesText().find("OK : Load and Rename as new File: second__1"), std::string::npos)
      << MessagesText();
  EXPECT_TRUE(std::filesystem::exists(Path("second.vxl")));
  EXPECT_EQ(g.Scene.Files[f].Name, "second__1");
  EXPECT_EQ(g.Scene.Files[f].SaveKind, 2);
  EXPECT_EQ(g.Scene.Files[f].Modified, 0);
  EXPECT_TRUE(status.Ok());
}

TEST_F(PublishTest, CancelledOrRefusedSavesKeepTheModifiedFlag) {
  const int f = OneOctahedron("part");
  g.Scene.Files[f].Modified = 1;
  // No answer: the dialog is cancelled.
  EXPECT_EQ(SaveFileAs(f).Code, TStatusCode::Cancelled);
  EXPECT_EQ(g.Scene.Files[f].Modified, 1);
  // The program's own name is refused and the dialog opens again; then the overwrite question
  // is answered No, then the dialog is cancelled.
  WriteBytes(Path("keep.vxl"), {1, 2, 3});
  g.Startup.OwnExePath = Path("viewer.vxl");
  hooks.SaveAnswers.push_back({Path("VIEWER.vxl"), 1});
  hooks.SaveAnswers.push_back({Path("keep.vxl"), 1});
  hooks.Answers = {mrOk, mrNo};
  SaveFileAs(f);
  EXPECT_EQ(hooks.SaveRequests.size(), 4u);  // cancel, refused, not overwritten, cancel
  EXPECT_NE(MessagesText().find("File Name Vexlora.exe is not allowed!"), std::string::npos);
  EXPECT_NE(MessagesText().find("File keep.vxl exists! Do you want to overwrite it?"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(Path("keep.vxl")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(g.Scene.Files[f].Modified, 1);
}

TEST_F(PublishTest, QuickSaveWritesLoadedNativeFilesWithoutAsking) {
  OneOctahedron("part");
  ASSERT_TRUE(
      SaveFileByType(MakeSaveRequest(1, TWriterId::SceneFile, Path("part.vxl")), false).Ok());
  ResetProgramState();
  ASSERT_EQ(Load(Path("part.vxl")), 1);
  TFileSet& f = g.Scene.Files[1];
  EXPECT_TRUE(f.DirectSave);
  f.Modified = 1;
  std::filesystem::remove(Path("part.vxl"));
  SaveCurrentFile();
  EXPECT_TRUE(hooks.SaveRequests.empty());
  EXPECT_TRUE(std::filesystem::exists(Path("part.vxl")));
  EXPECT_EQ(f.Modified, 0);
  // A file from another format asks for a name; cancelling stops the save of the later files.
  OneOctahedron("other");
  g.Scene.Files[2].DirectSave = 0;
  const TStatus status = SaveCurrentFile();
  EXPECT_EQ(hooks.SaveRequests.size(), 1u);
  EXPECT_EQ(status.Code, TStatusCode::Cancelled);
}

TEST_F(PublishTest, CompleteSaveWritesTheWholeScene) {
  BuildSampleScene();
  hooks.SaveAnswers.push_back({Path("all"), 1});
  hooks.Answers = {mrNo};  // the 2D data are not added to the 3D save
  EXPECT_TRUE(PublishFileDialog(false, 0));
  ASSERT_EQ(hooks.SaveRequests.size(), 1u);
  EXPECT_EQ(hooks.SaveRequests[0].Title, "Save Complete");
  EXPECT_NE(MessagesText().find("Save 2D-Data in the same File also?"), std::string::npos);
  EXPECT_TRUE(g.Publish.PublishDisplayFlags & kPublishNoViewerSettings);
  ResetProgramState();
  ASSERT_EQ(Load(Path("all.vxl")), 2);
  EXPECT_FALSE(g.Scene.Drawing2D);
}

// A write that fails halfway (the file size limit of the process) leaves the old file whole.
TEST_F(PublishTest, AFailingWriteKeepsTheOldFile) {
  BuildSampleScene();
  const std::string path = Path("kept.vxl");
  const std::vector<uint8_t> old(5000, 0x42);
  WriteBytes(path, old);
  g.Scene.Files[1].Modified = 1;
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  small.rlim_cur = 600;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const TStatus status = SaveFileByType(MakeSaveRequest(1, TWriterId::SceneFile, path), false);
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(status.Ok());
  EXPECT_EQ(status.Code, TStatusCode::IoError);  // the writer failed
  EXPECT_EQ(status.Message,
            "I/O error while saving a File\r\nThe file would be larger than the largest file "
            "this system allows.");
  EXPECT_NE(MessagesText().find(status.Message), std::string::npos);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(g.Scene.Files[1].Modified, 1);
  for (const auto& e : std::filesystem::directory_iterator(Path("")))
    EXPECT_EQ(e.path().filename(), "kept.vxl") << "a temporary file was left behind";

  hooks.Messages.clear();
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_FALSE(
      SaveFileByType(MakeSaveRequest(1, TWriterId::StlColoured, Path("kept.stl"), true), false)
          .Ok());
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(std::filesystem::exists(Path("kept.stl")));
  EXPECT_EQ(g.Scene.Files[1].Modified, 1);
}

// ---- Saves that do not end ---------------------------------------------------------------------

// What a child process did: how it ended and what it wrote to its pipe.
struct TChildRun {
  bool Exited = false;  // ended by itself (else by a signal)
  int Signal = 0;
  std::string Output;
};

// Runs `work` in a child process (the scene is small, so the child's save runs on its thread
// alone) and collects what it writes; the child ends when `work` returns.
template <class Work>
TChildRun RunInChild(Work work) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const std::string out = work();
    if (write(fds[1], out.data(), out.size()) < 0) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  TChildRun run;
  char buf[1024];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    run.Output.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.Exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

// A file of `n` triangles in a strip.
int StripFile(const char* name, int n) {
  if (g.Scene.MaterialCount == 0) AddMaterial(0.5f, 0.5f, 0.5f);
  std::vector<TTriangle> tris;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    tris.push_back({TVector3{x, 0, 0}, TVector3{x + 1, 0, 0}, TVector3{x, 1, 0}});
  }
  const int f = BuildTestMesh(tris, name);
  g.Scene.Data3DLoaded = true;
  g.Scene.Files[f].Modified = 1;
  return f;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A save killed while it writes leaves its temporary file, named so that the next save of that
// target knows it for a left-over of a save whose process is gone and removes it. Files of
// processes that still run, and files of other names, stay.
TEST_F(PublishTest, TheTemporaryFileOfAKilledSaveGoesWithTheNextSave) {
  const int f = StripFile("part", 400);
  const std::string target = Path("kept.stl");
  const std::vector<uint8_t> old(300, 0x42);
  WriteBytes(target, old);
  const TChildRun killed = RunInChild([&] {
    // The user's program ends (killed) while the writer is under way.
    class TKilledHooks : public TScriptedHooks {
     public:
      void ProgressStep() override { raise(SIGKILL); }
    } killer;
    SetUiHooks(&killer);
    SaveFileByType(MakeSaveRequest(f, TWriterId::StlPlain, target), false);
    return std::string("the save ended");
  });
  EXPECT_EQ(killed.Signal, SIGKILL) << killed.Output;
  std::vector<std::string> names = FolderNames(Path(""));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind(".kept.stl.vxsave-", 0), 0u) << names[0];
  EXPECT_EQ(names[1], "kept.stl");
  EXPECT_EQ(ReadBytes(target), old);
  const std::string left_over = names[0];

  // A save of the same file by a program that still runs (process 1), and another program's
  // file of a similar name.
  const std::string running = ".kept.stl.vxsave-1-Ab3dEf", other = ".kept.stl.Ab3dEf";
  WriteBytes(Path(running), old);
  WriteBytes(Path(other), old);
  ASSERT_TRUE(SaveFileByType(MakeSaveRequest(f, TWriterId::StlPlain, target), false).Ok())
      << MessagesText();
  EXPECT_EQ(FolderNames(Path("")), (std::vector<std::string>{other, running, "kept.stl"}));
  EXPECT_EQ(ReadBytes(target).size(), 84u + 400u * 50u);
}

// Beyond the file size limit (ulimit -f) a save does not end the program (SIGXFSZ): it fails,
// says so, keeps the old file and leaves no temporary file.
TEST_F(PublishTest, ASaveBeyondTheFileSizeLimitFailsAndTheProgramGoesOn) {
  const int f = StripFile("part", 400);
  const std::string target = Path("limited.stl");
  const std::vector<uint8_t> old(300, 0x42);
  WriteBytes(target, old);
  const TChildRun run = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_DFL);  // as a program starts
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 4096;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("no limit");
    TScriptedHooks child_hooks;
    SetUiHooks(&child_hooks);
    const TStatus status = SaveFileByType(MakeSaveRequest(f, TWriterId::StlPlain, target), false);
    return status.Message + "|" +
           (child_hooks.Messages.empty() ? "" : child_hooks.Messages[0].Text);
  });
  EXPECT_TRUE(run.Exited) << "signal " << run.Signal;
  const std::string message =
      "I/O error while saving a File\r\nThe file would be larger than the largest file this "
      "system allows.";
  EXPECT_EQ(run.Output, message + "|" + message);
  EXPECT_EQ(ReadBytes(target), old);
  EXPECT_EQ(FolderNames(Path("")), std::vector<std::string>{"limited.stl"});
}

// A save onto a full disk (a small file system of its own, in a mount namespace of the child)
// says that the disk is full, keeps the old file and leaves no temporary file.
TEST_F(PublishTest, ASaveOntoAFullDiskSaysSo) {
  const int f = StripFile("part", 2000);
  const std::string folder = Path("disk");
  std::filesystem::create_directory(folder);
  const TChildRun run = RunInChild([&]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return "no mount namespace";
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return "no tmpfs";
    const std::string target = folder + "/full.stl";
    WriteBytes(target, std::vector<uint8_t>(300, 0x42));
    TScriptedHooks child_hooks;
    SetUiHooks(&child_hooks);
    const TStatus status = SaveFileByType(MakeSaveRequest(f, TWriterId::StlPlain, target), false);
    std::string out = status.Message + "|";
    out += ReadBytes(target) == std::vector<uint8_t>(300, 0x42) ? "old file kept" : "old file lost";
    for (const std::string& name : FolderNames(folder)) out += "|" + name;
    return out;
  });
  if (run.Output == "no mount namespace" || run.Output == "no tmpfs")
    VX_MISSING("a small file system of its own for the child: " << run.Output);
  EXPECT_TRUE(run.Exited);
  EXPECT_EQ(run.Output,
            "I/O error while saving a File\r\nThe disk is full.|old file kept|full.stl");
}

TEST_F(PublishTest, UnwritableTargetsAreRefused) {
  OneOctahedron("part");
  g.Scene.Files[1].Modified = 1;
  EXPECT_FALSE(
      SaveFileByType(MakeSaveRequest(1, TWriterId::SceneFile, Path("no/such/folder/x.vxl")), false)
          .Ok());
  EXPECT_NE(MessagesText().find("Cannot open File for writing!"), std::string::npos);
  EXPECT_EQ(g.Scene.Files[1].Modified, 1);
}

// ---- Binary STL ---------------------------------------------------------------------------------

TEST(StlColour, WordsRoundHalfToEven) {
  EXPECT_EQ(StlColorWord(1, 1, 1), 0x7FFF);
  EXPECT_EQ(StlColorWord(1, 0, 0), 0x001F);
  EXPECT_EQ(StlColorWord(0.5f, 0.5f, 0.5f), 0x4210);  // 15.5 rounds to 16
}

TEST_F(PublishTest, StlHeaderAndRecordsFollowTheLayout) {
  AddMaterial(1, 0, 0);
  const int f = BuildTestMesh(Octahedron(), "part");
  g.Scene.Data3DLoaded = true;
  g.Scene.Files[f].Shells[1].Visible = 0;  // hidden shells are written as well
  struct Case {
    std::string Name;
    bool Coloured;
  };
  for (const Case& c : {Case{"eleven.stl", false}, Case{std::string(71, 'n') + ".stl", true}}) {
    SCOPED_TRACE(c.Name);
    const TWriterId writer = c.Coloured ? TWriterId::StlColoured : TWriterId::StlPlain;
    ASSERT_TRUE(SaveFileByType(MakeSaveRequest(f, writer, Path(c.Name), c.Coloured), false).Ok());
    const std::vector<uint8_t> b = ReadBytes(Path(c.Name));
    ASSERT_EQ(b.size(), 84 + 8 * 50u);
    const size_t named = std::min<size_t>(c.Name.size(), c.Coloured ? 70 : 76);
    EXPECT_EQ(std::string(b.begin(), b.begin() + named), c.Name.substr(0, named));
    for (size_t i = named; i < 70; ++i) EXPECT_EQ(b[i], ' ');
    if (c.Coloured) {
      EXPECT_EQ(std::string(b.begin() + 70, b.begin() + 76), "COLOR=");
    }
    for (int i = 76; i < 80; ++i) EXPECT_EQ(b[i], 0xFF);
    EXPECT_EQ(b[80], 8);
    EXPECT_EQ(b[84 + 48], c.Coloured ? 0x1F : 0);
    EXPECT_EQ(g.Scene.Files[f].SaveKind, 3);
  }
}

TEST_F(PublishTest, StlLoadsBackAndAdmeshAcceptsIt) {
  const int f = OneOctahedron("part");
  const std::string path = Path("octa.stl");
  ASSERT_TRUE(SaveFileByType(MakeSaveRequest(f, TWriterId::StlColoured, path, true), false).Ok());
  std::multiset<std::string> before;
  for (const TFacet* fc = g.Scene.Files[f].Shells[1].Facets; fc; fc = fc->Next) {
    std::string t;
    for (const TVertex* v : fc->Vertex)
      t += std::to_string(v->X) + "," + std::to_string(v->Y) + "," + std::to_string(v->Z) + ";";
    before.insert(t);
  }
  ResetProgramState();
  ASSERT_EQ(Load(path), 1) << MessagesText();
  std::multiset<std::string> after;
  const TFileSet& file = g.Scene.Files[1];
  for (int s = 1; s <= file.ShellCount; ++s)
    for (const TFacet* fc = file.Shells[s].Facets; fc; fc = fc->Next) {
      std::string t;
      for (const TVertex* v : fc->Vertex)
        t += std::to_string(v->X) + "," + std::to_string(v->Y) + "," + std::to_string(v->Z) + ";";
      after.insert(t);
    }
  EXPECT_EQ(after, before);

  if (std::system("command -v admesh > /dev/null 2>&1") != 0) VX_MISSING("admesh is not installed");
  const std::string out = Path("admesh.txt");
  ASSERT_EQ(std::system(("admesh '" + path + "' > '" + out + "' 2>&1").c_str()), 0);
  const std::vector<uint8_t> text = ReadBytes(out);
  const std::string report(text.begin(), text.end());
  for (const char* line : {"Number of facets                 :     8                   8",
                           "Total disconnected facets        :     0                   0",
                           "Degenerate facets     :     0", "Backwards edges       :     0",
                           "Normals fixed         :     0", "Facets reversed       :     0"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

}  // namespace
}  // namespace vx::test
