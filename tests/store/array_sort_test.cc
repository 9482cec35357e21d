#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "store/array_sort.h"
#include "support/table_fixture.h"

namespace kinlex {
namespace {

using testing::Named;
using testing::NameTableTest;

class SortTest : public NameTableTest {
 protected:
  // Sorts the names (tags 1..n) by name and returns the tags in their new order.
  std::vector<int32_t> sortNames(const std::vector<std::string>& names, uint16_t exactCase = 0) {
    std::vector<Named> table;
    for (size_t i = 0; i < names.size(); ++i) table.push_back({names[i], static_cast<int32_t>(i + 1)});
    makeTable(table);
    ArrayRequest r = byName(static_cast<int32_t>(names.size()));
    r.exactCase = exactCase;
    EXPECT_EQ(sortRange(r), 0);
    return tags(1, static_cast<int32_t>(names.size()));
  }

  // Sorts on the signed integer key in useCount (offset 16); tags 1..n.
  std::vector<int32_t> sortCounts(const std::vector<int32_t>& counts, uint16_t descending = 0) {
    std::vector<Named> table;
    for (size_t i = 0; i < counts.size(); ++i) table.push_back({"x", static_cast<int32_t>(i + 1)});
    makeTable(table);
    for (size_t i = 0; i < counts.size(); ++i) {
      NameEntry e = entry(static_cast<int32_t>(i + 1));
      e.useCount = counts[i];
      storeElement(handle_, static_cast<int32_t>(i + 1), &e);
    }
    ArrayRequest r = byName(static_cast<int32_t>(counts.size()));
    r.keyOffset = 16;
    r.keyLength = 4;
    r.keyType = kKeyInteger;
    r.descending = descending;
    EXPECT_EQ(sortRange(r), 0);
    return tags(1, static_cast<int32_t>(counts.size()));
  }
};

// Orders worked out by hand from the partition steps; equal keys end where
// the exchanges leave them.
TEST_F(SortTest, EqualKeysEndInTheOrderThePartitionStepsGive) {
  // b A a B: pivot A (index 2) goes first, then pivot a; b and B stay.
  EXPECT_EQ(sortNames({"b", "A", "a", "B"}), (std::vector<int32_t>{2, 3, 1, 4}));
  // Three equal keys: the pivot moves to the end of its part.
  EXPECT_EQ(sortNames({"k", "k", "k"}), (std::vector<int32_t>{1, 3, 2}));
  // Keys 2 1 2 1 2 (tags a..e = 1..5) end as b d a e c.
  EXPECT_EQ(sortCounts({2, 1, 2, 1, 2}), (std::vector<int32_t>{2, 4, 1, 5, 3}));
  // Keys 3 1 3 2 1 3 2 (tags a..g) end as e b d g c f a.
  EXPECT_EQ(sortCounts({3, 1, 3, 2, 1, 3, 2}), (std::vector<int32_t>{5, 2, 4, 7, 3, 6, 1}));
}

TEST_F(SortTest, TextKeyOrder) {
  struct Case {
    std::vector<std::string> names;
    uint16_t exactCase;
    std::vector<int32_t> expected;
  };
  const std::vector<Case> cases = {
      {{"Smithson", "Smith"}, 0, {2, 1}},        // the blank padding sorts below letters
      {{"Obrien", "O'Brien"}, 0, {2, 1}},        // apostrophe (39) below b
      {{"Adams", "_Stray", "zed"}, 0, {2, 1, 3}},  // underscore (95) below folded a (97)
      {{"ADAMS", "_STRAY", "ZED"}, 1, {1, 3, 2}},  // exact bytes: underscore above Z
      {{"baker", "Adams", "CARTER"}, 0, {2, 1, 3}},
      {{"baker", "Adams", "CARTER"}, 1, {2, 3, 1}},  // exact: capitals first
      {{"\xE9t\xE9", "zz"}, 0, {2, 1}},              // bytes above 127 compare unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    EXPECT_EQ(sortNames(c.names, c.exactCase), c.expected);
    releaseAllArrays();
  }
}

TEST_F(SortTest, SignedIntegerKeys) {
  // INT32_MIN would sort last if the bytes were compared unsigned.
  EXPECT_EQ(sortCounts({1, 0, -1, INT32_MIN, 65536}), (std::vector<int32_t>{4, 3, 2, 1, 5}));
  releaseAllArrays();
  EXPECT_EQ(sortCounts({1, 0, -1, 256}, 1), (std::vector<int32_t>{4, 1, 2, 3}));
}

TEST_F(SortTest, OnlyTheRangeMoves) {
  makeTable({{"d", 1}, {"c", 2}, {"b", 3}, {"a", 4}, {"0", 5}});
  ArrayRequest r = byName(4);
  r.first = 2;
  ASSERT_EQ(sortRange(r), 0);
  EXPECT_EQ(tags(1, 5), (std::vector<int32_t>{1, 4, 3, 2, 5}));
  // Entry 0 is outside every range starting at 1.
  EXPECT_EQ(entry(0).oldNumber, 0);
}

TEST_F(SortTest, RangeRules) {
  makeTable({{"b", 1}, {"a", 2}, {"c", 3}});
  ArrayRequest r = byName(3);
  r.first = -7;  // counts as 0: the zero entry sorts first
  r.last = -1;   // counts as the last element
  ASSERT_EQ(sortRange(r), 0);
  EXPECT_EQ(tags(0, 3), (std::vector<int32_t>{0, 2, 1, 3}));

  r = byName(0);  // range 1..0, as after a header of 0 names
  EXPECT_EQ(sortRange(r), -4);
  r = byName(2);
  r.first = 3;
  EXPECT_EQ(sortRange(r), -4);
  EXPECT_EQ(tags(0, 3), (std::vector<int32_t>{0, 2, 1, 3}));

  r = byName(1);  // one element: nothing to do
  EXPECT_EQ(sortRange(r), 0);
}

TEST_F(SortTest, KeysThatCannotBeComparedAreRefusedAndNothingMoves) {
  makeTable({{"b", 1}, {"a", 2}, {"c", 3}});
  struct Case {
    uint16_t offset, length, type;
  };
  for (const Case& c : {Case{52, 1, kKeyText}, Case{60, 16, kKeyText}, Case{40, 16, kKeyText},
                        Case{0, 16, 1}, Case{16, 2, kKeyInteger}, Case{50, 4, kKeyInteger}}) {
    SCOPED_TRACE(c.offset);
    ArrayRequest r = byName(3);
    r.keyOffset = c.offset;
    r.keyLength = c.length;
    r.keyType = c.type;
    EXPECT_EQ(sortRange(r), -1);
    EXPECT_EQ(tags(1, 3), (std::vector<int32_t>{1, 2, 3}));
  }
  // The last text key that lies wholly inside the element is fine.
  ArrayRequest r = byName(3);
  r.keyOffset = 51;
  r.keyLength = 1;
  EXPECT_EQ(sortRange(r), 0);
}

TEST_F(SortTest, RequestRecordIsNotChanged) {
  makeTable({{"b", 1}, {"a", 2}});
  const ArrayRequest r = byName(2);
  ArrayRequest copy = r;
  ASSERT_EQ(sortRange(copy), 0);
  EXPECT_EQ(std::memcmp(&copy, &r, sizeof r), 0);
}

// With all keys equal every partition leaves a left part one shorter and
// puts its pivot at the part's end, so the stack grows by one per
// partition. The C-th partition finds the stack full (its first entry is the
// end of the whole range) and the comb sort finishes, exchanging nothing.
std::vector<int32_t> allEqualOrder(int32_t n) {
  const int32_t capacity = std::max(2080, n - 1) / 4;
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  int32_t partitions = 0;
  for (int32_t end = n; end >= 3 && partitions < capacity; --end, ++partitions)
    std::swap(order[static_cast<size_t>(end - 1)], order[static_cast<size_t>((end - 1) / 2)]);
  return order;
}

TEST_F(SortTest, FullStackFallsBackToTheCombSortAtItsCapacity) {
  // Capacity 520, 520, 749: 500 equal keys need 498 partitions and finish
  // without the fallback; the larger ones stop after 520 and 749.
  for (int32_t n : {500, 1000, 3000}) {
    SCOPED_TRACE(n);
    std::vector<Named> names;
    for (int32_t i = 1; i <= n; ++i) names.push_back({"same", i});
    makeTable(names);
    ASSERT_EQ(sortRange(byName(n)), 0);
    EXPECT_EQ(tags(1, n), allEqualOrder(n));
    releaseAllArrays();
  }
}

struct Shape {
  const char* label;
  int32_t size;
  int alphabet;  // distinct keys; 0 = ascending, -1 = descending input
};

class SortPropertyTest : public NameTableTest, public ::testing::WithParamInterface<Shape> {};

std::string keyFor(int value) {
  std::string s = std::to_string(value);
  return std::string(6 - std::min<size_t>(6, s.size()), '0') + s;
}

TEST_P(SortPropertyTest, ResultIsSortedAndAPermutation) {
  const Shape shape = GetParam();
  std::mt19937 random(static_cast<uint32_t>(shape.size * 31 + shape.alphabet));
  std::vector<Named> names;
  for (int32_t i = 1; i <= shape.size; ++i) {
    int value = shape.alphabet > 0 ? static_cast<int>(random() % static_cast<uint32_t>(shape.alphabet))
                : shape.alphabet == 0 ? i
                                      : shape.size - i;
    // Mix the case so folding matters.
    std::string key = keyFor(value);
    key += (random() & 1) ? "A" : "a";
    names.push_back({key, i});
  }
  makeTable(names);
  ASSERT_EQ(sortRange(byName(shape.size)), 0);

  std::vector<int32_t> seen;
  std::string previous;
  for (int32_t i = 1; i <= shape.size; ++i) {
    const NameEntry e = entry(i);
    std::string folded = entryName(e);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_LE(previous, folded) << "at " << i;
    previous = folded;
    // The whole entry moved together: the name is the one stored with its tag.
    ASSERT_EQ(entryName(e), std::string(names[static_cast<size_t>(e.oldNumber - 1)].name).append(16 - 7, ' '));
    ASSERT_EQ(e.useCount, e.oldNumber * 10);
    seen.push_back(e.oldNumber);
  }
  std::sort(seen.begin(), seen.end());
  std::vector<int32_t> expected(static_cast<size_t>(shape.size));
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SortPropertyTest,
    ::testing::Values(Shape{"two", 2, 2}, Shape{"three", 3, 3}, Shape{"small", 17, 5}, Shape{"hundred", 100, 1000},
                      Shape{"ascending", 1000, 0}, Shape{"descending", 1000, -1}, Shape{"fewKeys", 2500, 3},
                      // One key (folded) in 4000 elements fills the stack of 1000 entries.
                      Shape{"twoKeys", 6000, 2}, Shape{"allEqual", 4000, 1}, Shape{"wide", 20000, 100000},
                      // At 262,145 elements only the comb sort runs.
                      Shape{"combOnly", 262145, 50000}),
    [](const ::testing::TestParamInfo<Shape>& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace kinlex
