// Dropping the names that are no longer required and the last alphabetizing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/entry_placement.h"
#include "database/name_clearing.h"
#include "run/name_entries.h"
#include "run/phase_message.h"
#include "store/array_slots.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "table/alphabetize.h"
#include "table/name_key_request.h"

namespace kinlex {

void clearUnusedNames(RunState& state) {
  showPhaseMessage(state, kClearingMessage);
  dropUnusedNames(state);
}

void dropUnusedNames(RunState& state) {
  // One compaction pass: each kept entry is moved once to its new place,
  // so n names cost n reads and at most n moves, whatever is dropped. The
  // entries are read and moved where they lie in the table.
  int32_t kept = 0;
  state.summary.restyled = 0;
  const auto& loaded = state.edits.loadedNameFingerprints;
  ArrayView table;
  if (state.nameCount < 1 || !lookupNameEntries(state.tableHandle, state.nameCount, &table)) {
    state.keptNameCount = 0;
    return;
  }
  for (int32_t k = 1; k <= state.nameCount; ++k) {
    uint8_t* entry = table.element(static_cast<uint32_t>(k));
    if (entryInt(entry, offsetof(NameEntry, useCount)) <= 0) continue;
    ++kept;
    const auto old = static_cast<size_t>(entryInt(entry, offsetof(NameEntry, oldNumber)));
    if (old > 0 && old < loaded.size() &&
        loaded[old] != nameTextFingerprint(entryText(entry)))
      ++state.summary.restyled;
    if (kept != k) std::memcpy(table.element(static_cast<uint32_t>(kept)), entry, sizeof(NameEntry));
  }
  state.keptNameCount = kept;
  // The loaded texts' fingerprints serve only this count: their half
  // megabyte at the largest size goes back before the last alphabetizing
  // sorts.
  std::vector<uint64_t>().swap(state.edits.loadedNameFingerprints);
}

namespace {

// An upper-case copy as two big-endian words: comparing the words in turn
// orders the copies as comparing their bytes does.
struct UpperKey {
  uint64_t high;
  uint64_t low;
  bool operator<(const UpperKey& other) const { return high != other.high ? high < other.high : low < other.low; }
  bool operator==(const UpperKey& other) const { return high == other.high && low == other.low; }
};

uint64_t loadWord(const uint8_t* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Eight bytes of text with a-z made A-Z and every other byte as it is,
// all eight at once: a byte below 0x80 is a lower-case letter when adding
// 0x80 - 'a' sets its top bit and adding 0x80 - 'z' - 1 does not.
uint64_t upperCased(uint64_t bytes) {
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  const uint64_t low = bytes & ~kTopBits;
  const uint64_t fromA = low + 0x1F1F1F1F1F1F1F1Full;
  const uint64_t pastZ = low + 0x0505050505050505ull;
  const uint64_t lower = fromA & ~pastZ & ~bytes & kTopBits;
  return bytes ^ (lower >> 2);  // the top bit moved to 0x20, the case bit
}

// The upper-case copy of an entry, as its key: the words in byte order.
UpperKey upperKeyOf(const uint8_t* entry) {
  return UpperKey{__builtin_bswap64(loadWord(entry + offsetof(NameEntry, upperName))),
                  __builtin_bswap64(loadWord(entry + offsetof(NameEntry, upperName) + 8))};
}

// Fills every kept entry's upper-case copy where the entries lie.
void fillUpperNames(const ArrayView& table, int32_t kept) {
  for (int32_t k = 1; k <= kept; ++k) {
    uint8_t* entry = table.element(static_cast<uint32_t>(k));
    for (size_t half = 0; half < 16; half += 8) {
      const uint64_t upper = upperCased(loadWord(entry + offsetof(NameEntry, name) + half));
      std::memcpy(entry + offsetof(NameEntry, upperName) + half, &upper, sizeof upper);
    }
  }
}

// For each place p, the kept entry that belongs there in the order of the
// upper-case copies, when no two copies are equal: that order is then the
// only one there is, whatever sort makes it. Empty when two are equal (the
// range sort decides their order) or the range is not one the sort takes.
// The entries are counted out by their first two bytes, then each group is
// sorted on its own. The copies are read where they lie in the entries:
// this runs beside the rewrite, and a copy of them all would add 16 bytes
// a name to the memory the rewrite holds meanwhile.
std::vector<uint32_t> orderOfDistinctKeys(const ArrayView& table, int32_t n) {
  if (n < 1) return {};
  const auto keyOf = [&table](uint32_t k) { return upperKeyOf(table.element(k)); };
  const auto groupOf = [&keyOf](int32_t k) { return static_cast<size_t>(keyOf(static_cast<uint32_t>(k)).high >> 48); };
  // One count per group, made the group's start, then moved on as its
  // entries are placed: each ends as the end of its group. One array, not
  // a second for the places, since this runs beside the rewrite and its
  // memory adds to the rewrite's.
  std::vector<uint32_t> groupEnd(65536, 0);
  for (int32_t k = 1; k <= n; ++k) ++groupEnd[groupOf(k)];
  uint32_t start = 0;
  for (uint32_t& group : groupEnd) {
    const uint32_t size = group;
    group = start;
    start += size;
  }
  std::vector<uint32_t> from(static_cast<size_t>(n), 0);
  for (int32_t k = 1; k <= n; ++k) from[groupEnd[groupOf(k)]++] = static_cast<uint32_t>(k - 1);
  // Compared from 0, as the places are counted.
  const auto byKey = [&keyOf](uint32_t a, uint32_t b) { return keyOf(a + 1) < keyOf(b + 1); };
  for (size_t g = 0; g < groupEnd.size(); ++g) {
    const auto first = from.begin() + (g == 0 ? 0 : groupEnd[g - 1]);
    const auto last = from.begin() + groupEnd[g];
    if (last - first < 2) continue;
    std::sort(first, last, byKey);
    for (auto it = first + 1; it != last; ++it)
      if (keyOf(*(it - 1) + 1) == keyOf(*it + 1)) return {};
  }
  return from;
}

// Swaps neighbours still out of order (by the bytes of their upper-case
// copies) until a pass finds none; after a correct sort that is the first
// pass. The entries are compared and swapped where they lie.
void checkPass(const ArrayView& table, int32_t kept) {
  bool swapped = true;
  NameEntry held;
  while (swapped && kept > 1) {
    swapped = false;
    for (int32_t k = 1; k < kept; ++k) {
      uint8_t* a = table.element(static_cast<uint32_t>(k));
      uint8_t* b = table.element(static_cast<uint32_t>(k + 1));
      if (!(upperKeyOf(b) < upperKeyOf(a))) continue;
      std::memcpy(&held, a, sizeof held);
      std::memcpy(a, b, sizeof held);
      std::memcpy(b, &held, sizeof held);
      swapped = true;
    }
  }
}

}  // namespace

void alphabetizeKeptNames(RunState& state) {
  showPhaseMessage(state, kAlphabetizingMessage);
  const int16_t code = sortKeptNames(state);
  if (code < 0) reportSortFailure(code, true);
}

int16_t sortKeptNames(RunState& state) {
  const int32_t kept = state.keptNameCount;
  // The kept entries the table holds (all of them, unless a root entry
  // was added past its end), filled and compared where they lie.
  ArrayView table;
  const bool shown = kept >= 1 && lookupNameEntries(state.tableHandle, 0, &table);
  const int32_t held = shown ? static_cast<int32_t>(std::min<int64_t>(kept, int64_t{table.elementCount} - 1)) : 0;
  fillUpperNames(table, held);
  if (held == kept) {
    // Distinct keys have one order; the check pass would find nothing in
    // it.
    std::vector<uint32_t> from = orderOfDistinctKeys(table, kept);
    if (!from.empty()) {
      placeEntriesFrom(state.tableHandle, from);
      return 0;
    }
  }
  requestUpperNameKey(state.tableHandle, kept);
  const int16_t code = sortRange(arrayRequest);
  if (code < 0) return code;
  checkPass(table, held);
  return code;
}

}  // namespace kinlex
