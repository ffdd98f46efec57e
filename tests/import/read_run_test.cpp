// The frame of every read: what it starts, what it cleans up on each way out, and the report of
// messages that is shown once the read has ended.
#include "import_support.h"

#include "import/3ds/3ds_reader.h"
#include "import/asc/asc_reader.h"
#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "import/common/read_run.h"
#include "import/dxf/dxf_reader.h"
#include "import/loader.h"
#include "import/obj/obj_reader.h"
#include "import/stl/stl_reader.h"
#include "import/vrml/vrml_reader.h"
#include "import/xgl/xgl_reader.h"
#include "model/byte_source.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "support/mesh_fixtures.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx::test {
namespace {

class ReadRun : public ImportTest {
 protected:
  std::vector<std::string> Texts() const {
    std::vector<std::string> r;
    for (const auto& m : hooks.Messages) r.push_back(m.Text);
    return r;
  }
};

TImportFacet Facet(float x) {
  TImportFacet f;
  f.Vertex1 = {x, 0, 0};
  f.Vertex2 = {x + 1, 0, 0};
  f.Vertex3 = {x, 1, 0};
  return f;
}

TEST_F(ReadRun, EveryWayOutCleansUp) {
  enum class TWay { Finished, Cancelled, Failed, Thrown };
  struct Row {
    const char* name;
    TWay way;
  } rows[] = {{"finished", TWay::Finished},
              {"cancelled", TWay::Cancelled},
              {"failed", TWay::Failed},
              {"an exception", TWay::Thrown}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    NewTarget();
    hooks.Messages.clear();
    hooks.StatusTexts.clear();
    g.Load.LoadCancelled = true;  // left from an earlier load
    g.Mesh.OperationFailed = true;
    g.Load.ProgressThreshold = 55;
    const TVector3 corner{0, 0, 0};
    try {
      TReadRun run({.Status = "Loading Test File",
                    .Text = true,
                    .ColourTable = true,
                    .Esc = TReadRun::TEsc::Off});
      EXPECT_FALSE(g.Load.LoadCancelled);
      EXPECT_FALSE(g.Mesh.OperationFailed);
      EXPECT_FALSE(g.Load.EscCheckEnabled);
      EXPECT_EQ(g.Load.ProgressThreshold, 5.0f);
      EXPECT_EQ(g.Load.BytesRead, 0);
      AddTriangle(kFacetFlat, Facet(0), {}, {}, {}, 1);
      EXPECT_NE(FindVertexAt(corner), nullptr);
      GetImportColorIndex(1, 0, 0);
      ReportReadWarning("found on the way");
      EXPECT_TRUE(hooks.Messages.empty());  // nothing is shown while the read runs
      if (r.way == TWay::Cancelled) g.Load.LoadCancelled = true;
      EXPECT_EQ(run.Continue(100), r.way != TWay::Cancelled);
      if (r.way == TWay::Failed) ReportLoadError("Error while loading File!", 3);
      if (r.way == TWay::Thrown) throw std::runtime_error("broken");
      if (r.way == TWay::Finished) MergeImportColors();
    } catch (const std::runtime_error&) {
    }
    // The tables are gone, unmerged colours dropped, the bar at 0 and the status text cleared.
    EXPECT_EQ(FindVertexAt(corner), nullptr);
    EXPECT_TRUE(g.Load.ImportColors.empty());
    EXPECT_EQ(g.Scene.MaterialCount, r.way == TWay::Finished ? 1 : 0);
    ASSERT_FALSE(hooks.StatusTexts.empty());
    EXPECT_EQ(hooks.StatusTexts.front(), "Loading Test File");
    EXPECT_EQ(hooks.StatusTexts.back(), "");
    EXPECT_EQ(g.Load.LoadFailureReported, r.way == TWay::Failed);
    // The run opened the report, so it shows it at its end; an exception leaves that to the
    // caller that catches it (the loader, below).
    std::vector<std::string> shown;
    if (r.way != TWay::Thrown) shown.push_back("found on the way");
    if (r.way == TWay::Failed) shown.push_back("Error while loading File!");
    EXPECT_EQ(Texts(), shown);
    EXPECT_EQ(g.Load.ReadReport, nullptr);
  }
}

TEST_F(ReadRun, TheLoaderShowsTheMessagesOnceTheReadHasEnded) {
  // Questions are asked at once; messages wait for the end, keep their order and are followed
  // by the loader's own (a thrown error here).
  SetLoadTypeReader(kLoadOBJ, [](const std::string&) -> TStatus {
    TReadRun run({.Status = "Loading OBJ File"});
    ReportReadNote("a note", TMsgDlgType::Information, "Own Caption");
    ReportReadWarning("a warning");
    CheckCancelLoading();
    AddTriangle(kFacetFlat, Facet(0), {}, {}, {}, 1);
    ReportReadError("an error", 12);
    throw std::runtime_error("broken");
  });
  hooks.EscPresses = 2;  // the loader clears the key state once before the read
  hooks.Answers = {mrNo};
  const std::string path = WriteFile("thrown.obj", "x");
  EXPECT_EQ(LoadSingleFile(path), 0);
  const std::vector<std::string> expected = {"Cancel loading?", "a note", "a warning", "an error",
                                             "Error while loading File: " + path + "\r\nbroken"};
  EXPECT_EQ(Texts(), expected);
  ASSERT_EQ(hooks.Messages.size(), expected.size());
  EXPECT_EQ(hooks.Messages[1].Caption, "Own Caption");
  EXPECT_EQ(hooks.Messages[1].Type, TMsgDlgType::Information);
  EXPECT_EQ(hooks.Messages[2].Type, TMsgDlgType::Warning);
  EXPECT_EQ(hooks.Messages[3].Type, TMsgDlgType::Error);
  EXPECT_TRUE(hooks.Messages[3].Caption.empty());
  EXPECT_EQ(g.Load.ReadReport, nullptr);
}

TEST_F(ReadRun, InnerRunsAddToTheOpenReport) {
  TReadReportScope outer;
  {
    TReadRun run({.WeldTable = false});
    ReportReadWarning("inner");
  }
  EXPECT_TRUE(hooks.Messages.empty());
  ASSERT_EQ(outer.Report().Messages().size(), 1u);
  EXPECT_EQ(outer.Report().Messages()[0].Severity, TReadSeverity::Warning);
  outer.Show();
  EXPECT_EQ(Texts(), std::vector<std::string>{"inner"});
  EXPECT_TRUE(outer.Report().Empty());
}

TEST_F(ReadRun, AMessageOutsideAnyReadIsShownAtOnce) {
  ReportReadNote("alone", TMsgDlgType::Custom);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Custom);
}

