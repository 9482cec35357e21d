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

// Fills every kept entry's upper-case copy where the entries lie; returns
// the copies by index.
std::vector<UpperKey> fillUpperNames(const ArrayView& table, int32_t kept) {
  std::vector<UpperKey> keys(static_cast<size_t>(kept) + 1, UpperKey{0, 0});
  for (int32_t k = 1; k <= kept; ++k) {
    uint8_t* entry = table.element(static_cast<uint32_t>(k));
    for (size_t half = 0; half < 16; half += 8) {
      const uint64_t upper = upperCased(loadWord(entry + offsetof(NameEntry, name) + half));
      std::memcpy(entry + offsetof(NameEntry, upperName) + half, &upper, sizeof upper);
    }
    keys[static_cast<size_t>(k)] = upperKeyOf(entry);
  }
  return keys;
}

// For each place p, the kept entry that belongs there in the order of the
// upper-case copies, when no two copies are equal: that order is then the
// only one there is, whatever sort makes it. Empty when two are equal (the
// range sort decides their order) or the range is not one the sort takes.
// The entries are counted out by their first two bytes, then each group is
// sorted on its own.
std::vector<uint32_t> orderOfDistinctKeys(int32_t n, const std::vector<UpperKey>& keys) {
  if (n < 1) return {};
  std::vector<int32_t> groupStart(65537, 0);
  for (int32_t k = 1; k <= n; ++k) ++groupStart[(keys[static_cast<size_t>(k)].high >> 48) + 1];
  for (size_t g = 1; g < groupStart.size(); ++g) groupStart[g] += groupStart[g - 1];
  std::vector<uint32_t> from(static_cast<size_t>(n), 0);
  std::vector<int32_t> next(groupStart.begin(), groupStart.end() - 1);
  for (int32_t k = 1; k <= n; ++k)
    from[static_cast<size_t>(next[keys[static_cast<size_t>(k)].high >> 48]++)] = static_cast<uint32_t>(k - 1);
  // Compared from 0, as the places are counted.
  const auto byKey = [&keys](uint32_t a, uint32_t b) { return keys[a + 1] < keys[b + 1]; };
  for (size_t g = 0; g + 1 < groupStart.size(); ++g) {
    const auto first = from.begin() + groupStart[g];
    const auto last = from.begin() + groupStart[g + 1];
    if (last - first < 2) continue;
    std::sort(first, last, byKey);
    for (auto it = first + 1; it != last; ++it)
      if (keys[*(it - 1) + 1] == keys[*it + 1]) return {};
  }
  return from;
}

// Gives the keys' memory back before the sort or the mover needs its own:
// assigning {} would only empty the vector and keep its memory.
void releaseKeys(std::vector<UpperKey>& keys) { std::vector<UpperKey>().swap(keys); }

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
  std::vector<UpperKey> keys = fillUpperNames(table, held);
  if (held == kept) {
    // Distinct keys have one order; the check pass would find nothing in
    // it. The keys are let go before the sort, which makes copies of its own.
    std::vector<uint32_t> from = orderOfDistinctKeys(kept, keys);
    if (!from.empty()) {
      releaseKeys(keys);
      placeEntriesFrom(state.tableHandle, from);
      return 0;
    }
  }
  releaseKeys(keys);
  requestUpperNameKey(state.tableHandle, kept);
  const int16_t code = sortRange(arrayRequest);
  if (code < 0) return code;
  checkPass(table, held);
  return code;
}

}  // namespace kinlex
