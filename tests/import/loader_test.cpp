#include "import_support.h"
#include "support/require.h"

#include "import/common/intake.h"
#include "import/loader.h"
#include "import/obj/obj_parse.h"
#include "model/annotations.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/scratch.h"
#include "model/services.h"
#include "support/scene_check.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace vx::test {
namespace {

const std::string kAsciiStl =
    "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
    "endloop\nendfacet\nendsolid t\n";

// A fake reader: one triangle, one material, finished.
TStatus FakeRead(const std::string&) {
  InitVertexHash();
  TImportFacet f;
  f.Vertex2 = {1, 0, 0};
  f.Vertex3 = {0, 1, 0};
  AddMaterial(0.1f, 0.2f, 0.3f);
  AddTriangle(kFacetFlat, f, {}, {}, {}, g.Scene.MaterialCount);
  FreeVertexHash();
  g.Load.LoadSucceeded = true;
  return TStatus::Success();
}

class Loader : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 19})
      SetLoadTypeReader(type, [this, type](const std::string& name) {
        types.push_back(type);
        return FakeRead(name);
      });
    SetCADFileLauncher([this](int kind, const std::string& name) {
      types.push_back(-kind);
      FakeRead(name);
    });
  }
  std::vector<int> types;

  // A fresh program whose scene holds one file, keep.stl, loaded with the real readers: the
  // scene that a failed load after it must leave as it was.
  void LoadKeptFile() {
    ResetProgramState();
    ResetLoadTypeReaders();
    g.Load.LoadFileName = WriteFile("keep.stl", kAsciiStl);
    LoadFile();
  }
};

std::string BinaryStlBytes() {
  std::string s(84 + 50, '\0');
  s[80] = 1;
  s[100] = static_cast<char>(0x80);  // a float byte above 127
  return s;
}

