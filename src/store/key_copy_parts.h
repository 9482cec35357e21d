// The copying of a long range's sort keys shared out among the work
// threads. Each key is copied from its own element into its own entry, so
// the parts touch disjoint memory and the copy is the same on any number of
// threads; the sort that follows works on it as before.
#pragma once

#include <cstdint>

#include "platform/work_threads.h"

namespace kinlex {

// Below this many keys a copy is quicker than waking the threads.
constexpr uint32_t kKeysPerCopyPart = 8192;

// Calls copy(from, to) for the positions from..to-1 of 0..count-1, every
// position once, in parts of about kKeysPerCopyPart on the work threads.
template <typename Copy>
void copyKeysInParts(uint32_t count, const Copy& copy) {
  runRanges(count, kKeysPerCopyPart, copy);
}

}  // namespace kinlex
