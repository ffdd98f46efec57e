// STEP and IGES imports in the CAD import program: the program relays exactly what the import run
// in this process gives, and an import program that crashes, breaks off, sends what breaks the
// rules or will not stop ends as a failed or stopped import, reaped.
#include "import_support.h"
#include "support/cad_fixtures.h"

#include "import/cad/cad_process.h"
#include "import/cad/occt_import.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// What the callbacks of one import received.
struct TReceived {
  std::vector<std::string> Messages;  // every message but the heartbeats
  std::vector<TCADFacet> Facets;
  int Heartbeats = 0;
  std::function<void(const char*)> OnMessage;
  std::function<void()> OnFacet;
};
TReceived received;

void Message(const char* text) {
  if (std::strcmp(text, "Heartbeat") == 0)
    ++received.Heartbeats;
  else
    received.Messages.push_back(text);
  if (received.OnMessage) received.OnMessage(text);
}

void Facet(const TCADFacet* facet) {
  received.Facets.push_back(*facet);
  if (received.OnFacet) received.OnFacet();
}

// No child of this process is left unreaped.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

class CadProcess : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    received = TReceived();
  }
  // Runs the stand-in import program on a file whose first line is `mode`.
  TCADImportResult RunDouble(const std::string& mode, const std::string& name = "part.stp") {
    received = TReceived();
    TCADImportArgs args;
    args.FileName = WriteFile(name, mode + "\n");
    return RunCADImportProgram(VX_CADIMPORT_DOUBLE, args, Message, Facet);
  }
};

constexpr char kMalformed[] =
    "The CAD import sent a report that cannot be read, so the file was not imported.";

std::string Unexpected(const std::string& why) {
  return "The CAD import stopped unexpectedly while reading this file (" + why +
         "). The file may be damaged.";
}

