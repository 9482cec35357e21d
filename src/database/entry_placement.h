// Putting the entries of the name table into an order already worked out,
// without sorting them again: each entry is copied once, cycle by cycle.
#pragma once

#include <cstdint>
#include <vector>

#include "store/virtual_array.h"

namespace kinlex {

// Moves entries 1..n so that the entry now at 1 + from[p] ends at 1 + p for
// every p of 0..n-1 (n = from.size()); from must hold each of 0..n-1 once,
// and is left changed. A table without entries 1..n is left as it is.
void placeEntriesFrom(ArrayHandle table, std::vector<uint32_t>& from);

}  // namespace kinlex
