// The callers' contracts of the scene's file table and of the node pools: a broken one fails an
// assertion (test and debug builds) instead of reading past an array or corrupting a free list.
#include "model/globals.h"
#include "model/pool.h"
#include "model/scene_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

class FileTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    g.Scene.FileCount = 2;
    g.Scene.Files.resize(3);
    g.Scene.Files[1].Name = "one";
    g.Scene.Files[2].Name = "two";
    g.Scene.Files[2].ShellCount = 1;
    g.Scene.Files[2].Shells.resize(2);
  }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(FileTable, IndicesNameLoadedFilesAndShells) {
  struct Row {
    int file, shell;
    bool file_valid, shell_valid;
  } rows[] = {{0, 1, false, false}, {1, 1, true, false}, {2, 1, true, true},
              {2, 0, true, false},  {2, 2, true, false}, {3, 1, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.file << "/" << r.shell);
    EXPECT_EQ(ValidFileIndex(r.file), r.file_valid);
    EXPECT_EQ(ValidShellIndex(r.file, r.shell), r.shell_valid);
  }
  EXPECT_EQ(FileAt(2).Name, "two");
  std::vector<int> seen;
  ForEachFile([&seen](int f, TFileSet& file) {
    seen.push_back(f);
    EXPECT_EQ(&file, &g.Scene.Files[f]);
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  int shells = 0;
  ForEachFileShell([&shells](int f, int s, TShell&) {
    EXPECT_EQ(f, 2);
    EXPECT_EQ(s, 1);
    ++shells;
  });
  EXPECT_EQ(shells, 1);
}

TEST_F(FileTable, BrokenContractsFailTheAssertions) {
  EXPECT_DEBUG_DEATH(FileAt(0), "ValidFileIndex");
  EXPECT_DEBUG_DEATH(FileAt(3), "ValidFileIndex");
  EXPECT_DEBUG_DEATH(ShellAt(1, 1), "ValidShellIndex");
  // A count beyond the records is a broken table, whatever index is asked for.
  g.Scene.FileCount = 5;
  EXPECT_DEBUG_DEATH(ValidFileIndex(1), "FileTableSound");
  EXPECT_DEBUG_DEATH(ForEachFile([](int, TFileSet&) {}), "FileTableSound");
}

struct TNode {
  int Value = 0;
  TNode* Next = nullptr;
};

TEST(NodePool, OnlyItsOwnLiveNodesGoBack) {
  TNodePool<TNode> pool(4), other(4);
  std::vector<TNode*> nodes;
  for (int i = 0; i < 9; ++i) nodes.push_back(pool.Alloc());  // three blocks
  TNode* foreign = other.Alloc();
  for (TNode* n : nodes) EXPECT_TRUE(pool.Owns(n));
  EXPECT_FALSE(pool.Owns(foreign));
  TNode on_stack;
  EXPECT_FALSE(pool.Owns(&on_stack));
  EXPECT_FALSE(pool.Owns(reinterpret_cast<TNode*>(reinterpret_cast<char*>(nodes[0]) + 1)));
  EXPECT_DEBUG_DEATH(pool.Free(foreign), "comes from this pool");
  pool.Free(nodes[3]);
  EXPECT_EQ(pool.LiveCount(), 8u);
  pool.Release();
  EXPECT_FALSE(pool.Owns(nodes[0]));
  other.Free(foreign);
  EXPECT_EQ(other.LiveCount(), 0u);
}

}  // namespace
}  // namespace vx