TEST_F(Loader, ExtensionChoosesTheLoadType) {
  struct Row {
    const char* file;
    std::string content;
    int type;             // 0: no reader runs
    const char* message;  // start of the one message, or null
  };
  const Row rows[] = {
      {"a.stl", BinaryStlBytes(), 1, nullptr},
      {"b.stl", kAsciiStl + std::string(300, ' '), 2, nullptr},
      {"c.STL", std::string(84, '\xff'), 2, nullptr},  // 84 bytes or fewer count as text
      {"d.slp", "x", 3, nullptr},
      {"e.obj", "x", 4, nullptr},
      {"f.asc", "x", 5, nullptr},
      {"g.vxl", "x", 7, nullptr},
      {"h.slp.gz", "x", 8, nullptr},
      {"i.3ds", "x", 15, nullptr},
      {"j.prj", "x", 15, nullptr},
      {"k.mli", "x", 15, nullptr},
      {"l.wrl", "x", 16, nullptr},
      {"m.iv", "x", 17, nullptr},
      {"n.xgl", "x", 19, nullptr},
      {"o.zgl", BinaryStlBytes(), 19, nullptr},
      {"p.igs", "x", -1, nullptr},
      {"q.step", "x", -2, nullptr},
      {"r.x_b", "x", -5, nullptr},
      {"s.zgl", "plain text", 0, " is not a valid File Type."},
      {"t.pli", "x", 0, " is not a valid File Type."},
      {"u.gz", "x", 0, "No Facets found in File: "},
      {"v", "x", 0, " is not a valid File Type."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetProgramState();
    hooks.Messages.clear();
    types.clear();
    g.Load.LoadFileName = WriteFile(row.file, row.content);
    LoadFile();
    if (row.type) {
      EXPECT_EQ(types, std::vector<int>{row.type});
      EXPECT_EQ(g.Scene.FileCount, 1);
    } else {
      EXPECT_TRUE(types.empty());
      EXPECT_EQ(g.Scene.FileCount, 0);
    }
    if (row.message) {
      ASSERT_EQ(hooks.Messages.size(), 1u);
      EXPECT_NE(hooks.Messages[0].Text.find(row.message), std::string::npos);
    } else {
      EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    }
  }
}

TEST_F(Loader, LaunchersNameTheWindow) {
  g.Load.LoadFileName = WriteFile("dir/part.obj", "x");
  LoadFile();
  ASSERT_EQ(hooks.ImportWindows.size(), 1u);
  EXPECT_EQ(hooks.ImportWindows[0].TypeLabel, "Import OBJ - File");
  EXPECT_EQ(hooks.ImportWindows[0].FileName, "part.obj");
  EXPECT_FALSE(hooks.ImportWindows[0].Label1Visible);
  EXPECT_EQ(g.Load.ImportLoadType, 4);
  EXPECT_EQ(g.Scene.Files[1].Name, "part");
  EXPECT_EQ(g.Scene.Files[1].Extension, ".obj");
  EXPECT_EQ(g.Scene.Files[1].Folder, Dir() + "dir/");
  EXPECT_EQ(Imp_Form(), nullptr);
}

TEST_F(Loader, ReadersNotBuiltSayTheFormatCannotBeReadYet) {
  ResetLoadTypeReaders();
  const char* rows[][2] = {{"d.vxl", "Vexlora Files cannot be read"},
                           {"e.sat", "SAT Files cannot be read"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    ResetProgramState();
    hooks.Messages.clear();
    g.Load.LoadFileName = WriteFile(row[0], "x");
    LoadFile();
    EXPECT_EQ(g.Scene.FileCount, 0);
    ASSERT_EQ(hooks.Messages.size(), 1u);  // and no "No Facets found" after it
    EXPECT_EQ(hooks.Messages[0].Text.rfind(row[1], 0), 0u) << hooks.Messages[0].Text;
  }
}

TEST_F(Loader, DamagedFilesOfBoundReadersLoadNothing) {
  ResetLoadTypeReaders();
  for (const char* name : {"a.xgl", "b.zgl", "c.3ds", "d.prj"}) {
    SCOPED_TRACE(name);
    ResetProgramState();
    hooks.Messages.clear();
    g.Load.LoadFileName = WriteFile(name, "x");
    LoadFile();
    EXPECT_EQ(g.Scene.FileCount, 0);
    EXPECT_FALSE(hooks.Messages.empty());
    EXPECT_EQ(g.Scene.MaterialCount, 0);
  }
}

TEST_F(Loader, SampleModelsLoadThroughFileLoad) {
  ResetLoadTypeReaders();
  const std::string root = "/usr/share/assimp/models/";
  if (!std::filesystem::exists(root)) VX_MISSING("assimp-testmodels is not installed");
  struct Row {
    const char* file;
    uint8_t source_kind;
  } rows[] = {
      {"XGL/Wuson.zgl", 5}, {"XGL/sample_official.xgl", 5}, {"3DS/fels.3ds", 5},
      {"3DS/test1.3ds", 5}, {"OBJ/spider.obj", 5},          {"DXF/PinkEggFromLW.dxf", 2},
      {"STL/Wuson.stl", 3}, {"WRL/Wuson.wrl", 5},           {"WRL/MotionCaptureROM.WRL", 5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    ResetProgramState();
    hooks.Messages.clear();
    g.Load.LoadFileName = root + r.file;
    g.Load.LoadingFiles = true;
    LoadFile();
    ASSERT_EQ(g.Scene.FileCount, 1);
    EXPECT_TRUE(hooks.Messages.empty()) << hooks.Messages[0].Text;
    EXPECT_GT(g.Scene.Files[1].FacetTotal, 0);
    EXPECT_EQ(g.Scene.Files[1].SourceKind, r.source_kind);
    EXPECT_SCENE_SOUND(1);
  }
}

TEST_F(Loader, LoadsGiveBackTheirWorkingMemory) {
  // The reader's and the mesh passes' arrays of a large load go back to the system when the load
  // is done, whether it loaded or was cancelled.
  ResetLoadTypeReaders();
  const int n = 60000;
  std::string stl(84 + 50 * static_cast<size_t>(n), '\0');
  std::memcpy(stl.data() + 80, &n, 4);
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    const float corner[9] = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
    std::memcpy(stl.data() + 84 + 50 * static_cast<size_t>(i) + 12, corner, sizeof corner);
  }
  const std::string path = WriteFile("large.stl", stl);
  g.Load.LoadFileName = path;
  LoadFile();
  ASSERT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(g.Scene.Files[1].FacetTotal, n);
  EXPECT_EQ(KeptScratchBytes(), 0u);
  hooks.EscPresses = 2;  // the first press is cleared
  hooks.Answers.assign(1, mrYes);
  g.Load.LoadFileList = {path};
  OpenFile(false);
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(KeptScratchBytes(), 0u);
}

TEST_F(Loader, FailedEmptyCancelledAndThrowingLoadsLeaveTheSceneAsItWas) {
  struct Row {
    const char* name;
    TLoadTypeReader reader;
    int esc_presses;
  };
  auto half_read = [](const std::string&) {  // facets and a material, then a failure
    InitVertexHash();
    AddMaterial(1, 0, 0);
    TImportFacet f;
    f.Vertex2 = {5, 0, 0};
    f.Vertex3 = {5, 5, 0};
    AddTriangle(kFacetFlat, f, {}, {}, {}, g.Scene.MaterialCount);
    FreeVertexHash();
    g.Load.LoadFailureReported = true;
    return TStatus::Error(TStatusCode::BadData, "");
  };
  auto shells_then_cancel = [](const std::string& name) {
    FakeRead(name);
    MakeSingleShell(g.Load.LoadFileIndex);
    g.Load.LoadCancelled = true;
    return TStatus::Cancel();
  };
  auto thrower = [half_read](const std::string& name) -> TStatus {
    half_read(name);
    throw std::runtime_error("broken");
  };
  const Row rows[] = {
      {"failed after facets", half_read, 0},
      {"empty",
       [](const std::string&) {
         g.Load.LoadSucceeded = true;
         return TStatus::Success();
       },
       0},
      {"cancelled with shells", shells_then_cancel, 0},
      {"throwing", thrower, 0},
      {"cancelled by Esc in the real reader", nullptr, 2},  // the first press is cleared
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoadKeptFile();
    ASSERT_EQ(g.Scene.FileCount, 1);
    const int materials = g.Scene.MaterialCount;
    const int colour_index = g.Scene.RandomColorIndex;
    const size_t facets = gPools.Facets.LiveCount(), vertices = gPools.Vertices.LiveCount();
    const size_t bad_edges = gPools.BadEdges.LiveCount();

    if (row.reader) SetLoadTypeReader(kLoadOBJ, row.reader);
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 20; ++i) obj += "f 1 2 3\n";
    hooks.EscPresses = row.esc_presses;
    hooks.Answers.assign(1, mrYes);
    hooks.Messages.clear();
    g.Load.LoadFileList = {WriteFile("new.obj", obj), WriteFile("next.stl", kAsciiStl)};
    OpenFile(false);

    EXPECT_EQ(g.Scene.FileCount,
              row.esc_presses || std::string(row.name).find("cancel") != std::string::npos ? 1 : 2)
        << MessagesText();
    EXPECT_EQ(g.Scene.Files[1].Name, "keep");
    if (g.Scene.FileCount == 2) {
      EXPECT_EQ(g.Scene.Files[2].Name, "next");
    }
    if (g.Scene.FileCount == 1) {
      EXPECT_EQ(g.Scene.MaterialCount, materials);
      EXPECT_EQ(g.Scene.RandomColorIndex, colour_index);
      EXPECT_EQ(gPools.Facets.LiveCount(), facets);
      EXPECT_EQ(gPools.Vertices.LiveCount(), vertices);
      EXPECT_EQ(gPools.BadEdges.LiveCount(), bad_edges);
      EXPECT_EQ(g.Load.FilesToLoad, 0);
    }
    EXPECT_EQ(static_cast<int>(g.Scene.Files.size()), g.Scene.FileCount + 1);
    EXPECT_FALSE(g.Load.LoadingFiles);
    EXPECT_SCENE_SOUND(0);
  }
}

// An OBJ file is parsed in chunks on all cores; a chunk whose arrays get no memory, on the
// calling thread or on a worker, ends the load as a failed read and the scene stays as it was.
TEST_F(Loader, AnObjLoadThatRunsOutOfMemoryInAChunkLeavesTheSceneAsItWas) {
  // About 1.4 MB: several chunks of 256 KiB, each with some 16,000 vertices (190 KB of them).
  std::string obj;
  constexpr int kVertices = 90000;
  for (int i = 0; i < kVertices; ++i)
    obj += "v " + std::to_string(i % 300) + " " + std::to_string(i / 300) + " 0\n";
  for (int i = 1; i + 301 <= kVertices; i += 7)
    obj += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 301) +
           "\n";
  struct Row {
    const char* name;
    size_t block_limit;
    bool loads;
  } rows[] = {{"no limit", obj::kNoBlockLimit, true},
              {"blocks up to 64 KiB", size_t{64} << 10, false},
              {"no block at all", 0, false}};
  SetParallelWorkers(4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoadKeptFile();
    ASSERT_EQ(g.Scene.FileCount, 1);
    const int materials = g.Scene.MaterialCount;
    const size_t facets = gPools.Facets.LiveCount(), vertices = gPools.Vertices.LiveCount();
    hooks.Messages.clear();
    g.Load.LoadFileName = WriteFile("big.obj", obj);
    obj::SetBlockLimit(row.block_limit);
    LoadFile();
    obj::SetBlockLimit(obj::kNoBlockLimit);
    EXPECT_EQ(g.Scene.FileCount, row.loads ? 2 : 1) << MessagesText();
    EXPECT_EQ(g.Scene.Files[1].Name, "keep");
    if (row.loads) {
      EXPECT_GT(g.Scene.Files[2].FacetTotal, 10000);
    } else {
      EXPECT_NE(MessagesText().find("Error while loading File: " + g.Load.LoadFileName),
                std::string::npos)
          << MessagesText();
      EXPECT_EQ(g.Scene.MaterialCount, materials);
      EXPECT_EQ(gPools.Facets.LiveCount(), facets);
      EXPECT_EQ(gPools.Vertices.LiveCount(), vertices);
      EXPECT_FALSE(g.Load.LoadSucceeded);
    }
    EXPECT_EQ(static_cast<int>(g.Scene.Files.size()), g.Scene.FileCount + 1);
    EXPECT_SCENE_SOUND(0);
  }
  SetParallelWorkers(0);
}

