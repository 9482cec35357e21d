// The request settings for searching the name table by name: entries
// 1..nameCount, the 16-character name key, letter case folded. The probe
// is workEntry with the wanted name in its name field.
#pragma once

#include "driver/run_state.h"

namespace kinlex {

inline void prepareNameSearch(const RunState& state) {
  arrayRequest.handle = state.tableHandle;
  arrayRequest.first = 1;
  arrayRequest.last = state.nameCount;
  arrayRequest.keyOffset = 0;
  arrayRequest.keyLength = kNameLength;
  arrayRequest.keyType = kKeyText;
  arrayRequest.descending = 0;
  arrayRequest.exactCase = 0;
}

}  // namespace kinlex
