/*
 * Compares name entries byte by byte, either whole or by name with letter case folded.
 */
#include "fuzz/support/name_bytes.h"

#include <cstdio>
#include <cstring>

namespace kinlex::fuzz {

int compareFolded(const char* a, const char* b) {
  // A zero byte does not end the comparison, and unsigned bytes put \x81 after 'z' (0x7A).
  for (int i = 0; i < kNameLength; ++i) {
    const uint8_t ca = foldedByte(static_cast<uint8_t>(a[i]));
    const uint8_t cb = foldedByte(static_cast<uint8_t>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

bool sameButLetterCase(const char* a, const char* b) { return compareFolded(a, b) == 0; }

bool sameEntry(const NameEntry& a, const NameEntry& b) { return std::memcmp(&a, &b, sizeof(NameEntry)) == 0; }

bool allZero(const NameEntry& e) {
  static const NameEntry zero{};
  return sameEntry(e, zero);
}

}  // namespace kinlex::fuzz
