// Dropping the names that are no longer required and the last alphabetizing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "database/entry_placement.h"
#include "database/name_clearing.h"
#include "run/phase_message.h"
#include "store/array_sort.h"
#include "store/virtual_array.h"
#include "table/alphabetize.h"
#include "table/name_key_request.h"

namespace kinlex {

void clearUnusedNames(RunState& state) {
  showPhaseMessage(state, "Clearing names no longer required");
  // One compaction pass: each kept entry is stored once at its new place,
  // so n names cost n fetches and at most n stores, whatever is dropped.
  int32_t kept = 0;
  state.summary.restyled = 0;
  const auto& loaded = state.edits.loadedNameFingerprints;
  for (int32_t k = 1; k <= state.nameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    if (workEntry.useCount <= 0) continue;
    ++kept;
    const auto old = static_cast<size_t>(workEntry.oldNumber);
    if (old > 0 && old < loaded.size() && loaded[old] != nameTextFingerprint(workEntry.name))
      ++state.summary.restyled;
    if (kept != k) storeElement(state.tableHandle, kept, &workEntry);
  }
  state.keptNameCount = kept;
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

uint64_t bigEndianWord(const char* bytes) {
  uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = word << 8 | static_cast<uint8_t>(bytes[i]);
  return word;
}

// Fills every kept entry's upper-case copy; returns the copies by index.
std::vector<UpperKey> fillUpperNames(RunState& state) {
  std::vector<UpperKey> keys(static_cast<size_t>(std::max(state.keptNameCount, 0)) + 1, UpperKey{0, 0});
  for (int32_t k = 1; k <= state.keptNameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    for (int i = 0; i < kNameLength; ++i) {
      const char c = workEntry.name[i];
      workEntry.upperName[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    storeElement(state.tableHandle, k, &workEntry);
    keys[static_cast<size_t>(k)] = UpperKey{bigEndianWord(workEntry.upperName), bigEndianWord(workEntry.upperName + 8)};
  }
  return keys;
}

// For each place p, the kept entry that belongs there in the order of the
// upper-case copies, when no two copies are equal: that order is then the
// only one there is, whatever sort makes it. Empty when two are equal (the
// range sort decides their order) or the range is not one the sort takes.
// The entries are counted out by their first two bytes, then each group is
// sorted on its own.
std::vector<int32_t> orderOfDistinctKeys(RunState& state, const std::vector<UpperKey>& keys) {
  const int32_t n = state.keptNameCount;
  if (n < 1 || arrayElementCount(state.tableHandle) <= n) return {};
  std::vector<int32_t> groupStart(65537, 0);
  for (int32_t k = 1; k <= n; ++k) ++groupStart[(keys[static_cast<size_t>(k)].high >> 48) + 1];
  for (size_t g = 1; g < groupStart.size(); ++g) groupStart[g] += groupStart[g - 1];
  std::vector<int32_t> order(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> next(groupStart.begin(), groupStart.end() - 1);
  for (int32_t k = 1; k <= n; ++k) order[static_cast<size_t>(1 + next[keys[static_cast<size_t>(k)].high >> 48]++)] = k;
  const auto byKey = [&keys](int32_t a, int32_t b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  };
  for (size_t g = 0; g + 1 < groupStart.size(); ++g) {
    const auto first = order.begin() + 1 + groupStart[g];
    const auto last = order.begin() + 1 + groupStart[g + 1];
    if (last - first < 2) continue;
    std::sort(first, last, byKey);
    for (auto it = first + 1; it != last; ++it)
      if (keys[static_cast<size_t>(*(it - 1))] == keys[static_cast<size_t>(*it)]) return {};
  }
  return order;
}

bool upperNameGreater(const NameEntry& a, const NameEntry& b) {
  // memcmp compares as unsigned bytes, the first unequal byte deciding.
  return std::memcmp(a.upperName, b.upperName, kNameLength) > 0;
}

// Swaps neighbours still out of order until a pass finds none; after a
// correct sort that is the first pass. The entry that moves on with the
// pass (the greater of each pair) is held, so each is fetched once a pass.
void checkPass(RunState& state) {
  bool swapped = true;
  while (swapped && state.keptNameCount > 1) {
    swapped = false;
    NameEntry held{};
    fetchElement(state.tableHandle, 1, &held);
    for (int32_t k = 1; k < state.keptNameCount; ++k) {
      fetchElement(state.tableHandle, k + 1, &workEntry);
      if (!upperNameGreater(held, workEntry)) {
        held = workEntry;
        continue;
      }
      storeElement(state.tableHandle, k, &workEntry);
      storeElement(state.tableHandle, k + 1, &held);
      swapped = true;
    }
  }
}

}  // namespace

void alphabetizeKeptNames(RunState& state) {
  showPhaseMessage(state, "Alphabetizing the names");
  // Distinct keys have one order; the check pass would find nothing in it.
  // The keys are let go before the sort, which makes copies of its own.
  const std::vector<int32_t> order = orderOfDistinctKeys(state, fillUpperNames(state));
  if (!order.empty()) {
    placeEntries(state.tableHandle, order);
    return;
  }
  requestUpperNameKey(state.tableHandle, state.keptNameCount);
  const int16_t code = sortRange(arrayRequest);
  if (code < 0) reportSortFailure(code, true);
  checkPass(state);
}

}  // namespace kinlex
