// The name table's entries where they lie in the array store, for the
// phases that read or move many of them at once instead of copying each
// out and back.
#pragma once

#include <cstdint>

#include "store/array_slots.h"
#include "store/virtual_array.h"

namespace kinlex {

// True when the handle names a live array of name entries that holds the
// entry at index `last` (and so every one before it); the view then shows
// the array. For reading only: no change of the store is counted.
bool readNameEntries(ArrayHandle handle, int64_t last, ArrayReadView* view);

// The same for entries that will be written through the view: the lookup
// counts as a change of the store (arrayStoreChanges), as lookupArray does.
bool lookupNameEntries(ArrayHandle handle, int64_t last, ArrayView* view);

}  // namespace kinlex
