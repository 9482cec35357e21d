// Dropping the names that are no longer required and the last alphabetizing.
#include <cstring>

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
  const auto& loaded = state.edits.loadedNames;
  for (int32_t k = 1; k <= state.nameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    if (workEntry.useCount <= 0) continue;
    ++kept;
    const auto old = static_cast<size_t>(workEntry.oldNumber);
    if (old > 0 && old < loaded.size() && std::memcmp(loaded[old].data(), workEntry.name, kNameLength) != 0)
      ++state.summary.restyled;
    if (kept != k) storeElement(state.tableHandle, kept, &workEntry);
  }
  state.keptNameCount = kept;
}

namespace {

void fillUpperNames(RunState& state) {
  for (int32_t k = 1; k <= state.keptNameCount; ++k) {
    fetchElement(state.tableHandle, k, &workEntry);
    for (int i = 0; i < kNameLength; ++i) {
      const char c = workEntry.name[i];
      workEntry.upperName[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    storeElement(state.tableHandle, k, &workEntry);
  }
}

bool upperNameGreater(const NameEntry& a, const NameEntry& b) {
  // memcmp compares as unsigned bytes, the first unequal byte deciding.
  return std::memcmp(a.upperName, b.upperName, kNameLength) > 0;
}

// Swaps neighbours still out of order until a pass finds none; after a
// correct sort that is the first pass.
void checkPass(RunState& state) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int32_t k = 1; k < state.keptNameCount; ++k) {
      fetchElement(state.tableHandle, k, &workEntry);
      const NameEntry current = workEntry;
      fetchElement(state.tableHandle, k + 1, &workEntry);
      if (!upperNameGreater(current, workEntry)) continue;
      storeElement(state.tableHandle, k, &workEntry);
      storeElement(state.tableHandle, k + 1, &current);
      swapped = true;
    }
  }
}

}  // namespace

void alphabetizeKeptNames(RunState& state) {
  showPhaseMessage(state, "Alphabetizing the names");
  fillUpperNames(state);
  requestUpperNameKey(state.tableHandle, state.keptNameCount);
  const int16_t code = sortRange(arrayRequest);
  if (code < 0) reportSortFailure(code, true);
  checkPass(state);
}

}  // namespace kinlex
