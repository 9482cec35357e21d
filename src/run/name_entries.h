// The name table's entries where they lie in the array store, for the
// phases that read or move many of them at once instead of copying each
// out and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "run/run_state.h"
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

// A 32-bit field of an entry where it lies: `offset` is the field's within
// the entry (offsetof(NameEntry, newNumber), ...).
inline int32_t entryInt(const uint8_t* entry, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, entry + offset, sizeof value);
  return value;
}
inline void setEntryInt(uint8_t* entry, size_t offset, int32_t value) {
  std::memcpy(entry + offset, &value, sizeof value);
}

// An entry's 16-character name field where it lies.
inline const char* entryText(const uint8_t* entry) {
  return reinterpret_cast<const char*>(entry + offsetof(NameEntry, name));
}

// The old number of each entry 1..nameCount by index, read where the
// entries lie; empty when the table does not hold them.
std::vector<int32_t> oldNumbersOfEntries(const RunState& state);

// For each place p (from 0), the entry (from 0) that the sort on old
// numbers puts at 1 + p, when the old numbers (by entry, from 1) are each
// of 1..n once: the sorted order is then the only one there is, and no
// comparison is needed. Empty otherwise (a number twice, or one outside
// the range), and the sort decides.
std::vector<uint32_t> entriesByOldNumber(const std::vector<int32_t>& oldNumbers);

}  // namespace kinlex