TEST_F(Loader, DuplicateNamesGetANumberOrCancel) {
  const std::string path = WriteFile("part.obj", "x");
  for (int i = 0; i < 3; ++i) {
    g.Load.LoadFileName = path;
    LoadFile();
  }
  ASSERT_EQ(g.Scene.FileCount, 3);
  EXPECT_EQ(g.Scene.Files[2].Name, "part__1");
  EXPECT_EQ(g.Scene.Files[3].Name, "part__2");
  ASSERT_EQ(hooks.Messages.size(), 2u);
  EXPECT_EQ(hooks.Messages[0].Text,
            "A File with this name is already loaded.\r\nOK : Load and Rename as new File: "
            "part__1\r\nCancel : Cancel loading");
  hooks.Answers.push_back(mrCancel);
  LoadFile();
  EXPECT_EQ(g.Scene.FileCount, 3);
  EXPECT_EQ(types.size(), 3u);
}

TEST_F(Loader, OpenFileHandsDrawingsToThe2DImport) {
  std::vector<std::string> imported_2d;
  Services().Import2DCADFile = [&](const std::string& n) {
    imported_2d.push_back(n);
    return true;
  };
  const std::string a = WriteFile("a.obj", "x"), b = WriteFile("b.dxf", "x"),
                    c = WriteFile("c.obj", "x");
  hooks.DialogAnswers.push_back({{a, b, c}, 1});
  OpenFile(true);
  EXPECT_EQ(g.Scene.FileCount, 1);  // c is not loaded
  EXPECT_EQ(imported_2d, std::vector<std::string>{b});
  ASSERT_EQ(hooks.DialogRequests.size(), 1u);
  EXPECT_EQ(hooks.DialogRequests[0].Title, "File Open");
  EXPECT_EQ(hooks.DialogRequests[0].Filters.size(), 27u);
  EXPECT_EQ(hooks.DialogRequests[0].Filters[20].Description, "DXF-Files - 3D(*.dxf)");

  hooks.DialogAnswers.push_back({{b, c}, kFilterDxf3D});  // the 3D filter keeps DXF in 3D
  OpenFile(true);
  EXPECT_EQ(g.Scene.FileCount, 3);
  EXPECT_EQ(types, (std::vector<int>{4, 6, 4}));
  EXPECT_EQ(imported_2d.size(), 1u);
}

