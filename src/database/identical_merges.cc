#include "database/identical_merges.h"

#include <cstddef>
#include <utility>

#include "database/entry_text.h"
#include "editing/identical_names.h"
#include "run/name_entries.h"
#include "store/array_slots.h"

namespace kinlex {

void rememberIdenticalMerges(RunState& state, const std::vector<int32_t>& oldNumbers) {
  state.identicalMerges.clear();
  const std::vector<NameMerge> merges = findIdenticalMerges(state);
  state.identicalMerges.reserve(merges.size());
  // The search finds merges only in a table that holds entries 1..nameCount,
  // whose old numbers are then all given.
  const auto oldNumberOf = [&oldNumbers](int32_t k) {
    return k >= 0 && static_cast<size_t>(k) < oldNumbers.size() ? oldNumbers[static_cast<size_t>(k)] : 0;
  };
  for (const NameMerge& merge : merges)
    state.identicalMerges.push_back({oldNumberOf(merge.merged), oldNumberOf(merge.kept)});
}

namespace {

// How many merges ahead their two texts are asked for: the merges jump
// about the table, and each would otherwise wait for its texts to come
// from memory.
constexpr size_t kMergesAhead = 16;

}  // namespace

std::vector<bool> moveMergedCounts(RunState& state, std::vector<int32_t>& counts) {
  const auto n = static_cast<int32_t>(counts.size()) - 1;
  std::vector<bool> merging(counts.size(), false);
  const std::vector<NameMerge>& merges = state.identicalMerges;
  // The texts are read where they lie in the table; a table the store
  // cannot show so holds no names to merge.
  ArrayReadView table;
  if (n < 1 || !readNameEntries(state.tableHandle, n, &table)) return merging;
  const auto inRange = [n](int32_t k) { return k >= 1 && k <= n; };
  const auto askFor = [&](const NameMerge& merge) {
    if (!inRange(merge.merged) || !inRange(merge.kept)) return;
    __builtin_prefetch(table.element(static_cast<uint32_t>(merge.merged)));
    __builtin_prefetch(table.element(static_cast<uint32_t>(merge.kept)));
  };
  const auto textOf = [&](int32_t k) { return trimmedName(entryText(table.element(static_cast<uint32_t>(k)))); };
  state.edits.identicalMerges.reserve(state.edits.identicalMerges.size() + merges.size());
  for (size_t i = 0; i < merges.size() && i < kMergesAhead; ++i) askFor(merges[i]);
  for (size_t i = 0; i < merges.size(); ++i) {
    const NameMerge& merge = merges[i];
    if (i + kMergesAhead < merges.size()) askFor(merges[i + kMergesAhead]);
    if (!inRange(merge.merged) || !inRange(merge.kept)) continue;
    int32_t& mergedCount = counts[static_cast<size_t>(merge.merged)];
    const int32_t uses = mergedCount;  // never marked, so 0 or more
    mergedCount = uses == 0 ? -1 : -uses;
    counts[static_cast<size_t>(merge.kept)] += uses;
    // For the record of the run: the texts are byte-identical, the kept
    // one's is told all the same, as a replacement's target is.
    state.edits.identicalMerges.push_back(NameEdit{textOf(merge.merged), uses, textOf(merge.kept)});
    merging[static_cast<size_t>(merge.merged)] = true;
  }
  return merging;
}

}  // namespace kinlex
