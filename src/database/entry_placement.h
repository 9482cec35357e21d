// Putting the entries of the name table into an order already worked out,
// without sorting them again: each entry is copied once, cycle by cycle.
#pragma once

#include <cstdint>
#include <vector>

#include "store/virtual_array.h"

namespace kinlex {

// Moves entries 1..n (n = source.size() - 1) so that the entry now at
// source[p] ends at p. source[1..n] must hold each of 1..n once; source[0]
// is not used. A table without entries 1..n is left as it is.
void placeEntries(ArrayHandle table, const std::vector<int32_t>& source);

// The same with the places counted from 0: the entry now at 1 + from[p]
// ends at 1 + p for every p of 0..n-1 (n = from.size()); from must hold
// each of 0..n-1 once, and is left changed.
void placeEntriesFrom(ArrayHandle table, std::vector<uint32_t>& from);

}  // namespace kinlex
