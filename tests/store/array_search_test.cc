/*
 * Checks three searches against each other: the linear scan is tested on hand-made tables, then
 * serves as the reference for the sorted search, which in turn is the reference for the search
 * that starts from a given element. A hit returns the index of the first equal key in the range,
 * and negative codes report a miss or an unusable request. The sorted searches need data already
 * in key order, so random tables go through sortRange first.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/array_search.h"
#include "store/array_sort.h"
#include "support/table_fixture.h"

namespace kinlex {
namespace {

using testing::Named;
using testing::NameTableTest;

class SearchTest : public NameTableTest {
 protected:
  // Only the name is filled in and the rest stays zero, which is enough because the search
  // compares nothing but the key bytes.
  static NameEntry probe(const std::string& name) {
    NameEntry e{};
    setEntryName(e, name);
    return e;
  }
};

TEST_F(SearchTest, FindsTheFirstEqualKeyInTheRange) {
  makeTable({{"Jones", 1}, {"SMITH", 2}, {"Brown", 3}, {"smith", 4}, {"Smithson", 5}});
  const NameEntry smith = probe("Smith");
  EXPECT_EQ(searchRange(byName(5), &smith), 2);  // folded case: SMITH equals Smith
  ArrayRequest r = byName(5);
  r.first = 3;
  EXPECT_EQ(searchRange(r, &smith), 4);
  r.exactCase = 1;
  EXPECT_EQ(searchRange(r, &smith), -2);  // neither "smith" nor "SMITH" byte for byte
  const NameEntry absent = probe("Smit");
  EXPECT_EQ(searchRange(byName(5), &absent), -2);  // the blank padding is part of the key
}

TEST_F(SearchTest, RangeAndKeyCodes) {
  makeTable({{"Ann", 1}});
  const NameEntry ann = probe("ANN");
  EXPECT_EQ(searchRange(byName(1), &ann), 1);  // a range of one element
  // A last element of 0 gives the range 1 to 0, which is empty and returns -4, unlike the -2 for a
  // key that is not there.
  EXPECT_EQ(searchRange(byName(0), &ann), -4);
  ArrayRequest r = byName(1);
  r.keyOffset = 52;
  EXPECT_EQ(searchRange(r, &ann), -1);
  EXPECT_EQ(searchSortedRange(r, &ann), -1);
  EXPECT_EQ(searchSortedRange(byName(0), &ann), -4);
}

TEST_F(SearchTest, SortedSearchAgreesWithTheLinearScanOnSortedData) {
  std::mt19937 random(7);
  for (int32_t size : {1, 2, 3, 10, 257, 1000}) {
    SCOPED_TRACE(size);
    std::vector<Named> names;
    for (int32_t i = 1; i <= size; ++i) {
      // There are about half as many values as elements, so equal keys are common, and the random
      // case of the first letter makes them equal only when folded. This tests that the first of a
      // run is returned.
      std::string name = "N" + std::to_string(random() % static_cast<uint32_t>(size / 2 + 1));
      if (random() & 1) name[0] = 'n';
      names.push_back({name, i});
    }
    makeTable(names);
    ASSERT_EQ(sortRange(byName(size)), 0);
    // The values run past the largest one in the table, so keys that are certainly absent are
    // tried as well.
    for (uint32_t value = 0; value <= static_cast<uint32_t>(size / 2 + 2); ++value) {
      const NameEntry p = probe((value % 2 ? "n" : "N") + std::to_string(value));
      const int32_t linear = searchRange(byName(size), &p);
      ASSERT_EQ(searchSortedRange(byName(size), &p), linear) << value;
      // And within a part of the range.
      ArrayRequest part = byName(size * 3 / 4);
      // For 10 elements the part is 3 to 7, which may begin inside a run of equal keys; the first
      // one within the part is then the answer. For 1 element it is 1 to 0, so both searches must
      // also agree on an empty range.
      part.first = size / 4 + 1;
      ASSERT_EQ(searchSortedRange(part, &p), searchRange(part, &p)) << value;
    }
    releaseAllArrays();
  }
}

TEST_F(SearchTest, SortedSearchOnIntegerKeysDescending) {
  // The tags are written in descending order already, so no sort is needed. The probes cover both
  // ends, a gap at 5, a repeated key and a negative one.
  makeTable({{"a", 9}, {"b", 7}, {"c", 7}, {"d", 3}, {"e", -2}});
  ArrayRequest r = byName(5);
  r.keyOffset = 20;  // oldNumber, in descending order
  r.keyLength = 4;
  r.keyType = kKeyInteger;
  r.descending = 1;
  for (int32_t value : {10, 9, 7, 5, 3, -2, -3}) {
    NameEntry p{};
    p.oldNumber = value;
    EXPECT_EQ(searchSortedRange(r, &p), searchRange(r, &p)) << value;
  }
  NameEntry seven{};
  seven.oldNumber = 7;
  EXPECT_EQ(searchSortedRange(r, &seven), 2);
}

}  // namespace
}  // namespace kinlex

namespace kinlex {
namespace {

// The search that steps out from an element gives the sorted search's
// answer from every starting element, inside the range or not, on tables
// with runs of equal keys.
TEST_F(SearchTest, SearchFromAnElementAgreesWithTheSortedSearch) {
  std::mt19937 random(11);
  for (int32_t size : {1, 2, 5, 40, 300}) {
    SCOPED_TRACE(size);
    std::vector<Named> names;
    // The numbers all have three digits, so their text order matches their numeric order, and
    // there are few enough of them to produce runs of equal keys in the larger tables.
    for (int32_t i = 1; i <= size; ++i) names.push_back({"K" + std::to_string(100 + random() % static_cast<uint32_t>(size / 3 + 2)), i});
    makeTable(names);
    ASSERT_EQ(sortRange(byName(size)), 0);
    ArrayRequest part = byName(size);
    // In tables of more than 4 elements the part leaves out element 1, so that element becomes a
    // starting point outside the range although it exists.
    part.first = size > 4 ? 2 : 1;
    // The first probe, "k99", sorts above every key as text, because 9 is greater than any leading
    // digit in the table. The last values are absent as well.
    for (uint32_t value = 99; value <= static_cast<uint32_t>(100 + size / 3 + 3); ++value) {
      const NameEntry p = probe("k" + std::to_string(value));
      for (const ArrayRequest& r : {byName(size), part}) {
        const int32_t expected = searchSortedRange(r, &p);
        // The starting element may affect how far the search has to step but not its answer, so
        // even -1, 0 and size + 1 must give the expected index or code.
        for (int32_t from = -1; from <= size + 1; ++from)
          ASSERT_EQ(searchSortedRangeFrom(r, &p, from), expected) << value << " from " << from;
      }
    }
    releaseAllArrays();
  }
}

}  // namespace
}  // namespace kinlex
