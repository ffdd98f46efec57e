#include "model/helpers.h"
#include "model/scene.h"
#include "model/text_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace vx {
namespace {

// Plain recursive glob: '*' any run, '?' one character.
bool GlobReference(const char* s, const char* m) {
  if (*m == '\0') return *s == '\0';
  if (*m == '*') return GlobReference(s, m + 1) || (*s != '\0' && GlobReference(s + 1, m));
  if (*s == '\0') return false;
  return (*m == '?' || *m == *s) && GlobReference(s + 1, m + 1);
}

std::vector<std::string> AllStrings(const std::string& alphabet, size_t max_len) {
  std::vector<std::string> out = {""};
  for (size_t begin = 0, len = 0; len < max_len; ++len) {
    const size_t end = out.size();
    for (size_t i = begin; i < end; ++i)
      for (char c : alphabet) out.push_back(out[i] + c);
    begin = end;
  }
  return out;
}

TEST(WildcardMatch, Cases) {
  struct Case {
    const char* s;
    const char* mask;
    bool anywhere;
    bool expected;
  };
  const Case cases[] = {
      {"Shell 12", "Shell*2", false, true},
      {"Shell 12", "ell", false, false},
      {"Shell 12", "ell", true, true},
      {"Shell", "shell", false, false},
      {"Shell", "shell", true, false},
      {"Shell", "*", false, true},
      {"", "*", false, true},
      {"", "", false, true},
      {"abc", "", false, false},
      {"abc", "", true, true},
      {"Shell1", "Shell?", false, true},
      {"Shell", "Shell?", false, false},
      {"Shell", "Shell?", true, false},
      {"aaab", "*a*b", false, true},
      {"abcabd", "*abd", false, true},
      {"mississippi", "m*iss*ppi", false, true},
      {"mississippi", "m*iss*pi*x", false, false},
      {"Part 12 copy", "12", true, true},
      {"Part 12 copy", "1?c", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " / " + c.mask + (c.anywhere ? " anywhere" : ""));
    EXPECT_EQ(WildcardMatch(c.s, c.mask, c.anywhere), c.expected);
  }
}

TEST(WildcardMatch, AgreesWithAPlainGlobOnAllShortInputs) {
  const auto texts = AllStrings("ab", 5);
  const auto masks = AllStrings("ab*?", 4);
  for (const std::string& m : masks) {
    const std::string anywhere = "*" + m + "*";
    for (const std::string& s : texts) {
      ASSERT_EQ(WildcardMatch(s, m, false), GlobReference(s.c_str(), m.c_str())) << s << " / " << m;
      ASSERT_EQ(WildcardMatch(s, m, true), GlobReference(s.c_str(), anywhere.c_str()))
          << s << " / " << m << " anywhere";
    }
  }
}

TEST(FormatDuration, Cases) {
  struct Case {
    float seconds;
    const char* expected;
  };
  const Case cases[] = {
      {3725, " 1 h  2 min"},
      {65, " 1 min  5 s"},
      {5, " 5 s"},
      {0, " 0 s"},
      {59.9f, "59 s"},
      {60, " 1 min  0 s"},
      {3600, " 1 h  0 min"},
      {90000, "25 h  0 min"},  // a whole day counts as 24 hours
      {-3, " 0 s"},
      {std::numeric_limits<float>::quiet_NaN(), " 0 s"},
      {-std::numeric_limits<float>::infinity(), " 0 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(FormatDuration(c.seconds), c.expected);
  }
  // Far beyond any real duration: still hours and minutes, no overflow.
  const std::string huge = FormatDuration(std::numeric_limits<float>::infinity());
  EXPECT_NE(huge.find(" h "), std::string::npos) << huge;
  EXPECT_EQ(huge.substr(huge.size() - 3), "min") << huge;
}

TEST(Helpers, FloorToInt) {
  struct Case {
    double x;
    int32_t expected;
  };
  const Case cases[] = {
      {-0.5, -1},
      {2.5, 2},
      {-2, -2},
      {2.9999, 2},
      {3.5, 3},
      {-2.5, -3},
      {-0.0, 0},
      {1e20, std::numeric_limits<int32_t>::max()},
      {-1e20, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(FloorToInt(c.x), c.expected);
  }
}

TEST(Helpers, BitsAndCorners) {
  struct Case {
    int bit;
    uint32_t mask;
  };
  const Case cases[] = {{0, 1u}, {5, 32u}, {31, 0x80000000u}, {32, 1u}, {-1, 0x80000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    uint32_t v = 0x12340000u;
    SetBit(v, c.bit);
    EXPECT_EQ(v, 0x12340000u | c.mask);
    EXPECT_TRUE(BitIsSet(v, c.bit));
    ClearBit(v, c.bit);
    EXPECT_EQ(v, 0x12340000u & ~c.mask);
    EXPECT_FALSE(BitIsSet(v, c.bit));
  }
  const int prev[3] = {2, 0, 1};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(PrevCorner(j), prev[j]);
    EXPECT_EQ(PrevCorner(NextCorner(j)), j);
  }
}

// The parts of a path as the loader, the save commands and the scene file name them.
TEST(Helpers, PathParts) {
  struct Case {
    const char* path;
    const char* base;
    const char* folder;
    const char* extension;
  } cases[] = {
      {"part.stl", "part.stl", "", ".stl"},
      {"/a/b/part.STL", "part.STL", "/a/b/", ".STL"},
      {"/a.b/part", "part", "/a.b/", ""},  // a dot in a folder's name is no extension
      {"/a/b/", "", "/a/b/", ""},
      {"scene.slp.gz", "scene.slp.gz", "", ".gz"},
      {".stl", ".stl", "", ".stl"},
      {"/", "", "/", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(BaseOf(c.path), c.base);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(ExtensionOf(c.path), c.extension);
    EXPECT_EQ(FolderOf(c.path) + BaseOf(c.path), c.path);
  }
  // Only A-Z change: other bytes, those of UTF-8 letters included, stay as they are.
  EXPECT_EQ(LowerAscii("Gear \xc3\x84.STL"), "gear \xc3\x84.stl");
  EXPECT_EQ(LowerAscii("[@Z`]"), "[@z`]");
  EXPECT_TRUE(EndsWith("part.slp.gz", ".slp.gz"));
  EXPECT_TRUE(EndsWith("gz", ""));
  EXPECT_FALSE(EndsWith("gz", ".gz"));
}

TEST(TextUtils, CharacterHelpers) {
  EXPECT_EQ(ReplaceChar("a.b.c", '.', '/'), "a/b/c");
  EXPECT_EQ(ReplaceChar("abc", 'b', 'b'), "abc");
  EXPECT_EQ(ReplaceChar("", 'x', 'y'), "");
  EXPECT_EQ(RemoveChar("1 000 000", ' '), "1000000");
  EXPECT_EQ(RemoveChar("   ", ' '), "");
  EXPECT_EQ(CommaToPoint("12,5"), "12.5");
  EXPECT_EQ(CommaToPoint("1,2,3"), "1.2,3");  // only the first comma
  EXPECT_EQ(CommaToPoint("7"), "7");
}

TEST(TextUtils, PosOfTreeSeparator) {
  struct Case {
    const char* s;
    size_t offset;
    size_t expected;
  };
  const Case cases[] = {
      {"A-:-B+:+", 0, 1}, {"A+:+B-:-", 0, 1},           {"A+:+B-:-", 2, 5},
      {"A-:-B+:+", 4, 5}, {"AB", 0, std::string::npos}, {"A+:+", 4, std::string::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " @" + std::to_string(c.offset));
    EXPECT_EQ(PosOfTreeSeparator(c.s, c.offset), c.expected);
  }
}

class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx_helpers_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(TempFiles, PathsAndUniqueNames) {
  EXPECT_EQ(AddTrailingSeparator(""), "");
  EXPECT_EQ(AddTrailingSeparator("/tmp"), "/tmp/");
  EXPECT_EQ(AddTrailingSeparator("/tmp/"), "/tmp/");

  std::string result;
  ASSERT_TRUE(BuildTempFilePath("out.stl", dir, result));
  EXPECT_EQ(result, dir + "/out.stl");
  ASSERT_TRUE(BuildTempFilePath("out.stl", dir + "/", result));
  EXPECT_EQ(result, dir + "/out.stl");
  ASSERT_TRUE(BuildTempFilePath("out.stl", "", result));
  EXPECT_EQ(result,
            AddTrailingSeparator(std::filesystem::temp_directory_path().string()) + "out.stl");

  std::string first, second;
  ASSERT_TRUE(BuildTempFilePath("", dir, first));
  ASSERT_TRUE(BuildTempFilePath("", dir, second));
  EXPECT_EQ(first.rfind(dir + "/tmp", 0), 0u) << first;
  EXPECT_NE(first, second);
  EXPECT_FALSE(std::filesystem::exists(first));  // reserved, then removed again
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // A name that is not a plain file name, or a folder that does not exist, gives no path.
  for (const char* bad : {"../escape", "sub/name", "..", "."}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(BuildTempFilePath(bad, dir, result));
    EXPECT_TRUE(result.empty());
  }
  EXPECT_FALSE(BuildTempFilePath("", dir + "/missing", result));
  EXPECT_TRUE(result.empty());
}

}  // namespace
}  // namespace vx
