// Saving in the mesh export formats through the save dispatcher: what the user is asked, what
// stays on disk when a write cannot be done, and when the file counts as saved.
#include "model/materials.h"
#include "publish/export_fixtures.h"
#include "publish/publish_support.h"
#include "publish/save_commands.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace vx::test {
namespace {

void Part() {
  AddMaterial(1, 0, 0);
  BuildTestMesh(Grid(20, 20), "part");
  g.Scene.Data3DLoaded = true;
  g.Scene.Files[1].Modified = 1;
}

const TWriterId kExports[] = {TWriterId::Vrml2, TWriterId::Studio3ds, TWriterId::PovRayMoray};

std::string Extension(TWriterId id) { return FindWriter(id)->Extension; }

std::vector<std::string> FolderFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A target in a folder that does not exist is refused before anything is asked.
TEST_F(PublishTest, ExportsToAnUnwritableTargetAreRefused) {
  Part();
  for (TWriterId id : kExports) {
    SCOPED_TRACE(FindWriter(id)->Caption);
    hooks.Messages.clear();
    hooks.OptionsRequests.clear();
    const TStatus status =
        SaveFileByType(MakeSaveRequest(1, id, Path("no/such/folder/part" + Extension(id))), false);
    EXPECT_EQ(status.Code, TStatusCode::Refused);
    ASSERT_EQ(hooks.Messages.size(), 1u);
    EXPECT_EQ(hooks.Messages[0].Text, "Cannot open File for writing!");
    EXPECT_TRUE(hooks.OptionsRequests.empty()) << "nothing is asked after the refusal";
    EXPECT_EQ(g.Scene.Files[1].Modified, 1);
  }
}

// A write that fails halfway (the process's file size limit) leaves the old files whole and no
// temporary file, says "I/O error while saving a File" once and keeps the file unsaved.
TEST_F(PublishTest, AnExportFailingHalfwayKeepsTheOldFiles) {
  Part();
  std::signal(SIGXFSZ, SIG_IGN);
  for (TWriterId id : kExports) {
    SCOPED_TRACE(FindWriter(id)->Caption);
    hooks.Messages.clear();
    const std::string target = Path("part" + Extension(id));
    const std::vector<uint8_t> old(3000, 0x41);
    WriteBytes(target, old);
    WriteBytes(Path("part.udo"), {7, 7});
    hooks.Answers = {mrYes};  // overwrite the UDO file
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TStatus status = SaveFileByType(MakeSaveRequest(1, id, target), false);
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(status.Code, TStatusCode::IoError);
    ASSERT_FALSE(hooks.Messages.empty());
    EXPECT_EQ(hooks.Messages.back().Text.rfind("I/O error while saving a File\r\n", 0), 0u)
        << "the message, then the system's reason";
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(ReadBytes(Path("part.udo")), (std::vector<uint8_t>{7, 7}));
    std::vector<std::string> kept = {"part" + Extension(id), "part.udo"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderFiles(Path("")), kept) << "a temporary file was left behind";
    EXPECT_EQ(g.Scene.Files[1].Modified, 1);
    std::filesystem::remove(target);
  }
}

// The UDO file cannot be written (its name is a folder): the save is refused before anything is
// written, without the overwrite question.
TEST_F(PublishTest, AnUnwritableUdoFileKeepsTheIncludeFileToo) {
  Part();
  WriteBytes(Path("part.inc"), {1, 2, 3});
  std::filesystem::create_directory(Path("part.udo"));
  hooks.Answers = {mrYes};
  const TStatus status =
      SaveFileByType(MakeSaveRequest(1, TWriterId::PovRayMoray, Path("part.inc")), false);
  EXPECT_EQ(status.Code, TStatusCode::Refused);
  ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
  EXPECT_EQ(hooks.Messages[0].Text, "Cannot open File for writing!");
  EXPECT_EQ(ReadBytes(Path("part.inc")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::is_directory(Path("part.udo")));
  EXPECT_EQ(FolderFiles(Path("")), (std::vector<std::string>{"part.inc", "part.udo"}));
}

// No to overwriting the UDO file: the old UDO file stays, the include file is written new.
TEST_F(PublishTest, NoToOverwritingTheUdoFileWritesOnlyTheIncludeFile) {
  Part();
  WriteBytes(Path("part.inc"), {1, 2, 3});
  WriteBytes(Path("part.udo"), {4, 5, 6});
  hooks.Answers = {mrNo};
  ASSERT_TRUE(
      SaveFileByType(MakeSaveRequest(1, TWriterId::PovRayMoray, Path("part.inc")), false).Ok());
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, "File part.udo exists! Do you want to overwrite it?");
  EXPECT_EQ(ReadBytes(Path("part.udo")), (std::vector<uint8_t>{4, 5, 6}));
  const std::vector<uint8_t> inc = ReadBytes(Path("part.inc"));
  EXPECT_GT(inc.size(), 800u * 50);
  EXPECT_EQ(std::string(inc.begin(), inc.begin() + 20), "#ifndef (vxl_part_co");
  EXPECT_EQ(g.Scene.Files[1].Modified, 0);
}

// Abort in the options box writes nothing and leaves the file unsaved; a write that succeeds
// marks it saved, without changing the format Save writes it in.
TEST_F(PublishTest, AnAbortedOptionsBoxLeavesTheFileUnsaved) {
  Part();
  g.Scene.Files[1].SaveKind = 2;
  for (TWriterId id : {TWriterId::Vrml2, TWriterId::PovRayMoray}) {
    SCOPED_TRACE(FindWriter(id)->Caption);
    hooks.OptionsAnswers.push_back({mrCancel, nullptr});
    const TStatus status =
        SaveFileByType(MakeSaveRequest(1, id, Path("part" + Extension(id))), false);
    EXPECT_EQ(status.Code, TStatusCode::Refused);
    EXPECT_TRUE(FolderFiles(Path("")).empty());
    EXPECT_EQ(g.Scene.Files[1].Modified, 1);
  }
  for (TWriterId id : kExports) {
    SCOPED_TRACE(FindWriter(id)->Caption);
    g.Scene.Files[1].Modified = 1;
    ASSERT_TRUE(SaveFileByType(MakeSaveRequest(1, id, Path("part" + Extension(id))), false).Ok());
    EXPECT_EQ(g.Scene.Files[1].Modified, 0);
    EXPECT_EQ(g.Scene.Files[1].SaveKind, 2);
  }
}

// What the UDO file had to leave out is shown once the files are written.
TEST_F(PublishTest, TheUdoLimitIsShownAfterTheWrite) {
  AddMaterial(1, 0, 0);
  BuildTestMesh(Strip(39998), "strip");
  g.Scene.Data3DLoaded = true;
  ASSERT_TRUE(
      SaveFileByType(MakeSaveRequest(1, TWriterId::PovRayMoray, Path("strip.inc")), false).Ok());
  ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
  EXPECT_EQ(hooks.Messages[0].Text.rfind("A UDO-File holds at most 32751 vertices: ", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(Path("strip.udo")));
}

// The complete save of the close question offers VRML as its second entry: every loaded file
// goes into one VRML file, each as a group.
TEST_F(PublishTest, TheCompleteSaveWritesEveryFileAsVrml) {
  BuildSampleScene();
  hooks.SaveAnswers.push_back({Path("all"), 2});
  EXPECT_TRUE(PublishFileDialog(false, 0)) << MessagesText();
  ASSERT_EQ(hooks.SaveRequests.size(), 1u);
  EXPECT_EQ(hooks.SaveRequests[0].Filters[1].Description, "VRML 2.0 *.wrl");
  ASSERT_EQ(hooks.OptionsRequests.size(), 1u);
  const std::vector<uint8_t> bytes = ReadBytes(Path("all.wrl"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\r\nDEF Model=alpha Group {\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nDEF Model=beta Group {\r\n"), std::string::npos);
}

// The writers keep their numbers and marks beside the scene: every field of the scene that
// other work uses as scratch is as it was, and so is the whole scene.
TEST_F(PublishTest, TheWritersLeaveTheSceneAsItWas) {
  BuildSampleScene();
  g.Scene.Files[1].Shells[2].Transparent = 1;
  int32_t n = 0;
  for (int f = 1; f <= g.Scene.FileCount; ++f)
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) {
      TShell& shell = g.Scene.Files[f].Shells[s];
      for (TVertex* v = shell.Vertices; v; v = v->Next) v->Owner = 1000 + n++;
      for (TFacet* t = shell.Facets; t; t = t->Next) {
        t->WallThickness = 0.25f * static_cast<float>(n);
        t->Shell = 2000 + n;
        t->EdgeMarks = static_cast<uint8_t>(n % 8);
        t->VisitStamp = static_cast<uint32_t>(3000 + n++);
      }
    }
  for (int m = 1; m <= g.Scene.MaterialCount; ++m) {
    g.Scene.Materials[m].UseCount = 40 + m;
    g.Scene.Materials[m].ExportIndex = 50 + m;
  }
  auto scratch = [] {
    std::vector<double> values;
    for (int f = 1; f <= g.Scene.FileCount; ++f)
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) {
        const TShell& shell = g.Scene.Files[f].Shells[s];
        for (const TVertex* v = shell.Vertices; v; v = v->Next) values.push_back(v->Owner);
        for (const TFacet* t = shell.Facets; t; t = t->Next)
          values.insert(values.end(), {t->WallThickness, double(t->Shell), double(t->EdgeMarks),
                                       double(t->VisitStamp), double(t->Flags)});
      }
    for (int m = 1; m <= g.Scene.MaterialCount; ++m)
      values.insert(values.end(), {double(g.Scene.Materials[m].UseCount),
                                   double(g.Scene.Materials[m].ExportIndex)});
    return values;
  };
  const std::vector<double> before = scratch();
  const std::string dump = SceneDump();
  for (TWriterId id : kExports) {
    SCOPED_TRACE(FindWriter(id)->Caption);
    TWriteRequest request = MakeSaveRequest(1, id, Path("all" + Extension(id)));
    request.Options.Smooth = request.Options.Coloured = request.Options.SmoothGroups = true;
    request.Options.SmoothAngle = 30;
    request.Options.WithSecondFile = true;
    request.Targets.push_back(Path("all.udo"));
    TWriteReport report;
    ASSERT_TRUE(RunWriter(g.Scene, request, report).Ok());
    EXPECT_EQ(scratch(), before);
    EXPECT_EQ(SceneDump(), dump);
  }
}

}  // namespace
}  // namespace vx::test
