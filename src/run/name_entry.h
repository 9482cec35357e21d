// One element of the name table, kept in the array store as 52 raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kinlex {

struct NameEntry {
  char name[16];       // blank-padded name text
  int32_t useCount;    // uses; negative = marked for replacement or deletion
  int32_t oldNumber;   // number in the name file as loaded; 0 for an added entry
  char upperName[16];  // upper-case copy for the last alphabetizing; zeros until then
  int32_t leftLink;    // newNumber of the left child, 0 for none
  int32_t rightLink;   // newNumber of the right child, 0 for none
  int32_t newNumber;   // number in the new name file, 0 when dropped
};

static_assert(sizeof(NameEntry) == 52);
static_assert(offsetof(NameEntry, name) == 0);
static_assert(offsetof(NameEntry, useCount) == 16);
static_assert(offsetof(NameEntry, oldNumber) == 20);
static_assert(offsetof(NameEntry, upperName) == 24);
static_assert(offsetof(NameEntry, leftLink) == 40);
static_assert(offsetof(NameEntry, rightLink) == 44);
static_assert(offsetof(NameEntry, newNumber) == 48);

constexpr int kNameLength = 16;

// A 64-bit fingerprint of a 16-character text: two texts with different
// fingerprints differ, and two different texts have the same one with odds
// of about one in 2^64 (a restyled name then counts as unchanged).
inline uint64_t nameTextFingerprint(const char* text) {
  uint64_t low = 0;
  uint64_t high = 0;
  std::memcpy(&low, text, 8);
  std::memcpy(&high, text + 8, 8);
  // Each word through its own invertible mix, then combined unevenly, so
  // that the two halves do not cancel out.
  auto mix = [](uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  };
  return mix(low + 0x9E3779B97F4A7C15ull) * 3 + mix(high ^ 0x632BE59BD9B4E019ull);
}

// The name field as text (16 characters, blanks included).
inline std::string entryName(const NameEntry& e) { return std::string(e.name, kNameLength); }
// Sets the name field: cut to 16 characters or padded with blanks.
inline void setEntryName(NameEntry& e, const std::string& text) {
  std::memset(e.name, ' ', kNameLength);
  std::memcpy(e.name, text.data(), text.size() < kNameLength ? text.size() : kNameLength);
}

// True when the entry's name, without trailing blanks and with a-z made
// upper case, is "NAME": the root name of the name tree.
bool isRootName(const NameEntry& entry);
// The same for a 16-character text where it lies (an entry's name field).
bool isRootName(const char* text);

}  // namespace kinlex
