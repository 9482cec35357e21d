// Sorting a range of an array on the key the request names.
#pragma once

#include <cstdint>

#include "store/virtual_array.h"

namespace kinlex {

// Sorts elements first..last of the request's array on its key (offset,
// length, type, order, case); 0 or a negative code.
int16_t sortRange(const ArrayRequest& request);

}  // namespace kinlex
