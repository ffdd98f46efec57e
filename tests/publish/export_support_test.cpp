// What the mesh writers share: the number formats of the text files, item lists formatted on all
// cores in their order, the node numbers kept beside the scene and the UTF-8 cuts of names.
#include "publish/export_support.h"

#include "model/parallel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace vx {
namespace {

TEST(ExportNumbers, ScientificAsTheTextFormatsWriteIt) {
  struct Case {
    double Value;
    const char* Text;
  };
  for (const Case& c : {Case{1.5, "1.500000E+000"}, Case{-0.25, "-2.500000E-001"},
                        Case{0, "0.000000E+000"}, Case{1e-300, "1.000000E-300"},
                        Case{1e100, "1.000000E+100"}, Case{123456789, "1.234568E+008"},
                        Case{9.9999999, "1.000000E+001"}, Case{0.1f, "1.000000E-001"},
                        Case{-3.4e38f, "-3.400000E+038"}, Case{1.4e-45f, "1.401298E-045"}}) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FormatSci7(c.Value), c.Text);
  }
}

TEST(ExportNumbers, FixedPointWithWidthAndNoLocale) {
  // The German number locale writes a decimal comma through printf; the writers never do.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
  struct Case {
    double Value;
    int Decimals, Width;
    const char* Text;
  };
  for (const Case& c : {Case{1.0, 3, 5, "1.000"}, Case{0.25, 3, 7, "  0.250"},
                        Case{0.5, 6, 8, "0.500000"}, Case{-1, 6, 8, "-1.000000"},
                        Case{0.0625, 3, 5, "0.062"}, Case{0.0015, 3, 5, "0.002"},
                        Case{1e20, 6, 0, "100000000000000000000.000000"}}) {
    TTextOut t;
    t.Fixed(c.Value, c.Decimals, c.Width);
    EXPECT_EQ(t.View(), c.Text);
  }
  TTextOut t;
  t.Int(-42).Char(' ').Sci7(2.5).EndLine();
  EXPECT_EQ(t.View(), "-42 2.500000E+000\r\n");
  std::setlocale(LC_NUMERIC, before.c_str());
}

// Items formatted block by block on several threads come out as one loop over them writes
// them, at every count around the block size, and the progress ends at the count.
TEST(ExportItems, ComeOutInTheirOrderWhateverTheWorkers) {
  for (int workers : {1, 4}) {
    SetParallelWorkers(workers);
    for (size_t count : {size_t{0}, size_t{1}, size_t{8191}, size_t{8192}, size_t{8193},
                         size_t{50001}}) {
      SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(count) + " items");
      std::string expected;
      for (size_t i = 0; i < count; ++i) expected += std::to_string(i * 7) + ",\r\n";
      TMemorySink sink;
      size_t last = 0;
      ASSERT_TRUE(WriteItems(
          sink, count,
          [](size_t i, TTextOut& o) { o.Int(static_cast<int64_t>(i * 7)).Char(',').EndLine(); },
          [&](size_t done) {
            EXPECT_GE(done, last);
            last = done;
          }));
      EXPECT_EQ(std::string(sink.Bytes().begin(), sink.Bytes().end()), expected);
      EXPECT_EQ(last, count);
    }
  }
  SetParallelWorkers(0);
}

TEST(ExportNodeNumbers, FindWhatWasSetAndNothingElse) {
  std::vector<int> nodes(100000);
  TNodeNumbers numbers;
  for (size_t i = 0; i < nodes.size(); i += 2) numbers.Set(&nodes[i], static_cast<int32_t>(i));
  numbers.Set(&nodes[0], 7);
  EXPECT_EQ(numbers.Size(), nodes.size() / 2);
  EXPECT_EQ(numbers.Find(&nodes[0]), 7);
  for (size_t i = 2; i < nodes.size(); ++i)
    ASSERT_EQ(numbers.Find(&nodes[i]), i % 2 ? -1 : static_cast<int32_t>(i)) << i;
  EXPECT_EQ(numbers.Find(nullptr), -1);
}

TEST(ExportNames, Utf8IsKeptWholeOrReplaced) {
  EXPECT_EQ(ValidUtf8("Geh\xC3\xA4use"), "Geh\xC3\xA4use");
  EXPECT_EQ(ValidUtf8("\xFF" "ab"), "_ab");
  EXPECT_EQ(ValidUtf8("\xC0\x80"), "__");          // overlong
  EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "___");      // a surrogate
  EXPECT_EQ(ValidUtf8("x\xE2\x82"), "x__");         // cut short
  EXPECT_EQ(CutUtf8("Geh\xC3\xA4use", 4), "Geh");   // the two bytes of the umlaut stay together
  EXPECT_EQ(CutUtf8("Geh\xC3\xA4use", 5), "Geh\xC3\xA4");
  EXPECT_EQ(CutUtf8("short", 10), "short");
}

}  // namespace
}  // namespace vx
