#include "store/array_field_add.h"

#include <cstring>

#include "store/array_slots.h"

namespace kinlex {

int16_t addToElementField(ArrayHandle handle, uint32_t offset, int32_t first, const int32_t* amounts, size_t count) {
  ArrayView view;
  if (!lookupArray(handle, &view)) return kArrayBadHandle;
  if (static_cast<uint64_t>(offset) + sizeof(int32_t) > view.elementSize) return kArrayBadHandle;
  if (first < 0) return kArrayOutOfRange;
  // The last element that gets an amount must lie inside the array.
  size_t used = count;
  while (used > 0 && amounts[used - 1] == 0) --used;
  if (used > 0 && static_cast<uint64_t>(first) + used > view.elementCount) return kArrayOutOfRange;
  // Every field of the run is rewritten, an amount of 0 leaving it as it
  // was: a test for 0 would be guessed wrong for about every other name.
  for (size_t k = 0; k < used; ++k) {
    uint8_t* field = view.element(static_cast<uint32_t>(static_cast<uint64_t>(first) + k)) + offset;
    int32_t value = 0;
    std::memcpy(&value, field, sizeof value);
    // Wrapping as the two's complement sum, never an overflow.
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(amounts[k]));
    std::memcpy(field, &value, sizeof value);
  }
  return kArrayOk;
}

}  // namespace kinlex
