// The order the sort steps leave a part of three to five elements in,
// looked up instead of carried out. Within a part the steps only compare
// and exchange its own elements, so where each ends depends on nothing but
// the pattern of its keys: which are less than, equal to or greater than
// which. A pattern is written as each element's rank, the number of
// elements of the part whose keys are less than its own (equal keys, equal
// ranks), and the table holds, for every pattern, the order in which the
// steps themselves (store/sort_steps.h, run on the ranks) leave the part.
// Most partitions of a large sort are of parts this small.
#pragma once

#include <cstdint>

namespace kinlex {

constexpr uint32_t kLeastTinyPart = 3;
constexpr uint32_t kMostTinyPart = 5;

// The pattern's number: ranks r0..r(n-1) (each below n) as the digits of
// ((r0 * n + r1) * n + r2) ..., the first the most significant.
inline uint32_t tinyPatternIndex(const uint32_t* ranks, uint32_t n) {
  uint32_t index = 0;
  for (uint32_t i = 0; i < n; ++i) index = index * n + ranks[i];
  return index;
}

// For a part of n elements (kLeastTinyPart..kMostTinyPart) with the
// pattern numbered `index`: 3 bits for each place p of the part, from the
// lowest, giving the place (from the part's start) whose element the steps
// leave at p.
uint16_t tinyPartOrder(uint32_t n, uint32_t index);

}  // namespace kinlex
