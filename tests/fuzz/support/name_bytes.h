// Byte-level helpers of the fuzz targets for database files and name
// entries.
#pragma once

#include <cstdint>
#include <string>

#include "run/name_entry.h"
#include "support/record_bytes.h"

namespace kinlex::fuzz {

// A header record of `length` bytes stating `count` items (right-aligned
// in bytes 2-11), as the unit tests build it.
using testing::headerRecord;

// a-z and A-Z as lower case, every other byte as it is (the fold of the
// array store's text keys).
inline uint8_t foldedByte(uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + ('a' - 'A')) : byte;
}

// The 16-byte names compared as the alphabetizing compares them:
// negative, 0 or positive.
int compareFolded(const char* a, const char* b);

// True when the two 16-byte names differ at most in the case of letters.
bool sameButLetterCase(const char* a, const char* b);

bool sameEntry(const NameEntry& a, const NameEntry& b);
bool allZero(const NameEntry& e);

}  // namespace kinlex::fuzz
