// The tree links: gives every kept name its left and right tree links, so that the
// new name file holds a binary search tree under the root name "Name".
#pragma once

#include <cstdint>

#include "run/run_state.h"

namespace kinlex {

// Returns 0 when the links are built over entries 1..keptNameCount, or 1
// when it has added a root entry (keptNameCount one higher): the caller then
// alphabetizes the kept names again and calls it once more. Ends the run
// after the contact block when the root is missing and the table has no free
// element for it.
int buildTreeLinks(RunState& state);

// Its message, and its work in two steps, so that the first can run as
// background work (platform/background_work.h):
inline constexpr const char* kTreeLinksMessage = "Developing new left and right links";
// the links built when the case-folded search finds the root: true then;
// false when it does not, nothing changed but workEntry and the array
// request (touches only the table and those two);
bool linkWhenTheRootIsFound(RunState& state);
// the rest, after a search that did not find the root: the scan and its
// messages, then the links, or the root entry added (1), or the end of the
// run.
int buildTreeLinksWithoutTheRoot(RunState& state);

// Links entry m (lo <= m <= hi) to the midpoints of lo..m and m..hi when they
// are not yet placed, then links those in turn.
void linkSubtree(ArrayHandle table, int32_t m, int32_t lo, int32_t hi);

}  // namespace kinlex
