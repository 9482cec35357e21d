#include "run/name_entry.h"

namespace kinlex {

bool isRootName(const NameEntry& entry) {
  // "NAME" in any letter case, then only blanks: the text trimmed of its
  // trailing blanks and upper-cased is "NAME". Asked of every entry in the
  // long phases, so without building a string.
  static constexpr char kRoot[] = "NAME";
  for (int k = 0; k < 4; ++k) {
    char c = entry.name[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kRoot[k]) return false;
  }
  for (int k = 4; k < kNameLength; ++k) {
    if (entry.name[k] != ' ') return false;
  }
  return true;
}

}  // namespace kinlex
