// Internal view of the array store for the range operations (sort, search,
// remove): where a live array's elements lie.
#pragma once

#include <cstdint>

#include "store/virtual_array.h"

namespace kinlex {

struct ArrayView {
  uint8_t* base = nullptr;    // element i starts at base + i * elementSize
  uint32_t elementSize = 0;
  uint32_t elementCount = 0;

  uint8_t* element(uint32_t index) const { return base + static_cast<uint64_t>(index) * elementSize; }
};

// The same, for reading only.
struct ArrayReadView {
  const uint8_t* base = nullptr;
  uint32_t elementSize = 0;
  uint32_t elementCount = 0;

  const uint8_t* element(uint32_t index) const { return base + static_cast<uint64_t>(index) * elementSize; }
};

// The live array a handle names, or false for a malformed handle or a free
// slot. The view may be written through: the lookup counts as a change of
// the store (arrayStoreChanges), whether anything is written or not.
bool lookupArray(ArrayHandle handle, ArrayView* view);
// The same for reading only, which is no change.
bool readArray(ArrayHandle handle, ArrayReadView* view);

}  // namespace kinlex
