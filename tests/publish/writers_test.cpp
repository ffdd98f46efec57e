// The writer table: every writer writes from its request alone (no question, no box, nothing of
// the program's publish state), every row's file reads back through the loader, the byte
// sinks, and the save commands' questions before the work.
#include "publish/writers.h"
#include "import/loader.h"
#include "model/materials.h"
#include "publish/byte_sink.h"
#include "publish/picture/icon_file.h"
#include "publish/publish_support.h"
#include "publish/save_commands.h"
#include "publish/vxl/vxl_format.h"
#include "support/mesh_fixtures.h"

#include <cstring>
#include <filesystem>
#include <numeric>

namespace vx::test {
namespace {

using namespace vxl;

std::vector<TWriterId> BuiltWriters() {
  std::vector<TWriterId> ids;
  for (const TWriterRow& row : WriterRows())
    if (row.Write) ids.push_back(row.Id);
  return ids;
}

// Hooks under which any box or dialog fails the test.
class TNoBoxHooks : public TScriptedHooks {
 public:
  int MessageDlg(const std::string& msg, TMsgDlgType, uint32_t, int) override {
    ADD_FAILURE() << "a writer opened a box: " << msg;
    return mrNo;
  }
  int MessageDlgWithCheck(const std::string& msg, TMsgDlgType, uint32_t, int, bool*) override {
    ADD_FAILURE() << "a writer opened a box: " << msg;
    return mrNo;
  }
  int CaptionedMessageDlg(const std::string&, const std::string& msg, TMsgDlgType, uint32_t,
                          int) override {
    ADD_FAILURE() << "a writer opened a box: " << msg;
    return mrNo;
  }
  bool SaveFileDialog(const TSaveDialogRequest&, std::string&, int&) override {
    ADD_FAILURE() << "a writer opened the save dialog";
    return false;
  }
  bool OpenFileDialog(const TOpenDialogRequest&, std::vector<std::string>&, int&) override {
    ADD_FAILURE() << "a writer opened the open dialog";
    return false;
  }
  int OptionsDialog(TOptionsDialogView&) override {
    ADD_FAILURE() << "a writer opened the options box";
    return mrCancel;
  }
};

// What a save may carry besides the scene, set to values no request below uses.
void PoisonProgramState() {
  g.Publish.PublishDisplayFlags = 0xEE;
  g.Publish.PublishedMessage = "poisoned message";
  g.Publish.PublishStartView = 4711;
  g.Load.ViewOnlyData = true;
  g.Display.BackgroundRed = g.Display.BackgroundGreen = g.Display.BackgroundBlue = 0.125f;
  g.Display.BackgroundTop = 0.375f;
  g.Display.BackgroundBlend = true;
  g.Settings.Wire_Angle = 77;
  g.Settings.Smooth_Angle = 66;
  g.Settings.SaveColored = false;
}

TWriteRequest RequestFor(TWriterId id, const std::string& target) {
  TWriteRequest r;
  r.Writer = id;
  r.Source = FindWriter(id)->WholeScene ? TWriteSource::Scene : TWriteSource::File;
  r.FileIndex = r.Source == TWriteSource::File ? 1 : 0;
  r.Targets = {target};
  r.Options.Coloured = id == TWriterId::StlColoured;
  r.Options.Viewer.DisplayFlags = kPublishSmooth | kPublishNoViewerSettings;
  r.Options.Viewer.Message = "from the request";
  r.Options.Viewer.StartView = -1;
  r.Options.Viewer.Background[0] = 0.5f;
  r.Options.Viewer.WireAngle = 30;
  r.Options.Viewer.SmoothAngle = 40;
  // The picture writers take the frame (or icon image) the picture command rendered.
  r.Options.FrameWidth = r.Options.FrameHeight = 32;
  r.Options.FrameRgb.assign(32 * 32 * 3, 0);
  for (size_t i = 0; i < r.Options.FrameRgb.size(); ++i)
    r.Options.FrameRgb[i] = static_cast<uint8_t>(i * 7);
  r.Options.JpegQuality = 60;
  TIconPicture icon;
  icon.Size = 32;
  icon.Rgb = r.Options.FrameRgb;
  r.Options.Icon = IconImageBytes(icon);
  // The viewer program copies a program file: a small stand-in.
  if (id == TWriterId::ViewerExe) {
    r.Options.ViewerProgram = target + ".program";
    WriteBytes(r.Options.ViewerProgram, {0x7F, 'E', 'L', 'F', 1, 2, 3});
  }
  return r;
}

// A writer's output in memory.
std::vector<uint8_t> WriteToMemory(const TWriteRequest& request, TStatus& status) {
  TMemorySink sink;
  TWriteReport report;
  status = RunWriter(g.Scene, request, sink, report);
  return sink.Bytes();
}

// The sample scene: an octahedron and a box in one file, coloured.
void SmallScene() {
  AddMaterial(1, 0, 0);
  std::vector<TTriangle> t = Octahedron({0, 0, 0}, 1);
  const std::vector<TTriangle> box = Box({3, -1, -1}, {4, 1, 2});
  t.insert(t.end(), box.begin(), box.end());
  BuildTestMesh(t, "small");
  g.Scene.Data3DLoaded = true;
  // The element tree over the file's shells, which the 3D-PDF names its parts after.
  const TFileSet& file = g.Scene.Files[1];
  TVTNode* file_node = g.Scene.ElementTree.AddPath(1, 0, file.Name, {}, nullptr);
  for (int s = 1; s <= file.ShellCount; ++s)
    g.Scene.ElementTree.AddPath(1, s, file.Shells[s].Name, {}, file_node);
}

TEST_F(PublishTest, NoWriterAsksOrReadsTheProgramsPublishState) {
  SmallScene();
  TNoBoxHooks strict;
  SetUiHooks(&strict);
  for (TWriterId id : BuiltWriters()) {
    SCOPED_TRACE(FindWriter(id)->Caption);
    const TWriteRequest request = RequestFor(id, Path("out"));
    TStatus plain, poisoned;
    const std::vector<uint8_t> expected = WriteToMemory(request, plain);
    ASSERT_TRUE(plain.Ok()) << plain.Message;
    PoisonProgramState();
    EXPECT_EQ(WriteToMemory(request, poisoned), expected) << "the output depends on g";
    EXPECT_TRUE(poisoned.Ok());
    g.Publish = TPublishState();
    if (id == TWriterId::SceneFile) {
      // The viewer start settings written are the request's.
      for (const auto& [tag, raw] : InflatedSections(expected)) {
        if (tag != kTagSettings) continue;
        TByteReader r(raw, "settings");
        EXPECT_EQ(r.U8(), kPublishSmooth | kPublishNoViewerSettings);
        EXPECT_EQ(r.CountedString(), "from the request");
        EXPECT_EQ(r.F32(), 0.5f);
      }
      EXPECT_EQ(expected[11], 0) << "the view-only byte is the request's";
    }
  }
  EXPECT_TRUE(strict.StatusTexts.empty()) << "the report, not the window, gets the status";
  SetUiHooks(&hooks);
}

struct TReadBack {
  int Facets = 0, Vertices = 0;
  TVector3 Min, Max;
};

TReadBack Counts(int file) {
  TReadBack c;
  const TFileSet& f = g.Scene.Files[file];
  c.Facets = f.FacetTotal;
  c.Vertices = f.VertexTotal;
  c.Min = f.BoxMin;
  c.Max = f.BoxMax;
  return c;
}

class EveryWriter : public PublishTest, public ::testing::WithParamInterface<TWriterId> {};

// Each row writes the small scene through the save dispatcher; the loader reads it back with
// the same facets, vertices and box.
TEST_P(EveryWriter, WritesAFileTheReaderTableReadsBack) {
  const TWriterRow& row = *FindWriter(GetParam());
  SmallScene();
  const TReadBack before = Counts(1);
  const std::string path = Path(std::string("small") + row.Extension);
  const TWriteRequest request = MakeSaveRequest(row.WholeScene ? 0 : 1, row.Id, path);
  ASSERT_TRUE(SaveFileByType(request, false).Ok()) << MessagesText();
  EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
  ResetProgramState();
  const int f = Load(path);
  ASSERT_EQ(f, 1) << MessagesText();
  const TReadBack after = Counts(f);
  EXPECT_EQ(after.Facets, before.Facets);
  EXPECT_EQ(after.Vertices, before.Vertices);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ((&after.Min.X)[a], (&before.Min.X)[a]) << "axis " << a;
    EXPECT_EQ((&after.Max.X)[a], (&before.Max.X)[a]) << "axis " << a;
  }
}

// The rows whose files the program reads again: those whose pattern the open dialog offers.
std::vector<TWriterId> ReadableWriters() {
  std::vector<TWriterId> ids;
  for (TWriterId id : BuiltWriters()) {
    const std::string pattern = FindWriter(id)->Pattern;
    for (const TFileFilter& f : OpenDialogFilters())
      if ((";" + f.Patterns + ";").find(";" + pattern + ";") != std::string::npos) {
        ids.push_back(id);
        break;
      }
  }
  return ids;
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryWriter, ::testing::ValuesIn(ReadableWriters()),
                         [](const ::testing::TestParamInfo<TWriterId>& row) {
                           return "Writer" + std::to_string(static_cast<int>(row.param));
                         });

// A writer that fails leaves the target as it was and says so once, after the work.
TEST_F(PublishTest, AWriterThatCannotWriteReportsOnceAndKeepsTheTarget) {
  SmallScene();
  g.Scene.Files[1].FacetTotal += 1;  // the lists hold one facet less than the header would say
  const std::string path = Path("kept.stl");
  WriteBytes(path, {9, 9});
  const TStatus status = SaveFileByType(MakeSaveRequest(1, TWriterId::StlPlain, path), false);
  EXPECT_EQ(status.Code, TStatusCode::Failed);
  ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
  EXPECT_EQ(hooks.Messages[0].Text, "I/O error while saving a File");
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(g.Scene.Files[1].Modified, 1);
  EXPECT_EQ(g.Scene.Files[1].SaveKind, 3);  // given before the write, kept after a failure
}

// ---- Byte sinks ---------------------------------------------------------------------------------

// A positioned write lands where it is put whether the bytes are still buffered or already in
// the file (the file sink buffers 1 MiB); one reaching past the end fails the sink.
TEST_F(PublishTest, SinksWriteAtAPositionInsideWhatWasWritten) {
  struct Case {
    size_t Total, Offset, Size;
    bool Ok;
  };
  const size_t mib = size_t{1} << 20;
  for (const Case& c : {Case{100, 0, 4, true}, Case{100, 96, 4, true}, Case{100, 97, 4, false},
                        Case{3 * mib, 8, 4, true}, Case{3 * mib, mib - 2, 4, true},
                        Case{3 * mib, 3 * mib - 4, 4, true}, Case{3 * mib, 2 * mib + 1, 100, true},
                        Case{10, 11, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.Total) + " at " + std::to_string(c.Offset));
    std::vector<uint8_t> data(c.Total);
    std::iota(data.begin(), data.end(), uint8_t{0});
    const std::vector<uint8_t> patch(c.Size, 0xAB);
    std::vector<uint8_t> expected = data;
    if (c.Ok) std::copy(patch.begin(), patch.end(), expected.begin() + c.Offset);

    TMemorySink memory;
    ASSERT_TRUE(memory.Write(data));
    EXPECT_EQ(memory.WriteAt(c.Offset, patch.data(), patch.size()), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(memory.Bytes(), expected);
    }

    const std::string path = Path("sink.bin");
    TFileSink file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write(data));
    EXPECT_EQ(file.Size(), c.Total);
    EXPECT_EQ(file.WriteAt(c.Offset, patch.data(), patch.size()), c.Ok);
    EXPECT_EQ(file.Commit(), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(ReadBytes(path), expected);
    }
    std::filesystem::remove(path);
  }
}

