// The array store: arrays of fixed-size elements addressed by a 32-bit
// index, named by handles (slot 1 -> 511, slot 2 -> 766, ...). Elements are
// only ever copied whole between the store and a caller's record.
#pragma once

#include <cstdint>

namespace kinlex {

using ArrayHandle = int16_t;

// Return codes shared by all operations.
constexpr int kArrayOk = 0;
constexpr int kArrayBadHandle = -1;  // also: bad key, size overflow, no memory
constexpr int kArrayOutOfRange = -2; // also: element size too big; search: not found
constexpr int kArrayNoWorkspace = -3;
constexpr int kArrayBounds = -4;     // also: every slot in use; range empty

// Filled by the caller before each create, sort, search or remove; no call
// changes it.
struct ArrayRequest {
  ArrayHandle handle = 0;
  uint16_t elementSize = 0;
  int32_t elementCount = 0;
  int32_t first = 0;
  int32_t last = 0;
  uint16_t keyOffset = 0;
  uint16_t keyLength = 0;
  uint16_t keyType = 0;  // 2 = text, 0 = signed little-endian 32-bit integer
  uint16_t descending = 0;
  uint16_t exactCase = 0;
  uint16_t removeCount = 0;
};

constexpr uint16_t kKeyText = 2;
constexpr uint16_t kKeyInteger = 0;

// Returns the handle (positive) or -4 (no free slot), -2 (element size above
// 32,768), -1 (size overflows 32 bits, or no memory).
int16_t createArray(const ArrayRequest& request, const void* initialElement);
int16_t storeElement(ArrayHandle handle, int32_t index, const void* record);
int16_t fetchElement(ArrayHandle handle, int32_t index, void* record);
// Element count of a live array, or a negative code.
int64_t arrayElementCount(ArrayHandle handle);
// Frees every slot (tests and program end).
void releaseAllArrays();

// How many times the store may have changed: every create, store and
// release, and every lookup of an array for writing (lookupArray of
// store/array_slots.h, through which the range operations work) adds one;
// fetches and lookups for reading add none. So the same count read twice
// means that no element of any array has changed in between: a result
// worked out from the arrays can be kept as long as the count stays.
uint64_t arrayStoreChanges();

// The range operations on the range and key fields of the request:
// store/array_sort.h, store/array_search.h, store/array_remove.h.

}  // namespace kinlex
