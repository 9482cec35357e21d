// The fingerprint of a name's text that the count of restyled names
// compares: every change of a single byte, anywhere in the 16, and every
// exchange of the two halves must give another fingerprint.
#include "run/name_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace kinlex {
namespace {

uint64_t fingerprintOf(const std::string& text) {
  NameEntry e{};
  setEntryName(e, text);
  return nameTextFingerprint(e.name);
}

TEST(NameTextFingerprint, EverySingleByteChangeAndSwappedHalvesDiffer) {
  for (const std::string base : {"Smith", "Anderson-Larsson", "", "McDonald", "NAME"}) {
    NameEntry e{};
    setEntryName(e, base);
    const uint64_t original = nameTextFingerprint(e.name);
    std::set<uint64_t> seen{original};
    for (int at = 0; at < kNameLength; ++at) {
      for (int value = 0; value < 256; ++value) {
        NameEntry changed = e;
        if (static_cast<unsigned char>(changed.name[at]) == value) continue;
        changed.name[at] = static_cast<char>(value);
        EXPECT_TRUE(seen.insert(nameTextFingerprint(changed.name)).second)
            << "\"" << base << "\" with byte " << at << " made " << value;
      }
    }
    NameEntry swapped{};
    std::memcpy(swapped.name, e.name + 8, 8);
    std::memcpy(swapped.name + 8, e.name, 8);
    if (std::memcmp(swapped.name, e.name, kNameLength) != 0) {
      EXPECT_NE(nameTextFingerprint(swapped.name), original);
    }
  }
}

TEST(NameTextFingerprint, LetterCaseAndTrailingBlanksAsTheTextSays) {
  EXPECT_NE(fingerprintOf("SMITH"), fingerprintOf("Smith"));
  EXPECT_EQ(fingerprintOf("Smith"), fingerprintOf("Smith   "));  // both padded to the same 16 bytes
}

}  // namespace
}  // namespace kinlex
