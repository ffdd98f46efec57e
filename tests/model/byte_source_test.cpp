// Reading a file whole or from a byte on: the bytes from there to the end, nothing past the end,
// and a refusal for a file that is not there or a place before the start.
#include "model/byte_source.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vx {
namespace {

TEST(ReadFileFrom, TheBytesFromTheOffsetToTheEnd) {
  const std::string path = test::ProcessTempPath("vx_read_from.bin").string();
  std::vector<uint8_t> content(200000);  // more than one read buffer
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + i / 251);
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
  }
  struct Case {
    int64_t Offset;
    bool Read;
    size_t From;  // the first byte expected
  };
  const Case cases[] = {
      {0, true, 0},           {1, true, 1},           {70000, true, 70000}, {199999, true, 199999},
      {200000, true, 200000}, {250000, true, 200000}, {-1, false, 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Offset);
    std::vector<uint8_t> got = {1, 2, 3};
    EXPECT_EQ(ReadFileFrom(path, c.Offset, got), c.Read);
    EXPECT_EQ(
        got, std::vector<uint8_t>(content.begin() + static_cast<ptrdiff_t>(c.From), content.end()));
  }
  std::vector<uint8_t> whole;
  EXPECT_TRUE(ReadWholeFile(path, whole));
  EXPECT_EQ(whole, content);
  std::filesystem::remove(path);
  EXPECT_FALSE(ReadFileFrom(path, 0, whole));
  EXPECT_TRUE(whole.empty());
}

}  // namespace
}  // namespace vx
