// What the mesh writers share: the number formats of the text files, item lists formatted on all
// cores in their order, the node numbers kept beside the scene and the UTF-8 cuts of names.
#include "publish/export_support.h"

#include "model/globals.h"
#include "model/parallel.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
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
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing";
  struct Case {
    double Value;
    int Decimals, Width;
    const char* Text;
  };
  for (const Case& c :
       {Case{1.0, 3, 5, "1.000"}, Case{0.25, 3, 7, "  0.250"}, Case{0.5, 6, 8, "0.500000"},
        Case{-1, 6, 8, "-1.000000"}, Case{0.0625, 3, 5, "0.062"}, Case{0.0015, 3, 5, "0.002"},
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

// The fast ways of formatting Singles give what std::to_chars gives, for Singles of every
// magnitude, rounding ties and the neighbours of the powers of ten.
TEST(ExportNumbers, SinglesFormatAsTheGeneralFormatterDoes) {
  auto reference_fixed = [](double v, int decimals) {
    char b[400];
    return std::string(b,
                       std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals).ptr);
  };
  auto reference_sci7 = [](double v) {
    char b[64];
    const std::string s(b, std::to_chars(b, b + sizeof b, v, std::chars_format::scientific, 6).ptr);
    const size_t e = s.find('e');
    std::string exponent = s.substr(e + 2);
    while (exponent.size() < 3) exponent = "0" + exponent;
    return s.substr(0, e) + "E" + s[e + 1] + exponent;
  };
  std::vector<float> values = {0.0f,      -0.0f,         0.0625f, 0.5f,       2.5f,
                               1e-6f,     9.9999995e-7f, 1e7f,    9999999.5f, 0.00000049999999f,
                               123.4565f, -0.0000005f};
  for (int k = -9; k <= 9; ++k) {
    const float p = static_cast<float>(std::pow(10.0, k));
    values.insert(values.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e30f), -p});
  }
  uint32_t bits = 12345;
  for (int i = 0; i < 400000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, 4);
    if (std::isfinite(f)) values.push_back(f);
    values.push_back(static_cast<float>(static_cast<int32_t>(bits)) * 1e-6f);  // CAD sizes
  }
  for (float f : values) {
    const double v = f;
    TTextOut t;
    t.Fixed(v, 6);
    ASSERT_EQ(t.View(), reference_fixed(v, 6)) << v;
    t.Clear();
    t.Fixed(v, 3);
    ASSERT_EQ(t.View(), reference_fixed(v, 3)) << v;
    ASSERT_EQ(FormatSci7(v), reference_sci7(v)) << v;
  }
}

// Items formatted block by block on several threads come out as one loop over them writes
// them, at every count around the block size, and the progress ends at the count.
TEST(ExportItems, ComeOutInTheirOrderWhateverTheWorkers) {
  for (int workers : {1, 4}) {
    SetParallelWorkers(workers);
    for (size_t count :
         {size_t{0}, size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{50001}}) {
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

// Numbers of pool nodes and of nodes from elsewhere; a second numbering forgets the first.
TEST(ExportNodeNumbers, FindWhatWasSetAndNothingElse) {
  std::vector<TVertex*> pooled(100000);
  for (TVertex*& v : pooled) v = gPools.Vertices.Alloc();
  std::vector<TVertex> others(1000);
  std::vector<TVertex*> nodes;
  for (size_t i = 0; i < pooled.size(); i += 2) nodes.push_back(pooled[i]);
  for (size_t i = 0; i < others.size(); i += 2) nodes.push_back(&others[i]);
  TNodeNumbers<TVertex> numbers(gPools.Vertices);
  numbers.Number(nodes);
  for (size_t i = 0; i < nodes.size(); ++i) ASSERT_EQ(numbers.Find(nodes[i]), int32_t(i)) << i;
  EXPECT_EQ(numbers.Find(pooled[1]), -1);
  EXPECT_EQ(numbers.Find(&others[1]), -1);
  EXPECT_EQ(numbers.Find(nullptr), -1);
  numbers.Set(pooled[1], 7);
  numbers.Set(&others[1], 8);
  EXPECT_EQ(numbers.Find(pooled[1]), 7);
  EXPECT_EQ(numbers.Find(&others[1]), 8);
  numbers.Number({pooled[3], &others[3]});
  EXPECT_EQ(numbers.Find(pooled[3]), 0);
  EXPECT_EQ(numbers.Find(&others[3]), 1);
  for (TVertex* v : {pooled[0], pooled[1], &others[0], &others[1]}) EXPECT_EQ(numbers.Find(v), -1);
  for (TVertex* v : pooled) gPools.Vertices.Free(v);
}

TEST(ExportNames, Utf8IsKeptWholeOrReplaced) {
  EXPECT_EQ(ValidUtf8("Geh\xC3\xA4use"), "Geh\xC3\xA4use");
  EXPECT_EQ(ValidUtf8("\xFF"
                      "ab"),
            "_ab");
  EXPECT_EQ(ValidUtf8("\xC0\x80"), "__");          // overlong
  EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "___");     // a surrogate
  EXPECT_EQ(ValidUtf8("x\xE2\x82"), "x__");        // cut short
  EXPECT_EQ(CutUtf8("Geh\xC3\xA4use", 4), "Geh");  // the two bytes of the umlaut stay together
  EXPECT_EQ(CutUtf8("Geh\xC3\xA4use", 5), "Geh\xC3\xA4");
  EXPECT_EQ(CutUtf8("short", 10), "short");
}

}  // namespace
}  // namespace vx
