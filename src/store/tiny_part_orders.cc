#include "store/tiny_part_orders.h"

#include <array>
#include <cstddef>
#include <utility>

#include "store/sort_steps.h"

namespace kinlex {
namespace {

// The elements of one tiny part as ranks, with the place each started at,
// for the sort steps to exchange.
struct RankedPart {
  uint32_t rank[kMostTinyPart];
  uint32_t start[kMostTinyPart];

  int compare(int64_t a, int64_t b) const {
    const uint32_t ra = rank[a];
    const uint32_t rb = rank[b];
    return ra < rb ? -1 : ra > rb ? 1 : 0;
  }
  void exchange(int64_t a, int64_t b) {
    std::swap(rank[a], rank[b]);
    std::swap(start[a], start[b]);
  }
  static constexpr bool kBlockScans = false;
  static constexpr bool kTinyParts = false;
  struct Bound {};
  static Bound noBound() { return Bound{}; }
  Bound bound(int64_t) const { return Bound{}; }
  bool sameKey(const Bound&, int64_t) const { return false; }
};

constexpr uint32_t power(uint32_t base, uint32_t exponent) {
  return exponent == 0 ? 1 : base * power(base, exponent - 1);
}

// Ranks that some keys have: each equals the number of ranks below it.
bool isPattern(const uint32_t* ranks, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t below = 0;
    for (uint32_t j = 0; j < n; ++j) below += ranks[j] < ranks[i] ? 1 : 0;
    if (below != ranks[i]) return false;
  }
  return true;
}

struct Tables {
  // Parts of 3, 4 and 5 elements, one after the other.
  static constexpr size_t kOffsets[] = {0, power(3, 3), power(3, 3) + power(4, 4)};
  std::array<uint16_t, power(3, 3) + power(4, 4) + power(5, 5)> orders{};

  Tables() {
    for (uint32_t n = kLeastTinyPart; n <= kMostTinyPart; ++n) {
      for (uint32_t index = 0; index < power(n, n); ++index) {
        RankedPart part{};
        for (uint32_t i = n, rest = index; i-- > 0; rest /= n) part.rank[i] = rest % n;
        if (!isPattern(part.rank, n)) continue;
        for (uint32_t i = 0; i < n; ++i) part.start[i] = i;
        // A stack of n entries never fills for a part of n.
        SortStackEntry<RankedPart::Bound> stack[kMostTinyPart];
        SortSteps<RankedPart>(part).quickSort(0, n - 1, stack, n);
        uint16_t order = 0;
        for (uint32_t p = 0; p < n; ++p) order = static_cast<uint16_t>(order | part.start[p] << (3 * p));
        orders[kOffsets[n - kLeastTinyPart] + index] = order;
      }
    }
  }
};

}  // namespace

uint16_t tinyPartOrder(uint32_t n, uint32_t index) {
  static const Tables tables;
  return tables.orders[Tables::kOffsets[n - kLeastTinyPart] + index];
}

}  // namespace kinlex