TEST_F(ReadRun, AFloodOfMessagesIsCutShort) {
  {
    TReadReportScope scope;
    for (size_t i = 0; i < TReadReport::kMaxShown + 7; ++i)
      ReportReadNote("note " + std::to_string(i), TMsgDlgType::Custom);
  }
  ASSERT_EQ(hooks.Messages.size(), TReadReport::kMaxShown + 1);
  EXPECT_EQ(hooks.Messages[0].Text, "note 0");
  EXPECT_EQ(hooks.Messages[TReadReport::kMaxShown - 1].Text,
            "note " + std::to_string(TReadReport::kMaxShown - 1));
  EXPECT_EQ(hooks.Messages.back().Text, "7 further messages of this File are not shown.");
}

// A number error of a text reader names the line it was found on.
TEST_F(ReadRun, TextReadersGiveTheLineOfAnError) {
  struct Row {
    const char* name;
    std::string text;
    TStatus (*read)(TByteSource&);
    int64_t line;
  } rows[] = {
      {"OBJ after empty lines and a continued one", "v 0 0 0\n\n\r\nv 1 0 \\\n 0\nv 1 x 0\n",
       [](TByteSource& s) { return ImportOBJFrom(s, ""); }, 6},
      {"ASC with CR line ends", "Vertex 0: X:0 Y:0 Z:0\rVertex 1: X:1 Y:q Z:0\r", ImportASCFrom, 2},
      {"DXF group value", "0\n3DFACE\n10\n0\n20\nabc\n", ImportDXF3DFrom, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    NewTarget();
    hooks.Messages.clear();
    TReadReportScope scope;
    TMemorySource src(r.text.data(), r.text.size());
    r.read(src);
    ASSERT_EQ(scope.Report().Messages().size(), 1u);
    const TReadMessage& m = scope.Report().Messages()[0];
    EXPECT_EQ(m.Severity, TReadSeverity::Error);
    EXPECT_EQ(m.Line, r.line);
    EXPECT_EQ(m.Text.rfind("Error while loading File!\r\n", 0), 0u) << m.Text;
    EXPECT_TRUE(g.Load.LoadFailureReported);
    EXPECT_FALSE(g.Load.LoadSucceeded);
  }
}

// Every reader says how its read ended in the status it returns: Ok for a finished read, the
// error that ended it (the same text as in the report, shown once) or a cancel.
TEST_F(ReadRun, ReadersReturnHowTheReadEnded) {
  const std::string tetra = kTetraStl;
  struct Row {
    const char* name;
    std::function<TStatus()> read;
    TStatusCode code;
    const char* message;  // the start of the status message (empty: none)
  } rows[] = {
      {"ASCII STL",
       [&] {
         TMemorySource src(tetra.data(), tetra.size());
         return ReadAsciiSTLFrom(src);
       },
       TStatusCode::Ok, ""},
      {"a binary STL that is not there", [this] { return ReadBinarySTL(Dir() + "/missing.stl"); },
       TStatusCode::IoError, "Error while loading File!"},
      {"OBJ with a bad number",
       [] {
         const std::string obj = "v 0 0 0\nv 1 x 0\n";
         TMemorySource src(obj.data(), obj.size());
         return ImportOBJFrom(src, "");
       },
       TStatusCode::BadData, "Error while loading File!\r\n"},
      {"UTF-16 ASC text",
       [] {
         const std::string text("\xFF\xFEV\0e\0r\0", 8);
         TMemorySource src(text.data(), text.size());
         return ImportASCFrom(src);
       },
       TStatusCode::BadData, ""},
      {"3DS chunks that lie about their size",
       [] {
         const uint8_t bytes[] = {0x4D, 0x4D, 0xFF, 0xFF, 0, 0, 0x02, 0};
         return Read3DSFromMemory(bytes);
       },
       TStatusCode::BadData, ""},
      {"an ASCII STL cancelled by Esc",
       [&] {
         hooks.EscPresses = 1;
         hooks.Answers = {mrYes};
         g.Load.EscCheckEnabled = true;
         std::string big = "solid t\n";
         for (int i = 0; i < 5000; ++i)
           big += "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 " +
                  std::to_string(i) + "\nendloop\nendfacet\n";
         TMemorySource src(big.data(), big.size());
         return ReadAsciiSTLFrom(src);
       },
       TStatusCode::Cancelled, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    NewTarget();
    hooks.Messages.clear();
    const TStatus status = r.read();
    EXPECT_EQ(status.Code, r.code) << status.Message;
    EXPECT_EQ(status.Ok(), g.Load.LoadSucceeded);
    EXPECT_EQ(status.Message.rfind(r.message, 0), 0u) << status.Message;
    if (!status.Message.empty()) {
      // Shown once, from the report, with the text of the status.
      ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
      EXPECT_EQ(hooks.Messages[0].Text, status.Message);
    }
  }
}

// A reader bound by another part of the program may just return its failure: the loader says it
// once and keeps nothing; a failure the reader reported itself is not said twice.
TEST_F(ReadRun, TheLoaderReportsAFailedStatusOnce) {
  struct Row {
    const char* name;
    TLoadTypeReader reader;
  } rows[] = {
      {"returned only",
       [](const std::string&) {
         AddTriangle(kFacetFlat, Facet(0), {}, {}, {}, 1);
         g.Load.LoadSucceeded = true;  // a failed status wins over the flag
         return TStatus::Error(TStatusCode::BadData, "Broken part");
       }},
      {"reported and returned", [](const std::string&) { return LoadError("Broken part"); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    hooks.Messages.clear();
    SetLoadTypeReader(kLoadOBJ, r.reader);
    EXPECT_EQ(LoadSingleFile(WriteFile("part.obj", "v 0 0 0\n")), 0);
    EXPECT_EQ(g.Scene.FileCount, 0);
    ASSERT_EQ(hooks.Messages.size(), 1u) << MessagesText();
    EXPECT_EQ(hooks.Messages[0].Text, "Broken part");
  }
  ResetLoadTypeReaders();
}

// The line reader keeps its state to itself: two reads can run inside each other.
TEST_F(ReadRun, LineReadersNest) {
  const std::string a = "first\r\nsecond\r\n", b = "one\n\ntwo\nthree";
  TMemorySource sa(a.data(), a.size()), sb(b.data(), b.size());
  TLineReaderBinding outer(sa);
  std::string line;
  outer.ReadTextLine(false, line);
  EXPECT_EQ(line, "first");
  {
    TLineReaderBinding inner(sb);
    inner.ReadTextLine(false, line);
    EXPECT_EQ(line, "one");
    inner.ReadTextLine(false, line);  // the empty line is skipped
    EXPECT_EQ(line, "two");
    EXPECT_EQ(inner.LineNumber(), 3);
    EXPECT_FALSE(inner.LineReaderSawCR());
  }
  outer.ReadTextLine(true, line);  // the LF of the outer CR LF still pairs with its CR
  EXPECT_EQ(line, "second");
  EXPECT_EQ(outer.LineNumber(), 2);
  EXPECT_TRUE(outer.LineReaderSawCR());
  EXPECT_FALSE(outer.LineReaderEOF());
  outer.ReadTextLine(true, line);
  EXPECT_TRUE(outer.LineReaderEOF());
}

}  // namespace
}  // namespace vx::test
