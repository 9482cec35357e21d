// The slot table and the element store. Each array is one zero-filled piece
// of memory (platform/zeroed_memory.h: a large one gets huge pages) with
// element i at byte i * elementSize; this gives the same indexes, contents
// and codes as a layout in 64 KiB blocks. There is no cap
// on the total size beyond the 32-bit product of count and size: a name table
// of more than a megabyte is an ordinary request.
#include "store/virtual_array.h"

#include <cstring>

#include "platform/zeroed_memory.h"
#include "store/array_slots.h"

namespace kinlex {
namespace {

constexpr int kSlotCount = 10;
constexpr uint32_t kMaxElementSize = 32768;
constexpr uint64_t kSpareBytes = 16;

struct Slot {
  uint8_t* storage = nullptr;
  size_t storageBytes = 0;  // as had from allocateZeroed
  uint32_t elementSize = 0;
  uint32_t elementCount = 0;
  bool inUse = false;
};

Slot slots[kSlotCount + 1];  // slots[1] .. slots[10]; slots[0] unused

uint64_t storeChanges = 0;  // arrayStoreChanges

ArrayHandle handleForSlot(int slot) { return static_cast<ArrayHandle>(slot * 256 + (256 - slot)); }

// The slot a well-formed handle names: high byte 1..10, low byte its two's
// complement modulo 256. 0 for anything else.
int slotOfHandle(ArrayHandle handle) {
  const uint16_t bits = static_cast<uint16_t>(handle);
  const int high = bits >> 8;
  const int low = bits & 0xFF;
  if (high < 1 || high > kSlotCount) return 0;
  if (low != ((256 - high) & 0xFF)) return 0;
  return high;
}

Slot* liveSlot(ArrayHandle handle) {
  const int slot = slotOfHandle(handle);
  if (slot == 0 || !slots[slot].inUse) return nullptr;
  return &slots[slot];
}

bool allZero(const void* bytes, uint32_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < size; ++i)
    if (p[i] != 0) return false;
  return true;
}

}  // namespace

uint64_t arrayStoreChanges() { return storeChanges; }

bool lookupArray(ArrayHandle handle, ArrayView* view) {
  const Slot* slot = liveSlot(handle);
  if (slot == nullptr) return false;
  ++storeChanges;
  view->base = slot->storage;
  view->elementSize = slot->elementSize;
  view->elementCount = slot->elementCount;
  return true;
}

bool readArray(ArrayHandle handle, ArrayReadView* view) {
  const Slot* slot = liveSlot(handle);
  if (slot == nullptr) return false;
  view->base = slot->storage;
  view->elementSize = slot->elementSize;
  view->elementCount = slot->elementCount;
  return true;
}

int16_t createArray(const ArrayRequest& request, const void* initialElement) {
  int slot = 1;
  while (slot <= kSlotCount && slots[slot].inUse) ++slot;
  if (slot > kSlotCount) return kArrayBounds;

  // A size of 0 would leave no element to address; it is refused with the
  // size code like one that is too large.
  const uint32_t size = request.elementSize;
  if (size == 0 || size > kMaxElementSize) return kArrayOutOfRange;

  const uint32_t count = static_cast<uint32_t>(request.elementCount);
  const uint64_t bytes = static_cast<uint64_t>(count) * size;
  if (bytes > UINT32_MAX) return kArrayBadHandle;

  const size_t storageBytes = static_cast<size_t>(bytes + kSpareBytes);
  void* storage = allocateZeroed(storageBytes);
  if (storage == nullptr) return kArrayBadHandle;

  ++storeChanges;
  Slot& s = slots[slot];
  s.storage = static_cast<uint8_t*>(storage);
  s.storageBytes = storageBytes;
  s.elementSize = size;
  s.elementCount = count;
  // The storage comes zero-filled: an initial element of zeros is there
  // already, and its pages are left for the system to give when touched.
  if (!allZero(initialElement, size)) {
    for (uint32_t i = 0; i < count; ++i)
      std::memcpy(s.storage + static_cast<uint64_t>(i) * size, initialElement, size);
  }
  s.inUse = true;
  return handleForSlot(slot);
}

int16_t storeElement(ArrayHandle handle, int32_t index, const void* record) {
  Slot* slot = liveSlot(handle);
  if (slot == nullptr) return kArrayBadHandle;
  const uint32_t i = static_cast<uint32_t>(index);  // every negative index is out of range
  if (i >= slot->elementCount) return kArrayOutOfRange;
  ++storeChanges;
  std::memcpy(slot->storage + static_cast<uint64_t>(i) * slot->elementSize, record, slot->elementSize);
  return kArrayOk;
}

int16_t fetchElement(ArrayHandle handle, int32_t index, void* record) {
  const Slot* slot = liveSlot(handle);
  if (slot == nullptr) return kArrayBadHandle;
  const uint32_t i = static_cast<uint32_t>(index);
  if (i >= slot->elementCount) return kArrayOutOfRange;
  std::memcpy(record, slot->storage + static_cast<uint64_t>(i) * slot->elementSize, slot->elementSize);
  return kArrayOk;
}

int64_t arrayElementCount(ArrayHandle handle) {
  const Slot* slot = liveSlot(handle);
  if (slot == nullptr) return kArrayBadHandle;
  return slot->elementCount;
}

void releaseAllArrays() {
  ++storeChanges;
  for (Slot& slot : slots) {
    releaseZeroed(slot.storage, slot.storageBytes);
    slot = Slot{};
  }
}

}  // namespace kinlex
