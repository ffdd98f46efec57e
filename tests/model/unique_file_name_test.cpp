#include "model/unique_file_name.h"

#include "model/globals.h"
#include "model/hooks.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

void Load(std::initializer_list<const char*> names) {
  g.Scene.Files.resize(1);
  for (const char* n : names) {
    g.Scene.Files.emplace_back();
    g.Scene.Files.back().Name = n;
  }
  g.Scene.FileCount = static_cast<int>(g.Scene.Files.size()) - 1;
}

TEST(MakeUniqueFileName, OneCaseRuleForTakenAndFree) {
  const struct {
    const char* name;
    std::initializer_list<const char*> loaded;
    const char* file;
    int compare;
    const char* expected;
  } rows[] = {
      {"free", {"a"}, "b", 1, "b"},
      {"taken ignoring case", {"part"}, "Part", 1, "Part__1"},
      {"first free counter", {"Part", "Part__1"}, "Part", 2, "Part__2"},
      // A candidate that differs from a loaded name by case alone is not free either.
      {"candidate taken ignoring case", {"Part", "PART__1"}, "part", 2, "part__2"},
      {"only the compared files count", {"x", "y"}, "y", 1, "y"},
      {"count beyond the files", {"x"}, "x", 9, "x__1"},
      {"no files", {}, "x", 0, "x"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    Load(r.loaded);
    EXPECT_EQ(MakeUniqueFileName(r.file, r.compare, false), r.expected);
  }
}

TEST(MakeUniqueFileName, AnnouncesTheNewNameAndDropsAPendingEsc) {
  ResetProgramState();
  TScriptedHooks hooks;
  SetUiHooks(&hooks);
  Load({"Part"});
  hooks.EscPresses = 1;
  EXPECT_EQ(MakeUniqueFileName("Part", 1, true), "Part__1");
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text,
            "A File with this name is already loaded.\r\nRename as new File: Part__1");
  EXPECT_EQ(hooks.Messages[0].Buttons, static_cast<uint32_t>(mbOK));
  EXPECT_FALSE(hooks.EscPressedSinceLastQuery());
  EXPECT_EQ(MakeUniqueFileName("Other", 1, true), "Other");  // free: nothing shown
  EXPECT_EQ(hooks.Messages.size(), 1u);
  SetUiHooks(nullptr);
  ResetProgramState();
}

}  // namespace
}  // namespace vx
