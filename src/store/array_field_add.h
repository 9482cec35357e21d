// Adding numbers to one 32-bit field of many elements where they lie, for
// a phase that gathered them apart (uses counted per name): the same
// result as fetching, adding to and storing back each element, without
// copying whole elements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/virtual_array.h"

namespace kinlex {

// Adds amounts[k] to the int32_t field at byte `offset` of element
// first + k (held as a caller's record holds it) for every k below count
// whose amount is not 0. Returns 0, kArrayBadHandle for an unknown handle
// or a field that does not lie inside the element, or kArrayOutOfRange
// when first is negative or an element with an amount lies beyond the
// array (then nothing is changed).
int16_t addToElementField(ArrayHandle handle, uint32_t offset, int32_t first, const int32_t* amounts, size_t count);

}  // namespace kinlex
