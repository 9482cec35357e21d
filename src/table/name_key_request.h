// The request settings for sorting or searching the name table on one of the
// keys of its entries: entries 1..last, ascending. A search takes workEntry,
// with the wanted key in its field, as the probe.
#pragma once

#include <cstddef>

#include "run/run_state.h"

namespace kinlex {

// The 16-character name, letter case folded.
inline void requestNameKey(ArrayHandle handle, int32_t last) {
  arrayRequest.handle = handle;
  arrayRequest.first = 1;
  arrayRequest.last = last;
  arrayRequest.keyOffset = offsetof(NameEntry, name);
  arrayRequest.keyLength = kNameLength;
  arrayRequest.keyType = kKeyText;
  arrayRequest.descending = 0;
  arrayRequest.exactCase = 0;
}

// The number the name had in the name file as loaded (a 4-byte integer).
inline void requestOldNumberKey(ArrayHandle handle, int32_t last) {
  arrayRequest.handle = handle;
  arrayRequest.first = 1;
  arrayRequest.last = last;
  arrayRequest.keyOffset = offsetof(NameEntry, oldNumber);
  arrayRequest.keyLength = sizeof(NameEntry::oldNumber);
  arrayRequest.keyType = kKeyInteger;
  arrayRequest.descending = 0;
  arrayRequest.exactCase = 0;
}

// The upper-case copy of the name, bytes compared as they are.
inline void requestUpperNameKey(ArrayHandle handle, int32_t last) {
  arrayRequest.handle = handle;
  arrayRequest.first = 1;
  arrayRequest.last = last;
  arrayRequest.keyOffset = offsetof(NameEntry, upperName);
  arrayRequest.keyLength = kNameLength;
  arrayRequest.keyType = kKeyText;
  arrayRequest.descending = 0;
  arrayRequest.exactCase = 1;
}

}  // namespace kinlex
