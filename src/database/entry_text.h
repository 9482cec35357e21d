// An entry's name as the record of the run tells it.
#pragma once

#include <string>

#include "run/name_entry.h"

namespace kinlex {

// The 16-character name without its trailing blanks (as trimRight of
// entryName gives it), made as one string without a padded copy first.
inline std::string trimmedEntryName(const NameEntry& entry) {
  size_t length = kNameLength;
  while (length > 0 && entry.name[length - 1] == ' ') --length;
  return std::string(entry.name, length);
}

}  // namespace kinlex
