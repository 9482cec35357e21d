// An entry's name as the record of the run tells it.
#pragma once

#include <string>

#include "run/name_entry.h"

namespace kinlex {

// The length of a 16-character name field (an entry's, where it lies)
// without its trailing blanks.
inline size_t trimmedNameLength(const char* name) {
  size_t length = kNameLength;
  while (length > 0 && name[length - 1] == ' ') --length;
  return length;
}

// That name without its trailing blanks (as trimRight of entryName gives
// it), made as one string without a padded copy first.
inline std::string trimmedName(const char* name) { return std::string(name, trimmedNameLength(name)); }

inline std::string trimmedEntryName(const NameEntry& entry) { return trimmedName(entry.name); }

}  // namespace kinlex
