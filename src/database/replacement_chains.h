// Following replacements to their end: name A replaced by B, B replaced by
// C gives A the number of C.
#pragma once

#include <cstdint>
#include <vector>

namespace kinlex {

constexpr int32_t kNotReplaced = -1;

// replacedBy[r] is kNotReplaced, 0 (r is deleted) or the name that replaces
// r, indexed 0..n, index 0 standing for "no name". `numbers` holds, for
// each index of replacedBy, the number r carries when it is not replaced,
// and is left holding for every r the number its references must carry:
// the number of the end of its chain, or 0 when the chain reaches a
// deletion, leaves 1..n, or runs in a cycle.
void resolveReplacementsInPlace(const std::vector<int32_t>& replacedBy, std::vector<int32_t>& numbers);

}  // namespace kinlex
