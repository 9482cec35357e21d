// Removing elements from the start of a range of an array.
#pragma once

#include <cstdint>

#include "store/virtual_array.h"

namespace kinlex {

// Closes a gap of removeCount elements at the start of first..last by
// moving the rest of the range down; 0 or a negative code.
int16_t removeElements(const ArrayRequest& request);

}  // namespace kinlex
