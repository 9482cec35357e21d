#include "run/name_entry.h"

namespace kinlex {

bool isRootName(const NameEntry& entry) { return isRootName(entry.name); }

bool isRootName(const char* text) {
  // "NAME" in any letter case, then only blanks: the text trimmed of its
  // trailing blanks and upper-cased is "NAME". Asked of every entry in the
  // long phases, so without building a string; most names fail at the
  // first letter.
  static constexpr char kRoot[] = "NAME";
  for (int k = 0; k < 4; ++k) {
    char c = text[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kRoot[k]) return false;
  }
  for (int k = 4; k < kNameLength; ++k) {
    if (text[k] != ' ') return false;
  }
  return true;
}

}  // namespace kinlex
