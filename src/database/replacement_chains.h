// Following replacements to their end: name A replaced by B, B replaced by
// C gives A the number of C.
#pragma once

#include <cstdint>
#include <vector>

namespace kinlex {

constexpr int32_t kNotReplaced = -1;

// replacedBy[r] is kNotReplaced, 0 (r is deleted) or the name that replaces
// r; ownNumber[r] is the number r carries when it is not replaced (both
// indexed 0..n, index 0 standing for "no name"). Returns for every r the
// number its references must carry: ownNumber of the end of its chain, or
// 0 when the chain reaches a deletion, leaves 1..n, or runs in a cycle.
std::vector<int32_t> resolveReplacements(const std::vector<int32_t>& replacedBy,
                                         const std::vector<int32_t>& ownNumber);
// The same in place: `numbers` holds ownNumber (one for each index of
// replacedBy) and is left holding the result.
void resolveReplacementsInPlace(const std::vector<int32_t>& replacedBy, std::vector<int32_t>& numbers);

}  // namespace kinlex
