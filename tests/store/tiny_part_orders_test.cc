#include "store/tiny_part_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kinlex {
namespace {

std::vector<uint32_t> orderOf(const std::vector<uint32_t>& ranks) {
  const auto n = static_cast<uint32_t>(ranks.size());
  const uint16_t order = tinyPartOrder(n, tinyPatternIndex(ranks.data(), n));
  std::vector<uint32_t> places;
  for (uint32_t p = 0; p < n; ++p) places.push_back((order >> (3 * p)) & 7u);
  return places;
}

// Orders worked out by hand from the partition steps (as in the sort's own
// tests): the pivot lies in the middle, equal keys stop neither scan.
TEST(TinyPartOrdersTest, OrdersWorkedOutByHand) {
  struct Case {
    std::vector<uint32_t> ranks;
    std::vector<uint32_t> places;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 2, 1}},        // three equal keys: the pivot moves to the end
      {{2, 0, 0, 2}, {1, 2, 0, 3}},  // b A a B folded
      {{0, 1, 2}, {0, 1, 2}},        // in order already
      {{2, 1, 0}, {2, 1, 0}},        // reversed
      {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {{4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ranks));
    EXPECT_EQ(orderOf(c.ranks), c.places);
  }
}

// Every pattern of 3, 4 and 5 keys: the order puts each element once and
// leaves the ranks ascending.
TEST(TinyPartOrdersTest, EveryPatternEndsSortedAndWhole) {
  int patterns = 0;
  for (uint32_t n = kLeastTinyPart; n <= kMostTinyPart; ++n) {
    std::vector<uint32_t> ranks(n, 0);
    // Every list of ranks below n, kept when it is a pattern keys can have.
    for (;;) {
      bool pattern = true;
      for (uint32_t i = 0; i < n; ++i)
        pattern = pattern && static_cast<uint32_t>(std::count_if(ranks.begin(), ranks.end(),
                                                                 [&](uint32_t r) { return r < ranks[i]; })) == ranks[i];
      if (pattern) {
        SCOPED_TRACE(::testing::PrintToString(ranks));
        ++patterns;
        const std::vector<uint32_t> places = orderOf(ranks);
        std::vector<uint32_t> seen = places;
        std::sort(seen.begin(), seen.end());
        for (uint32_t p = 0; p < n; ++p) ASSERT_EQ(seen[p], p);
        for (uint32_t p = 1; p < n; ++p) ASSERT_LE(ranks[places[p - 1]], ranks[places[p]]);
      }
      uint32_t digit = n;
      while (digit > 0 && ++ranks[digit - 1] == n) ranks[--digit] = 0;
      if (digit == 0) break;
    }
  }
  // The ordered set partitions (Fubini numbers) of 3, 4 and 5 elements.
  EXPECT_EQ(patterns, 13 + 75 + 541);
}

}  // namespace
}  // namespace kinlex