TEST_F(Loader, Unbound2DImportSaysItCannotReadDrawings) {
  hooks.DialogAnswers.push_back({{WriteFile("plan.dwg", "x")}, 1});
  OpenFile(true);
  EXPECT_EQ(g.Scene.FileCount, 0);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text.rfind("2D drawings (DXF, DWG, HPGL) cannot be read", 0), 0u);
  EXPECT_EQ(hooks.ImportWindows.at(0).TypeLabel, "Import 2D - File");
}

// A binary STL of a grid of `facets` triangles at height z (rows of 48, one connected piece)
// whose header gives `count`, cut to `size` bytes (0: whole).
std::string GridStl(int facets, int32_t count, size_t size = 0, float z = 0) {
  std::string s(80, ' ');
  s.append(reinterpret_cast<const char*>(&count), 4);
  for (int i = 0; i < facets; ++i) {
    const float x = static_cast<float>(i % 48 / 2), y = static_cast<float>(i / 48);
    const float tri[2][9] = {{x, y, z, x + 1, y, z, x + 1, y + 1, z},
                             {x, y, z, x + 1, y + 1, z, x, y + 1, z}};
    const float normal[3] = {0, 0, 1};
    s.append(reinterpret_cast<const char*>(normal), sizeof normal);
    s.append(reinterpret_cast<const char*>(tri[i % 2]), sizeof tri[0]);
    s.append(2, '\0');
  }
  if (size) s.resize(size);
  return s;
}

