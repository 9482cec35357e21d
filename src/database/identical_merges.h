// Carrying out the merges of identical names at the rebuild: each entry
// whose text is byte-identical to an earlier entry's (see
// editing/identical_names.h) is treated as replaced by that one.
#pragma once

#include <vector>

#include "run/run_state.h"

namespace kinlex {

// While the table is still in the browser's order: fills
// state.identicalMerges with the merges, by old number (oldNumbers[k]:
// entry k's, for k of 1..nameCount).
void rememberIdenticalMerges(RunState& state, const std::vector<int32_t>& oldNumbers);

// With the table in file order (entry k = old number k) and `counts` the
// use counts by old number (index 0..n, n the names numbered): adds the count of every
// merging entry to the kept one's and clears it (a negative count, so it
// gets no number and the clearing drops it), in `counts`, and notes each
// merge in state.edits.identicalMerges with the texts of the table. Returns,
// by old number, which entries merge.
std::vector<bool> moveMergedCounts(RunState& state, std::vector<int32_t>& counts);

}  // namespace kinlex