TEST_F(CadProcess, AnImportProgramThatEndsBadlyFailsTheImportWithAMessage) {
  struct Row {
    const char* mode;
    std::string message;
  };
  const Row rows[] = {
      {"crash", Unexpected("signal 11")},
      {"exit", Unexpected("exit status 3")},
      {"cut", Unexpected("its report breaks off")},
      {"no-result", Unexpected("its report breaks off")},
      {"bad-tag", kMalformed},
      {"long-text", kMalformed},
      {"after-result", kMalformed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    const TCADImportResult result = RunDouble(row.mode);
    EXPECT_EQ(result.Status, TCADImportStatus::Failed);
    EXPECT_EQ(result.Message, row.message);
    EXPECT_GE(received.Heartbeats, 1);
    EXPECT_TRUE(NoChildLeft());
  }
}

TEST_F(CadProcess, TheFailureQuotesTheStartOfTheErrorOutput) {
  const TCADImportResult result = RunDouble("abort");
  EXPECT_EQ(result.Status, TCADImportStatus::Failed);
  const std::string head = Unexpected("signal 6") + "\r\nfirst line\r\n tabbed  line\r\nmore of";
  ASSERT_EQ(result.Message.rfind(head, 0), 0u) << result.Message.substr(0, 300);
  const std::string quoted = result.Message.substr(Unexpected("signal 6").size() + 2);
  EXPECT_LE(quoted.size(), kMaxQuotedErrorText + 2);  // two line ends became \r\n
  EXPECT_GE(quoted.size(), kMaxQuotedErrorText - 30);
  // Cut at the start of a character: "é" (c3 a9) comes whole or not at all.
  const size_t last = quoted.find_last_of('\xc3');
  ASSERT_NE(last, std::string::npos);
  ASSERT_LT(last + 1, quoted.size());
  EXPECT_EQ(quoted[last + 1], '\xa9');
}

TEST_F(CadProcess, TheImportProgramGetsItsValuesAndTheFileNameAsTheyAre) {
  const std::string name = "two words $(touch x) 'q' \"; |.stp";
  received = TReceived();
  TCADImportArgs args;
  args.FileName = WriteFile(name, "echo\n");
  args.ChordHeight = 0.1f;
  args.AngleTolerance = 15;
  args.CreateBreps = 1;
  const TCADImportResult result = RunCADImportProgram(VX_CADIMPORT_DOUBLE, args, Message, Facet);
  EXPECT_EQ(result.Status, TCADImportStatus::Done);
  EXPECT_EQ(result.Message, "");
  EXPECT_EQ(result.Warning, "warned");
  const std::vector<std::string> expected = {
      "argument --import",
      "argument 0x1.99999ap-4",
      "argument 0x1.ep+3",
      "argument 0x0p+0",
      "argument 0x0p+0",
      "argument 0",
      "argument 1",
      "argument 4096",
      "argument " + args.FileName,
      "standard input gives 0 bytes",
      "open descriptors above the records':",
  };
  EXPECT_EQ(received.Messages, expected);
  ASSERT_EQ(received.Facets.size(), 1u);
  EXPECT_EQ(received.Facets[0].Z1, 1);
  EXPECT_FALSE(std::filesystem::exists(Dir() + "x"));
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(CadProcess, HeartbeatsComeWhileTheImportProgramSaysNothing) {
  // The stand-in is silent for 400 ms; heartbeats are due every 50 ms (about eight; a loaded
  // machine may let a wait run long, so only a few are asked for).
  const TCADImportResult result = RunDouble("quiet");
  EXPECT_EQ(result.Status, TCADImportStatus::Done);
  EXPECT_GE(received.Heartbeats, 2);
}

TEST_F(CadProcess, AStopEndsTheImportProgramAndNoFurtherFacetComes) {
  received = TReceived();
  received.OnFacet = [] {
    if (received.Facets.size() == 1000) Dll_StopTranslation();
  };
  TCADImportArgs args;
  args.FileName = WriteFile("endless.stp", "endless\n");
  TCADImportResult result = RunCADImportProgram(VX_CADIMPORT_DOUBLE, args, Message, Facet);
  EXPECT_EQ(result.Status, TCADImportStatus::Stopped);
  EXPECT_EQ(received.Facets.size(), 1000u);
  EXPECT_TRUE(NoChildLeft());

  // One that ignores SIGTERM is killed after the grace.
  received = TReceived();
  received.OnMessage = [](const char* text) {
    if (std::strcmp(text, "Start part Deaf") == 0) Dll_StopTranslation();
  };
  args.FileName = WriteFile("deaf.stp", "deaf\n");
  result = RunCADImportProgram(VX_CADIMPORT_DOUBLE, args, Message, Facet);
  EXPECT_EQ(result.Status, TCADImportStatus::Stopped);
  EXPECT_TRUE(NoChildLeft());
}

// An import program that sends nothing, not even its heartbeat, is taken for frozen once the
// silence lasts the limit: it is ended and the import fails with a message.
TEST_F(CadProcess, AFrozenImportProgramIsEndedAfterTheSilenceLimit) {
  received = TReceived();
  TCADImportArgs args;
  args.FileName = WriteFile("frozen.stp", "frozen\n");
  args.SilenceLimitMs = 400;
  const TCADImportResult result = RunCADImportProgram(VX_CADIMPORT_DOUBLE, args, Message, Facet);
  EXPECT_EQ(result.Status, TCADImportStatus::Failed);
  EXPECT_EQ(result.Message,
            "The CAD import stopped answering: nothing came from it for 400 ms, so it was ended "
            "and the file was not imported.");
  EXPECT_GE(received.Heartbeats, 2) << "the window's heartbeats went on meanwhile";
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(CadProcess, AnImportProgramOutOfMemorySaysTheImportNeedsMoreMemory) {
  for (const int megabytes : {4096, 600}) {
    received = TReceived();
    TCADImportArgs args;
    args.FileName = WriteFile("hungry.stp", "out-of-memory\n");
    args.MemoryLimitMB = megabytes;
    const TCADImportResult result = RunCADImportProgram(VX_CADIMPORT_DOUBLE, args, Message, Facet);
    EXPECT_EQ(result.Status, TCADImportStatus::Failed);
    EXPECT_EQ(result.Message, std::string("The file needs more memory than the import may use (") +
                                  (megabytes == 4096 ? "4 GB" : "600 MB") +
                                  "): try a larger chord height.");
  }
  EXPECT_TRUE(NoChildLeft());
}

// The import program's peak memory is taken when it is reaped, whether it ended by itself or
// was stopped, for the load benchmark's figure.
TEST_F(CadProcess, ThePeakMemoryOfTheImportProgramIsKept) {
  TakeCADImportPeakMemoryKB();
  EXPECT_EQ(TakeCADImportPeakMemoryKB(), 0);
  for (const char* mode : {"quiet\n", "frozen\n"}) {
    SCOPED_TRACE(mode);
    received = TReceived();
    TCADImportArgs args;
    args.FileName = WriteFile("peak.stp", mode);
    args.SilenceLimitMs = 300;
    RunCADImportProgram(VX_CADIMPORT_DOUBLE, args, Message, Facet);
    EXPECT_GT(TakeCADImportPeakMemoryKB(), 100) << "a process takes more than 100 KB";
    EXPECT_EQ(TakeCADImportPeakMemoryKB(), 0);
  }
}

TEST_F(CadProcess, AMissingImportProgramFailsTheImport) {
  TCADImportArgs args;
  args.FileName = WriteFile("a.stp", "echo\n");
  const TCADImportResult result =
      RunCADImportProgram(Dir() + "no_such_program", args, Message, Facet);
  EXPECT_EQ(result.Status, TCADImportStatus::Failed);
  EXPECT_EQ(result.Message,
            "The CAD import program could not be started (No such file or "
            "directory): " +
                Dir() + "no_such_program");
}

TEST_F(CadProcess, TheImportProgramIsFound) {
  const std::string path = CADImportProgramPath();
  EXPECT_EQ(std::filesystem::path(path).filename(), "vx_cadimport");
  EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
}

// What one import gave, without the heartbeats and the progress texts, whose number and counts
// depend on timing.
struct TImport {
  TCADImportResult Result;
  std::vector<std::string> Messages;
  std::vector<TCADFacet> Facets;
};

template <typename F>
TImport Import(F run) {
  received = TReceived();
  TImport out;
  out.Result = run();
  for (const std::string& m : received.Messages)
    if (m.rfind("Faceting surface ", 0) != 0) out.Messages.push_back(m);
  out.Facets = received.Facets;
  return out;
}

TEST_F(CadProcess, TheImportProgramGivesExactlyWhatTheImportInThisProcessGives) {
  struct Row {
    const char* name;
    TCadFixture fixture;
    TCadFormat format;
    float chord, angle, edge;
    int32_t breps;
  };
  const Row rows[] = {
      {"car.stp", TCadFixture::kAssembly, TCadFormat::StepAP214, 0.025f, 15, 0, 0},
      {"car.igs", TCadFixture::kAssembly, TCadFormat::Iges, 0.025f, 15, 0, 0},
      {"block.igs", TCadFixture::kSolid, TCadFormat::Iges, 0.1f, 10, 4, 1},
      {"cube.stp", TCadFixture::kInchBox, TCadFormat::StepAP203, 0.5f, 0, 0, 0},
      {"wires.stp", TCadFixture::kCurves, TCadFormat::StepAP214, 0.025f, 15, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Dir() + row.name;
    WriteCadFixture(row.fixture, row.format, path);
    const TImport here = Import([&] {
      return ImportCADInProcess(path.c_str(), row.chord, row.angle, row.edge, 0, 0, row.breps,
                                Message, nullptr, Facet);
    });
    const TImport child = Import([&] {
      return ImportCAD(path.c_str(), row.chord, row.angle, row.edge, 0, 0, row.breps, Message,
                       nullptr, Facet);
    });
    EXPECT_EQ(child.Result.Status, here.Result.Status);
    EXPECT_EQ(child.Result.Message, here.Result.Message);
    EXPECT_EQ(child.Result.Warning, here.Result.Warning);
    EXPECT_EQ(child.Messages, here.Messages);
    EXPECT_EQ(here.Facets.empty(), row.fixture == TCadFixture::kCurves);
    ASSERT_EQ(child.Facets.size(), here.Facets.size());
    for (size_t i = 0; i < here.Facets.size(); ++i)
      ASSERT_EQ(std::memcmp(&child.Facets[i], &here.Facets[i], sizeof(TCADFacet)), 0) << i;
  }
  // A file that cannot be read fails alike.
  const std::string garbage = WriteFile("garbage.stp", "ISO-10303-21;\nHEADER;\x01\x02");
  const TImport here = Import([&] {
    return ImportCADInProcess(garbage.c_str(), 0.025f, 15, 0, 0, 0, 0, Message, nullptr, Facet);
  });
  const TImport child = Import(
      [&] { return ImportCAD(garbage.c_str(), 0.025f, 15, 0, 0, 0, 0, Message, nullptr, Facet); });
  EXPECT_EQ(here.Result.Status, TCADImportStatus::Failed);
  EXPECT_EQ(child.Result.Status, TCADImportStatus::Failed);
  EXPECT_EQ(child.Result.Message, here.Result.Message);
}

TEST_F(CadProcess, AStopWhileFacetingEndsTheImportProgram) {
  const std::string path = Dir() + "grid.stp";
  WriteBsplineAssembly(40, path);
  received = TReceived();
  received.OnMessage = [](const char* text) {
    if (std::strncmp(text, "contains: Surfaces", 18) == 0) Dll_StopTranslation();
  };
  const TCADImportResult result =
      ImportCAD(path.c_str(), 0.002f, 15, 0, 0, 0, 0, Message, nullptr, Facet);
  EXPECT_EQ(result.Status, TCADImportStatus::Stopped);
  EXPECT_TRUE(received.Facets.empty());
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace vx::test
