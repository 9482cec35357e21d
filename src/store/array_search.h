// Searching a range of an array for an element whose key equals a probe's.
#pragma once

#include <cstdint>

#include "store/virtual_array.h"

namespace kinlex {

// The index of the first element of first..last whose key equals the
// probe's, or a negative code (kArrayOutOfRange: not found).
int32_t searchRange(const ArrayRequest& request, const void* probe);
// The same result as searchRange when first..last is sorted on the
// request's key (binary search for the first equal element).
int32_t searchSortedRange(const ArrayRequest& request, const void* probe);
// The same result as searchSortedRange, for probes that come in key
// order: when element `from` lies in the range and its key orders before
// the probe's, the search steps out from there (1, 2, 4, ... elements on)
// and looks only at the elements near it; otherwise it is searchSortedRange.
int32_t searchSortedRangeFrom(const ArrayRequest& request, const void* probe, int32_t from);

}  // namespace kinlex