TEST_F(PublishTest, AMemorySinkAppendsBehindWhatItsVectorHolds) {
  std::vector<uint8_t> out = {1, 2, 3};
  TMemorySink sink(out);
  const uint8_t more[2] = {4, 5};
  ASSERT_TRUE(sink.Write(more, 2));
  EXPECT_EQ(sink.Size(), 5u);
  const uint8_t first = 9;
  ASSERT_TRUE(sink.WriteAt(0, &first, 1));
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 2, 3, 4, 5}));
}

// ---- Questions before the work
// -------------------------------------------------------------------

// Hooks that log boxes and status texts in one sequence.
class TLogHooks : public TScriptedHooks {
 public:
  std::vector<std::string> Log;
  int MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int ctx) override {
    Log.push_back("box: " + msg);
    return TScriptedHooks::MessageDlg(msg, type, buttons, ctx);
  }
  void StatusBarText(const std::string& text) override {
    if (!text.empty()) Log.push_back("status: " + text);
  }
};

// The complete save asks about the 2D and 3D data before anything is written; a No to saving
// only the other half writes nothing.
TEST_F(PublishTest, TheCompleteSaveAsksEverythingBeforeItWrites) {
  struct Case {
    const char* Name;
    bool Mode2D, Data3D;
    int Answer;
    const char* Question;
    bool Written;
  };
  for (const Case& c :
       {Case{"3D mode, 2D data too", false, true, mrYes,
             "All 3D-Data will be saved to a single File.\r\n\r\nSave 2D-Data in the same File "
             "also?",
             true},
        Case{"2D mode, 3D data too", true, true, mrNo,
             "All 2D-Data will be saved to a single File.\r\n\r\nSave 3D-Data in the same File "
             "also?",
             true},
        Case{"3D mode without 3D data", false, false, mrNo,
             "There are no 3D-Data loaded.\r\n\r\nSave only 2D-Data?", false}}) {
    SCOPED_TRACE(c.Name);
    ResetProgramState();
    BuildSampleScene();
    g.Scene.Data3DLoaded = c.Data3D;
    g.UiState.ViewChecks.Mode2D = c.Mode2D;
    TLogHooks log;
    SetUiHooks(&log);
    const std::string path = Path(std::string(c.Name) + ".vxl");
    log.SaveAnswers.push_back({path, 1});
    log.Answers = {c.Answer};
    EXPECT_EQ(PublishFileDialog(false, 0), c.Written);
    SetUiHooks(&hooks);
    ASSERT_FALSE(log.Log.empty());
    EXPECT_EQ(log.Log[0], "box: " + std::string(c.Question));
    for (size_t i = 1; i < log.Log.size(); ++i)
      EXPECT_EQ(log.Log[i].rfind("status: ", 0), 0u)
          << "a box after the work began: " << log.Log[i];
    EXPECT_EQ(std::filesystem::exists(path), c.Written);
  }
}

