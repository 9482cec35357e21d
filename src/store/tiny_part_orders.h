// The order the sort steps leave a part of three to five elements in,
// looked up instead of carried out. Within a part the steps only compare
// and exchange its own elements, so where each ends depends on nothing but
// the pattern of its keys: which are less than, equal to or greater than
// which. A pattern is written as each element's rank, the number of
// elements of the part whose keys are less than its own (equal keys, equal
// ranks), and the table holds, for every pattern, the order in which the
// steps themselves (store/sort_steps.h, run on the ranks while compiling)
// leave the part. Most partitions of a large sort are of parts this small.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "store/sort_steps.h"

namespace kinlex {

constexpr uint32_t kLeastTinyPart = 3;
constexpr uint32_t kMostTinyPart = 5;

// The pattern's number: ranks r0..r(n-1) (each below n) as the digits of
// ((r0 * n + r1) * n + r2) ..., the first the most significant.
constexpr uint32_t tinyPatternIndex(const uint32_t* ranks, uint32_t n) {
  uint32_t index = 0;
  for (uint32_t i = 0; i < n; ++i) index = index * n + ranks[i];
  return index;
}

namespace tiny_part_detail {

// The elements of one tiny part as ranks, with the place each started at,
// for the sort steps to exchange.
struct RankedPart {
  uint32_t rank[kMostTinyPart];
  uint32_t start[kMostTinyPart];

  constexpr int compare(int64_t a, int64_t b) const {
    const uint32_t ra = rank[a];
    const uint32_t rb = rank[b];
    return ra < rb ? -1 : ra > rb ? 1 : 0;
  }
  constexpr void exchange(int64_t a, int64_t b) {
    std::swap(rank[a], rank[b]);
    std::swap(start[a], start[b]);
  }
  static constexpr bool kBlockScans = false;
  static constexpr bool kTinyParts = false;
  struct Bound {};
  static constexpr Bound noBound() { return Bound{}; }
  constexpr Bound bound(int64_t) const { return Bound{}; }
  constexpr bool sameKey(const Bound&, int64_t) const { return false; }
};

constexpr uint32_t power(uint32_t base, uint32_t exponent) {
  return exponent == 0 ? 1 : base * power(base, exponent - 1);
}

// Parts of 3, 4 and 5 elements, one table after the other.
constexpr std::array<size_t, 3> kOffsets = {0, power(3, 3), power(3, 3) + power(4, 4)};
using Orders = std::array<uint16_t, power(3, 3) + power(4, 4) + power(5, 5)>;

// Ranks that some keys have: each equals the number of ranks below it.
constexpr bool isPattern(const uint32_t* ranks, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t below = 0;
    for (uint32_t j = 0; j < n; ++j) below += ranks[j] < ranks[i] ? 1 : 0;
    if (below != ranks[i]) return false;
  }
  return true;
}

constexpr Orders makeOrders() {
  Orders orders{};
  for (uint32_t n = kLeastTinyPart; n <= kMostTinyPart; ++n) {
    for (uint32_t index = 0; index < power(n, n); ++index) {
      RankedPart part{};
      for (uint32_t i = n, rest = index; i-- > 0; rest /= n) part.rank[i] = rest % n;
      if (!isPattern(part.rank, n)) continue;
      for (uint32_t i = 0; i < n; ++i) part.start[i] = i;
      // A stack of n entries never fills for a part of n.
      SortStackEntry<RankedPart::Bound> stack[kMostTinyPart]{};
      SortSteps<RankedPart>(part).quickSort(0, n - 1, stack, n);
      uint16_t order = 0;
      for (uint32_t p = 0; p < n; ++p) order = static_cast<uint16_t>(order | part.start[p] << (3 * p));
      orders[kOffsets[n - kLeastTinyPart] + index] = order;
    }
  }
  return orders;
}

inline constexpr Orders kOrders = makeOrders();

}  // namespace tiny_part_detail

// For a part of n elements (kLeastTinyPart..kMostTinyPart) with the
// pattern numbered `index`: 3 bits for each place p of the part, from the
// lowest, giving the place (from the part's start) whose element the steps
// leave at p.
inline uint16_t tinyPartOrder(uint32_t n, uint32_t index) {
  return tiny_part_detail::kOrders[tiny_part_detail::kOffsets[n - kLeastTinyPart] + index];
}

}  // namespace kinlex
