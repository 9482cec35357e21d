// The request settings for sorting or searching the name table by name:
// entries 1..last, the 16-character name key, letter case folded. A search
// takes workEntry, with the wanted name in its name field, as the probe.
#pragma once

#include "run/run_state.h"

namespace kinlex {

inline void requestNameKey(ArrayHandle handle, int32_t last) {
  arrayRequest.handle = handle;
  arrayRequest.first = 1;
  arrayRequest.last = last;
  arrayRequest.keyOffset = 0;
  arrayRequest.keyLength = kNameLength;
  arrayRequest.keyType = kKeyText;
  arrayRequest.descending = 0;
  arrayRequest.exactCase = 0;
}

}  // namespace kinlex
