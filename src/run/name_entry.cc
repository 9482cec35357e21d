#include "run/name_entry.h"

#include "platform/trim_right.h"

namespace kinlex {

bool isRootName(const NameEntry& entry) {
  std::string text = trimRight(entryName(entry));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text == "NAME";
}

}  // namespace kinlex
