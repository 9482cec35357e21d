// The request settings for sorting or searching the name table on one of the
// keys of its entries: entries 1..last, ascending. A search takes workEntry,
// with the wanted key in its field, as the probe.
#pragma once

#include <cstddef>

#include "run/run_state.h"

namespace kinlex {

// Entries 1..last, ascending, on the key of `length` bytes at `offset`.
inline void requestTableKey(ArrayHandle handle, int32_t last, size_t offset, size_t length, uint16_t keyType,
                            bool exactCase) {
  arrayRequest.handle = handle;
  arrayRequest.first = 1;
  arrayRequest.last = last;
  arrayRequest.keyOffset = static_cast<uint16_t>(offset);
  arrayRequest.keyLength = static_cast<uint16_t>(length);
  arrayRequest.keyType = keyType;
  arrayRequest.descending = 0;
  arrayRequest.exactCase = exactCase ? 1 : 0;
}

// The 16-character name, letter case folded.
inline void requestNameKey(ArrayHandle handle, int32_t last) {
  requestTableKey(handle, last, offsetof(NameEntry, name), kNameLength, kKeyText, false);
}

// The number the name had in the name file as loaded (a 4-byte integer).
inline void requestOldNumberKey(ArrayHandle handle, int32_t last) {
  requestTableKey(handle, last, offsetof(NameEntry, oldNumber), sizeof(NameEntry::oldNumber), kKeyInteger, false);
}

// The upper-case copy of the name, bytes compared as they are.
inline void requestUpperNameKey(ArrayHandle handle, int32_t last) {
  requestTableKey(handle, last, offsetof(NameEntry, upperName), kNameLength, kKeyText, true);
}

}  // namespace kinlex
