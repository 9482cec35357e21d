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

}  // namespace kinlex