// The options box of the writers that have one: what it shows, and what its answers and the
// overwrite question of the second file put into the request.
TEST_F(PublishTest, TheOptionsBoxFillsTheRequest) {
  struct Case {
    TWriterId Writer;
    bool SmoothView, SecondExists;
    std::vector<int> Answers;
    bool Shown[3], Checked[3];
    size_t Targets;
    bool Smooth, Coloured, Second;
  };
  for (const Case& c : {
           Case{TWriterId::Vrml2,
                false,
                false,
                {},
                {true, false, false},
                {false, true, true},
                1,
                false,
                false,
                false},
           Case{TWriterId::Vrml2,
                true,
                false,
                {},
                {true, false, false},
                {true, true, true},
                1,
                true,
                false,
                false},
           Case{TWriterId::PovRayMoray,
                false,
                false,
                {},
                {true, true, true},
                {true, true, true},
                2,
                true,
                true,
                true},
           Case{TWriterId::PovRayMoray,
                false,
                true,
                {mrNo},
                {true, true, true},
                {true, true, true},
                1,
                true,
                true,
                false},
       }) {
    const TWriterRow& row = *FindWriter(c.Writer);
    SCOPED_TRACE(std::string(row.Caption) + (c.SecondExists ? ", second file exists" : ""));
    hooks.OptionsRequests.clear();
    hooks.Messages.clear();
    g.UiState.Display.Smooth = c.SmoothView;
    const std::string target = Path("part") + row.Extension;
    if (c.SecondExists) WriteBytes(Path("part.udo"), {1});
    hooks.Answers.assign(c.Answers.begin(), c.Answers.end());
    TWriteRequest request = MakeSaveRequest(1, c.Writer, target);
    ASSERT_TRUE(AskWriterOptions(row, request));
    ASSERT_EQ(hooks.OptionsRequests.size(), 1u);
    const TOptionsDialogView& view = hooks.OptionsRequests[0];
    EXPECT_EQ(view.Caption, "Save options");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(view.Shown[i], c.Shown[i]) << i;
      EXPECT_EQ(view.Checked[i], c.Checked[i]) << i;
    }
    EXPECT_EQ(request.Targets.size(), c.Targets);
    if (c.Targets == 2) {
      EXPECT_EQ(request.Targets[1], Path("part.udo"));
    }
    EXPECT_EQ(request.Options.Smooth, c.Smooth);
    EXPECT_EQ(request.Options.Coloured, c.Coloured);
    EXPECT_EQ(request.Options.WithSecondFile, c.Second);
    EXPECT_EQ(!hooks.Messages.empty(), c.SecondExists);
    if (c.SecondExists) {
      EXPECT_EQ(hooks.Messages[0].Text, "File part.udo exists! Do you want to overwrite it?");
    }
  }
  // "Abort" stops the save.
  hooks.OptionsAnswers.push_back({mrCancel, nullptr});
  TWriteRequest request = MakeSaveRequest(1, TWriterId::Vrml2, Path("part.wrl"));
  EXPECT_FALSE(AskWriterOptions(*FindWriter(TWriterId::Vrml2), request));
}

}  // namespace
}  // namespace vx::test
