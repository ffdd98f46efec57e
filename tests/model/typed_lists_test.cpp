#include "model/typed_lists.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vx {
namespace {

std::vector<uint32_t> Values(const TLongWordList& list) {
  return {list.Items().begin(), list.Items().end()};
}

TEST(LongWordList, CapacityGrowsByTheListRule) {
  // Small lists grow by 4, middle ones by 16, large ones by a quarter.
  const std::vector<int32_t> expected = {4, 8, 12, 28, 44, 60, 76, 95, 118, 147};
  TLongWordList list;
  std::vector<int32_t> seen;
  for (uint32_t i = 0; seen.size() < expected.size(); ++i) {
    const int32_t before = list.GetCapacity();
    EXPECT_EQ(list.Add(i), static_cast<int32_t>(i));
    if (list.GetCapacity() != before) seen.push_back(list.GetCapacity());
  }
  EXPECT_EQ(seen, expected);
  for (int32_t i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.Get(i), static_cast<uint32_t>(i));
}

TEST(LongWordList, SetCountFillsWithZerosAndCutsFromTheEnd) {
  TLongWordList list;
  list.Add(7);
  list.Add(8);
  list.Add(9);
  list.SetCount(5);
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{7, 8, 9, 0, 0}));
  list.SetCount(2);
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{7, 8}));
  // Growing again must not bring back the value that was cut off.
  list.SetCount(3);
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{7, 8, 0}));
  list.SetCount(40);  // beyond the capacity
  EXPECT_EQ(list.GetCount(), 40);
  EXPECT_GE(list.GetCapacity(), 40);
  EXPECT_EQ(list.Get(39), 0u);
}

TEST(LongWordList, DeleteMovesTheFollowingValuesDown) {
  TLongWordList list;
  for (uint32_t v : {10u, 20u, 30u, 40u}) list.Add(v);
  list.Delete(1);
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{10, 30, 40}));
  list.Delete(2);
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{10, 30}));
  list.Delete(0);
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{30}));
}

TEST(LongWordList, ClearReleasesTheBuffer) {
  TLongWordList list;
  for (uint32_t i = 0; i < 100; ++i) list.Add(i);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
  EXPECT_EQ(list.Add(5), 0);
  EXPECT_EQ(list.Get(0), 5u);
}

TEST(TypedLists, OutOfRangeCallsThrowTheListError) {
  TLongWordList words;
  for (uint32_t v : {1u, 2u, 3u}) words.Add(v);
  TIntegerList ints;
  ints.Add(4);
  ints.Add(5);
  TSingleList singles;
  singles.Add(1.5f);

  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"Get(-1)", [&] { words.Get(-1); }, "List index out of bounds (-1)"},
      {"Get(count)", [&] { words.Get(3); }, "List index out of bounds (3)"},
      {"Delete(count)", [&] { words.Delete(3); }, "List index out of bounds (3)"},
      {"Delete(-5)", [&] { words.Delete(-5); }, "List index out of bounds (-5)"},
      {"SetCapacity below count", [&] { words.SetCapacity(2); }, "List capacity out of bounds (2)"},
      {"SetCapacity at the bound", [&] { words.SetCapacity(134217728); },
       "List capacity out of bounds (134217728)"},
      {"SetCount(-1)", [&] { words.SetCount(-1); }, "List count out of bounds (-1)"},
      {"SetCount at the bound", [&] { words.SetCount(134217728); },
       "List count out of bounds (134217728)"},
      {"SetCount(INT_MIN)", [&] { words.SetCount(std::numeric_limits<int32_t>::min()); },
       "List count out of bounds (-2147483648)"},
      {"integer GetItem(-1)", [&] { ints.GetItem(-1); }, "Invalid list index."},
      {"integer GetItem(count)", [&] { ints.GetItem(2); }, "Invalid list index."},
      {"integer SetItem(count)", [&] { ints.SetItem(2, 0); }, "Invalid list index."},
      {"integer SetCapacity below count", [&] { ints.SetCapacity(1); },
       "List capacity out of bounds (1)"},
      {"single GetItem(count)", [&] { singles.GetItem(1); }, "Invalid list index."},
      {"single GetItem(-1)", [&] { singles.GetItem(-1); }, "Invalid list index."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const TListError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A failed call leaves the list as it was.
  EXPECT_EQ(Values(words), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ints.GetCount(), 2);
}

TEST(TypedLists, IntegerAndSingleListsKeepTheirValues) {
  TIntegerList ints;
  EXPECT_EQ(ints.Add(-7), 0);
  EXPECT_EQ(ints.Add(std::numeric_limits<int32_t>::min()), 1);
  ints.SetItem(0, 42);
  EXPECT_EQ(ints.GetItem(0), 42);
  EXPECT_EQ(ints.GetItem(1), std::numeric_limits<int32_t>::min());
  ints.SetCapacity(100);
  EXPECT_EQ(ints.GetCount(), 2);
  ints.Clear();
  EXPECT_EQ(ints.GetCount(), 0);

  // Singles come back bit for bit, negative zero and NaN payloads included.
  const uint32_t patterns[] = {0x80000000u, 0x7FC00001u, 0x00000001u, 0x3FC00000u, 0xFF800000u};
  TSingleList singles;
  for (uint32_t p : patterns) singles.Add(std::bit_cast<float>(p));
  for (int32_t i = 0; i < singles.GetCount(); ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(singles.GetItem(i)), patterns[i]) << i;
}

}  // namespace
}  // namespace vx
