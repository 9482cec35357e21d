/*
 * Gives access to the name table's entries in place and works out their order by old number. A
 * view from the store is accepted once its element size and count fit, and the old numbers are
 * copied out through such a view. Inverting that list then yields the sorted order without
 * comparisons; an empty result tells the caller there is none.
 */
#include "run/name_entries.h"

#include <cstddef>
#include <cstring>

#include "run/name_entry.h"

namespace kinlex {
namespace {

template <typename View>
bool holdsNameEntriesTo(const View& view, int64_t last) {
  // Indexes count from 0, so reaching entry 5 takes at least 6 elements.
  return last >= 0 && view.elementSize == sizeof(NameEntry) && int64_t{view.elementCount} > last;
}

}  // namespace

bool readNameEntries(ArrayHandle handle, int64_t last, ArrayReadView* view) {
  return readArray(handle, view) && holdsNameEntriesTo(*view, last);
}

bool lookupNameEntries(ArrayHandle handle, int64_t last, ArrayView* view) {
  return lookupArray(handle, view) && holdsNameEntriesTo(*view, last);
}

std::vector<int32_t> oldNumbersOfEntries(const RunState& state) {
  const int32_t n = state.nameCount;
  ArrayReadView table;
  if (n < 1 || !readNameEntries(state.tableHandle, n, &table)) return {};
  std::vector<int32_t> oldNumbers(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 1; k <= n; ++k)
    oldNumbers[static_cast<size_t>(k)] =
        entryInt(table.element(static_cast<uint32_t>(k)), offsetof(NameEntry, oldNumber));
  return oldNumbers;
}

std::vector<uint32_t> entriesByOldNumber(const std::vector<int32_t>& oldNumbers) {
  if (oldNumbers.size() < 2) return {};
  const auto n = static_cast<int32_t>(oldNumbers.size()) - 1;
  std::vector<uint32_t> from(static_cast<size_t>(n));
  std::vector<bool> placed(static_cast<size_t>(n) + 1, false);
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t old = oldNumbers[static_cast<size_t>(k)];
    // With n numbers in 1..n and none twice, every place is filled: old numbers 3, 1, 2 for
    // entries 1 to 3 give 1, 2, 0. An added entry's 0 ends the attempt.
    if (old < 1 || old > n || placed[static_cast<size_t>(old)]) return {};
    placed[static_cast<size_t>(old)] = true;
    from[static_cast<size_t>(old - 1)] = static_cast<uint32_t>(k - 1);
  }
  return from;
}

}  // namespace kinlex