TEST_F(Loader, BinaryStlCountsAgainstSizes) {
  ResetLoadTypeReaders();
  const char kMismatch[] = "File length does not match No. of Facets!\r\n";
  const struct {
    const char* label;
    std::string bytes;
    int facets;
    const char* reason;  // after the message's first line; null: no message
  } rows[] = {
      {"count as the size", GridStl(1368, 1368), 1368, nullptr},
      {"count 0xFFFFFFFF", GridStl(1368, -1), 1368, nullptr},
      {"count 0", GridStl(1368, 0), 1368, nullptr},
      {"count above the size", GridStl(1368, 2000), 1368,
       "The header gives 2000 facets, the file holds 1368."},
      {"count of half the facets", GridStl(1368, 684), 684,
       "The 34200 bytes after facet 684 are no further block of facets."},
      {"cut short: 30,000 of 57,684 bytes", GridStl(1152, 1152, 30000), 598,
       "The header gives 1152 facets, the file holds 598."},
      {"a second solid", GridStl(96, 96) + GridStl(48, 48, 0, 5), 144, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    ResetProgramState();
    hooks.Messages.clear();
    ASSERT_EQ(LoadSingleFile(WriteFile("grid.stl", r.bytes)), 1) << MessagesText();
    const TFileSet& file = g.Scene.Files[1];
    EXPECT_EQ(file.FacetTotal, r.facets);
    // Never facet data read as further solids: one grid is one shell, two solids are two.
    EXPECT_EQ(file.ShellCount, r.facets == 144 ? 2 : 1);
    if (r.reason) {
      ASSERT_EQ(hooks.Messages.size(), 1u);
      EXPECT_EQ(hooks.Messages[0].Text, kMismatch + std::string(r.reason));
    } else {
      EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    }
    EXPECT_SCENE_SOUND(1);
  }
}

TEST_F(Loader, UnopenableFileIsReportedAndTheNextLoads) {
  g.Load.LoadFileList = {Dir() + "missing.obj", Dir(), WriteFile("ok.obj", "x")};
  OpenFile(false);
  EXPECT_EQ(g.Scene.FileCount, 1);
  ASSERT_EQ(hooks.Messages.size(), 2u);
  EXPECT_EQ(hooks.Messages[0].Text,
            "I/O error while opening a File\r\n" + Dir() + "missing.obj does not exist.");
  EXPECT_EQ(hooks.Messages[1].Text,
            "I/O error while opening a File\r\n" + Dir() + " is a folder, not a file.");
}

// The message File > Load shows for `path` (empty: none), loaded by a process of a user without
// rights to other users' files when `as_nobody` (the tests run as root, who may read anything).
std::string OpenMessage(TScriptedHooks& hooks, const std::string& path, bool as_nobody) {
  auto load = [&] {
    hooks.Messages.clear();
    g.Load.LoadFileList = {path};
    OpenFile(false);
    return std::string(hooks.Messages.empty() ? "" : hooks.Messages[0].Text) +
           (g.Scene.FileCount == 0 ? "" : " (loaded)");
  };
  if (!as_nobody || geteuid() != 0) return load();
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    const std::string text = load();
    if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return text;
}

TEST_F(Loader, FilesThatAreNoRegularFilesAreRefusedWithoutBlocking) {
  ResetLoadTypeReaders();
  const std::string fifo = Dir() + "pipe.stl", zero = Dir() + "zero.stl", loop = Dir() + "loop.stl",
                    other = Dir() + "other.stl", closed = WriteFile("closed.stl", kAsciiStl),
                    folder = Dir() + "folder.stl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(symlink(other.c_str(), loop.c_str()), 0);
  ASSERT_EQ(symlink(loop.c_str(), other.c_str()), 0);
  ASSERT_EQ(chmod(closed.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  const std::string io = "I/O error while opening a File\r\n";
  const struct {
    std::string path;
    bool as_nobody;
    std::string message;
  } rows[] = {
      {fifo, false, io + fifo + " is not a regular file."},
      {zero, false, io + zero + " is not a regular file."},
      {"/dev/null", false, io + "/dev/null is not a regular file."},
      {Dir() + "missing.stl", false, io + Dir() + "missing.stl does not exist."},
      {Dir() + "closed.stl/part.stl", false, io + Dir() + "closed.stl/part.stl does not exist."},
      {loop, false, io + loop + " cannot be read: its symbolic links lead round in a loop."},
      {folder, false, io + folder + " is a folder, not a file."},
      {closed, true, io + closed + " cannot be read: permission denied."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    ResetProgramState();
    const TSceneSnapshot before = TakeSceneSnapshot();
    EXPECT_EQ(OpenMessage(hooks, r.path, r.as_nobody), r.message);
    EXPECT_EQ(g.Scene.FileCount, 0);
    for (const std::string& change : CheckSceneUnchanged(before)) ADD_FAILURE() << change;
  }
  // The loader's own entry refuses them too, and the file itself still loads.
  hooks.Messages.clear();
  EXPECT_EQ(LoadSingleFile(fifo), 0);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, io + fifo + " is not a regular file.");
  EXPECT_EQ(LoadSingleFile(closed), 1) << MessagesText();
}

// A text file whose second line runs on for 4 MB without an end: Esc pressed while it is read
// ends the read inside the line, and nothing of it is kept.
TEST_F(Loader, EscEndsAReadInsideALongLine) {
  ResetLoadTypeReaders();
  const std::string line(4 << 20, 'x');
  const struct {
    const char* name;
    std::string start;
  } rows[] = {
      {"long.stl", "solid x\n"},
      {"long.slp", "solid x\n"},
      {"long.asc", "Named object: \"x\"\n"},
      {"long.dxf", "0\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    hooks.Messages.clear();
    hooks.Answers = {mrYes};
    hooks.EscPresses = 2;  // the loader clears the first before the read
    const std::string text = r.start + line;
    EXPECT_EQ(LoadSingleFile(WriteFile(r.name, text)), 0);
    EXPECT_EQ(MessagesText(), "Cancel loading?\n");
    EXPECT_LT(g.Load.BytesRead, static_cast<int64_t>(text.size()) / 8) << "ended inside the line";
    EXPECT_EQ(g.Scene.FileCount, 0);
  }
}

TEST_F(Loader, DisplayNamesAndBinaryTest) {
  const char* names[][2] = {{"/x/part.stl", "part"},  {"/x/Part.SLP.gz", "Part"},
                            {"/x/a.tar.gz", "a.tar"}, {"/x/noext", "noext"},
                            {"/x/a.stl.b.stl", "a"},  {"rel.obj", "rel"}};
  for (const auto& row : names) EXPECT_EQ(LoadDisplayName(row[0]), row[1]) << row[0];

  std::vector<uint8_t> head(300, 'a');
  EXPECT_FALSE(IsBinaryHead(head));
  head[83] = 200;  // before offset 84: not looked at
  EXPECT_FALSE(IsBinaryHead(head));
  head[254] = 200;
  EXPECT_TRUE(IsBinaryHead(head));
  head[254] = 'a';
  head[255] = 200;  // past the 255 bytes read
  EXPECT_FALSE(IsBinaryHead(head));
  EXPECT_FALSE(IsBinaryHead(std::span<const uint8_t>(head.data(), 84)));
}

std::string ExeWithData(size_t size, size_t at, uint8_t version, uint8_t view_only) {
  std::string s(size, 'M');
  if (at + 12 <= size) {
    s.replace(at, 3, "VXL");
    s[at + 3] = static_cast<char>(version);
    s.replace(at + 4, 6, "Start2");
    s[at + 10] = 2;
    s[at + 11] = static_cast<char>(view_only);
  }
  return s;
}

TEST_F(Loader, ExeScan) {
  struct Row {
    const char* name;
    std::string bytes;
    int type;
    const char* message;
  };
  const size_t start = kExeDataStart;
  const Row rows[] = {
      {"too short", std::string(349999, 'M'), 0, "This EXE File is not supported."},
      {"version 2 right at the start", ExeWithData(start + 100, start, '2', 0), 9, nullptr},
      {"version 6", ExeWithData(start + 5000, start + 4000, 6, 0), 13, nullptr},
      {"version 8", ExeWithData(start + 5000, start + 7, 8, 0), 18, nullptr},
      {"beyond the window", ExeWithData(start + 1500100, start + 1500000, '3', 0), 0,
       "This EXE File is not supported."},
      {"view-only 8", ExeWithData(start + 100, start, 8, 1), 0,
       "This EXE File is protected.\r\nYou cannot load it back into Vexlora!"},
      {"view-only 6", ExeWithData(start + 100, start, 6, 1), 0,
       "This EXE File is protected.\r\nYou cannot load it back into Vexlora now!"},
  };
  for (int type : {9, 10, 11, 12, 13, 18})
    SetLoadTypeReader(type, [this, type](const std::string& n) {
      types.push_back(type);
      return FakeRead(n);
    });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    types.clear();
    hooks.Messages.clear();
    g.Load.LoadFileName = WriteFile("pub.exe", row.bytes);
    LoadFile();
    if (row.type) {
      EXPECT_EQ(types, std::vector<int>{row.type});
    } else {
      EXPECT_TRUE(types.empty());
    }
    if (row.message) {
      ASSERT_EQ(hooks.Messages.size(), 1u);
      EXPECT_EQ(hooks.Messages[0].Text, row.message);
    } else {
      EXPECT_TRUE(hooks.Messages.empty()) << MessagesText();
    }
  }
  // The view-only byte just past the scanned bytes counts as not set.
  const std::string edge = ExeWithData(start + 11, start, 8, 1).substr(0, start + 11);
  EXPECT_FALSE(ScanExeData(WriteFile("edge.exe", edge)).ViewOnly);
}

TEST_F(Loader, ViewOnlyDataLoadsInViewerModeWithAnalysisHidden) {
  int hidden = 0;
  Services().HideAnalysisTools = [&] { ++hidden; };
  SetLoadTypeReader(18, FakeRead);
  g.Startup.ViewerMode = true;
  g.Load.LoadFileName = WriteFile("pub.exe", ExeWithData(kExeDataStart + 100, kExeDataStart, 8, 1));
  LoadFile();
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(hidden, 1);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Information);
}

TEST_F(Loader, UnitQuestionScalesAboutTheOrigin) {
  struct Row {
    int units;
    float scale;
    int answer;
    int questions;
    float expected_x;
  };
  const Row rows[] = {
      {1, 25.4f, mrYes, 1, 25.4f}, {1, 25.4f, mrNo, 1, 1.0f}, {2, 25.4f, mrYes, 0, 1.0f},
      {1, 0.0f, mrYes, 0, 1.0f},   {1, 1.0f, mrYes, 0, 1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.units * 1000 + row.scale);
    ResetProgramState();
    hooks.Messages.clear();
    g.Settings.Units = row.units;
    SetCADFileLauncher([&](int, const std::string& n) {
      FakeRead(n);
      g.Load.CADUnitScale = row.scale;
      g.Load.CADUnitString = "inch";
    });
    hooks.Answers.assign(1, row.answer);
    g.Load.LoadFileName = WriteFile("cad.igs", "x");
    LoadFile();
    ASSERT_EQ(g.Scene.FileCount, 1);
    ASSERT_EQ(static_cast<int>(hooks.Messages.size()), row.questions);
    if (row.questions) {
      EXPECT_EQ(hooks.Messages[0].Text,
                "The Units of File: cad are inch\r\nConvert the imported File to mm?");
    }
    EXPECT_FLOAT_EQ(g.Scene.Files[1].BoxMax.X, row.expected_x);
    EXPECT_SCENE_SOUND(0);
  }
}

TEST_F(Loader, NewerMinorVersionIsNoted) {
  for (int minor : {5, 6}) {
    SCOPED_TRACE(minor);
    ResetProgramState();
    hooks.Messages.clear();
    SetLoadTypeReader(kLoadSceneFile, [minor](const std::string& n) {
      const TStatus status = FakeRead(n);
      g.Load.LoadedMinorVersion = static_cast<uint8_t>(minor);
      return status;
    });
    g.Load.LoadFileList = {WriteFile("scene.vxl", "x")};
    OpenFile(false);
    EXPECT_EQ(hooks.Messages.size(), minor == 6 ? 1u : 0u);
    if (minor == 6) {
      EXPECT_EQ(hooks.Messages[0].Text.rfind(
                    "This File is saved with a newer minor Version of Vexlora V8.\r\n", 0),
                0u);
    }
  }
}

TEST_F(Loader, DiscardPartialLoadFreesTheExtraRecords) {
  g.Load.LoadFileName = WriteFile("keep.obj", "x");
  LoadFile();
  const size_t live = gPools.Facets.LiveCount();
  // A native load that made records 2..4 before it was cancelled.
  g.Scene.Files.resize(5);
  for (int f = 2; f <= 4; ++f) {
    g.Load.LoadFileIndex = f;
    FakeRead("");
  }
  g.Scene.CustomViews.resize(2);
  g.Scene.CustomViews[1].CreatedByLoad = 1;
  DiscardPartialLoad(2, 3, 0);
  EXPECT_EQ(g.Scene.Files.size(), 3u);
  EXPECT_EQ(g.Load.LoadFileIndex, 2);
  EXPECT_EQ(g.Scene.CustomViews.size(), 1u);
  EXPECT_EQ(gPools.Facets.LiveCount(), live + 1);  // record 2 is the caller's to drop
}

// A native load that is given up takes back the annotations it added; those from before stay,
// and the active one stays active only when it is one of them.
TEST_F(Loader, DiscardPartialLoadTakesBackTheLoadsAnnotations) {
  struct Row {
    int active, active_after;
  } rows[] = {{0, 0}, {2, -1}, {-1, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.active);
    ResetProgramState();
    for (const char* text : {"before", "loaded 1", "loaded 2"}) {
      auto a = std::make_unique<TAnnotation>();
      a->Kind = kAnnotationNote;
      a->Text = text;
      g.Scene.Annotations.push_back(std::move(a));
    }
    g.Scene.ActiveAnnotationIndex = row.active;
    DiscardPartialLoad(0, 1, 1);
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    EXPECT_EQ(g.Scene.Annotations[0]->Text, "before");
    EXPECT_EQ(g.Scene.ActiveAnnotationIndex, row.active_after);
  }
}

TEST_F(Loader, ImportWindowPlacement) {
  struct Row {
    TWindowRect owner;
    int left, top;
  };
  const Row rows[] = {
      {{100, 100, 800, 600}, 339, 349},     // centred
      {{-500, -400, 200, 200}, 0, 0},       // kept on the screen at the top left
      {{1800, 1000, 400, 400}, 1597, 977},  // and at the bottom right of 1920 x 1080
  };
  for (const Row& row : rows) {
    const TWindowRect r = ImportWindowPlacement(row.owner, 1920, 1080, TImp_Form::kClientWidth,
                                                TImp_Form::kClientHeight);
    EXPECT_EQ(r.Left, row.left);
    EXPECT_EQ(r.Top, row.top);
  }
}

}  // namespace
}  // namespace vx::test
